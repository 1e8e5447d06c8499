// The detail page's views: the four flip views, the flips between them, and the areas of the base view stacked
// from the top (banner, information with the play, download and share buttons, episodes, introduction, related
// videos), drawn again from the held data by refreshUI.
#include "Player/code/Detail/MovieDetailViewController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "Player/code/Detail/NQEpisodeCellColors.h"
#include "Player/code/Detail/NQMovieDownloadButton.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Player/code/Detail/RecommendModel.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/GlobalInterface.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "service/MovieDetailModel.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "ui/NQMatrixView.h"
#include "ui/NQTableView.h"
#include "ui/NQUIButton.h"

namespace {

constexpr double kWidth = CommonPopViewController::kPageWidth;
constexpr double kMargin = 20;
constexpr double kRelatedWidth = 150;
constexpr double kRelatedPosterHeight = 200;
constexpr std::size_t kRelatedShown = 8;
constexpr const char* kDefaultTitle = "详情";

const ui::Color kBlue = ui::Color::rgb255(0, 160, 233);
const ui::Color kDarkGrey = ui::Color::rgb255(57, 57, 57);
const ui::Color kGrey = ui::Color::rgb255(161, 161, 161);
const ui::Color kLineGrey = ui::Color::rgb255(223, 223, 223);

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

std::shared_ptr<ui::Button> textButton(const ui::Rect& frame, const std::string& title, const ui::Color& fill) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->setBackgroundColor(fill);
    button->layer()->setCornerRadius(4);
    return button;
}

std::shared_ptr<ui::Label> sectionTitle(double y, const std::string& text) {
    return label(ui::Rect(kMargin, y, kWidth - 2 * kMargin, 24), text, 16, kDarkGrey);
}

std::shared_ptr<ui::ScrollView> makeFlipView(double x, double width, bool scrolls) {
    auto flipView = std::make_shared<ui::ScrollView>(
        ui::Rect(x, CommonPopViewController::kTitleBarHeight, width, MovieDetailViewController::kFlipViewHeight));
    flipView->setTag(MovieDetailViewController::kFlipViewTag);
    flipView->setBackgroundColor(ui::Color());
    flipView->setScrollEnabled(scrolls);
    flipView->setShowsHorizontalScrollIndicator(false);
    return flipView;
}

bool presentsModal() {
    const auto delegate = GlobalInterface::getAppDelegate();
    const auto window = delegate ? delegate->window() : nullptr;
    const auto root = window ? window->rootViewController() : nullptr;
    return root && root->presentedViewController();
}

} // namespace

void MovieDetailViewController::loadView() {
    CommonPopViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color());
    root->setClipsToBounds(true);
    viewContent()->setHidden(true);
    flipViewBaseInfo_ = makeFlipView(0, kWidth, true);
    flipViewDownload_ = makeFlipView(0, kWidth, false);
    flipViewShare_ = makeFlipView(0, kWidth, true);
    flipViewShareLogin_ = makeFlipView(1, kWidth - 2, true);
    root->addSubview(flipViewBaseInfo_);
    if (isBlankString(lblTitle()->text()))
        lblTitle()->setText(kDefaultTitle);
    btnBack()->setHidden(true);
    btnClose()->setHidden(false);
    // The back button of this page flips back instead of popping.
    btnBack()->removeTarget(this);
    btnBack()->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { transitionToBase(); }, ui::ControlEventTouchUpInside);
}

bool MovieDetailViewController::flipViewShown(const std::shared_ptr<ui::ScrollView>& flipView) {
    return flipView && isViewLoaded() && flipView->superview().get() == view().get();
}

std::shared_ptr<ui::View> MovieDetailViewController::shownFlipView() {
    if (!isViewLoaded())
        return nullptr;
    for (const auto& child : view()->subviews()) {
        if (child->tag() == kFlipViewTag)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Flips

void MovieDetailViewController::transitionFromFlipViewToFlipView(const std::shared_ptr<ui::View>& from,
                                                                 const std::shared_ptr<ui::View>& to) {
    if (!std::dynamic_pointer_cast<ui::ScrollView>(from) || !std::dynamic_pointer_cast<ui::ScrollView>(to) ||
        from == to || !from->superview())
        return;
    unsigned transition = ui::ViewAnimationOptionTransitionFlipFromRight;
    if (to == flipViewBaseInfo_)
        transition = ui::ViewAnimationOptionTransitionFlipFromLeft;
    else if (to == flipViewShareLogin_)
        transition = ui::ViewAnimationOptionTransitionCurlUp;
    else if (from == flipViewShareLogin_ && to == flipViewShare_) {
        transition = ui::ViewAnimationOptionTransitionCurlDown;
        closeLoginViewOfShareLogin();
    }
    if (from == flipViewDownload_) {
        setCurrentDeleteButton(nullptr);
        stopRefreshTimer();
    }
    ui::View::transitionFromViewToView(from, to, kFlipDuration, transition);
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
        btnBack()->setHidden(false);
    } else if (flipView == flipViewShare_) {
        lblTitle()->setText("分享");
        btnBack()->setHidden(presentsModal());
    }
}

void MovieDetailViewController::transitionToBase() {
    if (!isViewLoaded())
        return;
    const auto shown = shownFlipView();
    if (shown == flipViewShareLogin_)
        transitionFromFlipViewToFlipView(shown, flipViewShare_);
    else if (shown && shown != flipViewBaseInfo_)
        transitionFromFlipViewToFlipView(shown, flipViewBaseInfo_);
    else
        updateTitleForFlipView(flipViewBaseInfo_);
}

void MovieDetailViewController::transitionToViewShare() {
    if (!isViewLoaded())
        return;
    if (const auto shown = shownFlipView(); shown == flipViewBaseInfo_)
        transitionFromFlipViewToFlipView(shown, flipViewShare_);
}

void MovieDetailViewController::closeLoginViewOfShareLogin() {
    if (auto login = flipViewShareLogin_ ? flipViewShareLogin_->viewWithTag(kLoginViewTag) : nullptr)
        login->removeFromSuperview();
}

void MovieDetailViewController::addContentToShareLoginView(const std::shared_ptr<ui::View>& content) {
    if (!content || !flipViewShown(flipViewShareLogin_))
        return;
    for (const auto& child : std::vector(flipViewShareLogin_->subviews()))
        child->removeFromSuperview();
    content->setFrame(ui::Rect(0, 0, flipViewShareLogin_->frame().width(), flipViewShareLogin_->frame().height()));
    flipViewShareLogin_->addSubview(content);
}

// ---------------------------------------------------------------------------------------------------------------
// The base view

void MovieDetailViewController::refreshUI() {
    if (!isViewLoaded())
        return;
    loadViewTitle();
    removeVideoListLoading();
    for (const auto& child : std::vector(flipViewBaseInfo_->subviews()))
        child->removeFromSuperview();
    if (viewAdBanner_)
        loadViewAdvertise();
    loadViewInfo();
    loadViewAlbum(true);
    loadViewIntro();
    loadviewRelated();
    resetContentSize();
    if (flipViewShown(flipViewDownload_))
        loadViewDownload();
}

void MovieDetailViewController::resetContentSize() {
    double height = 0;
    for (const auto& section : {viewAdBanner_, viewInfo_, playAlbumView_, viewIntro_, viewRelated_}) {
        if (!section || section->superview() != flipViewBaseInfo_) {
            continue;
        }
        const ui::Rect frame = section->frame();
        section->setFrame(ui::Rect(frame.origin.x, height, frame.width(), frame.height()));
        height += frame.height();
        if (section == playAlbumView_) {
            if (auto bottom = section->viewWithTag(kSectionBottomLineTag)) {
                bottom->setFrame(ui::Rect(bottom->frame().origin.x, frame.height() - 1, bottom->frame().width(), 1));
            }
        }
    }
    const double least = flipViewBaseInfo_->frame().height();
    flipViewBaseInfo_->setContentSize(ui::Size{kWidth, height < least ? least + 1 : height});
}

void MovieDetailViewController::loadViewTitle() {
    if (flipViewShown(flipViewShare_))
        return;
    const std::string name = movieDetail_ ? movieDetail_->nameCn().value_or("") : "";
    lblTitle()->setText(isBlankString(name) ? kDefaultTitle : name);
}

void MovieDetailViewController::loadViewAdvertise() {
    const double height = viewAdBanner_->frame().height() > 0 ? viewAdBanner_->frame().height() : 90;
    viewAdBanner_->setFrame(ui::Rect(0, 0, kWidth, height));
    flipViewBaseInfo_->addSubview(viewAdBanner_);
}

void MovieDetailViewController::loadViewInfo() {
    if (!movieDetail_)
        return;
    viewInfo_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 200));
    viewInfo_->setBackgroundColor(ui::Color());
    auto poster = std::make_shared<ui::ImageView>(ui::Rect(kMargin, 10, 135, 180));
    poster->setContentMode(ui::ContentMode::ScaleAspectFill);
    poster->setClipsToBounds(true);
    poster->setBackgroundColor(kLineGrey);
    if (!isBlankString(movieDetail_->icon()))
        poster->setImageWithURL(movieDetail_->icon());
    viewInfo_->addSubview(poster);

    const double x = kMargin + 135 + 20;
    const double width = kWidth - x - kMargin;
    viewInfo_->addSubview(label(ui::Rect(x, 10, width, 28), movieDetail_->nameCn().value_or(""), 20, kDarkGrey));
    double lineY = 44;
    // The opener's score, else the detail's; no score reads as none.
    const std::string score =
        isBlankString(albumScore_) || albumScore_ == "0" ? movieDetail_->score().value_or("") : albumScore_;
    if (!isBlankString(score) && score != "0") {
        viewInfo_->addSubview(label(ui::Rect(x, lineY, width, 20), "评分: " + score, 14, kBlue));
        lineY += 22;
    }
    for (const auto& line : movieDetail_->getSpecByMovieDetail()) {
        if (lineY > 120)
            break;
        if (line.empty() || line.back() == ':' || line.ends_with(": "))
            continue; // nothing to show after the name
        viewInfo_->addSubview(label(ui::Rect(x, lineY, width, 20), line, 14, kGrey));
        lineY += 22;
    }

    auto play = textButton(ui::Rect(x, 150, 110, 36), "播放", kBlue);
    play->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { playFromHistory(); }, ui::ControlEventTouchUpInside);
    viewInfo_->addSubview(play);
    auto download = textButton(ui::Rect(x + 125, 150, 110, 36), "下载", kGrey);
    download->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            transitionFromFlipViewToFlipView(shownFlipView(), flipViewDownload_);
        },
        ui::ControlEventTouchUpInside);
    viewInfo_->addSubview(download);
    auto share = textButton(ui::Rect(x + 250, 150, 110, 36), "分享", kGrey);
    share->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) { transitionFromFlipViewToFlipView(shownFlipView(), flipViewShare_); },
        ui::ControlEventTouchUpInside);
    viewInfo_->addSubview(share);
    favButton_ = std::make_shared<ui::Button>(ui::Rect(x + 375, 146, 44, 44));
    favButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { favButtonAction(); }, ui::ControlEventTouchUpInside);
    viewInfo_->addSubview(favButton_);
    showFavouriteState();
    flipViewBaseInfo_->addSubview(viewInfo_);
}

int MovieDetailViewController::episodeDownloadState(const VideoModel& video) const {
    if (!video.isDownloadSupported() && !video.pay()) {
        return NQMovieDownloadButton::kDisabled;
    }
    if (!video.isAlreadyDownloaded()) {
        return NQMovieDownloadButton::kEnabled;
    }
    const auto row = video.getDBDownloadedInfo();
    if (!row) {
        return NQMovieDownloadButton::kEnabled;
    }
    return row->download_status == "4" ? NQMovieDownloadButton::kDownloaded : NQMovieDownloadButton::kDownloading;
}

void MovieDetailViewController::loadViewIntro() {
    viewIntro_.reset();
    const std::string desc = movieDetail_ ? movieDetail_->desc().value_or("") : "";
    if (isBlankString(desc))
        return;
    viewIntro_ = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, 110));
    viewIntro_->addSubview(sectionTitle(10, "简介"));
    viewIntro_->addSubview(label(ui::Rect(kMargin, 38, kWidth - 2 * kMargin, 66), desc, 14, kGrey, 3));
    flipViewBaseInfo_->addSubview(viewIntro_);
}

void MovieDetailViewController::loadviewRelated() {
    viewRelated_.reset();
    if (!recommendData_ || recommendData_->count() == 0)
        return;
    viewRelated_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, kWidth, kRelatedPosterHeight + 70));
    viewRelated_->addSubview(sectionTitle(10, "相关推荐"));
    double x = kMargin;
    for (std::size_t i = 0; i < recommendData_->count() && i < kRelatedShown; ++i) {
        const auto item = recommendData_->itemAt(i);
        if (!item)
            continue;
        auto tile = std::make_shared<ui::Button>(ui::Rect(x, 38, kRelatedWidth, kRelatedPosterHeight + 28));
        tile->setBackgroundColor(ui::Color());
        auto poster = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kRelatedWidth, kRelatedPosterHeight));
        poster->setContentMode(ui::ContentMode::ScaleAspectFill);
        poster->setClipsToBounds(true);
        poster->setBackgroundColor(kLineGrey);
        poster->setUserInteractionEnabled(false);
        const std::string picture = item->picST().value_or(item->picHT().value_or(""));
        if (!isBlankString(picture))
            poster->setImageWithURL(picture);
        tile->addSubview(poster);
        auto caption =
            label(ui::Rect(0, kRelatedPosterHeight + 4, kRelatedWidth, 22), item->title().value_or(""), 14, kDarkGrey);
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setUserInteractionEnabled(false);
        tile->addSubview(caption);
        tile->addTarget(
            ns::weakSelf(this), [this, i](ui::Control*, const ui::Event*) { selectRelatedItemAtIndex(i); },
            ui::ControlEventTouchUpInside);
        viewRelated_->addSubview(tile);
        x += kRelatedWidth + 12;
    }
    std::static_pointer_cast<ui::ScrollView>(viewRelated_)->setContentSize(ui::Size{x + kMargin, 0});
    flipViewBaseInfo_->addSubview(viewRelated_);
}

// ---------------------------------------------------------------------------------------------------------------
// The download and share flip views

void MovieDetailViewController::loadViewShare() {
    for (const auto& child : std::vector(flipViewShare_->subviews()))
        child->removeFromSuperview();
    const std::string text = !shareJujiDetailInfo_.empty() ? shareJujiDetailInfo_
                             : movieDetail_                ? "我正在看#" + movieDetail_->nameCn().value_or("") + "#"
                                                           : std::string();
    flipViewShare_->addSubview(label(ui::Rect(kMargin, 20, kWidth - 2 * kMargin, 60), text, 16, kDarkGrey, 2));
    if (!shareUrl_.empty())
        flipViewShare_->addSubview(label(ui::Rect(kMargin, 84, kWidth - 2 * kMargin, 24), shareUrl_, 14, kGrey));
}

// ---------------------------------------------------------------------------------------------------------------
// The episode indicator

void MovieDetailViewController::addVideoListLoading() {
    if (!isViewLoaded())
        return;
    if (!loadingVideoListView_) {
        loadingVideoListView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        loadingVideoListView_->setFrame(ui::Rect(0, 0, 32, 32));
    }
    placeVideoListLoading();
}

// Over the grid (in its container) or in the middle of the list area of the flip view on screen.
void MovieDetailViewController::placeVideoListLoading() {
    const int style = showStyle();
    if (style == 2) {
        return;
    }
    std::shared_ptr<ui::View> host;
    ui::Rect area;
    if (flipViewShown(flipViewBaseInfo_) && playAlbumView_) {
        host = style == 0 ? playMatrixContainer_ : playAlbumView_;
        area = style == 0 ? playMatrixView_->frame() : playTableView_->frame();
    } else if (flipViewShown(flipViewDownload_) && downloadAlbumView_) {
        host = style == 0 ? downloadMatrixContainer_ : downloadAlbumView_;
        area = style == 0 ? downloadMatrixView_->frame() : downloadTableView_->frame();
    }
    if (!host) {
        return;
    }
    loadingVideoListView_->setCenter(ui::Point{area.midX(), area.origin.y + std::min(area.height() / 2, 60.0)});
    host->addSubview(loadingVideoListView_);
    loadingVideoListView_->startAnimating();
}

void MovieDetailViewController::removeVideoListLoading() {
    if (!loadingVideoListView_)
        return;
    loadingVideoListView_->stopAnimating();
    loadingVideoListView_->removeFromSuperview();
}
