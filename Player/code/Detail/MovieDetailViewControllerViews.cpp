// The detail page's views: the four flip views, the flips between them, and the areas of the base view stacked
// from the top (banner, information with the play, download and share buttons, episodes, introduction, related
// videos), drawn again from the held data by refreshUI.
#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/Detail/Cells/NQEpisodeCellColors.h"
#include "Player/code/Detail/Cells/RecommendModel.h"
#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/Detail/NQMovieDownloadButton.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TableViewController.h"
#include "platform/uikit/Window.h"
#include "service/MovieDetailModel.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "ui/NQAlertView.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQImageView.h"
#include "ui/NQLabelContainer.h"
#include "ui/NQMatrixView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/NQTableView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The full-width sections and three of the four flip views use this width; the share-login view is
// one point narrower on each side.
constexpr double kWidth = CommonPopViewController::kPageWidth;
constexpr const char* kDefaultTitle = "详情";
constexpr double kInfoHeight = 217;
constexpr double kInfoTextTop = 30;
constexpr double kInfoTextGap = 5;
// The poster starts at 35 and is 152 high, which gives 187. The frame picture around it runs from
// 30 to 195, eight points further, and infoButtonRowY relies on both.
constexpr double kPosterBottom = 187;
constexpr double kPosterFrameHeight = 165;
// Tags need to be unique only within their own section, because each lookup starts from that
// section's view. The poster, the introduction text and the VIP tag text can therefore all use
// 100.
constexpr int kPosterTag = 100;
constexpr int kScoreTag = 102;
constexpr int kFactsTag = 103;
constexpr int kScoreCaptionTag = 104;
constexpr int kWebPlayNoteTag = 105;
constexpr int kIntroSeparatorTag = 99;
constexpr int kIntroTextTag = 100;
constexpr int kPaidAlertId = 81;
constexpr int kLowSpaceAlertId = 2;
// Serves as the cell's reuse identifier and as the answer of matrixViewSectionIndentifierIndexPath
// for the related grid, so the two can't drift apart.
constexpr const char* kRelatedCell = "relatedMatrixCell";
constexpr const char* kEditCell = "EditCell";

const ui::Color kOrange = ui::Color::rgb255(255, 174, 0);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size, const ui::Color& color,
                                 int lines = 1) {
    auto out = std::make_shared<ui::Label>(frame);
    out->setText(text);
    out->setFont(ui::Font::systemFont(size));
    out->setTextColor(color);
    out->setBackgroundColor(ui::Color());
    out->setNumberOfLines(lines);
    return out;
}

std::shared_ptr<ui::ScrollView> makeFlipView(double x, double width, bool scrolls) {
    auto flipView = std::make_shared<ui::ScrollView>(
        ui::Rect(x, CommonPopViewController::kTitleBarHeight, width, MovieDetailViewController::kFlipViewHeight));
    // All four flip views carry this tag, and shownFlipView finds the one on screen by it. A flip
    // view without it would be missed by transitionToBase.
    flipView->setTag(MovieDetailViewController::kFlipViewTag);
    flipView->setBackgroundColor(ui::Color());
    flipView->setScrollEnabled(scrolls);
    flipView->setShowsHorizontalScrollIndicator(false);
    return flipView;
}

// True while the window's root controller has another controller presented over it. A missing
// delegate, window or root counts as no.
bool presentsModal() {
    const auto delegate = GlobalInterface::getAppDelegate();
    const auto window = delegate ? delegate->window() : nullptr;
    const auto root = window ? window->rootViewController() : nullptr;
    return root && root->presentedViewController();
}

} // namespace

void MovieDetailViewController::loadView() {
    // The base class goes first, since the lines below work on the page's view, its content view
    // and the controls of the title bar.
    CommonPopViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color());
    root->setClipsToBounds(true);
    viewContent()->setHidden(true);
    flipViewBaseInfo_ = makeFlipView(0, kWidth, true);
    flipViewDownload_ = makeFlipView(0, kWidth, false);
    flipViewShare_ = makeFlipView(0, kWidth, true);
    flipViewShareLogin_ = makeFlipView(1, kWidth - 2, true);
    // The base view alone is put on the page. The other three are created here but enter through
    // transitionFromFlipViewToFlipView, which keeps one flip view on the page at a time.
    root->addSubview(flipViewBaseInfo_);
    // A title that was set before the view loaded is kept.
    if (isBlankString(lblTitle()->text())) {
        lblTitle()->setText(kDefaultTitle);
    }
    btnBack()->setHidden(true);
    btnClose()->setHidden(false);
    // The back button of this page flips back instead of popping.
    btnBack()->removeTarget(this);
    btnBack()->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { btnBackClicked(); },
        ui::ControlEventTouchUpInside);
}

void MovieDetailViewController::btnBackClicked() {
    transitionToBase();
    // The episodes drawn again: a download or a play elsewhere may have changed their marks.
    loadViewAlbum(false);
}

// A flip view counts as shown when its parent is the page's own view. The isViewLoaded check comes
// before view() because asking a controller for its view can load it.
bool MovieDetailViewController::flipViewShown(const std::shared_ptr<ui::ScrollView>& flipView) {
    return flipView && isViewLoaded() && flipView->superview().get() == view().get();
}

// Null before the view is loaded or when no flip view is on the page. Callers can pass the result
// straight to transitionFromFlipViewToFlipView, which ignores null.
std::shared_ptr<ui::View> MovieDetailViewController::shownFlipView() {
    if (!isViewLoaded()) {
        return nullptr;
    }
    for (const auto& child : view()->subviews()) {
        if (child->tag() == kFlipViewTag) {
            return child;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Flips

void MovieDetailViewController::transitionFromFlipViewToFlipView(const std::shared_ptr<ui::View>& from,
                                                                 const std::shared_ptr<ui::View>& to) {
    // Null, the same view twice, or a starting view that is not on the page all end here. A second
    // press during or after a flip therefore can't start it again from a view that has already
    // left.
    if (!std::dynamic_pointer_cast<ui::ScrollView>(from) || !std::dynamic_pointer_cast<ui::ScrollView>(to) ||
        from == to || !from->superview()) {
        return;
    }
    // The direction shows where the user is going: from the right into a section, from the left
    // back to the base view, curling up to the share-login view and down again from it.
    unsigned transition = ui::ViewAnimationOptionTransitionFlipFromRight;
    if (to == flipViewBaseInfo_) {
        transition = ui::ViewAnimationOptionTransitionFlipFromLeft;
    } else if (to == flipViewShareLogin_) {
        transition = ui::ViewAnimationOptionTransitionCurlUp;
    } else if (from == flipViewShareLogin_ && to == flipViewShare_) {
        transition = ui::ViewAnimationOptionTransitionCurlDown;
        // The tagged login view is removed before the curl, so it is not found there on the next
        // visit.
        closeLoginViewOfShareLogin();
    }
    // Leaving the download view gives up the open delete button and stops its refresh timer;
    // otherwise the timer would keep working for a view that is off the page. Each way out of that
    // view therefore has to pass through this method.
    if (from == flipViewDownload_) {
        setCurrentDeleteButton(nullptr);
        stopRefreshTimer();
    }
    ui::View::transitionFromViewToView(from, to, kFlipDuration, transition);
    // The target's content is loaded once it has taken its place on the page. For the share view
    // this also redraws the link states on each return.
    if (to == flipViewDownload_) {
        loadViewDownload();
        startRefreshTimer();
    } else if (to == flipViewShare_) {
        loadViewShare();
    }
    updateTitleForFlipView(to);
}

void MovieDetailViewController::updateTitleForFlipView(const std::shared_ptr<ui::View>& flipView) {
    const std::string name = movieDetail_ ? movieDetail_->nameCn().value_or("") : "";
    if (flipView == flipViewBaseInfo_) {
        lblTitle()->setText(isBlankString(name) ? kDefaultTitle : name);
        btnBack()->setHidden(true);
    } else if (flipView == flipViewDownload_) {
        lblTitle()->setText(isBlankString(name) ? "下载" : name);
        btnBack()->setHidden(false);
    } else if (flipView == flipViewShareLogin_) {
        // The title is left alone here, because loadViewShareLogin sets it to the platform's name
        // and the composer's opening replaces it with the share title.
        btnBack()->setHidden(false);
    } else if (flipView == flipViewShare_) {
        lblTitle()->setText("分享");
        // The back button stays hidden on the share view while the root controller presents
        // something; otherwise it leads back to the base view.
        btnBack()->setHidden(presentsModal());
    }
}

// Goes back one step, not all the way. From the share-login view it leads to the share view, and a
// second call from there reaches the base view. From the download view one call is enough.
void MovieDetailViewController::transitionToBase() {
    if (!isViewLoaded()) {
        return;
    }
    const auto shown = shownFlipView();
    if (shown == flipViewShareLogin_) {
        transitionFromFlipViewToFlipView(shown, flipViewShare_);
    } else if (shown && shown != flipViewBaseInfo_) {
        transitionFromFlipViewToFlipView(shown, flipViewBaseInfo_);
    } else {
        // Nothing to flip, but the title and the back button are still put in the state that
        // belongs to the base view.
        updateTitleForFlipView(flipViewBaseInfo_);
    }
}

void MovieDetailViewController::transitionToViewShare() {
    if (!isViewLoaded()) {
        return;
    }
    // Starts from the base view alone. If the download view or one of the share views is showing,
    // the call changes nothing.
    if (const auto shown = shownFlipView(); shown == flipViewBaseInfo_) {
        transitionFromFlipViewToFlipView(shown, flipViewShare_);
    }
}

void MovieDetailViewController::closeLoginViewOfShareLogin() {
    // Finds only a login view that weiBoLoginView tagged; with none there, nothing happens.
    if (auto login = flipViewShareLogin_ ? flipViewShareLogin_->viewWithTag(kLoginViewTag) : nullptr) {
        login->removeFromSuperview();
    }
}

void MovieDetailViewController::addContentToShareLoginView(const std::shared_ptr<ui::View>& content) {
    // A login view that arrives after the user has left the share-login view is dropped here, so
    // it can't turn up on a later visit.
    if (!content || !flipViewShown(flipViewShareLogin_)) {
        return;
    }
    for (const auto& child : std::vector(flipViewShareLogin_->subviews())) {
        // At most one piece of content stays: what was there is removed before the new view is
        // added and stretched over the whole flip view.
        child->removeFromSuperview();
    }
    content->setFrame(ui::Rect(0, 0, flipViewShareLogin_->frame().width(), flipViewShareLogin_->frame().height()));
    flipViewShareLogin_->addSubview(content);
}

// ---------------------------------------------------------------------------------------------------------------
// The base view

void MovieDetailViewController::refreshUI() {
    if (!isViewLoaded()) {
        return;
    }
    loadViewTitle();
    removeVideoListLoading();
    if (viewAdBanner_) {
        loadViewAdvertise();
    }
    loadViewInfo();
    loadViewVIP();
    // The episodes come before the introduction, because loadViewIntro looks at whether the
    // episode section is on the page to decide about its separator.
    loadViewAlbum(true);
    loadViewIntro();
    loadviewRelated();
    resetContentSize();
    // The download view holds its own episode list, so it is refreshed as well, but only while it
    // is showing; otherwise the next flip loads it.
    if (flipViewShown(flipViewDownload_)) {
        loadViewDownload();
    }
}

void MovieDetailViewController::resetContentSize() {
    if (!flipViewBaseInfo_) {
        return;
    }
    double height = 0;
    // The order of this list is the order on the page. Sections that are missing or not on the
    // base view take no space. With an information section of 217 and an introduction of 150
    // alone, they sit at 0 and 217 and the content is 367 high.
    for (const auto& section : {viewAdBanner_, viewInfo_, viewVIP_, playAlbumView_, viewIntro_, viewRelated_}) {
        if (!section || section->superview() != flipViewBaseInfo_) {
            continue;
        }
        const ui::Rect frame = section->frame();
        section->setFrame(ui::Rect(frame.origin.x, height, frame.width(), frame.height()));
        height += frame.height();
        if (section == playAlbumView_) {
            if (auto bottom = section->viewWithTag(kSectionBottomLineTag)) {
                // The line is kept one point above the section's lower edge, which moves with the
                // number of episodes: in a section 300 high it sits at 299.
                bottom->setFrame(ui::Rect(bottom->frame().origin.x, frame.height() - 1, bottom->frame().width(), 1));
            }
        }
    }
    const double least = flipViewBaseInfo_->frame().height();
    // Content shorter than the view is made one point taller than it, so that the page can still
    // be dragged.
    flipViewBaseInfo_->setContentSize(ui::Size{kWidth, height < least ? least + 1 : height});
}

void MovieDetailViewController::loadViewTitle() {
    // On the share views the title names the share page or the platform, and a refresh of the data
    // must not put the movie's name over it.
    if (flipViewShown(flipViewShare_) || flipViewShown(flipViewShareLogin_)) {
        return;
    }
    const std::string name = movieDetail_ ? movieDetail_->nameCn().value_or("") : "";
    lblTitle()->setText(isBlankString(name) ? kDefaultTitle : name);
}

void MovieDetailViewController::loadViewAdvertise() {
    // Expects a banner to be there; refreshUI checks that. A banner without a height yet gets 90
    // points, while one that has a height keeps it.
    const double height = viewAdBanner_->frame().height() > 0 ? viewAdBanner_->frame().height() : 90;
    viewAdBanner_->setFrame(ui::Rect(0, 0, kWidth, height));
    if (viewAdBanner_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(viewAdBanner_);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The information section

namespace {

// The information section's text button: blue outline and title, white on blue while pressed.
std::shared_ptr<NQUIButton> outlinedButton(const ui::Rect& frame, const std::string& title) {
    auto button = std::make_shared<NQUIButton>(frame);
    button->setTitleForState(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(17));
    button->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<NQUIButton> imageButton(const ui::Rect& frame, const char* normal, const char* selected) {
    auto button = std::make_shared<NQUIButton>(frame);
    button->setImageForState(ui::Image::imageNamed(normal), ui::ControlStateNormal);
    button->setImageForState(ui::Image::imageNamed(selected), ui::ControlStateHighlighted);
    return button;
}

} // namespace

std::string MovieDetailViewController::scoreText(const MovieDetailModel& detail, const std::string& albumScore) {
    const std::string score = detail.score().value_or("");
    // The detail's own score decides whether anything is shown. If it is blank or "0" the text is
    // empty, even when an album score was handed over.
    if (isBlankString(score) || score == "0") {
        return "";
    }
    // An opener without a score of its own hands over "0".
    const bool ownScore = !isBlankString(albumScore) && albumScore != "0";
    // The album score wins when it is usable. With a score of "7" and an album score of "0" the
    // text is "7.0"; with an album score of "8.5" it is "8.5".
    const std::string& shown = ownScore ? albumScore : score;
    return ns::format("%.1f", std::strtod(shown.c_str(), nullptr));
}

double MovieDetailViewController::infoButtonRowY(double textBottom) {
    // Works out the top of the button row. With text ending at 100, y is 105; 105 + 42 is below
    // 195, so (165 - 75 - 34) / 2 = 28 is added and the row starts at 133, leaving 28 points free
    // above and below. With text ending at 150, y stays 155.
    double y = textBottom + kInfoTextGap;
    // Room left under the text beside the poster: the row sits in its middle.
    if (y + 42 < kPosterBottom + 8) {
        y += (kPosterFrameHeight - (y - kInfoTextTop) - 34) / 2;
    }
    return y;
}

void MovieDetailViewController::loadViewInfo() {
    if (!movieDetail_) {
        return;
    }
    // The views are built once with provisional vertical positions; the code after this block
    // fills them and sets the real ones on each call. A new subview has to be built here, but
    // anything that depends on the movie belongs below.
    if (!viewInfo_) {
        viewInfo_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kInfoHeight));
        viewInfo_->setBackgroundColor(ui::Color());
        auto poster = std::make_shared<ui::ImageView>(ui::Rect(38, 35, 114, 152));
        poster->setTag(kPosterTag);
        poster->setBackgroundColor(ui::Color::blackColor());
        poster->setClipsToBounds(true);
        poster->setContentMode(ui::ContentMode::ScaleAspectFit);
        viewInfo_->addSubview(poster);
        // Added after the poster, so the frame picture lies on top of its edges.
        auto frame = std::make_shared<ui::ImageView>(ui::Rect(30, 30, 130, kPosterFrameHeight));
        frame->setImage(ui::Image::imageNamed("photo_framebg.png"));
        viewInfo_->addSubview(frame);
        auto facts = std::make_shared<NQLabelContainer>(ui::Rect(177, kInfoTextTop, 495, 120));
        facts->setTag(kFactsTag);
        facts->setNMaxLinesOfUnit(3);
        facts->setFFontSize(16);
        facts->setFVGap(kInfoTextGap);
        facts->setColorText(palette::greyText());
        facts->setContainerAlignment(1);
        facts->setBClipBottomSpace(true);
        viewInfo_->addSubview(facts);
        auto caption = label(ui::Rect(177, 0, 60, 20), "评分:", 16, palette::greyText());
        caption->setTag(kScoreCaptionTag);
        viewInfo_->addSubview(caption);
        auto score = label(ui::Rect(0, 0, 40, 33), "", 22, kOrange);
        score->setTag(kScoreTag);
        viewInfo_->addSubview(score);

        playButton_ = outlinedButton(ui::Rect(177, 0, 98, 34), "播放");
        playButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { playFromHistory(); },
            ui::ControlEventTouchUpInside);
        viewInfo_->addSubview(playButton_);
        auto webNote = label(ui::Rect(287, 0, 150, 42), "跳出网页播放", 15, palette::greyText());
        webNote->setTag(kWebPlayNoteTag);
        viewInfo_->addSubview(webNote);
        downloadButton_ = outlinedButton(ui::Rect(300, 0, 98, 34), "下载");
        downloadButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { downloadButtonAction(); },
            ui::ControlEventTouchUpInside);
        viewInfo_->addSubview(downloadButton_);
        auto fav = imageButton(ui::Rect(623, 0, 44, 44), "md_fav_normal.png", "md_fav_hightlight.png");
        fav->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { favButtonAction(); },
            ui::ControlEventTouchUpInside);
        favButton_ = fav;
        viewInfo_->addSubview(favButton_);
        shareButton_ = imageButton(ui::Rect(554, 0, 44, 44), "md_share_normal.png", "md_share_select.png");
        shareButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { shareButtonAction(); },
            ui::ControlEventTouchUpInside);
        viewInfo_->addSubview(shareButton_);
        // The bit-rate table is prepared together with the download button, and showBitRateChooser
        // gives up if either is missing.
        buildBitRateChooser();
    }
    if (viewInfo_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(viewInfo_);
    }
    if (auto poster = std::dynamic_pointer_cast<ui::ImageView>(viewInfo_->viewWithTag(kPosterTag))) {
        poster->setImageWithURL(movieDetail_->icon(), ui::Image::imageNamed("default_load1"));
    }
    auto facts = std::dynamic_pointer_cast<NQLabelContainer>(viewInfo_->viewWithTag(kFactsTag));
    // The label container gets its full height back before each fill, and its lower edge is read
    // after resetLayout, because everything under it is placed from that edge.
    facts->setFrame(ui::Rect(177, kInfoTextTop, 495, 120));
    facts->setArrayContent(ns::Value::arrayOf(movieDetail_->getSpec()));
    facts->resetLayout();
    double textBottom = facts->frame().maxY();

    const std::string cid = movieDetail_->cid().value_or("");
    // Entries with cid "3" or "4" show no score. The caption and number are hidden and textBottom
    // stays at the facts' end, so the buttons don't leave a gap for them.
    const bool scored = cid != "3" && cid != "4";
    auto caption = viewInfo_->viewWithTag(kScoreCaptionTag);
    auto score = std::dynamic_pointer_cast<ui::Label>(viewInfo_->viewWithTag(kScoreTag));
    caption->setFrame(ui::Rect(177, textBottom, 60, 20));
    caption->setHidden(!scored);
    score->setHidden(!scored);
    score->setText(scoreText(*movieDetail_, albumScore_));
    // The number is centred 30 points right of the caption's centre. The caption runs from 177 to
    // 237 with its centre at 207, so the number's 40 points lie from 217 to 257 on the same line.
    score->setCenter(ui::Point{caption->center().x + 30, caption->center().y});
    if (scored) {
        textBottom = caption->frame().maxY();
    }
    // The button row depends on the final textBottom, so it is placed after the facts and the
    // score.
    placeInfoButtons(infoButtonRowY(textBottom));
    showFavouriteState();
}

void MovieDetailViewController::placeInfoButtons(double rowY) {
    // Changes the vertical position alone; each button keeps the x and the size it was built with.
    // The favourite and share buttons sit three points lower than the row.
    const auto move = [rowY](const std::shared_ptr<ui::View>& view, double dy) {
        const ui::Rect frame = view->frame();
        view->setFrame(ui::Rect(frame.origin.x, rowY + dy, frame.width(), frame.height()));
    };
    move(playButton_, 0);
    move(downloadButton_, 0);
    move(favButton_, 3);
    move(shareButton_, 3);
    auto webNote = viewInfo_->viewWithTag(kWebPlayNoteTag);
    move(webNote, 0);
    // The note and the download button take up the same stretch of the row. They can't both be
    // visible, since a movie with jump() set shows the note and fails the downloadable test below.
    webNote->setHidden(!movieDetail_->jump());

    // A paid movie keeps its button even when download() is false, so that a press can answer with
    // the paid notice.
    const bool downloadable = movieDetail_->isCopyrighPermitted() && !movieDetail_->jump() &&
                              (movieDetail_->download() || movieDetail_->pay());
    downloadButton_->setHidden(!downloadable);
    if (downloadable) {
        const bool paidSingle = showStyle() == 2 && movieDetail_->pay();
        // A single paid video gets a grey button as a hint that it won't download. The other
        // branch puts the blue back, because the same button is used again when the page shows
        // another movie.
        if (paidSingle) {
            downloadButton_->setBorderColorWithRedGreenBlue(palette::lineGrey());
            downloadButton_->setBGColorForState(ui::Color::rgb255(223, 223, 233), ui::ControlStateHighlighted);
        } else {
            downloadButton_->setBorderColorWithRedGreenBlue(palette::brandBlue());
            downloadButton_->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
        }
        updateDownloadButtonStatus();
    }
}

void MovieDetailViewController::updateDownloadButtonStatus() {
    if (!downloadButton_) {
        return;
    }
    const auto first = videoAt(0);
    // Only a single video can turn the title to the downloaded text. For the other styles the
    // button opens the download view, so it keeps its plain title whatever has been downloaded.
    const bool downloaded = showStyle() == 2 && first && first->isAlreadyDownloaded();
    downloadButton_->setTitleForState(downloaded ? "已下载" : "下载", ui::ControlStateNormal);
}

int MovieDetailViewController::episodeDownloadState(const VideoModel& video) const {
    // A paid episode passes this test even without download support, so it is shown as enabled and
    // not greyed out.
    if (!video.isDownloadSupported() && !video.pay()) {
        return NQMovieDownloadButton::kDisabled;
    }
    if (!video.isAlreadyDownloaded()) {
        return NQMovieDownloadButton::kEnabled;
    }
    // isAlreadyDownloaded() alone does not mean finished. The stored row decides: status "4" is
    // shown as downloaded, another status as downloading, and a missing row leaves the episode
    // enabled.
    const auto row = video.getDBDownloadedInfo();
    if (!row) {
        return NQMovieDownloadButton::kEnabled;
    }
    return row->download_status == "4" ? NQMovieDownloadButton::kDownloaded : NQMovieDownloadButton::kDownloading;
}

// ---------------------------------------------------------------------------------------------------------------
// The VIP strip, the introduction and the related videos

void MovieDetailViewController::loadViewVIP() {
    // The strip is taken off for a movie that is not paid, but kept for later use. The sections
    // below are not moved up here; in refreshUI the resetContentSize that follows does that.
    if (!movieDetail_ || !movieDetail_->pay()) {
        if (viewVIP_) {
            viewVIP_->removeFromSuperview();
        }
        return;
    }
    if (!viewVIP_) {
        // This top is provisional. resetContentSize at the end puts the strip under whichever
        // sections stand above it, and keeps its x of 30.
        const double top = viewInfo_ ? viewInfo_->frame().maxY() : 0;
        viewVIP_ = std::make_shared<ui::View>(ui::Rect(30, top, 637, 50));
        viewVIP_->setBackgroundColor(ui::Color());
        auto tagImage = std::make_shared<ui::ImageView>(ui::Rect(19, 0, 81, 29));
        tagImage->setImage(ui::Image::imageNamed("md_vip_tag.png"));
        viewVIP_->addSubview(tagImage);
        auto tagText = label(ui::Rect(19, 0, 81, 26), "", 14, ui::Color::whiteColor());
        tagText->setTag(100);
        tagText->setTextAlignment(ui::TextAlignment::Center);
        viewVIP_->addSubview(tagText);
        auto note =
            label(ui::Rect(128, 0, 509, 29), "仅限中国大陆地区观看", 16, ui::Color::colorWithWhiteAlpha(0.8, 1));
        viewVIP_->addSubview(note);
    }
    if (auto tagText = std::dynamic_pointer_cast<ui::Label>(viewVIP_->viewWithTag(100))) {
        tagText->setText(movieDetail_->getVipTag());
    }
    if (viewVIP_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(viewVIP_);
    }
    resetContentSize();
}

std::string MovieDetailViewController::introText(const std::string& desc) {
    // Line breaks and blanks around the text are cut first, so a description made of nothing else
    // counts as empty and gets the placeholder. The eight spaces indent the first line in both
    // cases.
    const std::string trimmed = ns::trimWhitespaceAndNewlines(desc);
    return "        " + (trimmed.empty() ? std::string("暂无") : trimmed);
}

void MovieDetailViewController::loadViewIntro() {
    if (!movieDetail_) {
        return;
    }
    if (!viewIntro_) {
        viewIntro_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 150));
        viewIntro_->setBackgroundColor(ui::Color());
        auto separator = std::make_shared<ui::ImageView>(ui::Rect(30, 0, 637, 2));
        separator->setImage(ui::Image::imageNamed("md_separator.png"));
        separator->setTag(kIntroSeparatorTag);
        viewIntro_->addSubview(separator);
        viewIntro_->addSubview(label(ui::Rect(30, 0, 637, 40), "简介", 18, palette::greyText()));
        auto text = std::make_shared<NQAutoResizeLabel>(ui::Rect(30, 42, 637, 106));
        text->setTag(kIntroTextTag);
        text->setNMaxLines(18);
        text->setFont(ui::Font::systemFont(16));
        text->setTextColor(palette::greyText());
        text->setBackgroundColor(ui::Color());
        text->setTextAlignment(ui::TextAlignment::Left);
        viewIntro_->addSubview(text);
    }
    if (viewIntro_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(viewIntro_);
    }
    // The separator is needed only when no episode section stands directly above, as that section
    // may carry a bottom line of its own.
    const bool episodesShown = playAlbumView_ && playAlbumView_->superview() == flipViewBaseInfo_;
    viewIntro_->viewWithTag(kIntroSeparatorTag)->setHidden(episodesShown);
    auto text = std::dynamic_pointer_cast<NQAutoResizeLabel>(viewIntro_->viewWithTag(kIntroTextTag));
    text->setText(introText(movieDetail_->desc().value_or("")));
    // The text must be set before its height is read. It starts at 42, so the 54 leaves 12 points
    // below it: a text 60 high gives a section of 114.
    viewIntro_->setFrame(ui::Rect(0, viewIntro_->frame().origin.y, kWidth, text->frame().height() + 54));
    resetContentSize();
}

void MovieDetailViewController::loadviewRelated() {
    if (!viewRelated_) {
        viewRelated_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 270));
        viewRelated_->setBackgroundColor(ui::Color());
        viewRelated_->addSubview(label(ui::Rect(30, 10, 112, 40), "相关推荐", 19, palette::greyText()));
        relatedMatrixView_ = makeMatrixViewEx(ui::Rect(30, 60, 637, 210), true);
        viewRelated_->addSubview(relatedMatrixView_);
    }
    // No data at all takes the section off the page. An empty list is different: the section stays
    // with its heading, and its grid has no cells.
    if (!recommendData_) {
        if (viewRelated_->superview() == flipViewBaseInfo_) {
            viewRelated_->removeFromSuperview();
            resetContentSize();
        }
        return;
    }
    if (viewRelated_->superview() != flipViewBaseInfo_) {
        flipViewBaseInfo_->addSubview(viewRelated_);
    }
    relatedMatrixView_->reloadData();
    // The grid goes back to the first item when new data arrives. The count is checked because
    // there is no cell to scroll to in an empty list.
    if (recommendData_->count() > 0) {
        relatedMatrixView_->scrollToMatrixCellAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top,
                                                          ui::TableViewScrollPosition::Top, false);
    }
    resetContentSize();
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::relatedCell(ui::TableView& strip,
                                                                          ns::IndexPath indexPath) {
    auto cell = strip.dequeueReusableCellWithIdentifier(kRelatedCell);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kRelatedCell);
        // Turned once, when the cell is made; a reused cell already has the turn.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->setOpaque(false);
    }
    // A reused cell still holds the tile of its former item, so it is emptied first. The loop uses
    // a copy because removal changes the list. If no item exists for this row, the cell is
    // returned blank.
    for (const auto& child : std::vector(cell->contentView()->subviews())) {
        child->removeFromSuperview();
    }
    const auto item = recommendData_ ? recommendData_->itemAt(static_cast<std::size_t>(indexPath.row)) : nullptr;
    if (!item) {
        return cell;
    }
    auto tile = std::make_shared<NQSimpleView>(ui::Point{0, 0}, item->title().value_or(""), false);
    // The tile lets touches through, so that the cell under it is selected and
    // matrixViewDidSelectCellAtIndexPath opens the item.
    tile->setUserInteractionEnabled(false);
    tile->setTag(1000 + indexPath.row);
    tile->imageView()->setImageWithURL(item->picST().value_or(""), ui::Image::imageNamed("default_load1"));
    cell->contentView()->addSubview(tile);
    return cell;
}

// ---------------------------------------------------------------------------------------------------------------
// The download button and the single video's bit-rate chooser

namespace {

// A video without a list of bit rates offers none of them.
bool offersCode(const VideoModel& video, int code) {
    const auto codes = video.brList();
    return codes && std::find(codes->begin(), codes->end(), code) != codes->end();
}

} // namespace

void MovieDetailViewController::buildBitRateChooser() {
    editTableView_ = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Plain);
    const auto table = editTableView_->tableView();
    table->setScrollEnabled(false);
    // The page is the data source and delegate of this small table as well as of its own lists.
    // isEditTable is how a callback can tell that it is being asked about this one.
    table->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    table->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

void MovieDetailViewController::downloadButtonAction() {
    // With several episodes the button only opens the download view; choosing what to load happens
    // there. Style 2, the single video, goes on to the bit-rate chooser below.
    if (showStyle() != 2) {
        transitionFromFlipViewToFlipView(shownFlipView(), flipViewDownload_);
        // The list is brought back to its top after the flip. The section and row counts are
        // tested first, since scrolling to a row that doesn't exist is an error in a table view.
        if (showStyle() == 1 && downloadTableView_ && downloadTableView_->numberOfSections() > 0 &&
            downloadTableView_->numberOfRowsInSection(0) > 0) {
            downloadTableView_->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
        }
        return;
    }
    const auto video = videoAt(0);
    if (!video) {
        return;
    }
    // The paid test comes first, so a paid video gets the notice whether or not it could be
    // downloaded. A video that is already downloaded, or can't be, gets no reaction.
    if (video->pay()) {
        showTip(AlertTexts::message(kPaidAlertId));
        return;
    }
    if (video->isDownloadSupported() && !video->isAlreadyDownloaded()) {
        showBitRateChooser();
    }
}

void MovieDetailViewController::showBitRateChooser() {
    if (!editTableView_ || !downloadButton_ || !viewInfo_) {
        return;
    }
    // The table is read again before each showing, because the colours of its rows depend on the
    // bit rates of the current first video.
    editTableView_->tableView()->reloadData();
    if (!editPopover_) {
        editPopover_ = std::make_shared<ui::PopoverController>(editTableView_);
        // Room for three rows of 44 points, one for each bit rate; the table itself does not
        // scroll.
        editPopover_->setPopoverContentSize(ui::Size{100, 132});
    }
    // The button's frame can be passed as it is because the button is a direct child of viewInfo_,
    // the view named as the reference.
    editPopover_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(downloadButton_->frame(), viewInfo_,
                                                                               ui::PopoverArrowDirectionUp, true);
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::editCell(ui::TableView& table, int row) {
    auto cell = table.dequeueReusableCellWithIdentifier(kEditCell);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kEditCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Rows run from the highest code to the lowest: row 0 is 3, row 1 is 2 and row 2 is 1.
    // chooseDownloadRateAtRow uses the same formula, and the two must agree or the user would get
    // another rate than the one tapped.
    const int code = 3 - row;
    const auto first = videoAt(0);
    auto text = cell->textLabel();
    text->setText(formatBitrateNameForDownload(code));
    text->setTextAlignment(ui::TextAlignment::Center);
    // Grey marks a rate the video doesn't offer. This is only a look: the row can still be tapped,
    // and chooseDownloadRateAtRow does the refusing. The colour is set on each call because cells
    // are reused.
    text->setTextColor(first && offersCode(*first, code) ? ui::Color::blackColor() : ui::Color::lightGrayColor());
    return cell;
}

void MovieDetailViewController::chooseDownloadRateAtRow(int row) {
    const auto first = videoAt(0);
    const int code = 3 - row;
    // 0 stands for no choice. It is set first so that a rate from an earlier choice can't survive
    // a tap on a row that is not offered; after such a tap the method returns and the popover
    // stays open.
    currentCodeRate_ = 0;
    if (first && row >= 0 && row <= 2 && offersCode(*first, code)) {
        currentCodeRate_ = code;
    }
    if (currentCodeRate_ == 0) {
        return;
    }
    // currentCodeRate_ is already set when the download is confirmed. The popover is closed
    // afterwards, and only for a valid choice.
    downloadMovieComfirmAtRowInSection(0, 0, 0);
    if (editPopover_) {
        editPopover_->dismissPopoverAnimated(true);
    }
}

// True means that the warning is on screen. Enough space and an alert that could not be made both
// give false, so a caller can't tell these two apart.
bool MovieDetailViewController::showWarningWhenLowSpace() {
    if (!ViewControllerNavManager::shouldShowLowSpaceWarning()) {
        return false;
    }
    auto alert = NQAlertView::alertWithIdentifier(kLowSpaceAlertId, ns::weakSelf<ui::AlertViewDelegate>(this),
                                                  std::string("知道了"), {});
    if (!alert) {
        return false;
    }
    alert->setTag(kLowSpaceAlertTag);
    alert->show();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The episode indicator

void MovieDetailViewController::addVideoListLoading() {
    if (!isViewLoaded()) {
        return;
    }
    // One indicator is kept and moved to wherever it is needed, so there is at most one on the
    // page.
    if (!loadingVideoListView_) {
        loadingVideoListView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        loadingVideoListView_->setFrame(ui::Rect(0, 0, 32, 32));
    }
    placeVideoListLoading();
}

// Over the grid (in its container) or in the middle of the list area of the flip view on screen.
void MovieDetailViewController::placeVideoListLoading() {
    const int style = showStyle();
    // A single video has no episode list to cover.
    if (style == 2) {
        return;
    }
    std::shared_ptr<ui::View> host;
    ui::Rect area;
    if (flipViewShown(flipViewBaseInfo_) && playAlbumView_) {
        // Style 0 shows its episodes as a grid inside a container, the other list style as a table
        // directly in the section. Host and area have to be picked as a pair, as the area is read
        // as a position inside the host.
        host = style == 0 ? playMatrixContainer_ : playAlbumView_;
        area = style == 0 ? playMatrixView_->frame() : playTableView_->frame();
    } else if (flipViewShown(flipViewDownload_) && downloadAlbumView_) {
        host = style == 0 ? downloadMatrixContainer_ : downloadAlbumView_;
        area = style == 0 ? downloadMatrixView_->frame() : downloadTableView_->frame();
    }
    // On the share views, or before the episode section exists, there is no place for the
    // indicator and it is left as it was.
    if (!host) {
        return;
    }
    // Centred in a low list but at most 60 points below the top of a tall one, where it would
    // otherwise be out of sight. An area starting at 40 gives 100 for a height of 200, and 80 for
    // a height of 80. The indicator must exist by now; addVideoListLoading sees to that.
    loadingVideoListView_->setCenter(ui::Point{area.midX(), area.origin.y + std::min(area.height() / 2, 60.0)});
    // Adding it to a new parent also takes it out of the old one, so no removal is needed when the
    // user has changed views.
    host->addSubview(loadingVideoListView_);
    loadingVideoListView_->startAnimating();
}

void MovieDetailViewController::removeVideoListLoading() {
    if (!loadingVideoListView_) {
        return;
    }
    loadingVideoListView_->stopAnimating();
    // The object is kept, so the next addVideoListLoading can place it again.
    loadingVideoListView_->removeFromSuperview();
}

// ---------------------------------------------------------------------------------------------------------------
// The related and share grids

std::shared_ptr<NQMatrixViewEx> MovieDetailViewController::makeMatrixViewEx(const ui::Rect& frame, bool scrolls) {
    auto matrix = ns::make<NQMatrixViewEx>(frame);
    matrix->setBackgroundColor(ui::Color::clearColor());
    matrix->setScrollEnabled(scrolls);
    matrix->setShowsHorizontalScrollIndicator(false);
    matrix->setShowsVerticalScrollIndicator(false);
    // Both grids report to this page, and the callbacks below tell them apart by comparing
    // pointers with the members. Until the returned grid is stored in its member, it is answered
    // like an unknown one, with zero counts and no cells, so it must be stored before its first
    // reload.
    matrix->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    matrix->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    return matrix;
}

namespace {

// Has to match kGridColumns, with which shareCell works out the position of a cell.
constexpr int kShareColumns = 4;

} // namespace

int MovieDetailViewController::numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) {
    if (matrixView == relatedMatrixView_.get()) {
        return 1;
    }
    if (matrixView == shareMatrixView_.get()) {
        // Rounds up to whole rows: 4 platforms give (4 + 3) / 4 = 1 row, and 5 give 8 / 4 = 2.
        return (sharePlatformCount() + kShareColumns - 1) / kShareColumns;
    }
    return 0;
}

int MovieDetailViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    if (matrixView == relatedMatrixView_.get()) {
        return recommendData_ ? static_cast<int>(recommendData_->count()) : 0;
    }
    if (matrixView == shareMatrixView_.get()) {
        // The last row may be shorter than the others, so the count depends on the section.
        return cellsInGridRow(sharePlatformCount(), kShareColumns, section);
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    if (!sectionTableView) {
        return nullptr;
    }
    if (matrixView == relatedMatrixView_.get()) {
        return relatedCell(*sectionTableView, indexPath);
    }
    if (matrixView == shareMatrixView_.get()) {
        return shareCell(*sectionTableView, indexPath);
    }
    return nullptr;
}

double MovieDetailViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    if (matrixView == relatedMatrixView_.get()) {
        return 149;
    }
    return matrixView == shareMatrixView_.get() ? 150 : 0;
}

double MovieDetailViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    if (matrixView == relatedMatrixView_.get()) {
        // The related grid is one row in a frame 210 high, so its cells take up the full height.
        return 210;
    }
    return matrixView == shareMatrixView_.get() ? 150 : 0;
}

std::optional<bool> MovieDetailViewController::matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* matrixView) {
    if (matrixView == relatedMatrixView_.get()) {
        return true;
    }
    // No value means that the page has no opinion for this grid, which is not the same as
    // answering false.
    return std::nullopt;
}

std::optional<std::string> MovieDetailViewController::matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                                            ns::IndexPath) {
    if (matrixView == relatedMatrixView_.get()) {
        return std::string(kRelatedCell);
    }
    if (matrixView == shareMatrixView_.get()) {
        // Must be the same text as kShareCell, which shareCell uses to look for a cell to reuse.
        return std::string("shareMatrixCell");
    }
    return std::nullopt;
}

void MovieDetailViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView,
                                                                   ns::IndexPath indexPath) {
    // Related items are opened without the network test made here for the share grid.
    if (matrixView == relatedMatrixView_.get()) {
        selectRelatedItemAtIndex(static_cast<std::size_t>(indexPath.row));
        return;
    }
    if (matrixView != shareMatrixView_.get()) {
        return;
    }
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    // Same count as in shareCell: a tap in section 1, row 0 is position 4, and platformAtPosition
    // then allows for a hidden own service.
    const int type = getShareType(platformAtPosition(indexPath.section * kShareColumns + indexPath.row));
    // Tapping the cell opens the platform whether or not it is linked, while the button inside the
    // cell logs a linked one out. As in shareLogin, the flip has to come before the engine is
    // asked for its view.
    transitionFromFlipViewToFlipView(flipViewShare_, flipViewShareLogin_);
    loadViewShareLogin(type);
}

bool MovieDetailViewController::isEditTable(const ui::TableView* tableView) const {
    // False for a null table and before the chooser has been built, so the comparison can't match
    // by accident.
    return tableView && editTableView_ && tableView == editTableView_->tableView().get();
}
