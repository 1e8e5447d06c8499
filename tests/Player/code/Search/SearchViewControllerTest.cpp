// The search page against the demo service: hot words, suggestions that follow the typing, the history panel,
// voice input through the platform's recogniser and the way into the results.
#include "Player/code/Search/SearchViewController.h"

#include "Player/code/PageBase/SubCommonViewController.h"
#include "Player/code/Search/NQMixedSearchResultViewController.h"
#include "Player/code/Search/SearchPageRecords.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sdk/SpeechRecognizer.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "tests/Player/code/Search/SearchPageTest.h"
#include "tests/advertising/AdServerOnLoopback.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

namespace {

// Drives the page the way a user and the system would: control events, table and text field
// delegate calls, and a hand-moved clock. The base fixture supplies the navigation controller, the
// service and the request log. A test normally starts with open(), acts through page, and lets the
// run loop go idle before it reads the outcome, because answers, pushes and alerts arrive through
// that loop.
class SearchViewControllerTest : public searchtest::SearchPageTest {
protected:
    void TearDown() override {
        // The page goes before the base fixture is taken down, so this pointer does not carry it
        // past the surroundings it was opened in.
        page.reset();
        SearchPageTest::TearDown();
    }
    // Opens the search page as the tab pages' search button does and waits for the hot words.
    void open() {
        // The entry is installed before the press, since the navigation layer has to know how to
        // make a search page by the time the button asks for one. The tab's title matters as well:
        // it comes back as page->entry().
        SearchViewController::installNavigationEntry();
        auto tab = std::make_shared<SubCommonViewController>();
        tab->setTitle("电影");
        show(tab);
        tab->searchBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        h.clock.advance(1); // the push ends: the field takes input
        page = std::dynamic_pointer_cast<SearchViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        // The search data arrives asynchronously, so its presence is the sign that an answer was
        // taken. The idle run after it lets work queued by that answer finish, so the tests can
        // read buttons and field text straight away.
        ASSERT_TRUE(waitFor([&] { return page->searchData() != nullptr; }));
        ns::RunLoop::main().runUntilIdle();
    }
    // Types one character into the field as the keyboard does.
    void type(const std::string& text) {
        // Focus comes first, then insertText, the route that counts as a keystroke. setText swaps
        // the content without asking for suggestions, and the tests use that to prepare a text
        // silently.
        page->searchTextField()->becomeFirstResponder();
        page->searchTextField()->insertText(text);
    }
    // Reads a list through the page's own data source methods, so it works for a hidden table too.
    // The result holds one entry for each label directly in a cell's content view, in row order,
    // and is empty when the table has no rows.
    std::vector<std::string> rows(ui::TableView& list) {
        std::vector<std::string> out;
        const int n = page->tableViewNumberOfRowsInSection(&list, 0);
        for (int r = 0; r < n; ++r) {
            auto cell = page->tableViewCellForRowAtIndexPath(&list, {0, r});
            for (const auto& sub : cell->contentView()->subviews()) {
                if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
                    out.push_back(label->text());
                }
            }
        }
        return out;
    }
    // Shared with the navigation stack, so a test can still talk to the page while a results page
    // covers it. Tests that open the page twice reset it in between.
    std::shared_ptr<SearchViewController> page;
};

// Pins the layout by numbers. Button 5 starts the second row: 5 / 5 = 1 row down gives y 35, and
// column 0 gives x 2 again.
TEST_F(SearchViewControllerTest, HotWordsFillRowsOfFiveAndTheRecommendedTextFillsTheField) {
    open();
    EXPECT_EQ(page->entry(), "电影");
    ASSERT_TRUE(page->searchData()->searchwords());
    EXPECT_FALSE(page->searchData()->searchwords()->empty());
    EXPECT_EQ(page->searchTextField()->text(), *page->searchData()->searchwords());
    const auto& buttons = page->hotwordsView()->subviews();
    ASSERT_EQ(buttons.size(), 10u);
    EXPECT_EQ(buttons[0]->frame().origin.x, 2);
    EXPECT_EQ(buttons[0]->frame().origin.y, 0);
    EXPECT_EQ(buttons[4]->frame().origin.y, 0);
    EXPECT_EQ(buttons[5]->frame().origin.y, 35) << "a second row of five";
    EXPECT_EQ(buttons[5]->frame().origin.x, 2);
    // Buttons follow one another by width, not on a fixed grid: the first starts at 2, so the
    // second starts at 2 + its width + a gap of 2.
    EXPECT_DOUBLE_EQ(buttons[1]->frame().origin.x, buttons[0]->frame().size.width + 2 + 2);
    EXPECT_EQ(buttons[7]->tag(), SearchViewController::kHotWordTagBase + 7);
    for (const auto& button : buttons) {
        const ui::Rect r = button->frame();
        // A button whose right edge passes the view's width, 781 here, is hidden rather than cut.
        // One that ends exactly at 781 stays visible.
        EXPECT_EQ(button->isHidden(), r.origin.x + r.size.width > page->hotwordsView()->frame().size.width);
    }
    EXPECT_TRUE(page->voiceBtn()->isEnabled());
    EXPECT_EQ(page->hotwordsView()->frame(), (ui::Rect{243, 167, 781, 180}));
    EXPECT_EQ(page->searchTextField()->frame(), (ui::Rect{253, 102, 369, 39}));

    // A second visit shows the stored hot words at once and does not rebuild them for the same fresh answer.
    page.reset();
    nav->popViewControllerAnimated(false);
    open();
    // Ten again, not twenty: the stored words and the fresh answer must not both add their
    // buttons.
    EXPECT_EQ(page->hotwordsView()->subviews().size(), 10u);
}

// The answer to a request counts only while the field still holds the text it was asked for. The
// test makes the texts differ by calling setText between the request and its answer.
TEST_F(SearchViewControllerTest, EachKeystrokeAsksForTenSuggestionsAndAnOlderAnswerNeverReplacesANewerList) {
    open();
    type("长");
    EXPECT_TRUE(page->isPanelOpen());
    EXPECT_TRUE(page->relatedTableView()->isHidden()) << "no suggestions yet";
    EXPECT_FALSE(page->cancelBtn()->isHidden());
    // The next keystroke lands before the first answer: that answer is for a text the field no longer holds.
    page->searchTextField()->setText("长河");
    waitForAnswers();
    EXPECT_FALSE(page->searchSuggestModel()) << "the answer for 长 arrived after the field said 长河";
    // Back to 长 silently, then one keystroke, so that 长河 is reached by the route that sends a
    // request.
    page->searchTextField()->setText("长");
    page->searchTextField()->insertText("河");
    waitForAnswers();
    ASSERT_TRUE(page->searchSuggestModel());
    EXPECT_FALSE(page->relatedTableView()->isHidden());
    const auto shown = rows(*page->relatedTableView());
    ASSERT_FALSE(shown.empty());
    for (const auto& text : shown) {
        EXPECT_NE(text.find("长河"), std::string::npos) << text;
    }
    const auto asked = logged("suggest");
    // The field changed four times but two requests went out, one for each insertText. The setText
    // calls left no trace in the log.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(param(asked[0], "keyword"), "长");
    EXPECT_EQ(param(asked[1], "keyword"), "长河");
    EXPECT_EQ(param(asked[1], "num"), "10");

    // Typing 长河 again answers from the stored list at once, before any request.
    page->searchTextField()->setText("长");
    page->searchTextField()->insertText("河");
    // There is no wait between the keystroke and this check, so the rows cannot come from a new
    // answer. They must equal the earlier list, order included.
    EXPECT_EQ(rows(*page->relatedTableView()), shown);
}

// A text the service has no suggestions for leaves no empty list over the hot words; the next text that has some
// shows them again.
TEST_F(SearchViewControllerTest, ATextWithoutSuggestionsShowsNoList) {
    open();
    type("长河");
    waitForAnswers();
    ASSERT_FALSE(rows(*page->relatedTableView()).empty());
    EXPECT_FALSE(page->relatedTableView()->isHidden());
    // The field grows to 长河岁, 长河岁星 and 长河岁星河. Waiting after each character lets its answer arrive
    // while the field still holds that text, so it is not dropped as outdated.
    for (const char* more : {"岁", "星", "河"}) {
        page->searchTextField()->insertText(more);
        waitForAnswers();
    }
    ASSERT_EQ(page->searchTextField()->text(), "长河岁星河");
    // The panel stays open with zero rows; what must change is the list's visibility. Checking the
    // panel alone would miss an empty table left showing.
    EXPECT_TRUE(rows(*page->relatedTableView()).empty());
    EXPECT_TRUE(page->isPanelOpen());
    EXPECT_TRUE(page->relatedTableView()->isHidden()) << "an empty white box over the hot words";
    page->searchTextField()->setText("长");
    page->searchTextField()->insertText("河");
    EXPECT_FALSE(page->relatedTableView()->isHidden()) << "the stored list of 长河 at once";
}

TEST_F(SearchViewControllerTest, HistoryKeepsSearchedWordsAndOpensTheResults) {
    open();
    struct Case {
        const char* word;
        bool searches;
    };
    // The order builds the history checked below. Three blanks neither search nor get stored, and
    // the second 长河 moves that word to the front instead of adding a third entry.
    for (const Case& c : {Case{"   ", false}, Case{"长河", true}, Case{"星河", true}, Case{"长河", true}}) {
        page->searchTextField()->setText(c.word);
        page->searchBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        ns::RunLoop::main().runUntilIdle();
        // The cast gives null while the search page itself is on top, which is the expected
        // outcome for the blank word.
        auto results = std::dynamic_pointer_cast<NQMixedSearchResultViewController>(nav->topViewController());
        EXPECT_EQ(results != nullptr, c.searches) << c.word;
        if (results) {
            EXPECT_EQ(results->searchWords(), c.word);
            EXPECT_EQ(results->searchCID(), "-1");
            // The results page is popped before the next case; otherwise the next cast could find
            // this old page and a search that did nothing would look like a success.
            nav->popViewControllerAnimated(false);
            ns::RunLoop::main().runUntilIdle();
        }
    }
    page->searchTextField()->setText(" ");
    // The Return key is a second way into a search. A blank text there must store nothing either,
    // which the history list below confirms with its two words.
    EXPECT_FALSE(page->textFieldShouldReturn(*page->searchTextField()));

    // Back on the page the panel opens on the history: newest first, each word once, then the clearing row.
    page->viewWillAppear(false);
    page->searchTextField()->setText("");
    // Beginning to edit with an empty field brings up the history list, where typed text brings up
    // suggestions.
    page->textFieldDidBeginEditing(*page->searchTextField());
    EXPECT_FALSE(page->recordTableView()->isHidden());
    EXPECT_EQ(rows(*page->recordTableView()),
              (std::vector<std::string>{"长河", "星河", SearchViewController::kClearHistoryText}));

    // A history row searches its word and closes the panel.
    page->tableViewDidSelectRowAtIndexPath(page->recordTableView().get(), {0, 1});
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(page->isPanelOpen());
    auto results = std::dynamic_pointer_cast<NQMixedSearchResultViewController>(nav->topViewController());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchWords(), "星河");
    nav->popViewControllerAnimated(false);
    ns::RunLoop::main().runUntilIdle();

    // The last row asks first; "关闭" keeps the history, "确定" clears it.
    page->viewWillAppear(false);
    for (int button : {0, 1}) {
        // Searching 星河 again added no row, so two words are left and the clearing row is still at
        // index 2. Button 0 has to come before button 1, because after clearing there would be no
        // row left to ask from.
        page->tableViewDidSelectRowAtIndexPath(page->recordTableView().get(), {0, 2});
        ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(ui::AlertView::visibleAlerts().back()->tag(), SearchViewController::kClearHistoryAlertTag);
        ui::AlertView::tapButtonOfTopAlert(button);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(SearchHistoryCommand::searchAll().size(), button == 0 ? 2u : 0u);
    }
    // After clearing, the page holds no record array at all rather than an empty one, and the list
    // is hidden with it.
    EXPECT_FALSE(page->searchRecordArray());
    EXPECT_TRUE(page->recordTableView()->isHidden());
}

// With nullopt there is no recogniser: the panel says so and the field keeps 长. With pieces, they
// are appended in order, so 长 + 河 + 岁月 gives 长河岁月. Both cases must end with the page unblocked.
TEST_F(SearchViewControllerTest, VoiceInputAppendsWhatWasHeardOrSaysThereIsNoRecogniser) {
    struct Case {
        std::optional<std::vector<std::string>> heard;
        const char* field;
        bool saysNotAvailable;
    };
    for (const Case& c :
         {Case{std::nullopt, "长", true}, Case{std::vector<std::string>{"河", "岁月"}, "长河岁月", false}}) {
        auto settings = std::make_shared<sdk::SpeechSettings>();
        settings->heard = c.heard;
        // The override lasts for one pass of the loop, so each case runs with its own settings.
        ns::ScopedOverride<sdk::SpeechSettings> speech{settings};
        open();
        page->searchTextField()->setText("长");
        page->voiceBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // The button stays disabled for the whole session and is checked again once listening has
        // ended.
        EXPECT_FALSE(page->voiceBtn()->isEnabled());
        EXPECT_TRUE(page->recognizeBackground()->superview()) << "the page is blocked while listening";
        EXPECT_FALSE(page->recognizeControl()->isHidden());
        EXPECT_EQ(page->recognizeControl()->panelLabel()->text() == sdk::SpeechRecognizer::kNotAvailableText,
                  c.saysNotAvailable);
        // Moving the clock by the listening time ends the session without a real wait; the idle
        // run then delivers what was heard.
        h.clock.advance(sdk::SpeechRecognizer::kListenSeconds);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(page->searchTextField()->text(), c.field);
        EXPECT_TRUE(page->voiceBtn()->isEnabled());
        EXPECT_FALSE(page->recognizeBackground()->superview());
        EXPECT_TRUE(page->recognizeControl()->isHidden());
        EXPECT_TRUE(page->recommendTextHasShown());
        EXPECT_EQ(nav->topViewController(), page) << "a voice result waits for the search button";
        // The page is released while this pass's speech settings are still in place, since the
        // override ends with the loop body.
        page.reset();
    }
}

// The manager owns the ad view and announces it; the page just shows it and remembers it. Closing
// the ad or leaving the page must therefore clear both the page's pointer and the superview, while
// the manager goes on holding the view for the next request.
TEST_F(SearchViewControllerTest, TheSearchAdLiesUnderTheTopBarUntilItsShowingEndsOrThePageGoes) {
    adtest::AdServerOnLoopback ads;
    ads.install(service);
    ImageCacheManager::initCacheDirectory();                         // the ad pictures' cache, as the launch makes it
    ads.setAds("", {{service.url("/posters/ad.png?w=64&h=32"), 5}}); // the search slot asks with no "ct"
    auto manager = NQAdvertiseManager::sharedManager();
    // The manager is shared by the whole process, so an ad of this type left from earlier would
    // spoil the first check. It is removed again at the end for the same reason.
    manager->removeAdWithType(SearchViewController::kSearchAdType);
    open();
    page->requestAD();
    EXPECT_FALSE(manager->getAdViewWithType(SearchViewController::kSearchAdType)) << "ads are not configured";
    SettingManager::saveBoolValueToUserDefaultsForKey(true, SettingManager::kAdvertiseConfigedKey);
    page->requestAD();
    ASSERT_TRUE(waitFor([&] { return page->adViewSearch() != nullptr; }));
    auto ad = manager->getAdViewWithType(SearchViewController::kSearchAdType);
    EXPECT_EQ(page->adViewSearch(), ad);
    EXPECT_EQ(ad->superview(), page->view());
    // The ad covers the full width from y 44 down to 44 + 654 = 698.
    EXPECT_EQ(ad->frame(), (ui::Rect{0, 44, 1024, 654}));
    ad->onCloseByHand();
    EXPECT_FALSE(page->adViewSearch());
    EXPECT_FALSE(ad->superview());

    page->requestAD(); // the manager announces the view it holds again, without asking the server
    ASSERT_EQ(page->adViewSearch(), ad);
    // Three requestAD calls, one server request: the first stopped at the missing setting, the
    // second asked, and the third reused the held view.
    EXPECT_EQ(ads.requests(), 1);
    EXPECT_EQ(ad->adData()->adDuration(), 5);
    // Called directly instead of popping the page, so the page is still alive for the next
    // announcement. Its pointer staying empty then shows that it stopped listening, not that it
    // was destroyed.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->adViewSearch());
    EXPECT_FALSE(ad->superview());
    manager->requestADWithTypeAndParams(SearchViewController::kSearchAdType, ns::Value());
    EXPECT_FALSE(page->adViewSearch()) << "the page no longer listens once it went";
    manager->removeAdWithType(SearchViewController::kSearchAdType);
}

TEST_F(SearchViewControllerTest, WithoutNetworkThePageSaysSoAndCloses) {
    SearchViewController::installNavigationEntry();
    auto tab = std::make_shared<SubCommonViewController>();
    show(tab);
    // The network goes away after the tab is shown and before the search page is pushed, so the
    // page meets the missing network on its way in.
    reachability->setFlags(0);
    // The page is made through the navigation target rather than open(), which would wait for hot
    // words that cannot come here.
    nav->pushViewController(ViewControllerNavManager::targets().makeSearchPage("电影"), false);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->tag(), SearchViewController::kNoNetworkAlertTag);
    ui::AlertView::tapButtonOfTopAlert(0);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(nav->topViewController(), tab);
    // The page must give up before asking, not after a failed request.
    EXPECT_TRUE(logged("hotwords").empty());
}

} // namespace
