#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"

#include <gtest/gtest.h>

#include "Player/code/AppShell/Base/ViewControllerNavManager.h"
#include "Player/code/PlayerControls/NQPlayControlDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Button.h"

namespace {

struct StyleRecorder : NQPlayControlDelegate {
    void NQPlayControlSwitchPlayerStyle(int style) override { styles.push_back(style); }
    std::vector<int> styles;
};

class AdTopViewTest : public ::testing::Test {
protected:
    void TearDown() override { ViewControllerNavManager::resetTargets(); }
    ns::ScopedOverride<ns::NotificationCenter> center{std::make_shared<ns::NotificationCenter>()};
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.6)};
};

// Back closes a player opened as the full-screen pop-up and otherwise returns to half screen.
TEST_F(AdTopViewTest, BackClosesThePopUpOrReturnsToHalfScreen) {
    auto bar = NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44));
    auto delegate = std::make_shared<StyleRecorder>();
    bar->setPlayControlDelegate(delegate);
    std::vector<bool> dismissed;
    ViewControllerNavManager::resetTargets();
    ViewControllerNavManager::targets().dismissPlayer = [&](bool animated) { dismissed.push_back(animated); };
    for (int initial : {1, 0}) {
        bar->setInitialPlayerStyleLookup([initial] { return initial; });
        bar->backButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    EXPECT_EQ(dismissed, std::vector<bool>({true}));
    EXPECT_EQ(delegate->styles, std::vector<int>({0}));
}

// Mute silences the system volume; a second press or restoreVolume gives the same volume back, once.
TEST_F(AdTopViewTest, MuteAndRestore) {
    auto bar = NQPlayControlFSAdTopView::create(ui::Rect(0, 0, 1024, 44));
    bar->restoreVolume(); // not muted: nothing
    EXPECT_DOUBLE_EQ(music->volume(), 0.6);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(bar->isMuted());
    EXPECT_DOUBLE_EQ(music->volume(), 0);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_DOUBLE_EQ(music->volume(), 0.6);
    bar->muteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    bar->restoreVolume();
    bar->restoreVolume();
    EXPECT_FALSE(bar->isMuted());
    EXPECT_DOUBLE_EQ(music->volume(), 0.6);
}

} // namespace
