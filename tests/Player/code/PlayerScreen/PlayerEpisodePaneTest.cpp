// The player controller with its full-screen episode pane against the demo service's series of 250 episodes:
// the pane is fed the album's first page and the playing episode, folded when the album detail arrives, opened in
// play mode by its button, paged to the last (partial) page, and an episode picked there plays, with the playing
// mark following it. It leaves its slot in half screen and opens there in play mode.

#include "Player/code/Detail/Cells/NQFSEpisodeMatrixCell.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayerControls/NQFSEpisodeDataSource.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionCell.h"
#include "Player/code/PlayerControls/NQFSEpisodeRegionItem.h"
#include "Player/code/PlayerControls/NQFSEpisodeView.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Player/code/PlayerScreen/NQPlayControlView.h"
#include "Utility/SettingManager.h"
#include "demo/src/SeriesRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TestDriver.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "tests/Player/code/PlayerScreen/PlayerScreenHarness.h"
#include "ui/NQButtonEx.h"
#include "ui/NQMatrixView.h"

namespace {

using playertest::PlayerScreenTest;

class EpisodePaneTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        SettingManager::setFirstPlay(false);
        media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    }
    static std::shared_ptr<NQMoviePlayerViewController> controller() {
        auto container = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted();
        return container ? container->popMoivePlayer() : nullptr;
    }
    static NQFSEpisodeRegionCell* region(const NQFSEpisodeView& pane, int row) {
        return dynamic_cast<NQFSEpisodeRegionCell*>(pane.tableEpisode()->cellForRowAtIndexPath({0, row}).get());
    }
};

TEST_F(EpisodePaneTest, PagingToTheLastPageAndPickingAnEpisodeMovesThePlayingMark) {
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        2, false, demo::SeriesRoutes::kSeriesAlbum, "1", "山海长歌", "", "9.0", 7);
    auto player = controller();
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor([&] {
        return player->dsFSEpisode() && player->dsFSEpisode()->videoList() &&
               player->dsFSEpisode()->currentVid() == "400001";
    }));
    auto ds = player->dsFSEpisode();
    auto pane = player->viewFSEpiosde();
    EXPECT_EQ(ds->totalNumber(), 250);
    EXPECT_EQ(ds->movieShowStyle(), 0);
    EXPECT_EQ(ds->arrayEpisodeRegion().size(), 5u);
    EXPECT_EQ(ds->getCurrentPage(), 0);
    EXPECT_EQ(ds->getCurrentVideoIndex(), 0);
    // In its slot in full screen, folded since the album detail arrived (mode none).
    EXPECT_EQ(player->NQPlayControlViewViewForLayout(player->viewPlayControl().get(), 4), pane);
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(player->episodeType(), 0);

    // The episodes button opens the list in play mode.
    pane->btnPlay()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(player->episodeType(), 1);
    EXPECT_EQ(ds->episodeType(), 1);

    // The last region's header asks for the last page; it opens when the page has arrived.
    pane->tableViewDidSelectRowAtIndexPath(pane->tableEpisode().get(), {0, 4});
    ASSERT_TRUE(waitFor([&] { return ds->getCurrentPage() == 4; }));
    EXPECT_EQ(player->playProcess()->currPage(), 4);
    ASSERT_EQ(ds->videoList()->videoInfo()->size(), 10u); // 241-250
    EXPECT_TRUE(ds->arrayEpisodeRegion()[4]->isOpen());
    EXPECT_FALSE(ds->arrayEpisodeRegion()[0]->isOpen());
    EXPECT_EQ(ds->getCurrentVideoIndex(), -1); // the playing episode lies on page 0
    pane->tableEpisode()->scrollRectToVisible(pane->tableEpisode()->rectForRowAtIndexPath({0, 4}), false);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(region(*pane, 4));
    EXPECT_EQ(region(*pane, 4)->lblTitle()->text(), "  241-250");

    // Episode 245 (second grid row, first column) picked in the region plays and takes the playing mark.
    region(*pane, 4)->matrixViewDidSelectCellAtIndexPath(region(*pane, 4)->matrixEpisode().get(), {1, 0});
    ASSERT_TRUE(waitFor([&] { return ds->currentVid() == "400245"; }));
    EXPECT_EQ(player->playProcess()->pid(), demo::SeriesRoutes::kSeriesAlbum);
    ASSERT_TRUE(waitFor([&] { return ds->getCurrentVideoIndex() == 4; }));
    EXPECT_EQ(ds->getCurrentPage(), 4);
    ns::RunLoop::main().runUntilIdle();
    // The new episode's album detail folded the list; the button opens it again in play mode.
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(ds->episodeType(), 0);
    pane->btnPlay()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(ds->episodeType(), 1);
    pane->tableEpisode()->scrollRectToVisible(pane->tableEpisode()->rectForRowAtIndexPath({0, 4}), false);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(region(*pane, 4));
    auto* grid = region(*pane, 4)->matrixEpisode().get();
    auto* playing = dynamic_cast<NQFSEpisodeMatrixCell*>(grid->matrixCellForRowAtIndexPath({1, 0}).get());
    auto* other = dynamic_cast<NQFSEpisodeMatrixCell*>(grid->matrixCellForRowAtIndexPath({0, 0}).get());
    ASSERT_TRUE(playing && other);
    EXPECT_EQ(playing->lblTitle()->text(), "245");
    EXPECT_EQ(playing->lblTitle()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(playing->imgViewBack()->backgroundColor(), ui::Color::rgb255(0, 160, 233));
    EXPECT_EQ(other->lblTitle()->textColor(), ui::Color::rgb255(57, 57, 57));

    // Half screen: no slot for the pane, which opens there in play mode.
    player->NQPlayControlSwitchPlayerStyle(0);
    EXPECT_EQ(player->NQPlayControlViewViewForLayout(player->viewPlayControl().get(), 4), nullptr);
    EXPECT_TRUE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(player->episodeType(), 1);
    // Back to full screen: folded again.
    player->NQPlayControlSwitchPlayerStyle(1);
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
    EXPECT_EQ(player->episodeType(), 0);
}

// The open list stays while the user scrolls it: each wheel step and a drag count as touches for the controls'
// 5-second hide timer (which folds the list), as a tap on it does; left alone, it folds 5 s after the last one.
TEST_F(EpisodePaneTest, ScrollingTheOpenListKeepsItOpenAsTapsDo) {
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        2, false, demo::SeriesRoutes::kSeriesAlbum, "1", "山海长歌", "", "9.0", 7);
    auto player = controller();
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitFor([&] { return player->dsFSEpisode() && player->dsFSEpisode()->videoList(); }));
    ASSERT_TRUE(waitFor([&] { return player->playProcess()->movieDetail() != nullptr; }));
    // Playing before the clock moves on: a stream still opening after 15 s of it has failed.
    ASSERT_TRUE(waitFor([&] { return player->moviePlayer() && player->moviePlayer()->duration() > 0; }));
    ns::RunLoop::main().runUntilIdle();
    auto pane = player->viewFSEpiosde();
    pane->btnPlay()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(pane->isEpisodeListDisplayed());
    auto table = pane->tableEpisode();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_GT(table->maximumContentOffset().y, 120);

    // The wheel: the list moves under the pointer with no finger down.
    for (int step = 1; step <= 3; ++step) {
        clock.advance(4);
        ASSERT_TRUE(pane->isEpisodeListDisplayed()) << "wheel step " << step;
        table->setContentOffset({0, table->contentOffset().y + 40});
    }
    // A drag, and the finger resting on the list beyond the timer's 5 seconds.
    clock.advance(4);
    ASSERT_TRUE(pane->isEpisodeListDisplayed());
    ui::TestDriver finger(window);
    finger.touchDown(finger.windowPoint(*table, {100, 200}));
    for (int y = 190; y >= 100; y -= 10) {
        finger.wait(ui::TestDriver::kStepInterval);
        finger.touchMove(finger.windowPoint(*table, {100, static_cast<double>(y)}));
    }
    EXPECT_TRUE(table->isDragging());
    finger.wait(6);
    EXPECT_TRUE(pane->isEpisodeListDisplayed());
    finger.touchUp(finger.windowPoint(*table, {100, 100}));
    clock.advance(4);
    EXPECT_TRUE(pane->isEpisodeListDisplayed());

    clock.advance(2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(pane->isEpisodeListDisplayed());
}

} // namespace
