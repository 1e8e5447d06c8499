/*
 * Shows the title, its note and the state of the download, favourite and share buttons, and passes
 * taps on to the delegate. create() builds the views and then wire() connects the four buttons.
 * The update methods turn a video's or album's data into a picture plus hidden and enabled flags;
 * pictures change through setButtonImage, which also records the file name. Either text change
 * runs resetTitlePosition, since the two labels are centred as one line. Back goes through the
 * helper that the ad bar uses as well.
 */
#include "Player/code/PlayerControls/NQPlayControlTopView.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQPlayerBackStep.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/HistoryCommand.h"
#include "Utility/MovieInfo.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/VideoModel.h"
#include "ui/NQButtonEx.h"

#include <algorithm>

namespace {

constexpr double kButtonSize = 44;
// Fixed distances from the left edge, 60 apart, which leaves 16 between buttons 44 wide. They
// don't follow the bar's width.
constexpr double kDownloadX = 834;
constexpr double kFavX = 894;
constexpr double kShareX = 954;

double lineWidth(const std::string& text, const ui::Font& font) {
    return text.empty() ? 0 : ui::TextMeasurer::shared()->sizeOfLine(text, font).width;
}

// A plain button whose look is the image view filling it; hidden and disabled until the controller shows it.
std::shared_ptr<ui::Button> imageButton(double x, double y, std::shared_ptr<ui::ImageView>& image,
                                        const std::string& name) {
    auto button = std::make_shared<ui::Button>(ui::Rect(x, y, kButtonSize, kButtonSize));
    // Handed back through the reference, so that the bar can later change the picture without
    // searching the button's subviews.
    image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kButtonSize, kButtonSize));
    image->setImage(ui::Image::imageNamed(name));
    image->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    button->addSubview(image);
    button->setEnabled(false);
    button->setHidden(true);
    return button;
}

} // namespace

std::shared_ptr<NQPlayControlTopView> NQPlayControlTopView::create(const ui::Rect& frame) {
    auto bar = std::make_shared<NQPlayControlTopView>(frame);
    // The targets hold the bar weakly, which needs a shared_ptr that already owns it; the
    // constructor is too early for that.
    bar->wire();
    return bar;
}

NQPlayControlTopView::NQPlayControlTopView(const ui::Rect& frame) : ui::View(frame) {
    const double height = frame.size.height;
    addBackGroudImage(*this, ui::Image::imageNamed("default_titlebg.png"));

    // Both labels start with an empty frame and get their place from resetTitlePosition at the
    // first text. The title is aligned right and the note left, so the texts meet where the labels
    // touch.
    lblTitle_ = std::make_shared<ui::Label>(ui::Rect());
    lblTitle_->setNumberOfLines(1);
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setFont(ui::Font::systemFont(20));
    lblTitle_->setTextColor(ui::Color::blackColor());
    lblTitle_->setTextAlignment(ui::TextAlignment::Right);
    addSubview(lblTitle_);

    lblInfo_ = std::make_shared<ui::Label>(ui::Rect());
    lblInfo_->setBackgroundColor(ui::Color::clearColor());
    lblInfo_->setFont(ui::Font::systemFont(11));
    lblInfo_->setTextColor(ui::Color::rgb255(192, 192, 192));
    lblInfo_->setTextAlignment(ui::TextAlignment::Left);
    lblInfo_->setText("");
    addSubview(lblInfo_);

    btnBack_ = NQButtonEx::
        NQButtonExWithFrameAndTextAndNormalImageStrAndHighlightedImageStrAndSelectedImageStrAndDisabledImageStr(
            ui::Rect(0, (height - kButtonSize) / 2, 60, kButtonSize), "", "md_title_back.png",
            "md_title_back_click.png", "md_title_back_click.png", "md_title_back.png");
    addSubview(btnBack_);

    // Centres the button in the bar's height and moves it 2 down: in a bar 44 high, y is 2.
    const double y = (height - kButtonSize) / 2 + 2;
    downloadImage_ = "mp_download_prohibit.png";
    downloadButton_ = imageButton(kDownloadX, y, imgDownloadButton_, downloadImage_);
    addSubview(downloadButton_);
    favImage_ = "md_fav_normal.png";
    favButton_ = imageButton(kFavX, y, imgFavButton_, favImage_);
    addSubview(favButton_);
    shareImage_ = "md_share_normal.png";
    shareButton_ = imageButton(kShareX, y, imgShareButton_, shareImage_);
    addSubview(shareButton_);
}

void NQPlayControlTopView::wire() {
    auto act = [this](void (NQPlayControlTopView::*method)()) {
        return [this, method](ui::Control*, const ui::Event*) { (this->*method)(); };
    };
    btnBack_->addTarget(ns::weakSelf(this), act(&NQPlayControlTopView::btnBackClicked), ui::ControlEventTouchUpInside);
    downloadButton_->addTarget(ns::weakSelf(this), act(&NQPlayControlTopView::downloadButtonClicked),
                               ui::ControlEventTouchUpInside);
    favButton_->addTarget(ns::weakSelf(this), act(&NQPlayControlTopView::favButtonClicked),
                          ui::ControlEventTouchUpInside);
    shareButton_->addTarget(ns::weakSelf(this), act(&NQPlayControlTopView::shareButtonClicked),
                            ui::ControlEventTouchUpInside);
}

// The name is kept beside the picture because the image getters report the name; a picture set
// directly on the view would leave them out of date.
void NQPlayControlTopView::setButtonImage(ui::ImageView& view, std::string& current, const std::string& image) {
    current = image;
    view.setImage(ui::Image::imageNamed(image));
}

void NQPlayControlTopView::updateTitle(const std::string& title) {
    lblTitle_->setText(isBlankString(title) ? std::string() : title);
    resetTitlePosition();
}

void NQPlayControlTopView::updateInfo(const std::string& info) {
    lblInfo_->setText(isBlankString(info) ? std::string() : "（" + info + "）");
    resetTitlePosition();
}

// Places title and note side by side and centres the pair. With W 1024 the room is 654: texts of
// 200 and 50 start at 387 and 587. Texts of 600 and 100 are too wide together, so the title is cut
// to 554 and they start at 185 and 739.
void NQPlayControlTopView::resetTitlePosition() {
    const double W = frame().size.width;
    const double H = frame().size.height;
    double t = lineWidth(lblTitle_->text(), lblTitle_->font());
    const double i = lineWidth(lblInfo_->text(), lblInfo_->font());
    const double room = W - kRightButtonsRoom;
    double total = t + i;
    if (total > room) {
        // The title alone gives way and the note keeps its measured width. The lower limit stops a
        // very wide note from making the title's width negative.
        t = std::max(0.0, room - i);
        total = room;
    }
    lblTitle_->setFrame(ui::Rect((W - total) / 2, 0, t, H));
    lblInfo_->setFrame(ui::Rect(lblTitle_->frame().origin.x + t, 0, i, H));
}

void NQPlayControlTopView::updateDownloadButtonStateIsCopyrighPermitted(const std::shared_ptr<VideoModel>& video,
                                                                        int /*playStatus*/, bool isCopyrighPermitted) {
    downloadButton_->setHidden(false);
    const auto rates = video ? video->brList() : std::nullopt;
    // Each condition is needed: a video, its download flag, a non-empty list of rates, the
    // permission passed in, and no payment. The test for a video comes first, so a null one ends
    // at the prohibited image.
    const bool downloadable =
        video && video->download() && rates && !rates->empty() && isCopyrighPermitted && !video->pay();
    // The download list counts only for a video that is still downloadable. One that is in the
    // list but not permitted shows the prohibited image, not the finished one.
    if (downloadable && video->isAlreadyDownloaded()) {
        updateDownloadButtonImageEnable(
            video->isAlreadyDownloadComplete() ? "mp_download_ok.png" : "mp_download_downloading.png", false);
    } else if (downloadable) {
        updateDownloadButtonImageEnable("mp_download.png", true);
    } else {
        updateDownloadButtonImageEnable("mp_download_prohibit.png", false);
    }
}

void NQPlayControlTopView::updateDownloadButtonImageEnable(const std::string& image, bool enable) {
    setButtonImage(*imgDownloadButton_, downloadImage_, image);
    downloadButton_->setEnabled(enable);
}

void NQPlayControlTopView::updateFavoriteButtonStatePlayStatus(const MovieInfo& info, int /*playStatus*/) {
    favButton_->setHidden(false);
    favButton_->setEnabled(true);
    const bool updating = info.bUpdating() != 0;
    // An album without an id is looked up under an empty one. The updating flag goes into the
    // lookup and, when neither state is found, also picks between the plain follow and favourite
    // pictures.
    const std::string state =
        HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus(info.movie_ID().value_or(""), updating);
    std::string image;
    if (state == HistoryCommand::kFavourite) {
        image = "md_fav_hightlight.png";
    } else if (state == HistoryCommand::kFollow) {
        image = "md_follow_select.png";
    } else {
        image = updating ? "md_follow_normal.png" : "md_fav_normal.png";
    }
    updateFavoriteButtonImage(image);
    // A tap on share leaves its selected picture in place, so the refresh for an album puts the
    // normal one back. This doesn't show or enable the share button.
    updateShareButtonImage("md_share_normal.png");
}

void NQPlayControlTopView::updateFavoriteButtonEnable(bool enable) {
    favButton_->setEnabled(enable);
}

void NQPlayControlTopView::updateFavoriteButtonImage(const std::string& image) {
    setButtonImage(*imgFavButton_, favImage_, image);
}

void NQPlayControlTopView::updateShareButtonStatePlayStatus(const std::shared_ptr<VideoModel>& /*video*/,
                                                            int /*playStatus*/) {
    updateShareButtonImage("md_share_normal.png");
    // Both flags are needed, as the button is built hidden and disabled; after hideControl only
    // the first makes a difference.
    shareButton_->setHidden(false);
    shareButton_->setEnabled(true);
}

void NQPlayControlTopView::updateShareButtonImage(const std::string& image) {
    setButtonImage(*imgShareButton_, shareImage_, image);
}

// Pictures and enabled flags stay as they were. Each button comes back through its own state
// update, not through a common call.
void NQPlayControlTopView::hideControl() {
    downloadButton_->setHidden(true);
    favButton_->setHidden(true);
    shareButton_->setHidden(true);
}

// Nothing in the bar changes with the lock; without a delegate the call does nothing.
void NQPlayControlTopView::updateScreenLockedState(bool locked) {
    if (auto d = playControlDelegate()) {
        d->NQPlayControlScreenLocked(locked);
    }
}

void NQPlayControlTopView::btnBackClicked() {
    // The lookup itself is handed over, not its result, so the style isn't read here.
    playerBackFromFullScreen(initialStyle_, playControlDelegate(), false);
}

void NQPlayControlTopView::downloadButtonClicked() {
    if (auto d = playControlDelegate()) {
        d->NQPlayControlDownloadVideo();
    }
}

void NQPlayControlTopView::favButtonClicked() {
    if (auto d = playControlDelegate()) {
        d->NQPlayControlFavoriteZAze();
    }
}

void NQPlayControlTopView::shareButtonClicked() {
    // Set before the delegate is asked, so the picture changes even without one. It stays until
    // updateShareButtonStatePlayStatus, updateFavoriteButtonStatePlayStatus or a direct image
    // update replaces it.
    updateShareButtonImage("md_share_select.png");
    if (auto d = playControlDelegate()) {
        d->NQPlayControlShareZAze();
    }
}
