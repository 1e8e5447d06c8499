/*
 * Runs a bulletin page against a demo service on this machine and checks the rows, the upgrade
 * button and the upgrade address that follow from an answer. The fixture points the configuration
 * at the service and routes the address into a plain string, so a test can read what the page
 * stored or supply what it opens. A test sets the answer, lets open() request it and wait for its
 * handlers, then reads the texts out of the about view. Answers are stored between pages of one
 * test, so the order in which pages are opened matters.
 */
#include "Player/code/MyPage/Services/BulletinView.h"

#include "Player/code/MyPage/Services/NQAboutModel.h"
#include "demo/src/BootRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/URLOpener.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Upper limit for waits on the service; a wait ends as soon as its condition holds, so a working
// run doesn't spend this long.
constexpr double kIoCap = 20.0;

// Counts calls instead of keeping a flag, so that a test can tell an indicator that was never
// asked for (shown is 0) from one that came and went.
struct LoadingCounter : NQBulletinViewDelegate {
    int shown = 0;
    int removed = 0;
    void addLoading(int) override { ++shown; }
    void removeLoading() override { ++removed; }
    // The counts run on over the pages of a test: after three pages that each add and remove once,
    // 3 > 3 is false and nothing is showing.
    bool showing() const { return shown > removed; }
};

// The demo answer with some keys replaced (values are JSON texts; "" removes the key).
std::string answerWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    // The values are JSON texts, so a case can pass a quoted text, the bare number 1 or null, and
    // the page meets that exact type.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"appintro", "\"客户端简介\""},
        {"apptitle", "\"客户端\""},
        {"email", "\"s@qiro.test\""},
        {"qirointro", "\"网站简介\""},
        {"qirotitle", "\"关于我们\""},
        {"newversion", "\"9.9.9\""},
        {"qq", "\"777\""},
        {"siteurl", "\"http://qiro.test\""},
        {"telphone", "\"400-1\""},
        {"upgrade", "\"1\""},
        {"url", "\"https://qiro.test/up\""},
        {"version", "\"9.9.9\""},
    };
    // A change replaces the value of a listed key; a key that isn't in the list is ignored,
    // because nothing is appended.
    for (const auto& [key, value] : changes) {
        for (auto& entry : keys) {
            if (entry.first == key) {
                entry.second = value;
            }
        }
    }
    std::string json = "{";
    for (const auto& [key, value] : keys) {
        // Only a C++ string of length zero drops the key. The JSON text "" is two characters long
        // and stays in the answer as an empty text.
        if (value.empty()) {
            continue;
        }
        // The size is above 1 once a pair follows the opening brace, so the comma is right even
        // when the first listed key was dropped.
        json += (json.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    }
    return json + "}";
}

class BulletinViewTest : public ::testing::Test {
protected:
    // The order matters: the configuration is built from the base address of the started service,
    // and the shared clients are reset after it, so that no client from an earlier test is used
    // with the new address.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        auto resolver = [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); };
        demo::addModuleRoutes(service, resolver);
        answers = demo::LaunchAnswers::install(service, resolver);
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();
        // open() waits on this count. The observer captures the fixture, so TearDown has to take
        // it out again.
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
        // Pins the installed version, which the first row shows and the offered version is
        // compared with.
        ns::Bundle::mainBundle()->setVersion("1.0.0");
        BulletinView::installUpgradeAddress(
            {.get = [this] { return upgradeUrl; }, .set = [this](std::string url) { upgradeUrl = std::move(url); }});
    }
    void TearDown() override {
        // The address hooks and the observer hold a pointer to this fixture and would outlive it,
        // so both are cleared before it goes.
        BulletinView::installUpgradeAddress({});
        NQDataModelEngine::setAnswerObserverForTesting(nullptr);
        NQApiClient::resetSharedClients();
        service.stop();
    }

    // Returns a page that has already handled the fresh answer. The observer fires when the answer
    // is in, which can be before the page's own handlers have run, hence the second turn of the
    // run loop.
    std::shared_ptr<BulletinView> open() {
        auto page = ns::make<BulletinView>(ui::Rect(0, 0, 875, 650));
        page->setDelegate(loading);
        // Compared with the count before the request, not with zero, because a test may open
        // several pages.
        const int before = answered;
        page->refreshData();
        // EXPECT and not ASSERT, since a fatal googletest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return answered > before; }, kIoCap));
        ns::RunLoop::main().runUntilIdle(); // the fresh answer's handlers
        return page;
    }

    // Collects the texts in subview order and passes over views that are neither labels nor text
    // views, so the indexes used in the tests are positions among the text rows, not among the
    // subviews.
    static std::vector<std::string> rowTexts(const BulletinView& page) {
        std::vector<std::string> texts;
        for (const auto& row : page.aboutView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(row)) {
                texts.push_back(label->text());
            } else if (auto text = std::dynamic_pointer_cast<ui::TextView>(row)) {
                texts.push_back(text->text());
            }
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the sandbox declared first outlasts the service,
    // the overrides and the clock.
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    // Built from the member above it, so the two can't change places; the same goes for the opener
    // and its scope.
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<ui::RecordingURLOpener> opener = std::make_shared<ui::RecordingURLOpener>();
    ns::ScopedOverride<ui::URLOpener> openerScope{opener};
    demo::DemoService service;
    std::shared_ptr<demo::LaunchAnswers> answers;
    // Optional because its value needs the started service; SetUp fills it, and destroying it ends
    // the override.
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<LoadingCounter> loading = std::make_shared<LoadingCounter>();
    // Holds the upgrade address for the hooks: a page writes it on an answer and update() reads it
    // back.
    std::string upgradeUrl;
    int answered = 0;
};

TEST_F(BulletinViewTest, TheDemoAnswerLaysOutTheRowsAndOffersTheUpgrade) {
    const auto page = open();
    ASSERT_TRUE(page->aboutData());
    EXPECT_FALSE(loading->showing());
    const auto texts = rowTexts(*page);
    // Fatal, because the lines below index up to row 7 and would read past the end of a shorter
    // list.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "当前版本:1.0.0");
    EXPECT_EQ(texts[1], "联系我们");
    EXPECT_EQ(texts[2], "官方网站:http://www.qiro.test");
    EXPECT_EQ(texts[4], "用户交流QQ群:" + BulletinView::settings().userGroup); // never the answer's "qq"
    EXPECT_EQ(texts[6], "悦映视频HD");
    // The introduction ends with the decoder notice on lines of its own, naming the linked FFmpeg.
    EXPECT_NE(texts[7].find("\n本软件中包含的解码器修改了FFmpeg项目中的部分代码，修改的源代码可以在：" +
                            BulletinView::settings().decoderSourcesAddress + "中下载。\nFFmpeg "),
              std::string::npos);
    EXPECT_FALSE(page->updateBtn()->isHidden());
    // The address came in through the installed setter; the press below then has to open this same
    // one.
    EXPECT_EQ(upgradeUrl, "http://www.qiro.test/app/pad/download");
    page->updateBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opener->opened, std::vector<std::string>{"http://www.qiro.test/app/pad/download"});
}

// Each case replaces the whole answer, opens a new page and compares the result with its row of
// the table.
TEST_F(BulletinViewTest, AnswersDecideTheButtonTheIntroductionsAndTheAddress) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        bool buttonShown;
        std::string appIntroStart; // "" when the page stays empty
        std::string qiroIntro;
        std::string upgradeUrl;
    };
    // Read from the settings instead of being written out, so the blank case holds whatever page
    // and introduction are configured.
    const std::string store = BulletinView::settings().storePage;
    const std::string builtIn = BulletinView::settings().serviceIntroduction;
    // In order: a page keeps the introductions of the stored answer it showed first when the fresh one's are
    // blank, so the blank ones come first, before any answer is stored.
    const std::vector<Case> cases = {
        {"blank texts",
         {{"appintro", "\" \""}, {"qirointro", "\"\""}, {"url", "\"\""}},
         true,
         "暂无简介",
         builtIn,
         store},
        {"offered", {}, true, "客户端简介\n", "网站简介", "https://qiro.test/up"},
        {"installed is newest",
         {{"newversion", "\"1.0.0\""}},
         false,
         "客户端简介\n",
         "网站简介",
         "https://qiro.test/up"},
        {"not offered",
         {{"upgrade", "\"0\""}, {"newversion", "\"2.0\""}},
         false,
         "客户端简介\n",
         "网站简介",
         "https://qiro.test/up"},
        {"number for a text", {{"upgrade", "1"}}, true, "客户端简介\n", "网站简介", "https://qiro.test/up"},
        {"a key missing", {{"telphone", ""}}, false, "", "", ""},
        {"a key null", {{"email", "null"}}, false, "", "", ""},
    };
    // The button needs both a newer version and an offer: 1.0.0 against the installed 1.0.0 hides
    // it, and so does upgrade "0" although 2.0 is newer. The address is stored in both cases all
    // the same. A bare 1 counts like the text "1".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that an address left by the case before can't pass for this one's.
        upgradeUrl.clear();
        answers->setBody(URLModule::kAbout, answerWith(c.changes));
        const auto page = open();
        EXPECT_FALSE(loading->showing());
        EXPECT_EQ(page->updateBtn()->isHidden(), !c.buttonShown);
        const auto texts = rowTexts(*page);
        // An answer with a missing or null key yields no rows, so there is nothing to index and
        // the remaining checks are skipped.
        if (c.appIntroStart.empty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 10u);
        // rfind with position 0 can match only at the start, so this is a prefix test; the decoder
        // notice follows the introduction in the same row.
        EXPECT_EQ(texts[7].rfind(c.appIntroStart, 0), 0u) << texts[7];
        // Compares two truths: the placeholder stands alone, without the notice, exactly when the
        // introduction is blank.
        EXPECT_EQ(c.appIntroStart == "暂无简介", texts[7] == "暂无简介");
        EXPECT_EQ(texts[9], c.qiroIntro);
        EXPECT_EQ(upgradeUrl, c.upgradeUrl);
    }
}

TEST_F(BulletinViewTest, EveryOutcomeRemovesTheLoadingIndicator) {
    // Shown from the stored answer first; an unchanged answer keeps it, an error or empty answer empties the page.
    const auto page = open();
    ASSERT_EQ(rowTexts(*page).size(), 10u);
    struct Case {
        const char* status;
        bool keepsRows;
    };
    // The body is {} in the three cases, so only the status decides whether the rows stay.
    for (const Case& c : {Case{"4", true}, Case{"5", true}, Case{"2", false}}) {
        SCOPED_TRACE(c.status);
        const auto shown = ns::make<BulletinView>(ui::Rect(0, 0, 875, 650));
        shown->setDelegate(loading);
        answers->setBody(URLModule::kAbout, "{}", c.status);
        const int before = answered;
        shown->refreshData();
        // The stored answer arrives from within the request.
        EXPECT_EQ(rowTexts(*shown).size(), 10u);
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return answered > before; }, kIoCap));
        ns::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(loading->showing());
        EXPECT_EQ(rowTexts(*shown).size(), c.keepsRows ? 10u : 0u);
    }
    // The answer stored by the first page is still there, so the next page has something to show
    // before its request fails. TearDown stops the service again, so stop() has to bear a second
    // call.
    service.stop();
    const auto offline = ns::make<BulletinView>(ui::Rect(0, 0, 875, 650));
    offline->setDelegate(loading);
    offline->refreshData();
    // A dead service: the stored answer shows, then the failure empties the page.
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return rowTexts(*offline).empty(); }, kIoCap));
    EXPECT_FALSE(loading->showing());
    EXPECT_TRUE(offline->updateBtn()->isHidden());
}

// Doesn't use open(), which would wait for an answer that isn't coming until the cap ran out.
TEST_F(BulletinViewTest, OfflineAsksNothing) {
    reachability->setFlags(net::FakeReachability::kNone);
    const auto page = ns::make<BulletinView>(ui::Rect(0, 0, 875, 650));
    page->setDelegate(loading);
    page->refreshData();
    ns::RunLoop::main().runUntilIdle();
    // Tests the raw count, since showing() would also be false for an indicator that was added and
    // removed.
    EXPECT_EQ(loading->shown, 0);
    EXPECT_EQ(service.requestCount(), 0u);
}

// update() takes the address from the installed getter, without an answer. Of the three, the
// scheme decides: the https one is passed on unchanged, space included.
TEST_F(BulletinViewTest, TheUpgradeOpensOnlyWebAddresses) {
    for (const std::string url : {"javascript:alert(1)", "file:///etc/passwd", "https://qiro.test/a b"}) {
        upgradeUrl = url;
        const auto page = ns::make<BulletinView>(ui::Rect(0, 0, 875, 650));
        page->update();
    }
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://qiro.test/a b"});
}

// An upgrade offered without an address goes to the app's configured store page, pressed as a user presses it;
// without a configured page nothing is opened and the button says the page is not available.
TEST_F(BulletinViewTest, AnUpgradeWithoutAnAddressOpensTheConfiguredStorePageOrSaysItCannot) {
    PopUpHarness h;
    // The settings are shared by the whole process, so the test keeps a copy and puts it back at
    // the end.
    const BulletinView::Settings saved = BulletinView::settings();
    struct Case {
        const char* name;
        std::string storePage;
        std::vector<std::string> opened;
        const char* notice; // nullptr: none
    } cases[] = {
        {"configured", "https://store.deployment.test/app", {"https://store.deployment.test/app"}, nullptr},
        {"not configured", "", {}, BulletinView::kUpgradeUnavailable},
    };
    answers->setBody(URLModule::kAbout, answerWith({{"url", "\"\""}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletinView::Settings settings = saved;
        settings.storePage = c.storePage;
        // Set before open(), because a blank address is replaced by the store page while the
        // answer is handled.
        BulletinView::setSettings(settings);
        opener->opened.clear();
        const auto page = open();
        h.root->view()->addSubview(page);
        ASSERT_FALSE(page->updateBtn()->isHidden());
        const auto toast = NQAutocloseToastView::sharedView();
        // The toast is shared and its counter runs on, so only the difference tells whether this
        // tap showed one.
        const std::uint64_t notices = toast->showCounter();
        h.driver.tap(*page->updateBtn());
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(opener->opened, c.opened);
        EXPECT_EQ(toast->showCounter() - notices, c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(toast->lblToast()->text(), c.notice);
            // Closed without animation, so that this notice isn't still up for whatever comes
            // next.
            toast->close(false);
        }
        page->removeFromSuperview();
    }
    BulletinView::setSettings(saved);
}

} // namespace
