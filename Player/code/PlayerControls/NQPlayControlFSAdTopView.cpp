#include "Player/code/PlayerControls/NQPlayControlFSAdTopView.h"

#include "Player/code/PlayerControls/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQPlayerBackStep.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

constexpr double kCounterWidth = 96;
constexpr double kButtonSize = 44;

} // namespace

std::shared_ptr<NQPlayControlFSAdTopView> NQPlayControlFSAdTopView::create(const ui::Rect& frame) {
    auto bar = std::make_shared<NQPlayControlFSAdTopView>(frame);
    bar->wire();
    return bar;
}

NQPlayControlFSAdTopView::NQPlayControlFSAdTopView(const ui::Rect& frame) : ui::View(frame) {
    const double width = frame.size.width;
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);

    backButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, kButtonSize, kButtonSize));
    backButton_->setImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    backButton_->setImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    addSubview(backButton_);

    counterView_ = std::make_shared<ui::View>(ui::Rect(width - kCounterWidth - 10, 7, kCounterWidth, 30));
    counterView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    auto background = std::make_shared<ui::ImageView>(ui::Image::imageNamed("mp_advertise_counter_bg.png"));
    background->setFrame(ui::Rect(0, 0, kCounterWidth, 30));
    counterView_->addSubview(background);
    counterLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, kCounterWidth, 30));
    counterLabel_->setBackgroundColor(ui::Color::clearColor());
    counterLabel_->setTextColor(ui::Color::whiteColor());
    counterLabel_->setFont(ui::Font::systemFont(15));
    counterLabel_->setTextAlignment(ui::TextAlignment::Center);
    counterView_->addSubview(counterLabel_);
    counterView_->setHidden(true);
    addSubview(counterView_);

    muteButton_ = std::make_shared<ui::Button>(
        ui::Rect(width - kCounterWidth - 10 - kButtonSize - 6, 0, kButtonSize, kButtonSize));
    muteButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    addSubview(muteButton_);
    showMuteState();
}

void NQPlayControlFSAdTopView::wire() {
    std::weak_ptr<NQPlayControlFSAdTopView> weak =
        std::static_pointer_cast<NQPlayControlFSAdTopView>(shared_from_this());
    auto act = [weak](void (NQPlayControlFSAdTopView::*method)()) {
        return [weak, method](ui::Control*, const ui::Event*) {
            if (auto bar = weak.lock())
                ((*bar).*method)();
        };
    };
    backButton_->addTarget(this, act(&NQPlayControlFSAdTopView::backButtonClicked), ui::ControlEventTouchUpInside);
    muteButton_->addTarget(this, act(&NQPlayControlFSAdTopView::muteButtonClicked), ui::ControlEventTouchUpInside);
}

void NQPlayControlFSAdTopView::updateBackBtnHidden(bool hidden) {
    backButton_->setHidden(hidden);
}

void NQPlayControlFSAdTopView::updateMuteBtnHidden(bool hidden) {
    muteButton_->setHidden(hidden);
}

void NQPlayControlFSAdTopView::updateCounterHidden(bool hidden, int seconds) {
    counterView_->setHidden(hidden);
    counterLabel_->setText(std::to_string(seconds < 0 ? 0 : seconds) + "秒");
}

void NQPlayControlFSAdTopView::backButtonClicked() {
    playerBackFromFullScreen(initialStyle_, playControlDelegate(), true);
}

void NQPlayControlFSAdTopView::muteButtonClicked() {
    auto music = media::MusicPlayerController::applicationMusicPlayer();
    if (muted_) {
        restoreVolume();
        return;
    }
    volumeBeforeMute_ = music->volume();
    muted_ = true;
    music->setVolume(0);
    showMuteState();
}

void NQPlayControlFSAdTopView::restoreVolume() {
    if (!muted_)
        return;
    muted_ = false;
    media::MusicPlayerController::applicationMusicPlayer()->setVolume(volumeBeforeMute_);
    showMuteState();
}

void NQPlayControlFSAdTopView::showMuteState() {
    muteButton_->setImageForState(ui::Image::imageNamed(muted_ ? "mp_volume0.png" : "mp_volume3.png"),
                                  ui::ControlStateNormal);
}
