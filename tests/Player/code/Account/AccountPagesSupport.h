/*
 * Builds on the account fixture a key window whose root navigation controller holds the tab page,
 * so that a test can open the login pop-up, type, tap and read the resulting alerts. SetUp swaps
 * shared state (alert texts, application delegate, web loader, out-of-service prompt), and
 * TearDown clears it or puts it back. A test calls openLoginPage first, since the page lookups go
 * through the pop-up's navigator. Login notices and no-network prompts only raise counters, which
 * a test can compare.
 */
#pragma once

// The account pages in a headless window against the demo service's account routes: the tab page that opens the
// login pop-up, the web loader of the network layer, a network state the test sets, and helpers that type as the
// keyboard does and read the alert on top.

#include "Player/code/Account/NQLoginViewController.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PageBase/SubCommonViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/WebViewLoader.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/Player/code/Account/AccountTestSupport.h"
#include "tests/ui/PopUpHarness.h"

#include <optional>
#include <string>

namespace accounttest {

class AccountPagesTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
        // The built-in texts: these tests never load the server's.
        AlertTexts::install([](int id) { return NQAlertMsgManager::getNQLocalAlertMsgByAlertID(id); },
                            [](int) { return std::optional<std::string>(); });
        ui::Application::shared()->setDelegate(windowDelegate);
        window->makeKeyAndVisible();
        windowDelegate->window_ = window;
        // Taken before the install below, so that TearDown puts back the loader from before the
        // test.
        previousLoader = ui::WebLoader::exchangeShared(nullptr);
        net::WebViewLoader::install();
        // The callback captures this, so TearDown has to clear it before the fixture is destroyed.
        // The same holds for the login observer below.
        NetworkReachability::setOutOfServicePrompt([this](bool) { ++noNetworkPrompts; });
        NQLoginViewController::installNavigationEntry();
        tabPage = std::make_shared<SubCommonViewController>();
        window->setRootViewController(std::make_shared<ui::NavigationController>(tabPage));
        loginNotices = ns::NotificationCenter::shared()->addObserver(
            kUserLoginSuccessNotification, nullptr, [this](const ns::Notification&) { ++loginSuccessNotices; });
    }
    void TearDown() override {
        dismissAlerts();
        AlertTexts::install({}, {});
        loginNotices = {};
        ViewControllerNavManager::resetTargets();
        NetworkReachability::setOutOfServicePrompt({});
        ui::WebLoader::exchangeShared(previousLoader);
        ui::Application::shared()->setDelegate(nullptr);
        AccountTest::TearDown();
    }

    // The login page the tab page opens, in the pop-up's navigator.
    std::shared_ptr<NQLoginViewController> openLoginPage() {
        // The clock moves on after the pop-up opens and before its first page is read. The result
        // is null if that page is not a login page.
        tabPage->showLoginPopView();
        clock.advance(1);
        return std::dynamic_pointer_cast<NQLoginViewController>(navigator()->viewControllers().front());
    }
    std::shared_ptr<ui::NavigationController> navigator() const {
        return tabPage->popViewWithNavigator()->navController();
    }
    // The pop-up object is used unchecked, so it must exist; being shown means having a superview.
    bool popUpShown() const { return tabPage->popViewWithNavigator()->superview() != nullptr; }
    // Null when the top page is of another type, so the result also tells which page is on top.
    template <class Page> std::shared_ptr<Page> top() const {
        return std::dynamic_pointer_cast<Page>(navigator()->topViewController());
    }

    // Replaces the field's text by `text` as the keyboard does: the field edits, the text arrives as typed.
    static void type(ui::TextField& field, const std::string& text) {
        field.becomeFirstResponder();
        field.insertText(text);
    }
    static void tap(ui::Control& control) { control.sendActionsForControlEvents(ui::ControlEventTouchUpInside); }

    // The last visible alert is taken as the top one. No alert gives nullopt, which keeps it apart
    // from an alert with an empty message.
    static std::optional<std::string> alertMessage() {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? std::nullopt : std::optional<std::string>(alerts.back()->message());
    }
    static void dismissAlerts() {
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        }
    }
    // An alert that is already up satisfies this at once, so dismiss earlier ones before waiting
    // for a new one.
    bool waitForAlert() {
        return waitFor([] { return alertMessage().has_value(); });
    }
    bool accountLogSays(const std::string& part) {
        for (const auto& line : serviceLogLines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Members are built in this order and destroyed in reverse: the window is made with the
    // measurer and application overrides in place and goes before them. The reachability object
    // must likewise precede the scope that takes it.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<WindowDelegate> windowDelegate = std::make_shared<WindowDelegate>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::WebLoader> previousLoader;
    std::shared_ptr<SubCommonViewController> tabPage;
    ns::Subscription loginNotices;
    int loginSuccessNotices = 0;
    int noNetworkPrompts = 0;
};

} // namespace accounttest
