/*
 * Checks the alert that offers or forces a new version, from the service's answer to the address
 * its button opens. Each test picks a canned upgrade answer, launches the whole app against the
 * loopback service and waits for the alert to appear. Taps then end at a recording opener, which
 * shows the address that would have been opened. The answer has to be in place before the launch
 * that asks for it.
 */
#include "Player/code/AppShell/NQUpgradePrompt.h"

#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "demo/src/BootRoutes.h"
#include "platform/uikit/URLOpener.h"
#include "service/URLModule.h"
#include "tests/Player/code/AppShell/AppShellHarness.h"

#include <gtest/gtest.h>

namespace {

using appshelltest::AppShellHarness;

class UpgradePromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        answers = demo::LaunchAnswers::install(
            harness.service, [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
    }
    // Launches with the upgrade answer `variant`; the check runs when the boot screen ends.
    std::shared_ptr<ui::AlertView> launchWith(const std::string& variant) {
        answers->setBody(URLModule::kUpgrade, demo::BootRoutes::variantBody(variant));
        delegate = harness.launch();
        // EXPECT rather than ASSERT, since a gtest ASSERT can only leave a function that returns
        // void. On a timeout the helper returns null, which the callers' ASSERT_TRUE(alert)
        // catches.
        EXPECT_TRUE(harness.waitFor([&] { return delegate->upgradePrompt()->upgradeAlertView() != nullptr; }));
        return delegate->upgradePrompt()->upgradeAlertView();
    }

    AppShellHarness harness;
    std::shared_ptr<demo::LaunchAnswers> answers;
    std::shared_ptr<QiroZazeClientAppDelegate> delegate;
    std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
    // Declared after opener because members are initialised in declaration order and this one
    // takes opener's value.
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
};

TEST_F(UpgradePromptTest, AForcedUpgradeOpensTheOfferedAddress) {
    auto alert = launchWith("upgrade-force");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), NQUpgradePrompt::kForceUpgradeTag);
    EXPECT_EQ(alert->title(), "重要更新");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "立即更新");
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    EXPECT_EQ(opener->opened, std::vector<std::string>{"http://127.0.0.1/new.html"});
    EXPECT_FALSE(delegate->upgradePrompt()->upgradeAlertView());
}

TEST_F(UpgradePromptTest, AnOfferCanBeDeclinedAndIsDismissedWhenTheAppResigns) {
    auto alert = launchWith("upgrade-offer");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), NQUpgradePrompt::kUpgradeTag);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "暂不升级");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即体验");
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    EXPECT_TRUE(opener->opened.empty());

    // An offer without title or text reads the default words; resigning active dismisses it unopened.
    delegate->upgradePrompt()->showUpgrade(ns::Value::dictionaryOf({{"msg", "新功能"}, {"title", " "}}), false);
    auto untitled = delegate->upgradePrompt()->upgradeAlertView();
    ASSERT_TRUE(untitled && untitled->isVisible());
    // The single-space title counts as missing, and the msg entry is not taken as the alert's
    // text, so both defaults appear.
    EXPECT_EQ(untitled->title(), "悦映提示您");
    EXPECT_EQ(untitled->message(), "新版本升级");
    ui::Application::shared()->resignActive();
    EXPECT_FALSE(untitled->isVisible());
    EXPECT_FALSE(delegate->upgradePrompt()->upgradeAlertView());
    EXPECT_TRUE(opener->opened.empty());
}

} // namespace
