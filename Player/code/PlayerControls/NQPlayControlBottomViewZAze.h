#pragma once

// NQPlayControlBottomViewZAze: the full-screen player's bottom bar. Left to right: the download speed, the
// bit-rate button, the route (AirPlay) button, the picture-scale button, play/pause, next episode, mute with its
// volume icon, the volume slider and the time label; the progress bar runs along the top edge with a time tip
// above it while it is dragged.
//
// It fetches nothing: the player controller feeds it through the update operations and gets its commands
// through NQPlayControlDelegate. On its own it acts only on the system volume (mute, slider) and its two pop-up
// lists. A drag or swipe of the progress bar seeks when it ends, to whole seconds, and never beyond the preview
// length while the film plays as a preview.
//
// Owns its parts, pop-ups and lists; the delegate and its parts' delegates are weak. Made with create().
// Thread: main thread only.

#include "Player/code/PlayerControls/NQNProgressView.h"
#include "Player/code/PlayerControls/NQNProgressViewDelegate.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"
#include "ui/NQVolumeBar.h"
#include "ui/NQVolumeBarDelegate.h"

#include <memory>
#include <vector>

namespace media {
class VolumeView;
}
class NQCustomPopView;
class NQPlayControlDelegate;

class NQPlayControlBottomViewZAze : public ui::View,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public NQNProgressViewDelegate,
                                    public NQVolumeBarDelegate {
public:
    static constexpr double kBarHeight = 109;
    static constexpr double kListRowHeight = 65;

    // The bar with its parts wired to it; frame (0, 0, H, 109).
    static std::shared_ptr<NQPlayControlBottomViewZAze> create(const ui::Rect& frame);
    explicit NQPlayControlBottomViewZAze(const ui::Rect& frame); // use create()
    ~NQPlayControlBottomViewZAze() override;

    std::string className() const override { return "NQPlayControlBottomViewZAze"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }

    // --- Fed by the controller ---
    void updateDuration(double duration);
    void updateProgress(double progress);
    void updateSecProgress(double secProgress);
    void updateHeadTagAndTailTag(double headTag, double tailTag);
    void updatePauseState(bool paused);
    void updatePlaySpeed(const std::string& text);
    void updateValidVideoCodeListAndCurrentVideoCode(const std::vector<int>& codes, int current);
    void updateTrialState(int trialState) { playTrialState_ = trialState; }
    void updateAirplaySupported(bool supported);
    void updateResolutionEnabled(bool /*enabled*/) {}
    void updateVolumeDisplay();
    void updateplayNextButtonEnable(bool enabled);
    void hideControlForLiving();
    void touchesMovingByPanGesture(bool backward);
    void touchesEndMoveByPanGesture();
    void reset();

    // --- Actions ---
    void btnPlayClicked(ui::Control* sender);
    void playNext();
    void changeVolumeButtonClicked(ui::Control* sender);
    void btnSwitchVideoCodeClicked(ui::Control* sender);
    void showVideoScaleView(ui::Control* sender);

    // Putting the bar away (hidden or not opaque) closes both lists at once.
    void setHidden(bool hidden) override;
    void setOpaque(bool opaque) override;

    // --- Parts ---
    void touchesBeganWithPoint(NQNProgressView* sender, double seconds) override;
    void touchesMovedWithPoint(NQNProgressView* sender, double seconds) override;
    void touchesEndedWithPoint(NQNProgressView* sender, double seconds) override;
    void beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;
    void changeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;
    void endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) override;

    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ui::IndexPath path) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ui::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ui::IndexPath path) override;

    // --- State, for the controller and tests ---
    const std::shared_ptr<ui::Label>& speedLabel() const { return speedLabel_; }
    const std::shared_ptr<ui::Button>& btnPlay() const { return btnPlay_; }
    const std::shared_ptr<ui::Button>& playNextButton() const { return playNextButton_; }
    const std::shared_ptr<NQNProgressView>& viewProgress() const { return viewProgress_; }
    const std::shared_ptr<ui::ImageView>& viewTimeTipContainer() const { return viewTimeTipContainer_; }
    const std::shared_ptr<ui::Label>& lblTimeTip() const { return lblTimeTip_; }
    const std::shared_ptr<ui::Button>& changeVolumeButton() const { return changeVolumeButton_; }
    const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
    const std::shared_ptr<NQVolumeBar>& volumeBar() const { return volumeBar_; }
    const std::shared_ptr<ui::Button>& btnSwitchVideoCode() const { return btnSwitchVideoCode_; }
    const std::shared_ptr<NQCustomPopView>& viewVideoCodeContainer() const { return viewVideoCodeContainer_; }
    const std::shared_ptr<ui::TableView>& tblViewVideoCode() const { return tblViewVideoCode_; }
    const std::vector<int>& arrValidVideoCodeList() const { return arrValidVideoCodeList_; }
    int currVideoCode() const { return currVideoCode_; }
    const std::shared_ptr<ui::Button>& videoScaleButton() const { return videoScaleButton_; }
    const std::shared_ptr<NQCustomPopView>& viewVideoScaleContainer() const { return viewVideoScaleContainer_; }
    const std::shared_ptr<ui::TableView>& videoScaleView() const { return videoScaleView_; }
    int currentVideoScale() const { return currentVideoScale_; }
    const std::shared_ptr<media::VolumeView>& volumeView() const { return volumeView_; }
    const std::shared_ptr<ui::Button>& airplayButton() const { return airplayButton_; }
    int playTrialState() const { return playTrialState_; }
    // The volume saved before muting, shared by all bars.
    static float savedVolume();
    // The name of the volume icon the normal state shows for a system volume.
    static std::string volumeIconName(double volume);

private:
    void wireParts();
    void refreshTimeLabel();
    void setTimeLabel(double current, double duration);
    void placeTimeTip(NQNProgressView* sender, double seconds);
    void refreshVolumeIcon();
    void routeAlphaChanged(double alpha);
    std::shared_ptr<NQCustomPopView> makeListPopUp(const ui::Button& anchor, std::shared_ptr<ui::TableView>& table);
    void closeLists();
    static void toggle(const std::shared_ptr<NQCustomPopView>& popUp);
    bool isValidCode(int code) const;

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::Label> speedLabel_;
    std::shared_ptr<ui::Button> btnPlay_;
    std::shared_ptr<ui::Button> playNextButton_;
    std::shared_ptr<NQNProgressView> viewProgress_;
    std::shared_ptr<ui::ImageView> viewTimeTipContainer_;
    std::shared_ptr<ui::Label> lblTimeTip_;
    std::shared_ptr<ui::Button> changeVolumeButton_;
    std::shared_ptr<ui::Label> timeLable_;
    std::shared_ptr<NQVolumeBar> volumeBar_;
    std::shared_ptr<ui::Button> btnSwitchVideoCode_;
    std::shared_ptr<NQCustomPopView> viewVideoCodeContainer_;
    std::shared_ptr<ui::TableView> tblViewVideoCode_;
    std::vector<int> arrAllVideoCodeList_;
    std::vector<int> arrValidVideoCodeList_;
    int currVideoCode_ = 0;
    std::shared_ptr<ui::Button> videoScaleButton_;
    std::shared_ptr<NQCustomPopView> viewVideoScaleContainer_;
    std::shared_ptr<ui::TableView> videoScaleView_;
    int currentVideoScale_ = 100;
    std::shared_ptr<media::VolumeView> volumeView_;
    std::shared_ptr<ui::Button> airplayButton_;
    ns::Subscription airplayAlpha_;
    int playTrialState_ = 0;
};
