#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQPlayControlFSAdBottomView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "ui/NQButtonEx.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : NQPlayControlDelegate {
    void NQPlayControlSwitchPlayerStyle(int style) override { styles.push_back(style); }
    void NQPlayControlBackClicked() override { ++backs; }
    void NQPlayControlSkipAd() override { ++skips; }
    std::vector<int> styles;
    int backs = 0;
    int skips = 0;
};

class AdBarsTest : public ::testing::Test {
protected:
    void TearDown() override { ViewControllerNavManager::resetTargets(); }
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.4)};
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
};

// Back closes a player opened as the full-screen pop-up (not animated), returns one opened in half screen to
// half screen, and without a player container is the delegate's.
TEST_F(AdBarsTest, BackClosesThePopUpReturnsToHalfScreenOrTellsTheDelegate) {
    auto bar = NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44));
    bar->setPlayControlDelegate(delegate);
    std::vector<bool> dismissed;
    ViewControllerNavManager::resetTargets();
    ViewControllerNavManager::targets().dismissPlayer = [&](bool animated) { dismissed.push_back(animated); };
    for (std::optional<int> initial : {std::optional<int>(1), std::optional<int>(0), std::optional<int>()}) {
        bar->setInitialPlayerStyleLookup([initial] { return initial; });
        bar->backButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    EXPECT_EQ(dismissed, std::vector<bool>({false}));
    EXPECT_EQ(delegate->styles, std::vector<int>({0}));
    EXPECT_EQ(delegate->backs, 1);
}

// The counter is made on first need at (W - 77, 8); 0 hides it; a floating player reads "广告N秒".
TEST_F(AdBarsTest, Counter) {
    auto bar = NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44));
    EXPECT_FALSE(bar->counterButton());
    bool floating = false;
    bar->setFloatingLookup([&] { return floating; });
    bar->updateCounterHidden(false, 5);
    ASSERT_TRUE(bar->counterButton());
    EXPECT_EQ(bar->counterButton()->frame(), ui::Rect(947, 8, 57, 57));
    EXPECT_FALSE(bar->counterButton()->isHidden());
    EXPECT_EQ(bar->counterButton()->currentTitle(), "5");
    floating = true;
    bar->updateAdCounter(5);
    EXPECT_EQ(bar->counterButton()->currentTitle(), "广告5秒");
    bar->updateAdCounter(0);
    EXPECT_TRUE(bar->counterButton()->isHidden());
}

// Mute at 0.4 and un-mute gives 0.4 back; raising the volume while muted un-selects the button; restoreVolume
// after a mute brings the sound back and leaves the button as it is.
TEST_F(AdBarsTest, MuteFollowsTheVolume) {
    auto bar = NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44));
    EXPECT_TRUE(bar->muteButton()->isHidden());
    bar->restoreVolume(); // not muted: nothing
    EXPECT_DOUBLE_EQ(music->volume(), 0.4);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_TRUE(bar->isMuted());
    EXPECT_DOUBLE_EQ(music->volume(), 0);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_FALSE(bar->isMuted());
    EXPECT_DOUBLE_EQ(music->volume(), 0.4);

    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    music->setVolume(0.7); // the hardware keys
    EXPECT_FALSE(bar->isMuted());
    music->setVolume(0);
    EXPECT_TRUE(bar->isMuted());

    music->setVolume(0.4);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    bar->restoreVolume();
    EXPECT_DOUBLE_EQ(music->volume(), 0.4);
    EXPECT_TRUE(bar->isMuted());

    // A bar made at volume 0 starts muted.
    music->setVolume(0);
    EXPECT_TRUE(NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44))->isMuted());
}

// The skip button sits 10 points in from the bar's right and bottom edges, says "跳过广告" and skips on touch-down.
TEST_F(AdBarsTest, SkipButton) {
    auto bar = NQPlayControlFSAdBottomView::create(ui::Rect(0, 0, 1024, NQPlayControlFSAdBottomView::kBarHeight));
    bar->setPlayControlDelegate(delegate);
    EXPECT_EQ(bar->skipButton()->frame(), ui::Rect(908, NQPlayControlFSAdBottomView::kBarHeight - 42, 106, 32));
    EXPECT_EQ(bar->skipLabel()->text(), "跳过广告");
    bar->skipButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->skips, 0);
    bar->skipButton()->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(delegate->skips, 1);
    bar->updateSkipAdBtnHidden(true);
    EXPECT_TRUE(bar->skipButton()->isHidden());
    // Wider, the button keeps its distance to the right edge.
    bar->setFrame(ui::Rect(0, 0, 768, NQPlayControlFSAdBottomView::kBarHeight));
    EXPECT_EQ(bar->skipButton()->frame().origin.x, 652);
}

} // namespace
