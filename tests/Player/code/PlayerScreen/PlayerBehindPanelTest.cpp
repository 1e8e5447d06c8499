// The panel behind the half-screen player inside the real container and controller, fed by a play of a demo
// album over loopback: each tab with the service's data, the tool bar's back button closing the container (and
// reaching nothing once the container is gone), and the tabs' failure state when the service is dead.

#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerControls/NQEpisodeArrayDataSource.h"
#include "Player/code/PlayerControls/NQEpisodeView.h"
#include "Player/code/PlayerControls/NQIntroView.h"
#include "Player/code/PlayerControls/NQPlayControlBehindView.h"
#include "Player/code/PlayerControls/NQPlayerToolBar.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Utility/SettingManager.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "service/MovieDetailModel.h"
#include "service/VideoListModel.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using playertest::PlayerScreenTest;

class BehindPanelTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
    }
    // Opens a demo album in full screen and switches to the half-screen player.
    std::shared_ptr<NQMoviePlayerViewController> openHalfScreen(const std::string& album) {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayer();
        container->refreshPopMoviePlayerWithMovieTypeAndMovieIdAndVidAndOffsetAndTitleAndPlayFrom(1, album, "", 0,
                                                                                                  "演示", 7);
        NQPopMoviePlayerView::show();
        auto controller = container->popMoivePlayer();
        controller->NQPlayControlSwitchPlayerStyle(0);
        driver.wait(0.5);
        return controller;
    }
    void selectTab(NQPlayControlBehindView& panel, int tab) {
        auto cell = panel.tabScrollView()->tabMatrixView()->matrixCellForRowAtIndexPath({0, tab});
        ASSERT_TRUE(cell);
        driver.tap(*cell);
        driver.wait(0.3);
    }
    static bool failureShown(const NQPlayControlBehindView& panel) { return !panel.errorTipLabel()->isHidden(); }

    ui::TestDriver driver{window};
};

TEST_F(BehindPanelTest, EachTabShowsTheServicesDataForThePlayingAlbum) {
    auto controller = openHalfScreen("100001");
    auto panel = controller->viewBehindPlayControl();
    ASSERT_TRUE(panel);
    EXPECT_EQ(controller->getPlayControlViewForLayout(NQMoviePlayerViewController::kSlotBehind), panel);
    ASSERT_TRUE(waitFor([&] { return panel->videoList() && panel->movieDetail() && !panel->currentVid().empty(); }));
    driver.wait(0.3);

    // Episodes, the default tab: the album's page with the playing mark.
    EXPECT_EQ(panel->tabScrollView()->currentSelectedTab(), NQPlayControlBehindView::kTabEpisode);
    ASSERT_TRUE(panel->episodeView());
    EXPECT_EQ(panel->videoList()->videoInfo()->size(), 3u);
    EXPECT_EQ(panel->currentVid(), "200001");
    EXPECT_EQ(panel->getIndexOfCurrentVid(), 0);
    EXPECT_EQ(panel->episodeDataSource()->playingVid(), "200001");
    EXPECT_FALSE(failureShown(*panel));

    // Introduction: the album's Chinese texts from the service.
    selectTab(*panel, NQPlayControlBehindView::kTabIntro);
    auto intro = panel->introView();
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->titleLabel()->text(), "春潮往事");
    EXPECT_EQ(intro->scoreLabel()->text(), "8.6");
    EXPECT_FALSE(intro->scoreLabel()->isHidden());
    EXPECT_NE(intro->descLabel()->text().find("沈家绸庄"), std::string::npos);
    EXPECT_FALSE(failureShown(*panel));

    // Related videos: asked when the tab is first chosen.
    selectTab(*panel, NQPlayControlBehindView::kTabRelated);
    ASSERT_TRUE(waitFor([&] { return !panel->isLoadingRelated(); }));
    driver.wait(0.1);
    ASSERT_TRUE(panel->relatedModel());
    EXPECT_EQ(panel->relatedModel()->count(), 6u);
    EXPECT_EQ(panel->relatedModel()->itemAt(0)->title().value_or(""), "孤城传奇");
    EXPECT_FALSE(failureShown(*panel));

    // Sharing.
    selectTab(*panel, NQPlayControlBehindView::kTabShare);
    ASSERT_TRUE(panel->shareMatrixView());
    EXPECT_FALSE(failureShown(*panel));
}

TEST_F(BehindPanelTest, ARelatedPosterPlaysItsAlbumInTheSameContainer) {
    auto controller = openHalfScreen("100001");
    auto panel = controller->viewBehindPlayControl();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitFor([&] { return panel->movieDetail() != nullptr; }));
    selectTab(*panel, NQPlayControlBehindView::kTabRelated);
    ASSERT_TRUE(waitFor([&] { return panel->relatedMatrixView() && !panel->isLoadingRelated(); }));
    driver.wait(0.1);
    auto cell = panel->relatedMatrixView()->matrixCellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
    driver.tap(*cell);
    EXPECT_EQ(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(), container);
    ASSERT_TRUE(waitFor([&] {
        return controller->playProcess()->movieDetail() &&
               controller->playProcess()->movieDetail()->id().value_or("") == "100002";
    }));
    // A new play request rebuilt the panel.
    EXPECT_NE(controller->viewBehindPlayControl(), panel);
}

TEST_F(BehindPanelTest, ToolBarBackClosesTheContainerAndReachesNothingOnceItIsGone) {
    auto controller = openHalfScreen("100001");
    std::shared_ptr<NQPlayControlBehindView> panel = controller->viewBehindPlayControl();
    ASSERT_TRUE(panel);
    auto bar = panel->toolBarView();
    std::weak_ptr<NQPopMoviePlayerView> container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
    EXPECT_EQ(bar->delegate(), std::static_pointer_cast<NQPlayerToolBarDelegate>(container.lock()));
    driver.tap(*bar->backButton());
    EXPECT_FALSE(NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted());
    controller.reset();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(container.expired());
    // The bar outlived its container: a tap now reaches nobody.
    EXPECT_EQ(bar->delegate(), nullptr);
    posts.clear();
    bar->handleAction(bar->backButton().get());
    bar->handleAction(bar->playButton().get());
    EXPECT_TRUE(posts.empty());
}

TEST_F(BehindPanelTest, ADeadServiceTurnsTheWaitingTabsIntoFailures) {
    service.stop();
    auto controller = openHalfScreen("100001");
    auto panel = controller->viewBehindPlayControl();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tabScrollView()->currentSelectedTab(), NQPlayControlBehindView::kTabEpisode);
    ASSERT_TRUE(waitFor([&] { return !panel->isLoadingEpisode(); }));
    EXPECT_TRUE(panel->isErrorEpisode());
    EXPECT_TRUE(failureShown(*panel));
    EXPECT_FALSE(panel->viewLoading()->isAnimating());
    EXPECT_EQ(panel->errorTipLabel()->text(), "数据加载失败");
    // The failure alert is over the screen now; behind it, the related videos need the album that never came.
    ASSERT_TRUE(controller->playErrorAlert());
    panel->slideToTabAtIndex(NQPlayControlBehindView::kTabRelated);
    EXPECT_EQ(panel->isErrorRelated(), panel->isErrorIntro());
    panel->slideToTabAtIndex(NQPlayControlBehindView::kTabShare);
    EXPECT_FALSE(failureShown(*panel));
}

} // namespace
