/*
 * Draws the player's bottom control bar and turns touches on it into commands for a weakly held
 * delegate. State flows the other way through the update methods, which refresh the progress bar,
 * time label, buttons and lists. create() must build the bar, because the callbacks are hooked up
 * in a second step after construction. Volume skips the delegate: it is read from and written to
 * the application music player directly. The two pick lists, video code and scale, are pop-ups
 * made on first use and then kept, with the bar serving as data source and delegate for both
 * tables.
 */
#include "Player/code/PlayerControls/NQPlayControlBottomViewZAze.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/media/RouteButton.h"
#include "platform/media/VolumeView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQCustomPopView.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Tags by which the cell code finds its label again in a reused cell; the two lists use different
// ones because their labels are laid out differently.
constexpr int kCodeLabelTag = 101;
constexpr int kScaleLabelTag = 201;

// Shared by every bar: what a mute saved, restored by the unmute.
float gSavedVolume = 0;

// Read afresh on each call and not cached here, so the icon and the volume bar pick up changes
// made outside this bar.
double systemVolume() {
    return media::MusicPlayerController::applicationMusicPlayer()->volume();
}

void setSystemVolume(double v) {
    media::MusicPlayerController::applicationMusicPlayer()->setVolume(v);
}

std::string timeText(double seconds) {
    // Whole seconds as decimal text, then the duration formatter's "mm:ss" or "hh:mm:ss".
    return formateTimeLength(ns::Value(std::to_string(static_cast<long long>(seconds))));
}

// The buffer fits any int: at most 11 characters for the number, then the percent sign and the
// terminator. 75 gives "75%".
std::string scaleTitle(int scale) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", scale);
    return text;
}

// The button is made at the origin with a picture for the normal state only; callers place it with
// setCenter and add a selected picture where they need one.
std::shared_ptr<ui::Button> makeButton(double w, double h, const char* background) {
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, w, h));
    button->setBackgroundImageForState(ui::Image::imageNamed(background), ui::ControlStateNormal);
    return button;
}

} // namespace

// Zero until a mute has been made by some bar; unmuting leaves the value in place.
float NQPlayControlBottomViewZAze::savedVolume() {
    return gSavedVolume;
}

// Splits the range into thirds: exactly 1/3 still counts as low, exactly 2/3 already as high, so
// 0.5 gives the middle icon. Zero gives the low icon too; the muted picture comes from the
// button's selected state instead.
std::string NQPlayControlBottomViewZAze::volumeIconName(double v) {
    if (v <= 1.0 / 3) {
        return "mp_volume1.png";
    }
    if (v < 2.0 / 3) {
        return "mp_volume2.png";
    }
    return "mp_volume3.png";
}

// The way to get a working bar: wireParts() needs shared_from_this(), which is not usable until a
// shared_ptr owns the object. A bar made by the constructor alone shows up, but its buttons,
// progress view and volume bar report to nobody.
std::shared_ptr<NQPlayControlBottomViewZAze> NQPlayControlBottomViewZAze::create(const ui::Rect& frame) {
    auto bar = std::make_shared<NQPlayControlBottomViewZAze>(frame);
    bar->wireParts();
    return bar;
}

NQPlayControlBottomViewZAze::NQPlayControlBottomViewZAze(const ui::Rect& frame) : ui::View(frame) {
    // Row order of the code list. Codes missing from the valid list keep their row and are greyed
    // out, so the row count does not depend on the video.
    arrAllVideoCodeList_ = {3, 2, 1};
    currentVideoScale_ = 100;
    const double barWidth = frame.size.width;

    background_ = std::make_shared<ui::ImageView>(ui::Rect(0, 3, 1024, 106));
    background_->setImage(ui::Image::imageNamed("mp_prg_bg.png"));
    addSubview(background_);

    speedLabel_ = std::make_shared<ui::Label>(ui::Rect(10, 23, 80, 20));
    speedLabel_->setBackgroundColor(ui::Color::clearColor());
    speedLabel_->setTextColor(ui::Color(136 / 255.0, 136 / 255.0, 136 / 255.0, 1));
    speedLabel_->setFont(ui::Font::systemFont(13));
    addSubview(speedLabel_);

    btnPlay_ = makeButton(58, 58, "mp_pause.png");
    // Selected means paused: the button then offers play, and unselected it offers pause.
    // updatePauseState() and btnPlayClicked() both rely on this meaning.
    btnPlay_->setBackgroundImageForState(ui::Image::imageNamed("mp_play.png"), ui::ControlStateSelected);
    btnPlay_->setCenter(ui::Point{512, 64});
    addSubview(btnPlay_);

    playNextButton_ = makeButton(35, 35, "mp_playnext.png");
    playNextButton_->setCenter(ui::Point{592, 64});
    addSubview(playNextButton_);

    volumeView_ = std::make_shared<media::VolumeView>(ui::Rect(0, 0, 74, 39));
    volumeView_->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed("mp_airplay_disable.png")));
    volumeView_->setShowsVolumeSlider(false);
    volumeView_->setCenter(ui::Point{194, 64});
    addSubview(volumeView_);
    // The route button belongs to the system volume view and can only be found among its subviews.
    // When none is there airplayButton_ stays null, so later uses have to check it. Its own image
    // is removed so that the pattern colour behind it shows.
    for (const auto& sub : volumeView_->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            airplayButton_ = button;
            button->setImageForState(nullptr, ui::ControlStateNormal);
            button->setBounds(ui::Rect(0, 0, 74, 39));
        }
    }

    btnSwitchVideoCode_ = makeButton(74, 39, "mp_video_code.png");
    // Stays hidden until updateValidVideoCodeListAndCurrentVideoCode() delivers codes, since there
    // is no title to show before that.
    btnSwitchVideoCode_->setHidden(true);
    btnSwitchVideoCode_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    btnSwitchVideoCode_->titleLabel()->setFont(ui::Font::systemFont(16));
    btnSwitchVideoCode_->setCenter(ui::Point{110, 64});
    addSubview(btnSwitchVideoCode_);

    videoScaleButton_ = makeButton(74, 39, "mp_video_code.png");
    videoScaleButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    videoScaleButton_->titleLabel()->setFont(ui::Font::systemFont(16));
    videoScaleButton_->setCenter(ui::Point{278, 64});
    addSubview(videoScaleButton_);

    changeVolumeButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 24, 24));
    changeVolumeButton_->setBackgroundImageForState(ui::Image::imageNamed("mp_volume0.png"), ui::ControlStateSelected);
    changeVolumeButton_->setCenter(ui::Point{754, 64});
    addSubview(changeVolumeButton_);

    timeLable_ = std::make_shared<ui::Label>(ui::Rect(894, 23, 120, 20));
    timeLable_->setTextAlignment(ui::TextAlignment::Right);
    timeLable_->setFont(ui::Font::systemFont(12));
    timeLable_->setTextColor(ui::Color::colorWithWhiteAlpha(0.53125, 1));
    timeLable_->setBackgroundColor(ui::Color::clearColor());
    timeLable_->setText("00:00:00 / 00:00:00");
    addSubview(timeLable_);

    viewProgress_ =
        std::make_shared<NQNProgressView>(ui::Rect(0, 0, barWidth, 20), "mp_prg_down.png", "mp_prg_up.png",
                                          "mp_prg_back.png", "mp_slip.png", "mp_prg_down_point.png", 9, false);
    viewProgress_->setDragIsEnabled(true);
    addSubview(viewProgress_);
    // Replaces the frame given at construction: the progress view is 1024 wide whatever the bar's
    // width, in line with the fixed button positions. placeTimeTip() reads this width back from
    // the view.
    viewProgress_->setFrame(ui::Rect(0, 0, 1024, 28));

    // Sits above the bar's top edge: 47 high from y = -42, it overlaps the bar by 5 points. The
    // bar must therefore not clip its subviews, or the tip would be cut off.
    viewTimeTipContainer_ = std::make_shared<ui::ImageView>(ui::Rect(0, -42, 106, 47));
    viewTimeTipContainer_->setImage(ui::Image::imageNamed("mp_time_tip.png"));
    viewTimeTipContainer_->setHidden(true);
    addSubview(viewTimeTipContainer_);
    lblTimeTip_ = std::make_shared<ui::Label>(ui::Rect(6, 5, 94, 25));
    lblTimeTip_->setTextAlignment(ui::TextAlignment::Center);
    lblTimeTip_->setFont(ui::Font::systemFont(14));
    lblTimeTip_->setTextColor(ui::Color::whiteColor());
    lblTimeTip_->setBackgroundColor(ui::Color::clearColor());
    lblTimeTip_->setText("00:00");
    viewTimeTipContainer_->addSubview(lblTimeTip_);

    volumeBar_ = std::make_shared<NQVolumeBar>(ui::Rect(0, 0, 230, 60));
    volumeBar_->setCenter(ui::Point{889, 64});
    // Takes the current system volume at once, so the volume bar and the icon set below agree from
    // the first display on.
    volumeBar_->setVolume(static_cast<float>(systemVolume()));
    addSubview(volumeBar_);

    videoScaleButton_->setTitleForState(scaleTitle(currentVideoScale_), ui::ControlStateNormal);
    refreshVolumeIcon();
}

// Run once, after a shared_ptr owns the bar. The progress view and volume bar get weak delegates,
// and the button actions are registered with a weak self, so none of these links keeps the bar
// alive.
void NQPlayControlBottomViewZAze::wireParts() {
    auto me = std::static_pointer_cast<NQPlayControlBottomViewZAze>(shared_from_this());
    viewProgress_->setDelegate(std::weak_ptr<NQNProgressViewDelegate>(me));
    volumeBar_->setDelegateVolumeBar(std::weak_ptr<NQVolumeBarDelegate>(me));
    // Wraps a member function taking the sender into the callback form that addTarget expects. It
    // captures the raw pointer, which is why each registration also passes the weak self.
    auto act = [this](void (NQPlayControlBottomViewZAze::*method)(ui::Control*)) {
        return [this, method](ui::Control* sender, const ui::Event*) { (this->*method)(sender); };
    };
    btnPlay_->addTarget(ns::weakSelf(this), act(&NQPlayControlBottomViewZAze::btnPlayClicked),
                        ui::ControlEventTouchUpInside);
    playNextButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { playNext(); }, ui::ControlEventTouchUpInside);
    changeVolumeButton_->addTarget(ns::weakSelf(this), act(&NQPlayControlBottomViewZAze::changeVolumeButtonClicked),
                                   ui::ControlEventTouchUpInside);
    btnSwitchVideoCode_->addTarget(ns::weakSelf(this), act(&NQPlayControlBottomViewZAze::btnSwitchVideoCodeClicked),
                                   ui::ControlEventTouchUpInside);
    videoScaleButton_->addTarget(ns::weakSelf(this), act(&NQPlayControlBottomViewZAze::showVideoScaleView),
                                 ui::ControlEventTouchUpInside);
    // Only a RouteButton offers an observable alpha. With another kind of button, or none, the
    // background stays as the constructor set it.
    if (auto route = std::dynamic_pointer_cast<media::RouteButton>(airplayButton_)) {
        airplayAlpha_ = route->alphaObservable().observe(
            ns::guard(this, [this](const double&, const double& now) { routeAlphaChanged(now); }));
    }
}

NQPlayControlBottomViewZAze::~NQPlayControlBottomViewZAze() {
    // The observation goes first, before the button it watches is released, so no alpha change is
    // handled while the bar is being torn down.
    airplayAlpha_ = {};
    airplayButton_.reset();
    // The pop-ups sit on the window, not in the bar.
    closeLists();
}

// ---------------------------------------------------------------------------------------------------------------
// Updates

void NQPlayControlBottomViewZAze::updateDuration(double duration) {
    // Duration and progress may arrive in either order: each update recomputes the label and the
    // validity flag from what the progress view holds at that moment.
    viewProgress_->updateDuration(duration);
    refreshTimeLabel();
}

void NQPlayControlBottomViewZAze::updateProgress(double progress) {
    viewProgress_->updateProgress(progress);
    refreshTimeLabel();
}

void NQPlayControlBottomViewZAze::updateSecProgress(double secProgress) {
    viewProgress_->updateSecProgress(secProgress);
    refreshTimeLabel();
}

void NQPlayControlBottomViewZAze::updateHeadTagAndTailTag(double headTag, double tailTag) {
    viewProgress_->updateHeadTagAndTailTag(headTag, tailTag);
}

void NQPlayControlBottomViewZAze::updatePauseState(bool paused) {
    // Sets the look only and sends no command, so the controller can report a state without
    // getting it back as a request.
    btnPlay_->setSelected(paused);
}

void NQPlayControlBottomViewZAze::updatePlaySpeed(const std::string& text) {
    speedLabel_->setText(text);
}

void NQPlayControlBottomViewZAze::updateValidVideoCodeListAndCurrentVideoCode(const std::vector<int>& codes,
                                                                              int current) {
    // Also reveals the button, so a call made after hideControlForLiving() brings it back. An
    // empty list is accepted: each code then counts as invalid and cannot be picked.
    btnSwitchVideoCode_->setHidden(false);
    arrValidVideoCodeList_ = codes;
    currVideoCode_ = current;
    btnSwitchVideoCode_->setTitleForState(formatBitrateName(current), ui::ControlStateNormal);
    // The table exists only once the list has been opened; before that there is nothing to reload,
    // and opening it reloads anyway.
    if (tblViewVideoCode_) {
        tblViewVideoCode_->reloadData();
    }
}

void NQPlayControlBottomViewZAze::updateAirplaySupported(bool supported) {
    if (airplayButton_) {
        airplayButton_->setHidden(!supported);
    }
}

void NQPlayControlBottomViewZAze::updateVolumeDisplay() {
    // Pulls the volume from the system instead of taking it as an argument; meant for calls after
    // the volume changed somewhere other than on this bar.
    volumeBar_->setVolume(static_cast<float>(systemVolume()));
    refreshVolumeIcon();
}

void NQPlayControlBottomViewZAze::updateplayNextButtonEnable(bool enabled) {
    playNextButton_->setEnabled(enabled);
}

void NQPlayControlBottomViewZAze::hideControlForLiving() {
    playNextButton_->setEnabled(false);
    btnSwitchVideoCode_->setHidden(true);
    timeLable_->setHidden(true);
    viewTimeTipContainer_->setHidden(true);
    // The label is hidden as well as its container, because placeTimeTip() can show the container
    // again during a drag but does not touch the label.
    lblTimeTip_->setHidden(true);
}

void NQPlayControlBottomViewZAze::touchesMovingByPanGesture(bool backward) {
    viewProgress_->touchesMovingByPanGesture(backward);
}

void NQPlayControlBottomViewZAze::touchesEndMoveByPanGesture() {
    viewProgress_->touchesEndMoveByPanGesture();
}

void NQPlayControlBottomViewZAze::reset() {
    // Goes through the normal update methods so that the label and flags follow. With the duration
    // at 0 the progress counts as invalid until a positive duration arrives.
    updateDuration(0);
    updateProgress(0);
    updateSecProgress(0);
    updateHeadTagAndTailTag(0, 0);
    updateValidVideoCodeListAndCurrentVideoCode({}, 0);
    updatePauseState(false);
    updateAirplaySupported(false);
    updateResolutionEnabled(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Time label and tip

void NQPlayControlBottomViewZAze::refreshTimeLabel() {
    // A progress of 0 is valid, a duration of 0 is not: 0 of 120 seconds passes, 0 of 0 does not.
    // The flag is set before the text, from the same two values.
    viewProgress_->setProgessIsValid(viewProgress_->progress() >= 0 && viewProgress_->duration() > 0);
    setTimeLabel(viewProgress_->progress(), viewProgress_->duration());
}

void NQPlayControlBottomViewZAze::setTimeLabel(double current, double duration) {
    // Fractions are cut, not rounded, so the label does not run ahead of playback: 59.9 seconds
    // still counts as 59.
    timeLable_->setText(timeText(std::trunc(current)) + " / " + timeText(std::trunc(duration)));
    timeLable_->setNeedsDisplay();
}

void NQPlayControlBottomViewZAze::placeTimeTip(NQNProgressView* sender, double seconds) {
    const double duration = viewProgress_->duration();
    // Written as a negation so that a NaN duration is turned away together with zero and negative
    // ones; the division below needs a positive value.
    if (!(duration > 0)) {
        viewTimeTipContainer_->setHidden(true);
        return;
    }
    viewTimeTipContainer_->setHidden(false);
    // Maps time to a position along the progress view: 30 of 120 seconds on a width of 1024 gives
    // x = 256. The result is used directly in the bar's coordinates, which works because the
    // progress view starts at x = 0. The tip's height stays as it was.
    const double x = seconds / duration * sender->frame().size.width;
    viewTimeTipContainer_->setCenter(ui::Point{x, viewTimeTipContainer_->center().y});
}

void NQPlayControlBottomViewZAze::touchesBeganWithPoint(NQNProgressView* sender, double seconds) {
    // Opens the bracket that touchesEndedWithPoint() closes with NQPlayControlEnd(); the new time
    // is sent between the two, on release.
    if (auto d = playControlDelegate_.lock()) {
        d->NQPlayControlBegin();
    }
    placeTimeTip(sender, seconds);
}

void NQPlayControlBottomViewZAze::touchesMovedWithPoint(NQNProgressView* sender, double seconds) {
    // Shows the time under the finger, not the playing position. Nothing is sent to the delegate
    // during the move, so playback is not asked to seek until release.
    setTimeLabel(seconds, viewProgress_->duration());
    placeTimeTip(sender, seconds);
    if (viewProgress_->duration() > 0) {
        lblTimeTip_->setText(timeText(std::trunc(seconds)));
    }
}

void NQPlayControlBottomViewZAze::touchesEndedWithPoint(NQNProgressView* sender, double seconds) {
    // In a trial state the target is capped at the preview length. With a preview of 300 seconds,
    // a release at 450 becomes 300, and updateProgress() pulls the bar and label back to match.
    // This has to come before the command below, which sends the capped value.
    if (playTrialState_ != 0) {
        const int preview = SettingManager::getVideoTrialPlayTime();
        if (preview < seconds) {
            seconds = preview;
            updateProgress(seconds);
        }
    }
    auto d = playControlDelegate_.lock();
    // Only the bar's own progress view may change the playback time, while the end of the drag is
    // reported for whichever sender called. The seconds are cut to whole ones: 83.9 is sent as 83.
    if (d && sender == viewProgress_.get()) {
        d->NQPlayControlChangePlaybacktime(static_cast<int>(std::trunc(seconds)));
    }
    if (d) {
        d->NQPlayControlEnd();
    }
    viewTimeTipContainer_->setHidden(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons and volume

void NQPlayControlBottomViewZAze::btnPlayClicked(ui::Control* sender) {
    if (sender != btnPlay_.get()) {
        return;
    }
    // The state flips first and the command follows from the new one: newly selected means pause,
    // newly unselected means play. Without a delegate the look still changes.
    btnPlay_->setSelected(!btnPlay_->isSelected());
    auto d = playControlDelegate_.lock();
    if (!d) {
        return;
    }
    if (btnPlay_->isSelected()) {
        d->NQPlayControlPause();
    } else {
        d->NQPlayControlPlay();
    }
}

void NQPlayControlBottomViewZAze::playNext() {
    if (auto d = playControlDelegate_.lock()) {
        d->NQPlayControlPlayNextEpisode();
    }
}

void NQPlayControlBottomViewZAze::refreshVolumeIcon() {
    // Changes the normal picture only; while muted, the selected picture covers it.
    changeVolumeButton_->setBackgroundImageForState(ui::Image::imageNamed(volumeIconName(systemVolume())),
                                                    ui::ControlStateNormal);
}

void NQPlayControlBottomViewZAze::changeVolumeButtonClicked(ui::Control* sender) {
    if (sender != changeVolumeButton_.get()) {
        return;
    }
    // Saves the volume only on the way into mute; saving on the way out would store the muted
    // zero. At 0.6, the first press saves 0.6 and sets 0, the second sets 0.6 again.
    if (!changeVolumeButton_->isSelected()) {
        gSavedVolume = static_cast<float>(systemVolume());
    }
    changeVolumeButton_->setSelected(!changeVolumeButton_->isSelected());
    setSystemVolume(changeVolumeButton_->isSelected() ? 0.0 : gSavedVolume);
}

void NQPlayControlBottomViewZAze::beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) {
    // Begin and end are handled like a move, so a plain tap on the volume bar already sets the
    // volume.
    changeVolumeWithPoint(bar, point);
}

void NQPlayControlBottomViewZAze::changeVolumeWithPoint(NQVolumeBar* bar, ui::Point /*point*/) {
    if (bar != volumeBar_.get()) {
        return;
    }
    // Touching the volume bar ends a mute without restoring the saved volume: the touched value
    // wins.
    changeVolumeButton_->setSelected(false);
    // The system volume must be written before the icon is refreshed, because the icon is chosen
    // from the system volume and not from the bar.
    setSystemVolume(volumeBar_->volume());
    refreshVolumeIcon();
}

void NQPlayControlBottomViewZAze::endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) {
    changeVolumeWithPoint(bar, point);
}

void NQPlayControlBottomViewZAze::routeAlphaChanged(double alpha) {
    if (!airplayButton_ || volumeView_->isHidden()) {
        return;
    }
    // Cleared again on each change, in case the system button has put its own image back over the
    // pattern.
    airplayButton_->setImageForState(nullptr, ui::ControlStateNormal);
    // The cast drops the fraction, so only a fully opaque button gets the normal background: 1.0
    // passes, while 0.99 becomes 0 and gets the disabled one.
    if (static_cast<int>(alpha) == 1) {
        volumeView_->setBackgroundColor(
            ui::Color::colorWithPatternImage(ui::Image::imageNamed("mp_airplay_normal.png")));
        airplayButton_->setBounds(ui::Rect(0, 0, 60, 39));
    } else {
        volumeView_->setBackgroundColor(
            ui::Color::colorWithPatternImage(ui::Image::imageNamed("mp_airplay_disable.png")));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

std::shared_ptr<NQCustomPopView> NQPlayControlBottomViewZAze::makeListPopUp(const ui::Button& anchor,
                                                                            std::shared_ptr<ui::TableView>& table) {
    // Builds one list pop-up over its button and hands the table back through the reference. The
    // position is read from the button here, once; since the callers keep the pop-up, moving the
    // button later does not move the list.
    auto popUp = std::make_shared<NQCustomPopView>(ui::Rect());
    popUp->bCloseWhenClickBack = 1;
    popUp->bShowAtCenter = 0;
    popUp->bShowAtLeftBottom = 1;
    // Offset from the bar's lower left corner to the button's upper left one. The scale button, 74
    // by 39 around (278, 64), has its origin at (241, 44.5), so a bar 100 high would give 241 and
    // 55.5.
    popUp->sizeLeftBottom = ui::Size{anchor.frame().origin.x, frame().size.height - anchor.frame().origin.y};
    auto content = std::make_shared<ui::View>(ui::Rect(0, 0, 74, 201));
    content->setClipsToBounds(true);
    auto back = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 74, 201));
    back->setImage(ui::Image::imageNamed("mp_video_code_bg.png"));
    content->addSubview(back);
    // Stored in the caller's member before the data source and delegate are set: the table
    // callbacks tell the lists apart by comparing pointers with that member.
    table = std::make_shared<ui::TableView>(ui::Rect(3, 3, 68, 195));
    auto me = std::static_pointer_cast<NQPlayControlBottomViewZAze>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clearColor());
    table->setScrollEnabled(false);
    content->addSubview(table);
    popUp->setViewContent(content);
    return popUp;
}

void NQPlayControlBottomViewZAze::toggle(const std::shared_ptr<NQCustomPopView>& popUp) {
    // Asks the pop-up itself whether it is showing instead of keeping a flag, since it can also be
    // closed by a click beside it or by closeLists().
    if (popUp->superview()) {
        popUp->close(true);
    } else {
        popUp->show(true);
    }
}

void NQPlayControlBottomViewZAze::btnSwitchVideoCodeClicked(ui::Control* /*sender*/) {
    if (!viewVideoCodeContainer_) {
        viewVideoCodeContainer_ = makeListPopUp(*btnSwitchVideoCode_, tblViewVideoCode_);
    }
    // The kept table may still show an old highlight or an old set of valid codes, so it is
    // reloaded before it appears.
    tblViewVideoCode_->reloadData();
    toggle(viewVideoCodeContainer_);
}

void NQPlayControlBottomViewZAze::showVideoScaleView(ui::Control* /*sender*/) {
    if (!viewVideoScaleContainer_) {
        viewVideoScaleContainer_ = makeListPopUp(*videoScaleButton_, videoScaleView_);
    }
    videoScaleView_->reloadData();
    toggle(viewVideoScaleContainer_);
}

bool NQPlayControlBottomViewZAze::isValidCode(int code) const {
    return std::find(arrValidVideoCodeList_.begin(), arrValidVideoCodeList_.end(), code) !=
           arrValidVideoCodeList_.end();
}

int NQPlayControlBottomViewZAze::tableViewNumberOfRowsInSection(ui::TableView* tableView, int /*section*/) {
    if (tableView == tblViewVideoCode_.get()) {
        return static_cast<int>(arrAllVideoCodeList_.size());
    }
    // The scale list has the fixed rows 50%, 75% and 100%.
    return 3;
}

double NQPlayControlBottomViewZAze::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/,
                                                                     ui::IndexPath /*path*/) {
    return kListRowHeight;
}

std::shared_ptr<ui::TableViewCell> NQPlayControlBottomViewZAze::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                               ui::IndexPath path) {
    // A table that is not the code list is treated as the scale list, here as in the row count.
    const bool codes = tableView == tblViewVideoCode_.get();
    const std::string identifier = codes ? "videoCodeCell" : "videoScaleCell";
    const int tag = codes ? kCodeLabelTag : kScaleLabelTag;
    auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<ui::Label>(codes ? ui::Rect(0, 26, 68, 26) : ui::Rect(0, 20, 68, 26));
        label->setTag(tag);
        label->setFont(ui::Font::systemFont(16));
        label->setTextAlignment(ui::TextAlignment::Center);
        cell->contentView()->addSubview(label);
    }
    auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(tag));
    if (!label) {
        return cell;
    }
    if (codes) {
        const int code = arrAllVideoCodeList_[static_cast<std::size_t>(path.row)];
        label->setText(formatBitrateName(code));
        // Tested before validity, so the current code stays highlighted even if it is not in the
        // valid list. With valid codes {2, 1} and current 3, row 0 is blue and rows 1 and 2 are
        // white.
        if (code == currVideoCode_) {
            label->setTextColor(palette::brandBlue());
            label->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.2));
        } else if (isValidCode(code)) {
            label->setTextColor(ui::Color::whiteColor());
            label->setBackgroundColor(ui::Color::clearColor());
        } else {
            label->setTextColor(ui::Color::colorWithWhiteAlpha(0.2578, 1));
            label->setBackgroundColor(ui::Color::clearColor());
        }
    } else {
        label->setText(scaleTitle(path.row * 25 + 50));
        // Inverse of row * 25 + 50: a scale of 100 gives 100 / 25 - 2 = row 2, and 50 gives row 0.
        // Change both formulas and the row count together.
        if (path.row == currentVideoScale_ / 25 - 2) {
            label->setTextColor(palette::brandBlue());
            label->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1, 0.1));
        } else {
            label->setTextColor(ui::Color::whiteColor());
            label->setBackgroundColor(ui::Color::clearColor());
        }
    }
    return cell;
}

void NQPlayControlBottomViewZAze::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ui::IndexPath path) {
    auto d = playControlDelegate_.lock();
    if (tableView == tblViewVideoCode_.get()) {
        if (path.row < 0 || path.row >= static_cast<int>(arrAllVideoCodeList_.size())) {
            return;
        }
        const int code = arrAllVideoCodeList_[static_cast<std::size_t>(path.row)];
        // Greyed rows can still be tapped; this is where such a tap is dropped, leaving the list
        // open.
        if (!isValidCode(code)) {
            return;
        }
        // Without the command the pick is skipped whole: the list stays open on the current code.
        if (code != currVideoCode_ && d) {
            viewVideoCodeContainer_->close(true);
            // Copied before the command, since the delegate may call back into the bar and replace
            // the member. The update afterwards then uses the list as it stood at the pick.
            const auto valid = arrValidVideoCodeList_;
            d->NQPlayControlSwitchCodeType(code);
            updateValidVideoCodeListAndCurrentVideoCode(valid, code);
        }
        tblViewVideoCode_->reloadData();
        return;
    }
    // Without a delegate the pick is ignored and the shown scale stays, so title and highlight do
    // not claim a scale that was never requested.
    if (tableView == videoScaleView_.get() && d) {
        currentVideoScale_ = path.row * 25 + 50;
        d->NQPlayControlSwitchScalePlayerStyle(currentVideoScale_, 1);
        viewVideoScaleContainer_->close(true);
        videoScaleView_->reloadData();
        videoScaleButton_->setTitleForState(scaleTitle(currentVideoScale_), ui::ControlStateNormal);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Putting away

void NQPlayControlBottomViewZAze::setHidden(bool hidden) {
    // Open lists would stay on screen without the bar, so they are closed with it. Showing the bar
    // again does not reopen them.
    ui::View::setHidden(hidden);
    if (hidden) {
        closeLists();
    }
}

void NQPlayControlBottomViewZAze::setOpaque(bool opaque) {
    // Losing opacity counts as putting the bar away, just like hiding it.
    ui::View::setOpaque(opaque);
    if (!opaque) {
        closeLists();
    }
}

void NQPlayControlBottomViewZAze::closeLists() {
    // May be called at any time: a list that was never made or is not showing is skipped. The
    // pop-ups are kept for the next opening.
    if (viewVideoCodeContainer_ && viewVideoCodeContainer_->superview()) {
        viewVideoCodeContainer_->close(false);
    }
    if (viewVideoScaleContainer_ && viewVideoScaleContainer_->superview()) {
        viewVideoScaleContainer_->close(false);
    }
}
