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
#include "ui/NQUIButton.h"

namespace {

constexpr double kWidth = CommonPopViewController::kPageWidth;
constexpr double kMargin = 20;
constexpr double kGridSide = 53;
constexpr int kPlayColumns = 12;
constexpr int kDownloadColumns = 6;
constexpr double kPlayGridWidth = 620;
constexpr double kDownloadGridWidth = 610;
constexpr double kGridRowHeight = 48;
constexpr double kSelectorHeight = 55;
constexpr double kListRowHeight = 40;
constexpr std::size_t kListColumns = 3;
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

// The share of a download record's file that has arrived, in whole percent.
int progressPercent(const NQDownloadCommand& row) {
    const long long total = std::strtoll(row.file_size.c_str(), nullptr, 10);
    const long long done = std::strtoll(row.download_size.c_str(), nullptr, 10);
    return total > 0 ? static_cast<int>(done * 100 / total) : 0;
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
    ui::View::transitionFromViewToView(from, to, kFlipDuration, transition);
    if (to == flipViewDownload_)
        loadViewDownload();
    else if (to == flipViewShare_)
        loadViewShare();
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
    double y = 0;
    if (viewAdBanner_)
        loadViewAdvertise(y);
    loadViewInfo(y);
    loadViewAlbum(true, y);
    loadViewIntro(y);
    loadviewRelated(y);
    flipViewBaseInfo_->setContentSize(ui::Size{kWidth, y + kMargin});
    if (flipViewShown(flipViewDownload_))
        loadViewDownload();
    if (loadVideoListStatus_ == 1)
        addVideoListLoading();
}

void MovieDetailViewController::loadViewTitle() {
    if (flipViewShown(flipViewShare_))
        return;
    const std::string name = movieDetail_ ? movieDetail_->nameCn().value_or("") : "";
    lblTitle()->setText(isBlankString(name) ? kDefaultTitle : name);
}

void MovieDetailViewController::loadViewAdvertise(double& y) {
    const double height = viewAdBanner_->frame().height() > 0 ? viewAdBanner_->frame().height() : 90;
    viewAdBanner_->setFrame(ui::Rect(0, y, kWidth, height));
    flipViewBaseInfo_->addSubview(viewAdBanner_);
    y += height;
}

void MovieDetailViewController::loadViewInfo(double& y) {
    if (!movieDetail_)
        return;
    viewInfo_ = std::make_shared<ui::View>(ui::Rect(0, y, kWidth, 200));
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
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { playVideo(nullptr); }, ui::ControlEventTouchUpInside);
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
    flipViewBaseInfo_->addSubview(viewInfo_);
    y += viewInfo_->frame().height();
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

// The page selector of a grid: one button a page, titled with its range; the current page blue over a bar.
std::shared_ptr<ui::View> MovieDetailViewController::pageSelector(double y, bool forDownload) {
    const double width = forDownload ? kDownloadGridWidth : kPlayGridWidth;
    auto selector = std::make_shared<ui::ScrollView>(ui::Rect(std::floor((kWidth - 620) / 2), y, 620, kSelectorHeight));
    selector->setBackgroundColor(ui::Color());
    selector->setShowsHorizontalScrollIndicator(false);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 37, 620, 1));
    line->setBackgroundColor(kBlue);
    selector->addSubview(line);
    getcurrentPageNumber(); // settles totalPage
    for (int p = 0; p < totalPage_; ++p) {
        auto button = std::make_shared<NQUIButton>(ui::Rect(p * 82.0, 8, 80, 30));
        button->setIndex(p);
        button->setBackgroundColor(ui::Color());
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        button->setTitleForState(pageSelectTitle(p, totalPage_, totalCount_), ui::ControlStateNormal);
        const bool current = p == static_cast<int>(currentPageRange_.location);
        button->setTitleColorForState(current ? kBlue : kDarkGrey, ui::ControlStateNormal);
        auto bar = std::make_shared<ui::View>(ui::Rect(0, 26, 76, 4));
        bar->setBackgroundColor(kBlue);
        bar->setHidden(!current);
        button->addSubview(bar);
        button->addTarget(
            ns::weakSelf(this),
            [this, p, forDownload](ui::Control*, const ui::Event*) {
                if (forDownload) {
                    exchangeDownloadSelectPage(p);
                } else {
                    exchangePlaySelectPage(p);
                }
            },
            ui::ControlEventTouchUpInside);
        selector->addSubview(button);
    }
    selector->setContentSize(ui::Size{std::max(width, totalPage_ * 82.0), kSelectorHeight});
    return selector;
}

// The episodes of the held pages: numbers 12 a row to play or 6 a row to download (grid style), or titled rows
// (list style); a tap plays one.
std::shared_ptr<ui::View> MovieDetailViewController::episodeArea(const ui::Rect& frame, bool forDownload) {
    auto area = std::make_shared<ui::View>(frame);
    area->setBackgroundColor(ui::Color());
    const auto& videos = currVideoList_ && currVideoList_->videoInfo() ? *currVideoList_->videoInfo()
                                                                       : std::vector<std::shared_ptr<VideoModel>>{};
    const bool grid = showStyle() == 0;
    const std::string lastVid = lastPlayedVid();
    const bool markLast = !isBlankString(lastVid) && lastVid != "0";
    const int columns = forDownload ? kDownloadColumns : kPlayColumns;
    const double cellWidth = (forDownload ? kDownloadGridWidth : kPlayGridWidth) / columns;
    double bottom = 0;
    for (std::size_t i = 0; i < videos.size(); ++i) {
        const auto& video = videos[i];
        if (!video) {
            continue;
        }
        const bool last = markLast && video->id().value_or("") == lastVid;
        if (grid) {
            const double x = static_cast<double>(static_cast<int>(i) % columns) * cellWidth;
            const double y = static_cast<double>(static_cast<int>(i) / columns) * kGridRowHeight;
            std::shared_ptr<NQUIButton> button;
            if (forDownload) {
                auto download =
                    ns::make<NQMovieDownloadButton>(ui::Rect(x + (cellWidth - 90) / 2, y + 7, 90, 36));
                download->lblTitle()->setText(video->episodeInfo().value_or(""));
                download->lblTitle()->setTextAlignment(ui::TextAlignment::Center);
                download->setBgImageNameForDownloadStatus("md_juji_download_disable.png",
                                                          NQMovieDownloadButton::kDisabled);
                const int state = episodeDownloadState(*video);
                download->setStatusDownload(state);
                nq_episode_cell::outline(*download, state == NQMovieDownloadButton::kDownloading
                                                        ? ui::Color::rgb255(0, 160, 223)
                                                        : kLineGrey);
                if (state == NQMovieDownloadButton::kDownloading) {
                    const auto row = video->getDBDownloadedInfo();
                    download->setProgressDownloaded(row ? progressPercent(*row) : 0);
                }
                button = download;
            } else {
                button = std::make_shared<NQUIButton>(ui::Rect(x + (cellWidth - 44) / 2, y + 7, 44, 34));
                button->setTitleForState(video->episodeInfo().value_or(""), ui::ControlStateNormal);
                button->setTitleColorForState(last ? ui::Color::whiteColor() : kDarkGrey, ui::ControlStateNormal);
                button->setTitleColorForState(kBlue, ui::ControlStateHighlighted);
                nq_episode_cell::outline(*button, kLineGrey);
                if (last) {
                    button->setBackgroundColor(kBlue);
                }
                const auto bitRates = video->brList();
                button->setEnabled(video->play() && bitRates && !bitRates->empty());
                button->addTarget(
                    ns::weakSelf(this), [this, video](ui::Control*, const ui::Event*) { playVideo(video); },
                    ui::ControlEventTouchUpInside);
            }
            button->setIndex(static_cast<int>(i));
            area->addSubview(button);
            bottom = std::max(bottom, y + kGridRowHeight);
            continue;
        }
        const double width = (frame.width() - 2 * 8) / kListColumns;
        const ui::Rect cell(static_cast<double>(i % kListColumns) * (width + 8),
                            static_cast<double>(i / kListColumns) * kListRowHeight, width, kListRowHeight - 4);
        auto button = std::make_shared<ui::Button>(cell);
        button->setTitleForState(video->nameCn().value_or(""), ui::ControlStateNormal);
        button->setTitleColorForState(last ? kBlue : kGrey, ui::ControlStateNormal);
        nq_episode_cell::outline(*button, kLineGrey);
        if (!forDownload) {
            button->addTarget(
                ns::weakSelf(this), [this, video](ui::Control*, const ui::Event*) { playVideo(video); },
                ui::ControlEventTouchUpInside);
        }
        area->addSubview(button);
        bottom = std::max(bottom, cell.origin.y + cell.height());
    }
    area->setFrame(ui::Rect(frame.origin.x, frame.origin.y, frame.width(), std::max(bottom, kGridSide)));
    attachSwipes(area);
    return area;
}

void MovieDetailViewController::attachSwipes(const std::shared_ptr<ui::View>& view) {
    for (unsigned direction : {ui::SwipeGestureRecognizerDirectionLeft, ui::SwipeGestureRecognizerDirectionRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(
            ns::guard(this, [this](ui::GestureRecognizer& recognizer) { recognizerFingerSwipe(recognizer); }));
        swipe->setDirection(direction);
        view->addGestureRecognizer(swipe);
    }
}

void MovieDetailViewController::loadViewAlbum(bool /*onePage*/, double& y) {
    playAlbumView_.reset();
    if (!movieDetail_ || showStyle() == 2)
        return;
    std::string heading = "剧集";
    if (totalPage_ > 1)
        heading += "  第" + std::to_string(currentPageRange_.location + 1) +
                   (currentPageRange_.length > 1 ? "-" + std::to_string(currentPageRange_.end()) : std::string()) +
                   "页 / 共" + std::to_string(totalPage_) + "页";
    flipViewBaseInfo_->addSubview(sectionTitle(y + 10, heading));
    y += 40;
    if (showStyle() == 0) {
        flipViewBaseInfo_->addSubview(pageSelector(y, false));
        y += kSelectorHeight + 10;
        playAlbumView_ = episodeArea(ui::Rect(std::floor((kWidth - kPlayGridWidth) / 2), y, kPlayGridWidth, 0), false);
    } else {
        playAlbumView_ = episodeArea(ui::Rect(kMargin, y, kWidth - 2 * kMargin, 0), false);
    }
    flipViewBaseInfo_->addSubview(playAlbumView_);
    y += playAlbumView_->frame().height() + 10;
}

void MovieDetailViewController::loadViewIntro(double& y) {
    viewIntro_.reset();
    const std::string desc = movieDetail_ ? movieDetail_->desc().value_or("") : "";
    if (isBlankString(desc))
        return;
    viewIntro_ = std::make_shared<ui::View>(ui::Rect(0, y, kWidth, 110));
    viewIntro_->addSubview(sectionTitle(10, "简介"));
    viewIntro_->addSubview(label(ui::Rect(kMargin, 38, kWidth - 2 * kMargin, 66), desc, 14, kGrey, 3));
    flipViewBaseInfo_->addSubview(viewIntro_);
    y += viewIntro_->frame().height();
}

void MovieDetailViewController::loadviewRelated(double& y) {
    viewRelated_.reset();
    if (!recommendData_ || recommendData_->count() == 0)
        return;
    viewRelated_ = std::make_shared<ui::ScrollView>(ui::Rect(0, y, kWidth, kRelatedPosterHeight + 70));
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
    y += viewRelated_->frame().height();
}

// ---------------------------------------------------------------------------------------------------------------
// The download and share flip views

void MovieDetailViewController::loadViewDownload() {
    refreshCodeRate();
    for (const auto& child : std::vector(flipViewDownload_->subviews()))
        child->removeFromSuperview();
    downloadAlbumView_.reset();
    if (!movieDetail_)
        return;
    static constexpr std::array<const char*, 3> kRates = {"超清", "高清", "标清"}; // codes 3, 2, 1
    double x = kMargin;
    for (int segment = 0; segment < 3; ++segment) {
        const int code = 3 - segment;
        if (!currVideoList_ || !currVideoList_->isSupportedCodeType(code))
            continue;
        auto button = textButton(ui::Rect(x, 10, 80, 32), kRates[static_cast<std::size_t>(segment)],
                                 code == currentCodeRate_ ? kBlue : kGrey);
        button->addTarget(
            ns::weakSelf(this),
            [this, segment](ui::Control*, const ui::Event*) {
                chooseBiteRate(segment);
                loadViewDownload();
            },
            ui::ControlEventTouchUpInside);
        flipViewDownload_->addSubview(button);
        x += 90;
    }
    if (showStyle() == 0) {
        flipViewDownload_->addSubview(pageSelector(56, true));
        downloadAlbumView_ = episodeArea(
            ui::Rect(std::floor((kWidth - kDownloadGridWidth) / 2), 56 + kSelectorHeight + 9, kDownloadGridWidth, 0),
            true);
    } else {
        downloadAlbumView_ = episodeArea(ui::Rect(kMargin, 56, kWidth - 2 * kMargin, 0), true);
    }
    flipViewDownload_->addSubview(downloadAlbumView_);
}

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

void MovieDetailViewController::placeVideoListLoading() {
    std::shared_ptr<ui::View> area;
    if (flipViewShown(flipViewBaseInfo_))
        area = playAlbumView_;
    else if (flipViewShown(flipViewDownload_))
        area = downloadAlbumView_;
    if (!area || showStyle() == 2)
        return;
    loadingVideoListView_->setCenter(ui::Point{area->frame().width() / 2, std::min(area->frame().height() / 2, 60.0)});
    area->addSubview(loadingVideoListView_);
    loadingVideoListView_->startAnimating();
}

void MovieDetailViewController::removeVideoListLoading() {
    if (!loadingVideoListView_)
        return;
    loadingVideoListView_->stopAnimating();
    loadingVideoListView_->removeFromSuperview();
}
