// The half-screen player's tool bar and the panel behind the player, driven by synthetic taps on the manual
// clock: the bar's commands and what its delegate hears (also once the delegate is gone), the download
// definitions, the panel's tabs with their loading and failure states, the share grid, and the related videos
// and introductions answered by the demo service on loopback (also a failing, an empty and a dead one).

#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQEpisodeArrayDataSource.h"
#include "Player/code/PlayerControls/NQEpisodeView.h"
#include "Player/code/PlayerControls/NQIntroView.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayerToolBar.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Player/code/PlayerControls/NQRelatedMatrixDataSource.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "demo/src/RelatedRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/MovieDetailModel.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ns::IndexPath;

// Each callback is stored as one string with its argument appended, so an episode type of 2 reads
// "type2". Comparing the whole vector then checks the command, its argument, the order and that
// nothing else was sent.
struct CommandRecorder : NQPlayControlDelegate {
    std::vector<std::string> commands;
    std::shared_ptr<VideoModel> selected;
    void NQPlayControlPlay() override { commands.push_back("play"); }
    void NQPlayControlPause() override { commands.push_back("pause"); }
    void NQPlayControlSwitchPlayerStyle(int s) override { commands.push_back("style" + std::to_string(s)); }
    void NQPlayControlFavorite() override { commands.push_back("favorite"); }
    void NQPlayControlGotoDownload() override { commands.push_back("download"); }
    void NQPlayControlSwitchEpisodeType(int t) override { commands.push_back("type" + std::to_string(t)); }
    void NQPlayControlSwitchDownloadCodeType(int c) override { commands.push_back("code" + std::to_string(c)); }
    void NQPlayControlSwitchEpisodePage(int p) override { commands.push_back("page" + std::to_string(p)); }
    // The string carries only the style. The video itself goes into `selected`, so a test can
    // check which model an index was turned into.
    void NQPlayControlSelectEpisodeWithPlayerStyle(const std::shared_ptr<VideoModel>& v, int style) override {
        selected = v;
        commands.push_back("select" + std::to_string(style));
    }
    void NQPlayControlShare(int platform) override { commands.push_back("share" + std::to_string(platform)); }
};

// Keeps the tag of the tapped button with the selected state the bar reported for it. The vector's
// size shows whether one tap was reported more than once.
struct ToolBarRecorder : NQPlayerToolBarDelegate {
    std::vector<std::pair<int, bool>> actions;
    void playerToolBarActionSelected(int action, bool selected) override { actions.emplace_back(action, selected); }
};

// A video of the demo's shape offering the given definitions ("mp4_350" is code 1, "mp4_1000" 2, "mp4_1300" 3).
ns::Value videoJSON(const std::string& id, std::vector<std::string> rates) {
    ns::Value list = ns::Value::emptyArray();
    for (auto& rate : rates) {
        list.append(ns::Value(rate));
    }
    // The id also supplies the name, the "mid" and the episode number, so videos with different
    // ids differ in all of these. Numbers and flags are given as strings; only "picAll" and
    // "brList" are containers.
    return ns::Value::dictionaryOf({{"id", id},
                                    {"cid", "2"},
                                    {"nameCn", "第" + id + "集"},
                                    {"type", "3"},
                                    {"mid", "m" + id},
                                    {"episode", id},
                                    {"play", "1"},
                                    {"jump", "0"},
                                    {"pay", "0"},
                                    {"download", "1"},
                                    {"picAll", ns::Value::emptyDictionary()},
                                    {"brList", list}});
}

// With no videos this still builds a page whose "videoInfo" is an empty array. The panel must
// treat that differently from having no page at all.
std::shared_ptr<VideoListModel> pageOf(const std::vector<ns::Value>& videos) {
    ns::Value list = ns::Value::emptyArray();
    for (const auto& v : videos) {
        list.append(v);
    }
    return NQJSONModel::modelWithJSON<VideoListModel>(ns::Value::dictionaryOf({{"videoInfo", list}, {"pagenum", "1"}}));
}

// Only id, channel and name vary. The fixed description is the text the introduction test expects
// to see until the playing video's own text replaces it, so the two must stay in step.
std::shared_ptr<MovieDetailModel> albumDetail(const std::string& id, const std::string& cid,
                                              const std::string& name = "春潮往事") {
    return NQJSONModel::modelWithJSON<MovieDetailModel>(ns::Value::dictionaryOf({{"id", id},
                                                                                 {"nameCn", name},
                                                                                 {"cid", cid},
                                                                                 {"type", "1"},
                                                                                 {"at", "1"},
                                                                                 {"score", "8.6"},
                                                                                 {"play", "1"},
                                                                                 {"jump", "0"},
                                                                                 {"pay", "0"},
                                                                                 {"download", "1"},
                                                                                 {"description", "一段简介。"},
                                                                                 {"style", "2"}}));
}

// ---------------------------------------------------------------------------------------------------------------
// Tool bar

struct ToolBarTest : ::testing::Test {
    // The delegates are connected before any tap, and the download button is switched on
    // separately because enabling the bar does not switch it on. Without that call the download
    // case below would tap a disabled button.
    void SetUp() override {
        bar->setPlayControlDelegate(controller);
        bar->setDelegate(container);
        bar->setEnabled(true);
        bar->updateDownloadState(true);
        window->addSubview(bar);
        driver.wait(0.1);
    }
    // Members are built in declaration order and destroyed in reverse. The manual clock comes
    // first so that it is in force for the whole life of the window and the bar, and the window
    // must precede the driver that is built from it.
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<NQPlayerToolBar> bar = ns::make<NQPlayerToolBar>(ui::Rect(0, 0, 768, 44), false);
    std::shared_ptr<CommandRecorder> controller = std::make_shared<CommandRecorder>();
    // This pointer is the recorder's only strong owner in the fixture, which lets a test end the
    // delegate's life just by resetting it.
    std::shared_ptr<ToolBarRecorder> container = std::make_shared<ToolBarRecorder>();
};

TEST_F(ToolBarTest, EachButtonSendsItsCommandThenTellsTheDelegate) {
    struct Case {
        // A function rather than a stored reference, so the button is looked up on the bar at the
        // moment of the tap.
        std::function<ui::View&()> button;
        std::string command; // "" for none
        int action;
        bool selected;
    };
    // The cases share one bar, so their order matters for the play button: the first tap takes it
    // from selected to unselected and sends "pause", the second takes it back and sends "play".
    // Selected therefore means playing.
    const std::vector<Case> cases = {
        {[&]() -> ui::View& { return *bar->playButton(); }, "pause", 2, false}, // starts playing
        {[&]() -> ui::View& { return *bar->playButton(); }, "play", 2, true},
        {[&]() -> ui::View& { return *bar->resolutionButton(); }, "style1", 3, false},
        {[&]() -> ui::View& { return *bar->favButton(); }, "favorite", 4, false},
        {[&]() -> ui::View& { return *bar->downloadButton(); }, "download", 5, false},
        {[&]() -> ui::View& { return *bar->backButton(); }, "", 1, false},
    };
    for (const auto& c : cases) {
        // Both recorders are emptied before the tap, so the exact comparisons below see the
        // effects of this case alone.
        controller->commands.clear();
        container->actions.clear();
        driver.tap(c.button());
        // The back button is the one case that expects an empty list here: it sends the controller
        // nothing and reaches only the bar's delegate, with tag 1.
        EXPECT_EQ(controller->commands,
                  c.command.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.command})
            << "action " << c.action;
        ASSERT_EQ(container->actions.size(), 1u) << "action " << c.action;
        EXPECT_EQ(container->actions[0], std::make_pair(c.action, c.selected));
    }
}

TEST_F(ToolBarTest, TapsReachNobodyOnceTheContainerIsGone) {
    // The weak pointer makes ownership visible: had the bar kept a strong reference, the recorder
    // would survive the reset below and this would not expire.
    std::weak_ptr<ToolBarRecorder> watched = container;
    container.reset(); // the bar held it weakly: it is gone now
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(bar->delegate(), nullptr);
    driver.tap(*bar->backButton());
    driver.tap(*bar->playButton());
    // The controller still hears the play button; the button still toggles.
    EXPECT_EQ(controller->commands, std::vector<std::string>{"pause"});
    // The bar starts selected, so one tap must leave the button unselected even though nobody
    // received the action.
    EXPECT_FALSE(bar->playButton()->isSelected());
}

TEST_F(ToolBarTest, EnablingAgainLeavesTheDownloadButtonOffUntilTheDetailSaysSo) {
    bar->setEnabled(false);
    EXPECT_FALSE(bar->playButton()->isEnabled());
    EXPECT_FALSE(bar->resolutionButton()->isEnabled());
    EXPECT_FALSE(bar->downloadButton()->isEnabled());
    // Enabling restores the play button but not the download button, which waits for its own
    // update. Whoever enables the bar must also call updateDownloadState(true) if downloading is
    // allowed.
    bar->setEnabled(true);
    EXPECT_TRUE(bar->playButton()->isEnabled());
    EXPECT_FALSE(bar->downloadButton()->isEnabled());
    bar->updateDownloadState(true);
    EXPECT_TRUE(bar->downloadButton()->isEnabled());
    // The argument is the paused state, the opposite of the button's selected state: true leaves
    // the button unselected.
    bar->updatePauseState(true);
    EXPECT_FALSE(bar->playButton()->isSelected());
}

TEST_F(ToolBarTest, DownloadFaceFadesInAndItsReturnButtonAsksForPlayMode) {
    // Style 2 is the download face. The wait runs slightly past the fade, so the alphas below are
    // final values and not ones from the middle of the animation.
    bar->refreshLayoutByStyle(2);
    driver.wait(NQPlayerToolBar::kFaceFadeDuration + 0.05);
    EXPECT_FALSE(bar->editView()->isHidden());
    EXPECT_DOUBLE_EQ(bar->editView()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(bar->displayView()->alpha(), 0.0);
    // The return button does two things: it sends episode type 1 to the controller and fades the
    // bar itself back to the display face. No refreshLayoutByStyle call is needed from outside.
    driver.tap(*bar->finishButton());
    driver.wait(NQPlayerToolBar::kFaceFadeDuration + 0.05);
    EXPECT_EQ(controller->commands, std::vector<std::string>{"type1"});
    EXPECT_EQ(container->actions.back(), std::make_pair(NQPlayerToolBar::kTagFinish, false));
    EXPECT_DOUBLE_EQ(bar->displayView()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(bar->editView()->alpha(), 0.0);
    // No time passes between these two calls, so the fade to the download face has only just begun
    // when style 0 arrives. The hidden flags must be right immediately, without waiting for an
    // animation to end.
    bar->refreshLayoutByStyle(2);
    bar->refreshLayoutByStyle(0); // at once
    EXPECT_TRUE(bar->editView()->isHidden());
    EXPECT_FALSE(bar->displayView()->isHidden());
}

TEST_F(ToolBarTest, DefinitionsFollowTheVideoListAndOnlyOfferedOnesCanBePicked) {
    // `before` is the code picked before the list under test arrives, with 0 for no pick.
    // `storedDefault` is the saved setting, `after` the code in force once the list is in, and
    // `valid` the offered codes from highest to lowest.
    struct Case {
        std::vector<std::string> rates;
        int before;
        int storedDefault;
        int after;
        std::vector<int> valid;
    };
    // In the last case nothing is picked, so the stored 3 is tried first; the list offers only 2
    // and 1, and the bar ends on 2. In the first case the earlier pick of 3 falls to 1, and the
    // stored 2 plays no part as it is not offered either.
    const std::vector<Case> cases = {
        {{"mp4_350"}, 3, 2, 1, {1}},                               // only 1 offered: 3 becomes 1
        {{}, 3, 2, 3, {}},                                         // none offered: 3 stays
        {{"mp4_350", "mp4_1000", "mp4_1300"}, 0, 2, 2, {3, 2, 1}}, // 0 takes the stored default first
        {{"mp4_350", "mp4_1000"}, 0, 3, 2, {2, 1}},                // a stored default not offered moves on
    };
    for (const auto& c : cases) {
        auto list = pageOf({videoJSON("1", c.rates)});
        // Stored before the bar is built, so the outcome does not depend on whether the setting is
        // read at construction or when the list arrives.
        SettingManager::setDefaultBitrateOfDownload(c.storedDefault);
        // Each case gets its own bar, because a picked code outlives a change of list, as the
        // second case shows, and would leak into the next case.
        auto probe = ns::make<NQPlayerToolBar>(ui::Rect(0, 0, 768, 44), false);
        auto recorder = std::make_shared<CommandRecorder>();
        probe->setPlayControlDelegate(recorder);
        if (c.before != 0) {
            // Choose `before` while everything is offered.
            probe->updateVideoList(pageOf({videoJSON("1", {"mp4_350", "mp4_1000", "mp4_1300"})}));
            // The rows run from code 3 down to code 1, so the row is 3 minus the code: code 3 is
            // row 0 and code 1 would be row 2.
            probe->matrixViewDidSelectCellAtIndexPath(probe->videoCodeView().get(), {0, 3 - c.before});
            // Fatal on purpose: if the starting code was not reached, the result after the new
            // list would say nothing about the rule under test.
            ASSERT_EQ(probe->getDownloadCodeRate(), c.before);
        }
        probe->updateVideoList(list);
        EXPECT_EQ(probe->getDownloadCodeRate(), c.after);
        EXPECT_EQ(probe->arrValidVideoCodeList(), c.valid);
    }
}

TEST_F(ToolBarTest, PickingAGreyOrTheCurrentDefinitionSendsNothing) {
    // With 3 stored and offered, row 0 becomes the current definition, which gives one row in each
    // state: current, grey and free to pick.
    SettingManager::setDefaultBitrateOfDownload(3);
    bar->updateVideoList(pageOf({videoJSON("1", {"mp4_350", "mp4_1300"})})); // 3 and 1 offered, 2 grey
    bar->refreshLayoutByStyle(2);
    driver.wait(0.3);
    // Looks the cell up anew each time, so the colour check after the last tap reads the cell the
    // view holds then. Row 0 is code 3, row 1 code 2 and row 2 code 1.
    auto cellAt = [&](int row) { return bar->videoCodeView()->matrixCellForRowAtIndexPath({0, row}); };
    ASSERT_TRUE(cellAt(0) && cellAt(1) && cellAt(2));
    EXPECT_EQ(cellAt(0)->textLabel()->textColor(), ui::Color::rgb255(0, 160, 233)); // 3, current
    EXPECT_EQ(cellAt(1)->textLabel()->textColor(), ui::Color::grayColor());         // 2, not offered
    EXPECT_EQ(cellAt(2)->textLabel()->textColor(), ui::Color::whiteColor());        // 1
    driver.tap(*cellAt(1));
    driver.tap(*cellAt(0));
    // One check covers both taps: the grey row and the current row must each send no command.
    EXPECT_TRUE(controller->commands.empty());
    driver.tap(*cellAt(2));
    EXPECT_EQ(controller->commands, std::vector<std::string>{"code1"});
    EXPECT_EQ(bar->getDownloadCodeRate(), 1);
    // The highlight colour moves to the picked row without a new video list, so the bar redraws
    // its rows on its own after a pick.
    EXPECT_EQ(cellAt(2)->textLabel()->textColor(), ui::Color::rgb255(0, 160, 233));
}

// ---------------------------------------------------------------------------------------------------------------
// Panel behind the player

struct PanelTest : ::testing::Test {
    void SetUp() override {
        // The service must be running before its base URL is read for the configuration below. A
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        config = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service.baseURL()));
        // Installed only after the override is in place, because the salts the play routes need
        // are read from that same configuration.
        demo::PlayRoutes::install(
            service, {(*config)->salt("streamFile"), (*config)->salt("liveStream"), (*config)->salt("voucher")});
        // Drops any shared client left from an earlier test, so requests made here go through
        // clients created under the configuration just installed.
        NQApiClient::resetSharedClients();
        ViewControllerNavManager::resetTargets();
        // Replaces navigation with a recorder that writes id, type, title and origin into one
        // string; the two unnamed arguments are dropped. The lambda holds the fixture's raw
        // `this`, so the targets must be reset before the fixture goes away.
        ViewControllerNavManager::targets().playMovie = [this](int type, const std::string& id, const std::string&, int,
                                                               const std::string& title, int from) {
            played.push_back(id + "/" + std::to_string(type) + "/" + title + "/" + std::to_string(from));
        };
        panel->setPlayControlDelegate(controller);
        window->addSubview(panel);
        driver.wait(0.1);
    }
    // The order matters: the navigation target goes first, so no late callback can reach this
    // fixture through it. Queued work is then drained while the configuration and the service
    // still exist, and only after that are the clients, the override and the service taken down.
    void TearDown() override {
        ViewControllerNavManager::resetTargets();
        ns::RunLoop::main().runUntilIdle();
        NQApiClient::resetSharedClients();
        config.reset();
        service.stop();
    }
    // Runs the main loop until the condition holds or the limit of 20 is reached. The result tells
    // the two apart, so callers that depend on the condition assert it.
    bool waitFor(const std::function<bool()>& pred) { return ns::RunLoop::main().runUntil(pred, 20); }
    bool failureShown() const { return !panel->errorTipLabel()->isHidden(); }
    // Needs both: a visible indicator that stands still, or an animating one that is hidden, does
    // not count as spinning.
    bool spinning() const { return !panel->viewLoading()->isHidden() && panel->viewLoading()->isAnimating(); }
    // Counts what the service has received since its log was last cleared. Tests compare the count
    // before and after a step rather than rely on an absolute number.
    int relatedRequests() const {
        int n = 0;
        for (const auto& r : service.requestLog()) {
            n += r.path.find("/ctl/recommend/") != std::string::npos;
        }
        return n;
    }
    // Goes through a tap on the tab's cell, so it needs the tabs to be on screen. The assertion
    // returns from this helper only; the calling test carries on after a failure.
    void selectTab(int tab) {
        auto cell = panel->tabScrollView()->tabMatrixView()->matrixCellForRowAtIndexPath({0, tab});
        ASSERT_TRUE(cell);
        driver.tap(*cell);
        driver.wait(0.3);
    }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    // Declared before the override and the panel, so it is destroyed after both of them.
    demo::DemoService service;
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 768, 1024));
    ui::TestDriver driver{window};
    std::shared_ptr<NQPlayControlBehindView> panel = ns::make<NQPlayControlBehindView>(ui::Rect(0, 180, 768, 844));
    std::shared_ptr<CommandRecorder> controller = std::make_shared<CommandRecorder>();
    std::vector<std::string> played;
};

TEST_F(PanelTest, EpisodesWaitWithTheSpinnerUntilAFailureTurnsThemFailed) {
    EXPECT_FALSE(panel->toolBarView()->playButton()->isEnabled());
    selectTab(NQPlayControlBehindView::kTabEpisode);
    EXPECT_TRUE(spinning());
    EXPECT_FALSE(failureShown());
    // The list view is made only when a page of episodes arrives; until then it is null, and
    // callers must check before using it.
    EXPECT_EQ(panel->episodeView(), nullptr);
    // A single play error fails the episodes and the introduction together, since both were still
    // waiting for data.
    panel->updateWithPlayErrorCode(5);
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(failureShown());
    EXPECT_EQ(panel->errorTipLabel()->text(), "数据加载失败");
    EXPECT_TRUE(panel->isErrorEpisode());
    EXPECT_TRUE(panel->isErrorIntro());
    // The introduction failed too, but its text shows only on its own tab; the share tab has none.
    selectTab(NQPlayControlBehindView::kTabShare);
    EXPECT_FALSE(failureShown());
    selectTab(NQPlayControlBehindView::kTabIntro);
    EXPECT_TRUE(failureShown());
}

TEST_F(PanelTest, AnEmptyPageIsAnEmptyListButAMissingOneFails) {
    selectTab(NQPlayControlBehindView::kTabEpisode);
    // A page object with no videos and a total of 0 still counts as loaded: the list view is
    // created and the spinner stops.
    panel->updateVideoListAndPageRangeAndTotalNum(pageOf({}), {0, 1}, 0);
    ASSERT_NE(panel->episodeView(), nullptr);
    EXPECT_FALSE(failureShown());
    EXPECT_FALSE(spinning());

    // A second panel is needed because the first now holds a list, and the failure under test
    // requires one that has never received a page.
    auto other = ns::make<NQPlayControlBehindView>(ui::Rect(0, 180, 768, 844));
    window->addSubview(other);
    other->slideToTabAtIndex(NQPlayControlBehindView::kTabEpisode);
    other->updateWithPlayErrorCode(3); // the episodes stop waiting without a list
    // Leaving the tab and returning shows that the failure is remembered and drawn again on a
    // visit, not just shown at the moment the error arrived.
    other->slideToTabAtIndex(NQPlayControlBehindView::kTabShare);
    other->slideToTabAtIndex(NQPlayControlBehindView::kTabEpisode);
    EXPECT_FALSE(other->errorTipLabel()->isHidden());
}

TEST_F(PanelTest, EpisodeChoicesBecomeCommandsOnlyWithinTheLoadedPage) {
    panel->updateVideoListAndPageRangeAndTotalNum(pageOf({videoJSON("301", {"mp4_350"}), videoJSON("302", {})}), {0, 1},
                                                  2);
    selectTab(NQPlayControlBehindView::kTabEpisode);
    ASSERT_NE(panel->episodeView(), nullptr);
    // The page has indexes 0 and 1, so 2 is the first one past the end. Both it and -1 must be
    // dropped before the page is indexed.
    panel->episodeViewDidSelectItemAtIndex(panel->episodeView().get(), 2); // beyond the page of two
    panel->episodeViewDidSelectItemAtIndex(panel->episodeView().get(), -1);
    EXPECT_TRUE(controller->commands.empty());
    panel->episodeViewDidSelectItemAtIndex(panel->episodeView().get(), 1);
    ASSERT_EQ(controller->commands, std::vector<std::string>{"select0"});
    EXPECT_EQ(controller->selected->id().value_or(""), "302");
    // Page choices are passed on without being checked against the loaded page, because asking for
    // a page that is not loaded is their purpose.
    panel->episodeViewDidSelectTabAtIndex(panel->episodeView().get(), 3);
    EXPECT_EQ(controller->commands.back(), "page3");
    // The playing mark follows the playing video.
    panel->updatePlayingVid("302");
    // The position is counted within the loaded page: 302 is the second of its two videos, hence
    // 1. A video that is not in the page gives -1.
    EXPECT_EQ(panel->getIndexOfCurrentVid(), 1);
    EXPECT_EQ(panel->episodeDataSource()->playingVid(), "302");
    panel->updatePlayingVid("");
    EXPECT_EQ(panel->getIndexOfCurrentVid(), -1);
}

TEST_F(PanelTest, DownloadModeHidesTheTabsAndItsPagesKeepDownloadMarks) {
    panel->updateVideoListAndPageRangeAndTotalNum(pageOf({videoJSON("301", {"mp4_350"})}), {0, 1}, 1);
    selectTab(NQPlayControlBehindView::kTabEpisode);
    panel->updateEpisodeType(2);
    driver.wait(0.3);
    EXPECT_TRUE(panel->tabScrollView()->isTabHidden());
    EXPECT_FALSE(panel->toolBarView()->editView()->isHidden());
    // A page that loads while in download mode keeps the mode in its cells.
    panel->updateVideoListAndPageRangeAndTotalNum(pageOf({videoJSON("361", {"mp4_350"})}), {1, 1}, 61);
    // The tabs are hidden in download mode, so the callback is called directly instead of tapping
    // a cell.
    panel->tabScrollViewDidSelectTabAtIndex(panel->tabScrollView().get(), NQPlayControlBehindView::kTabEpisode);
    EXPECT_EQ(panel->episodeDataSource()->episodeType(), 2);
    EXPECT_EQ(panel->episodeView()->episodeType(), 2);
    // Tab 1 leaves the bar on its download face; the others bring the display face back.
    EXPECT_FALSE(panel->toolBarView()->editView()->isHidden());
    panel->updateEpisodeType(0); // the full-screen list folded: the half-screen cells stay in play mode
    EXPECT_EQ(panel->episodeDataSource()->episodeType(), 1);
    panel->updateEpisodeType(1);
    // Puts the bar back on its download face by hand while the panel is in play mode, so the
    // checks after the next tab change show that leaving the episode tab restores the display
    // face.
    panel->toolBarView()->refreshLayoutByStyle(2);
    selectTab(NQPlayControlBehindView::kTabShare);
    EXPECT_TRUE(panel->toolBarView()->editView()->isHidden());
    EXPECT_FALSE(panel->tabScrollView()->isTabHidden());
}

TEST_F(PanelTest, ShareGridHasTwoRowsAndSendsThePlatform) {
    selectTab(NQPlayControlBehindView::kTabShare);
    auto grid = panel->shareMatrixView();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->numberOfSectionsInTableView(grid.get()), 2);
    EXPECT_EQ(panel->matrixViewNumberOfCellsInSection(grid.get(), 0), 4);
    EXPECT_EQ(panel->matrixViewNumberOfCellsInSection(grid.get(), 1), 2);
    // Sections are the grid's rows and the first holds four platforms, so section 1, row 0 is
    // number 1 x 4 + 0 = 4. The same number indexes the picture array, so the order of that array
    // fixes the platform sent.
    auto cell = grid->matrixCellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    driver.tap(*cell);
    EXPECT_EQ(controller->commands, std::vector<std::string>{"share4"});
    EXPECT_EQ(panel->shareImageArray()[4], "share_renren.png");
}

TEST_F(PanelTest, RelatedVideosComeFromTheServiceAndATapPlaysTheFifth) {
    // The album must be known before the tab opens, since the request for related videos is made
    // for that album.
    panel->refreshWithMovieDetail(albumDetail("100001", "2"));
    selectTab(NQPlayControlBehindView::kTabRelated);
    EXPECT_TRUE(spinning());
    // The answer is delivered through the main run loop, so advancing the manual clock alone would
    // not finish the loading.
    ASSERT_TRUE(waitFor([&] { return !panel->isLoadingRelated(); }));
    driver.wait(0.1);
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(failureShown());
    ASSERT_TRUE(panel->relatedModel());
    ASSERT_EQ(panel->relatedModel()->count(), 6u); // the other playable albums and the two paid ones
    auto grid = panel->relatedMatrixView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(panel->relatedDataSource()->matrixViewNumberOfCellsInSection(grid.get(), 0), 4);
    EXPECT_EQ(panel->relatedDataSource()->matrixViewNumberOfCellsInSection(grid.get(), 1), 2);
    // The cell width comes from the panel's 768 points less 12, split in three: 252 each.
    EXPECT_DOUBLE_EQ(panel->relatedDataSource()->matrixCellWidthWidthForRowAtIndexPath(grid.get(), {0, 0}),
                     (768 - 12) / 3.0);
    // Four cells fill section 0, so the first cell of section 1 is item 4 of the model, the fifth
    // video.
    auto cell = grid->matrixCellForRowAtIndexPath({1, 0});
    ASSERT_TRUE(cell);
    driver.tap(*cell);
    const auto fifth = panel->relatedModel()->itemAt(4);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], fifth->id().value_or("") + "/1/" + fifth->title().value_or("") + "/2");
    // Kept for the panel's life: a second visit asks nothing.
    const int asked = relatedRequests();
    selectTab(NQPlayControlBehindView::kTabShare);
    selectTab(NQPlayControlBehindView::kTabRelated);
    EXPECT_EQ(relatedRequests(), asked);
}

TEST_F(PanelTest, RelatedFailuresShowTheFailureText) {
    struct Case {
        std::string album;
        bool stopService;
        bool askedAgain; // on the next visit of the tab
    };
    // The dead server has to come last: the service is stopped for it and not started again within
    // the loop.
    const std::vector<Case> cases = {
        {demo::RelatedRoutes::kNoRelatedAlbum, false, false},     // an empty list: kept
        {demo::RelatedRoutes::kFailingRelatedAlbum, false, true}, // a failed answer
        {"100404", false, true},                                  // an empty answer
        {"100001", true, true},                                   // a dead server
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        // Related videos that were loaded are kept by the panel, so every case needs a new one to
        // make a first request. The old panel leaves the window before it is replaced, so taps
        // cannot land on it.
        auto fresh = ns::make<NQPlayControlBehindView>(ui::Rect(0, 180, 768, 844));
        panel->removeFromSuperview();
        panel = fresh;
        window->addSubview(panel);
        driver.wait(0.1);
        if (c.stopService) {
            service.stop();
        }
        panel->refreshWithMovieDetail(albumDetail(c.album, "2"));
        selectTab(NQPlayControlBehindView::kTabRelated);
        ASSERT_TRUE(waitFor([&] { return !panel->isLoadingRelated(); }));
        EXPECT_TRUE(failureShown());
        EXPECT_FALSE(spinning());
        // The failure text belongs to the related tab alone and must disappear on a tab that has
        // nothing to load.
        selectTab(NQPlayControlBehindView::kTabShare);
        EXPECT_FALSE(failureShown());
        const int asked = relatedRequests();
        selectTab(NQPlayControlBehindView::kTabRelated);
        // A stopped service logs no requests, so counting could not show a retry. That case checks
        // only that the failure text is back.
        if (!c.stopService) {
            waitFor([&] { return !panel->isLoadingRelated(); });
            // An empty list is a valid answer and is kept, so the count stays the same. A failed
            // or empty answer leaves nothing to keep, so the next visit has to ask again.
            EXPECT_EQ(relatedRequests() > asked, c.askedAgain);
        }
        ASSERT_TRUE(waitFor([&] { return !panel->isLoadingRelated(); }));
        EXPECT_TRUE(failureShown());
    }
}

TEST_F(PanelTest, IntroductionShowsScoreByChannelAndFetchesTheVideoOfShows) {
    struct Case {
        std::string cid;
        bool scoreShown;
        bool fetchesVideo;
    };
    // Channel 1 shows the score, 22 hides it, and 3 hides it and also fetches the playing video.
    // The cases share one panel, so the fetching one is last; the null checks of the other two
    // then run on a panel that has not yet fetched a video.
    const std::vector<Case> cases = {{"1", true, false}, {"22", false, false}, {"3", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        service.clearRequestLog();
        panel->refreshWithMovieDetail(albumDetail(demo::RelatedRoutes::kEntertainmentAlbum, c.cid, "烟火之歌"));
        panel->updatePlayingVid("200003");
        ASSERT_NE(panel->introView(), nullptr);
        EXPECT_EQ(!panel->introView()->scoreLabel()->isHidden(), c.scoreShown);
        EXPECT_EQ(panel->introView()->titleLabel()->text(), "烟火之歌");
        if (c.fetchesVideo) {
            // The wait is on the model and not on the label, because the label does not change
            // when the answer arrives.
            ASSERT_TRUE(waitFor([&] { return panel->videoDetailModel() != nullptr; }));
            // Not redrawn on arrival; the next visit of the page shows the playing video.
            EXPECT_EQ(panel->introView()->descLabel()->text(), "一段简介。");
            selectTab(NQPlayControlBehindView::kTabShare);
            selectTab(NQPlayControlBehindView::kTabIntro);
            EXPECT_NE(panel->introView()->descLabel()->text().find("第1期"), std::string::npos);
        } else {
            // Lets queued work finish first, so that a result already on its way would be seen by
            // the null check.
            ns::RunLoop::main().runUntilIdle();
            EXPECT_EQ(panel->videoDetailModel(), nullptr);
        }
    }
}

TEST(IntroView, ALongTitleTakesTwoLinesInAFortyPointFrame) {
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    // The fixed measurer takes the platform's fonts out of the line count, and it is installed
    // before the view is built so that every measurement uses it.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    NQIntroView intro(ui::Rect(0, 0, 768, 600));
    const std::string longTitle(60, 'x');
    // Two copies of 60 characters make a title of 120, too long for one line of the 768-point
    // view.
    intro.refreshWithMovieDetail(albumDetail("100001", "1", longTitle + longTitle));
    EXPECT_EQ(intro.titleLabel()->numberOfLines(), 2);
    EXPECT_DOUBLE_EQ(intro.titleLabel()->frame().size.height, 40);
    // Refreshing the same view with a short title must bring the line count back to 1, so the
    // layout may not keep values from the previous album.
    intro.refreshWithMovieDetail(albumDetail("100001", "1", "短标题"));
    EXPECT_EQ(intro.titleLabel()->numberOfLines(), 1);
    // The scrollable height must reach below the top of the description, or that text could not be
    // scrolled into view.
    EXPECT_GT(intro.contentSize().height, intro.descLabel()->frame().origin.y);
}

} // namespace
