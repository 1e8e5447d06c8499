/*
 * Runs the controls laid over a front ad: back, mute and the countdown. create() builds the bar
 * and then calls wire(), which ties the buttons to their actions and subscribes to volume changes.
 * The mute button moves in two ways: a press saves the volume in volume_ and sets 0, and a volume
 * notification selects the button at 0 and clears it otherwise. restoreVolume gives volume_ back
 * and holds restoring_ meanwhile, so that the notification path leaves the button alone. The
 * counter methods go through prepareCounter, which makes the button once and places it again on
 * later calls.
 */
#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQPlayerBackStep.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/media/MediaNotifications.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/NQButtonEx.h"

namespace {

constexpr double kBackSize = 44;
constexpr double kMuteSize = 34;
constexpr double kCounterSize = 57;
// The counter starts 77 from the right edge, so this leaves a gap of 6: on a bar 1024 wide the
// mute button spans 907 to 941 and the counter starts at 947.
constexpr double kMuteLeft = 77 + 6 + kMuteSize; // from the right edge

std::shared_ptr<media::MusicPlayerController> music() {
    return media::MusicPlayerController::applicationMusicPlayer();
}

} // namespace

std::shared_ptr<NQPlayControlFSAdTopView> NQPlayControlFSAdTopView::create(const ui::Rect& frame) {
    auto bar = std::make_shared<NQPlayControlFSAdTopView>(frame);
    // Wiring takes weak references to the bar, which a shared_ptr must already own, so it can't be
    // done in the constructor.
    bar->wire();
    return bar;
}

NQPlayControlFSAdTopView::NQPlayControlFSAdTopView(const ui::Rect& frame) : ui::View(frame) {
    const double width = frame.size.width;
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);

    btnBack_ = NQButtonEx::
        NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
            ui::Rect(0, 0, kBackSize, kBackSize), "", "toolbar_back_normal.png", "toolbar_back_selected.png",
            "toolbar_back_selected.png", "toolbar_back_normal.png");
    btnBack_->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                  ui::ViewAutoresizingFlexibleBottomMargin);
    addSubview(btnBack_);

    // Left of the counter, which would otherwise cover it.
    btnMute_ = std::make_shared<ui::Button>(ui::Rect(width - kMuteLeft, 10, kMuteSize, kMuteSize));
    btnMute_->setBackgroundColor(ui::Color::blackColor().colorWithAlphaComponent(0.5));
    btnMute_->setImageForState(ui::Image::imageNamed("mp_ad_voice.png"), ui::ControlStateNormal);
    btnMute_->setImageForState(ui::Image::imageNamed("mp_ad_mute.png"), ui::ControlStateSelected);
    btnMute_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                  ui::ViewAutoresizingFlexibleBottomMargin);
    btnMute_->setHidden(true);
    addSubview(btnMute_);
}

NQPlayControlFSAdTopView::~NQPlayControlFSAdTopView() {
    // Only a wired bar began the notifications, so only a wired bar ends them; the two calls must
    // stay paired.
    if (volumeObservation_) {
        music()->endGeneratingPlaybackNotifications();
    }
}

void NQPlayControlFSAdTopView::wire() {
    auto act = [this](void (NQPlayControlFSAdTopView::*method)()) {
        return [this, method](ui::Control*, const ui::Event*) { (this->*method)(); };
    };
    btnBack_->addTarget(ns::weakSelf(this), act(&NQPlayControlFSAdTopView::backButtonClicked),
                        ui::ControlEventTouchUpInside);
    btnMute_->addTarget(ns::weakSelf(this), act(&NQPlayControlFSAdTopView::muteButtonClicked),
                        ui::ControlEventTouchDown);

    // The mute button follows the volume, the hardware keys' changes included, from now on.
    music()->beginGeneratingPlaybackNotifications();
    volumeObservation_ = ns::NotificationCenter::shared()->addObserver(
        media::MusicPlayerControllerVolumeDidChangeNotification, nullptr,
        ns::guard(this, [this](const ns::Notification&) { volumeDidChange(music()->volume()); }));
    // Posted by hand so that the button takes its state from the current volume without waiting
    // for a first change. Other observers of this notification get it too.
    ns::NotificationCenter::shared()->post(media::MusicPlayerControllerVolumeDidChangeNotification, nullptr);
}

// The back button always shows and the mute button only for an ad with sound: the player screen says which.
void NQPlayControlFSAdTopView::updateBackBtnHidden(bool hidden) {
    btnBack_->setHidden(hidden);
}

void NQPlayControlFSAdTopView::updateMuteBtnHidden(bool hidden) {
    btnMute_->setHidden(hidden);
}

void NQPlayControlFSAdTopView::updateCounterHidden(bool hidden, int seconds) {
    // The order matters, because a count of 0 must hide the counter even when hidden is false:
    // (false, 0) shows it and then hides it, while (true, 5) leaves it hidden with 5 as its title.
    updateCounterHidden(hidden);
    updateAdCounter(seconds);
}

void NQPlayControlFSAdTopView::updateCounterHidden(bool hidden) {
    if (!hidden) {
        prepareCounter();
    }
    if (btnCounter_) {
        btnCounter_->setHidden(hidden);
    }
}

void NQPlayControlFSAdTopView::updateAdCounter(int seconds) {
    prepareCounter();
    // A later positive count doesn't show the counter again; that takes
    // updateCounterHidden(false).
    if (seconds <= 0) {
        btnCounter_->setHidden(true);
    }
    const bool floating = floating_ && floating_();
    btnCounter_->setTitleForState(floating ? "广告" + std::to_string(seconds) + "秒" : std::to_string(seconds),
                                  ui::ControlStateNormal);
}

void NQPlayControlFSAdTopView::prepareCounter() {
    const double width = frame().size.width;
    if (!btnCounter_) {
        btnCounter_ = std::make_shared<ui::Button>(ui::Rect(width - 77, 8, kCounterSize, kCounterSize));
        btnCounter_->setBackgroundImageForState(ui::Image::imageNamed("mp_advertise_counter_bg.png"),
                                                ui::ControlStateNormal);
        btnCounter_->titleLabel()->setFont(ui::Font::systemFont(18));
        btnCounter_->setTitleColorForState(ui::Color::rgb255(159, 7, 7), ui::ControlStateNormal);
        btnCounter_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
        btnCounter_->setHidden(true);
        addSubview(btnCounter_);
    }
    // Set on every call, as the bar's width may have changed since the button was made.
    btnCounter_->setFrame(ui::Rect(width - 77, 8, kCounterSize, kCounterSize));
}

void NQPlayControlFSAdTopView::backButtonClicked() {
    const std::optional<int> initial = initialStyle_ ? initialStyle_() : std::nullopt;
    if (!initial) {
        if (auto d = playControlDelegate()) {
            d->NQPlayControlBackClicked();
        }
        return;
    }
    playerBackFromFullScreen([style = *initial] { return style; }, playControlDelegate(), false);
}

void NQPlayControlFSAdTopView::muteButtonClicked() {
    auto player = music();
    // Saved only on the way into mute, since on the way out the volume is the muted one. From 0.6,
    // the first press keeps 0.6 and sets 0, and the second sets 0.6 again.
    if (!btnMute_->isSelected()) {
        volume_ = player->volume();
    }
    btnMute_->setSelected(!btnMute_->isSelected());
    player->setVolume(btnMute_->isSelected() ? 0 : volume_);
}

void NQPlayControlFSAdTopView::restoreVolume() {
    auto player = music();
    if (btnMute_->isSelected() && player->volume() <= 0) {
        // The ads are over: the sound comes back, the button is left for the next ad.
        restoring_ = true;
        // The flag makes volumeDidChange skip a notification delivered during this call, which
        // would otherwise clear the button.
        player->setVolume(volume_);
        restoring_ = false;
    }
}

void NQPlayControlFSAdTopView::volumeDidChange(double volume) {
    if (restoring_) {
        return;
    }
    btnMute_->setSelected(volume <= 0);
}

// Tells the button's state, not the volume: after restoreVolume it can be true with the sound back
// on.
bool NQPlayControlFSAdTopView::isMuted() const {
    return btnMute_->isSelected();
}
