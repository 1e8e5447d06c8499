// The full-screen bottom bar and the centre overlay, driven by synthetic touches on the manual clock: drags and
// swipes seek to whole seconds (never beyond the preview in a preview), mute and the volume slider share the
// system volume, the bit-rate and scale lists, and the preview prompt bar through its phases.

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"
#include "Player/code/PlayerControls/NQPlayControlCenterView.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextMeasurer.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/TestWindow.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the player and writes down what the bar and the centre overlay ask of it. Calls
// land in one list in the order they arrive, with integer arguments joined to the name, so
// "scale50/1" is percentage 50 with style 1. Tests compare whole lists, which catches extra
// commands as well as absent ones.
struct CommandRecorder : NQPlayControlDelegate {
    std::vector<std::string> commands;
    std::vector<int> seeks;
    void NQPlayControlBegin() override { commands.push_back("begin"); }
    void NQPlayControlEnd() override { commands.push_back("end"); }
    void NQPlayControlPlay() override { commands.push_back("play"); }
    void NQPlayControlPause() override { commands.push_back("pause"); }
    void NQPlayControlPlayNextEpisode() override { commands.push_back("next"); }
    // A seek goes into both lists: its place among the other commands shows in the first, its
    // second in the other.
    void NQPlayControlChangePlaybacktime(int s) override {
        commands.push_back("seek");
        seeks.push_back(s);
    }
    void NQPlayControlSwitchCodeType(int c) override { commands.push_back("code" + std::to_string(c)); }
    void NQPlayControlSwitchScalePlayerStyle(int p, int style) override {
        commands.push_back("scale" + std::to_string(p) + "/" + std::to_string(style));
    }
    void NQPlayControlLogin() override { commands.push_back("login"); }
    // The argument is dropped, so "pay" in the log says nothing about the value that was passed.
    void NQPlayControlPay(int) override { commands.push_back("pay"); }
    void NQPlayControlUseVoucher() override { commands.push_back("voucher"); }
    void NQPlayControlFinishVipPreView(int state) override { commands.push_back("finish" + std::to_string(state)); }
};

// Puts a full-width bar at the bottom of a 1024 by 768 window. With a duration of 1024 s over 1024
// points, the x of a touch is also the second it stands for, which is what the tests rely on when
// they expect 125 from x 125.9.
struct BarTest : ::testing::Test {
    void SetUp() override {
        bar->setPlayControlDelegate(recorder);
        window->addSubview(bar);
        // A second of film per point of the 1024-point bar.
        bar->updateDuration(1024);
        driver.wait(0.3);
    }
    // Members are built in this order and destroyed in reverse, so the clock, the sandbox and both
    // overrides are in place before the bar is created and outlive it. Moving the bar above them
    // would build it against the real ones.
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    // The starting volume of 0.6 is the value the first unmute has to bring back.
    ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.6)};
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    // The bar's top is at 640 in the window, so touches at y 650 land 10 points below it.
    std::shared_ptr<NQPlayControlBottomViewZAze> bar =
        NQPlayControlBottomViewZAze::create(ui::Rect(0, 640, 1024, NQPlayControlBottomViewZAze::kBarHeight));
    std::shared_ptr<CommandRecorder> recorder = std::make_shared<CommandRecorder>();
};

TEST_F(BarTest, DragSeeksToTheTruncatedSecondWhenLifted) {
    bar->updateProgress(10);
    driver.touchDown({100, 650});
    driver.touchMove({125.9, 650});
    // 125.9 s is cut to 125, which is 02:05; the total of 1024 s is 17 × 60 + 4, or 17:04.
    EXPECT_EQ(bar->timeLable()->text(), "02:05 / 17:04");
    EXPECT_FALSE(bar->viewTimeTipContainer()->isHidden());
    EXPECT_EQ(bar->lblTimeTip()->text(), "02:05");
    EXPECT_TRUE(recorder->seeks.empty()); // moves only show
    bar->updateProgress(11);              // a tick during the drag puts the playing time back
    EXPECT_EQ(bar->timeLable()->text(), "00:11 / 17:04");
    driver.touchUp({125.9, 650});
    // One seek for the whole gesture, and it takes the finger's second, 125, although the tick
    // just before had put 11 back on the label.
    EXPECT_EQ(recorder->seeks, std::vector<int>{125});
    // "begin" opens the gesture and "end" closes it, with the seek in between, so the player can
    // tell a drag from ordinary playback.
    EXPECT_EQ(recorder->commands.front(), "begin");
    EXPECT_EQ(recorder->commands.back(), "end");
    EXPECT_TRUE(bar->viewTimeTipContainer()->isHidden());
}

TEST_F(BarTest, APreviewSeeksNoFurtherThanItsLength) {
    bar->updateTrialState(1);
    // The expected seeks below are written for a preview of 360 s. Another length would make the
    // table meaningless, so the test stops here.
    ASSERT_EQ(SettingManager::getVideoTrialPlayTime(), 360);
    const struct {
        // x is also the second: 500 lies past the 360 s preview and is held at 360, while 300 lies
        // inside it and passes unchanged.
        double x;
        int seek;
    } cases[] = {{500, 360}, {300, 300}};
    for (const auto& c : cases) {
        recorder->seeks.clear();
        driver.tap({c.x, 650});
        EXPECT_EQ(recorder->seeks, std::vector<int>{c.seek}) << c.x;
    }
    // The loop ended at 300, so the bar is tapped past the limit once more. This shows that the
    // progress drawn is capped too, not just the seek that is sent.
    driver.tap({500, 650});
    EXPECT_DOUBLE_EQ(bar->viewProgress()->progress(), 360);
    // Trial state 0 lifts the cap, and the same tap at 500 now seeks to 500.
    bar->updateTrialState(0);
    recorder->seeks.clear();
    driver.tap({500, 650});
    EXPECT_EQ(recorder->seeks, std::vector<int>{500});
}

TEST_F(BarTest, SwipesStepFiveSecondsAndSeekWhenTheFingerLifts) {
    bar->updateProgress(100);
    // false steps forward: three steps of 5 s from 100 give 115, shown as 01:55. The steps add up
    // in the bar and nothing is sent until the gesture ends.
    for (int i = 0; i < 3; ++i) {
        bar->touchesMovingByPanGesture(false);
    }
    EXPECT_EQ(bar->lblTimeTip()->text(), "01:55");
    EXPECT_TRUE(recorder->seeks.empty());
    bar->touchesEndMoveByPanGesture();
    EXPECT_EQ(recorder->seeks, std::vector<int>{115});

    // To the left from 3 s: shows 0 while down, keeps 3 when lifted.
    recorder->seeks.clear();
    bar->updateProgress(3);
    // true steps back. 3 - 5 would be below zero, so the tip stops at 00:00, and the lift then
    // sends the unchanged 3 rather than the 0 on show.
    bar->touchesMovingByPanGesture(true);
    EXPECT_EQ(bar->lblTimeTip()->text(), "00:00");
    bar->touchesEndMoveByPanGesture();
    EXPECT_EQ(recorder->seeks, std::vector<int>{3});
}

TEST_F(BarTest, PlayPauseAndNextSendTheirCommands) {
    driver.tap(*bar->btnPlay());
    // Selected goes with paused: the bar starts as playing, the first tap sends "pause" and the
    // second "play".
    EXPECT_TRUE(bar->btnPlay()->isSelected());
    driver.tap(*bar->btnPlay());
    driver.tap(*bar->playNextButton());
    EXPECT_EQ(recorder->commands, (std::vector<std::string>{"pause", "play", "next"}));
    bar->btnPlayClicked(bar->playNextButton().get()); // not the play button: nothing
    EXPECT_EQ(recorder->commands.size(), 3u);
}

TEST_F(BarTest, MuteAndTheSliderShareTheSystemVolume) {
    // The scoped override makes this the 0.6 player of the fixture, the same one the bar changes.
    auto music = media::MusicPlayerController::applicationMusicPlayer();
    driver.tap(*bar->changeVolumeButton());
    EXPECT_EQ(music->volume(), 0);
    driver.tap(*bar->changeVolumeButton());
    // Compared as floats, so a volume that was narrowed from double on its way through the bar
    // still matches.
    EXPECT_FLOAT_EQ(static_cast<float>(music->volume()), 0.6f);

    driver.tap(*bar->changeVolumeButton()); // muted
    // The slider at 0.3 of its width ends the mute.
    const ui::Rect slider = bar->volumeBar()->frame();
    // The slider's frame is relative to the bar, so the bar's top of 640 is added to y. The bar
    // starts at x 0, and x needs no such shift.
    driver.tap({slider.origin.x + 0.3 * slider.size.width, 640 + slider.midY()});
    EXPECT_FALSE(bar->changeVolumeButton()->isSelected());
    EXPECT_NEAR(music->volume(), 0.3, 1e-6);
    // Mute and unmute once more: what comes back is 0.3 and not the first 0.6, so a volume set by
    // the slider is the one the next mute saves.
    driver.tap(*bar->changeVolumeButton());
    driver.tap(*bar->changeVolumeButton());
    EXPECT_NEAR(music->volume(), 0.3, 1e-6);

    // While muted a change from outside moves the slider only; unmuting restores the saved volume.
    bar->changeVolumeButtonClicked(bar->changeVolumeButton().get());
    music->setVolume(0.9);
    bar->updateVolumeDisplay();
    // The slider follows the 0.9 set from outside, but the button stays selected and the saved 0.3
    // is not overwritten, as the unmute below shows.
    EXPECT_FLOAT_EQ(bar->volumeBar()->volume(), 0.9f);
    EXPECT_TRUE(bar->changeVolumeButton()->isSelected());
    bar->changeVolumeButtonClicked(bar->changeVolumeButton().get());
    EXPECT_NEAR(music->volume(), 0.3, 1e-6);

    // Two bars share one saved volume: the other bar's mute at 0.8 is what this bar's unmute restores.
    auto other = NQPlayControlBottomViewZAze::create(ui::Rect(0, 0, 1024, 109));
    // Trace: this bar mutes and saves 0.3, the volume is then set to 0.8 from outside, and the
    // other bar, not yet muted, mutes and saves 0.8 over the 0.3. This bar's unmute therefore
    // reads 0.8.
    bar->changeVolumeButtonClicked(bar->changeVolumeButton().get());
    music->setVolume(0.8);
    other->changeVolumeButtonClicked(other->changeVolumeButton().get());
    bar->changeVolumeButtonClicked(bar->changeVolumeButton().get());
    EXPECT_NEAR(music->volume(), 0.8, 1e-6);

    // The limits are uneven: exactly one third still has the first icon, while exactly two thirds
    // already has the third. Silence uses the first icon as well.
    EXPECT_EQ(NQPlayControlBottomViewZAze::volumeIconName(1.0 / 3), "mp_volume1.png");
    EXPECT_EQ(NQPlayControlBottomViewZAze::volumeIconName(0.5), "mp_volume2.png");
    EXPECT_EQ(NQPlayControlBottomViewZAze::volumeIconName(2.0 / 3), "mp_volume3.png");
    EXPECT_EQ(NQPlayControlBottomViewZAze::volumeIconName(0), "mp_volume1.png");
}

TEST_F(BarTest, BitRateAndScaleListsPickOnlyWhatTheVideoOffers) {
    // Codes 2 and 1 are on offer and 2 is playing. In the list, code 2 is the row 高清 and code 1
    // the row 流畅.
    bar->updateValidVideoCodeListAndCurrentVideoCode({2, 1}, 2);
    EXPECT_FALSE(bar->btnSwitchVideoCode()->isHidden());
    EXPECT_EQ(bar->btnSwitchVideoCode()->titleForState(ui::ControlStateNormal), "高清");
    bar->btnSwitchVideoCodeClicked(bar->btnSwitchVideoCode().get());
    auto table = bar->tblViewVideoCode();
    ASSERT_TRUE(table);
    // The list has three rows even though two codes are offered. A row without its code is turned
    // down when picked, so row numbers keep their meaning from video to video.
    EXPECT_EQ(bar->tableViewNumberOfRowsInSection(table.get(), 0), 3);
    bar->tableViewDidSelectRowAtIndexPath(table.get(), {0, 0}); // 超清: not offered
    bar->tableViewDidSelectRowAtIndexPath(table.get(), {0, 1}); // 高清: already playing
    EXPECT_TRUE(recorder->commands.empty());
    bar->tableViewDidSelectRowAtIndexPath(table.get(), {0, 2}); // 流畅
    EXPECT_EQ(recorder->commands, std::vector<std::string>{"code1"});
    // The bar takes over the new code and title at the pick itself, without waiting for an answer
    // from the player.
    EXPECT_EQ(bar->currVideoCode(), 1);
    EXPECT_EQ(bar->btnSwitchVideoCode()->titleForState(ui::ControlStateNormal), "流畅");

    EXPECT_EQ(bar->videoScaleButton()->titleForState(ui::ControlStateNormal), "100%");
    bar->showVideoScaleView(bar->videoScaleButton().get());
    bar->tableViewDidSelectRowAtIndexPath(bar->videoScaleView().get(), {0, 0});
    EXPECT_EQ(recorder->commands.back(), "scale50/1");
    EXPECT_EQ(bar->videoScaleButton()->titleForState(ui::ControlStateNormal), "50%");

    // Reset drops the offered codes and the title but leaves the button on show. The test's own
    // pointer keeps the old table alive, and picks on its three rows must send nothing.
    bar->reset();
    EXPECT_FALSE(bar->btnSwitchVideoCode()->isHidden());
    // A title that is absent and one that is empty both count as cleared.
    EXPECT_EQ(bar->btnSwitchVideoCode()->titleForState(ui::ControlStateNormal).value_or(""), "");
    recorder->commands.clear();
    for (int row = 0; row < 3; ++row) {
        bar->tableViewDidSelectRowAtIndexPath(table.get(), {0, row});
    }
    EXPECT_TRUE(recorder->commands.empty());
}

struct CentreTest : ::testing::Test {
    void SetUp() override {
        centre->setPlayControlDelegate(recorder);
        window->addSubview(centre);
        // Code 0 and a hidden tip give the tests a common start with no preview under way.
        centre->updateWithPlayErrorCode(0);
        centre->hideTipView(false);
    }
    // The prompt text is the bar's first subview. An empty bar, or one that starts with something
    // else, gives "", so a missing prompt shows up as a text mismatch.
    std::string barText() const {
        auto children = centre->backgroundView()->subviews();
        auto label = children.empty() ? nullptr : std::dynamic_pointer_cast<ui::Label>(children.front());
        return label ? label->text() : "";
    }
    // Needs a bar that already begins with a label, so call it only after a trial state that fills
    // the bar; there is no fallback as in barText.
    ui::Color barTextColour() const {
        return std::dynamic_pointer_cast<ui::Label>(centre->backgroundView()->subviews().front())->textColor();
    }
    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
    ui::TestDriver driver{window};
    std::shared_ptr<NQPlayControlCenterView> centre = NQPlayControlCenterView::create(ui::Rect(0, 0, 1024, 768));
    std::shared_ptr<CommandRecorder> recorder = std::make_shared<CommandRecorder>();
};

TEST_F(CentreTest, NoPreviewLeavesTheBarEmptyAndHidingChangesNothing) {
    centre->refreshViewWithTrialState(0);
    EXPECT_TRUE(centre->backgroundView()->isHidden());
    EXPECT_TRUE(centre->backgroundView()->subviews().empty());
    // Showing the controls again must not bring up a bar with nothing in it, although the overlay
    // itself is visible.
    centre->setHidden(false);
    EXPECT_TRUE(centre->backgroundView()->isHidden());
    EXPECT_FALSE(centre->isHidden());
}

TEST_F(CentreTest, MembershipPreviewRunsEndsAndAsksForTheFinishPromptOnce) {
    centre->refreshViewWithTrialState(1);
    EXPECT_EQ(barText(), "试看6分钟,观看全片请");
    EXPECT_EQ(barTextColour(), ui::Color::whiteColor());
    EXPECT_EQ(centre->backgroundView()->frame().size.width, 510);
    EXPECT_EQ(centre->vipButton()->superview(), centre->backgroundView());
    EXPECT_EQ(centre->loginButton()->superview(), centre->backgroundView());

    // The label is kept so that its identity can be compared: a rebuilt bar has a new label even
    // when the text is the same.
    auto first = centre->backgroundView()->subviews().front();
    centre->updateWithPlayErrorCode(11); // running: nothing rebuilt
    EXPECT_EQ(centre->backgroundView()->subviews().front(), first);

    // Code 10 moves the running preview into its ending phase: the bar is rebuilt with a new text,
    // now in red.
    centre->updateWithPlayErrorCode(10);
    EXPECT_EQ(barText(), "试看即将结束,观看全片请");
    EXPECT_EQ(barTextColour(), ui::Color::rgb255(230, 0, 18));
    auto ending = centre->backgroundView()->subviews().front();
    centre->updateWithPlayErrorCode(10); // once per phase
    EXPECT_EQ(centre->backgroundView()->subviews().front(), ending);

    // The 9 arrives twice with a 10 in between. The prompt must still go out once, so returning to
    // the ending code does not arm it again.
    centre->updateWithPlayErrorCode(9);
    centre->updateWithPlayErrorCode(10);
    centre->updateWithPlayErrorCode(9);
    EXPECT_EQ(barText(), "试看已经结束,观看全片请");
    EXPECT_EQ(recorder->commands, std::vector<std::string>{"finish1"});
    EXPECT_FALSE(centre->floatingTip()->isHidden());

    // Buttons: membership with no argument, login.
    driver.tap(*centre->vipButton());
    driver.tap(*centre->loginButton());
    EXPECT_EQ(recorder->commands, (std::vector<std::string>{"finish1", "pay", "login"}));
}

TEST_F(CentreTest, TheNextPreviewStartsInTheEndingPhaseUntilAnElevenArrives) {
    centre->refreshViewWithTrialState(3);
    centre->updateWithPlayErrorCode(10);
    // Code 0 does not reset the phase. The ending phase reached by the 10 above carries over into
    // the next refresh, which starts with the ending text, and an 11 is what returns the bar to
    // its opening text.
    centre->updateWithPlayErrorCode(0);
    centre->refreshViewWithTrialState(3);
    EXPECT_EQ(barText(), "试看即将结束,观看全片请");
    centre->updateWithPlayErrorCode(11);
    EXPECT_EQ(barText(), "试看6分钟,观看全片请");
}

TEST_F(CentreTest, VoucherKindsAndTheirBars) {
    centre->refreshViewWithTrialState(5);
    EXPECT_EQ(barText(), "试看6分钟,观看全片请使用1张观影券");
    EXPECT_EQ(centre->useVoucherButton()->superview(), centre->backgroundView());
    driver.tap(*centre->useVoucherButton());
    EXPECT_EQ(recorder->commands, std::vector<std::string>{"voucher"});
    centre->updateVoucherNumber(4); // stored, never shown
    EXPECT_EQ(barText(), "试看6分钟,观看全片请使用1张观影券");

    centre->refreshViewWithTrialState(6);
    // State 6 shows text alone, without the voucher button of state 5.
    ASSERT_EQ(centre->backgroundView()->subviews().size(), 1u);
    const double text = centre->backgroundView()->subviews().front()->frame().size.width;
    // The bar is the text plus 72 points and sits centred in the 1024-point view: a text 100 wide
    // would give a bar of 172 starting at 426.
    EXPECT_DOUBLE_EQ(centre->backgroundView()->frame().size.width, text + 72);
    EXPECT_DOUBLE_EQ(centre->backgroundView()->frame().origin.x, (1024 - text - 72) / 2);
}

TEST_F(CentreTest, HiddenControlsHideTheBarButNotTheSpinner) {
    centre->refreshViewWithTrialState(2);
    centre->addLoading();
    centre->setHidden(true);
    EXPECT_TRUE(centre->backgroundView()->isHidden());
    EXPECT_TRUE(centre->isLoading());
    // The overlay itself stays unhidden, since hiding it would hide what lies inside it. Just the
    // bar goes, and because state 2 filled it, it returns with the controls.
    EXPECT_FALSE(centre->isHidden());
    centre->setHidden(false);
    EXPECT_FALSE(centre->backgroundView()->isHidden());
    centre->removeLoading();
    EXPECT_FALSE(centre->isLoading());
}

} // namespace
