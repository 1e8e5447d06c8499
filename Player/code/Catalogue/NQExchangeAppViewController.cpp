/*
 * Shows a paged grid of apps under an optional picture carousel and an optional row of channel
 * segments. Loading the view requests page 1; its answer fills the three lists, then the carousel,
 * segments and grid are laid out in that order. Choosing a segment starts the list anew, while the
 * grid's refresh call appends the next page. selection_ numbers the lists, so that an answer for a
 * replaced list is ignored. Taps on pictures, cells and cell buttons all end in open(), which
 * records the action and opens web addresses.
 */
#include "Player/code/Catalogue/NQExchangeAppViewController.h"

#include "Player/code/Catalogue/NQRecommendAppCell.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Toolbar.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQDropDownRefreshMatrixView.h"
#include "ui/NQImageView.h"
#include "ui/NQPageControl.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/Palette.h"

namespace {

constexpr int kFocusCategory = 29;
constexpr int kAppCategory = 30;

std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

// Only web addresses leave the app; anything else is recorded as not opened.
bool isWebAddress(const std::string& url) {
    // Compares without regard to case by lowering only the address, so the prefixes must be given
    // in lower case. An address that is nothing but the prefix is refused. The cast matters
    // because std::tolower is undefined for negative char values, which bytes of UTF-8 text can
    // be.
    auto starts = [&url](const char* scheme) {
        const std::string prefix(scheme);
        if (url.size() <= prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

} // namespace

NQExchangeAppViewController::NQExchangeAppViewController() = default;

NQExchangeAppViewController::~NQExchangeAppViewController() {
    // Timer and wrap calls are queued under keys holding this pointer, so they are withdrawn
    // before it goes stale. The strip can outlive the controller, since the animation closure in
    // scrollFoucsImageView() holds it too, hence the cleared delegate. focusView_ is null if the
    // view was never loaded.
    ns::RunLoop::main().cancelPerforms(this);
    if (focusView_) {
        focusView_->setDelegate({});
    }
}

// --- Building ---

void NQExchangeAppViewController::loadView() {
    CommonViewController::loadView();
    // The page is laid out in landscape from bounds whose sides are read the other way round: the
    // height serves as the horizontal extent. A height of 1024 puts the title at (1024 - 200) / 2
    // = 412.
    const double screenHeight = ui::Screen::mainScreen()->bounds().size.height;
    auto back = std::make_shared<ui::Button>(ui::Rect{5, 0, 44, 44});
    back->setBackgroundImageForState(ui::Image::imageNamed("md_title_back.png"), ui::ControlStateNormal);
    back->setBackgroundImageForState(ui::Image::imageNamed("md_title_back_click.png"), ui::ControlStateHighlighted);
    back->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    back->addTarget(
        ns::weakSelf(this),
        [this](ui::Control*, const ui::Event*) {
            if (auto nav = navigationController()) {
                nav->popViewControllerAnimated(true);
            }
        },
        ui::ControlEventTouchUpInside);
    topBar()->addSubview(back);
    // The back arrow takes the logo's place.
    imageLogo()->setHidden(true);
    logoBtn()->setHidden(true);
    auto title = std::make_shared<ui::Label>(ui::Rect{(screenHeight - 200) / 2, 0, 200, topBar()->frame().size.height});
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText("精品应用");
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(palette::darkText());
    title->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    topBar()->addSubview(title);

    topView_ = std::make_shared<ui::View>();
    // Stays hidden until loadFocusImage() has a picture to show. loadMatrixView() reads this flag
    // and counts the carousel's height as 0 while it is set.
    topView_->setHidden(true);
    topView_->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(topView_);
    focusView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 1, kPageWidth, kFocusHeight});
    focusView_->setBounces(false);
    focusView_->setClipsToBounds(true);
    focusView_->setPagingEnabled(true);
    focusView_->setScrollEnabled(true);
    focusView_->setShowsHorizontalScrollIndicator(false);
    focusView_->setShowsVerticalScrollIndicator(false);
    focusView_->setScrollsToTop(false);
    focusView_->setDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    topView_->addSubview(focusView_);
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 210, kPageWidth, 12});
    auto info = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kPageWidth, 12});
    info->setImage(ui::Image::imageNamed("indexInfo.png"));
    info->setUserInteractionEnabled(true);
    strip->addSubview(info);
    pageControl_ = std::make_shared<NQPageControl>(ui::Rect{0, 0, kPageWidth, 12});
    strip->addSubview(pageControl_);
    topView_->addSubview(strip);
    const double barBottom = topBar()->frame().origin.y + topBar()->frame().size.height;
    auto rule = std::make_shared<ui::View>(ui::Rect{0, barBottom, screenHeight, 1});
    rule->setBackgroundColor(palette::brandRed());
    view()->addSubview(rule);
    startFlipLogo();
}

void NQExchangeAppViewController::viewDidLoad() {
    CommonViewController::viewDidLoad();
    getCurrentPageDataExchid(0, currentExid_);
}

void NQExchangeAppViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}

void NQExchangeAppViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    // The timer queues itself again after each turn, so without this it would go on moving a strip
    // that is no longer on screen.
    stopScrollTimer();
}

// --- Pages ---

void NQExchangeAppViewController::getCurrentPageDataExchid(int mode, const std::optional<std::string>& exchid) {
    // Mode 0 replaces the list with page 1 of the given channel; any other mode asks for the page
    // after the last one that arrived.
    pageMode_ = mode;
    if (mode == 0) {
        ++selection_; // answers still on their way belong to the list this one replaces
        startNumber_ = 0;
        // The grid is not reloaded here, so its old cells can stay on screen over an empty list
        // until the answer comes. Code that turns a cell position into an app therefore has to
        // check the range.
        dataArray_.clear();
        currentPage_ = 1;
        requestRecommentAppPage(exchid, 1);
        return;
    }
    if (!NetworkReachability::connectedToNetwork()) {
        // Nothing sent: the grid may ask again. It marks itself loading after asking, so it is told on the next
        // turn of the loop.
        ns::dispatchAsyncMain(ns::guard(this, [this] { pageEnded(); }));
        return;
    }
    // currentPage_ moves only in didGetPage(), so a next page that failed is asked for again under
    // the same number.
    requestRecommentAppPage(exchid, currentPage_ + 1);
}

void NQExchangeAppViewController::requestRecommentAppPage(const std::optional<std::string>& exchid, int page) {
    // A next page of a channel whose size is known loads under the grid's own footer.
    if (pageMode_ == 0 || !recommentAppModel_ || !recommentAppModel_->exchange() ||
        !recommentAppModel_->exchange()->total()) {
        addLoading();
    }
    // Answers of a list that was replaced meanwhile are dropped.
    const int selection = selection_;
    // Shared by the callbacks other than the one that receives a body. The number is captured by
    // value: a request sent as selection 4 finds 5 after a segment change, and then touches
    // neither the loading sign nor the grid.
    const std::function<void()> ended = ns::guard(this, [this, selection]() {
        if (selection_ == selection) {
            removeLoading();
            pageEnded();
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kExchangeApps, {exchid.value_or(""), std::to_string(page)}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, selection, page](const ns::Value& body, const OptionalText&) {
                      if (selection_ == selection) {
                          didGetPage(body, page);
                      }
                  }),
        ended, ended, {}, [ended](const std::optional<net::Error>&) { ended(); });
}

void NQExchangeAppViewController::didGetPage(const ns::Value& body, int page) {
    // The model is null when the body cannot be read. The page still counts as arrived then, but
    // the lists and views stay as they were.
    recommentAppModel_ = NQJSONModel::modelWithJSON<NQRecommentAppModel>(body);
    currentPage_ = page; // the page arrived
    if (recommentAppModel_) {
        if (const auto& exchange = recommentAppModel_->exchange()) {
            for (const auto& app : exchange->data()) {
                if (app) {
                    dataArray_.push_back(app);
                }
            }
            // Later pages are asked for with the id the answer names, which need not be the one
            // that was sent.
            currentExid_ = exchange->exchid();
        }
        // The pictures and channels are taken from page 1 alone; later pages only add apps, and
        // the views are laid out again from the lists kept here.
        if (page == 1) {
            exchangefocusArrray_ = recommentAppModel_->exchangefocus().value_or(NQRecommentAppInfos{});
            exchangechannelArray_ = recommentAppModel_->exchangechannel().value_or(NQRecommentAppInfos{});
        }
    }
    removeLoading();
    if (recommentAppModel_) {
        // The order matters: the segments are placed under the carousel's frame, and the grid
        // takes its position and height from both.
        loadFocusImage();
        loadSegementView();
        loadMatrixView();
    }
    pageEnded();
    startNumber_ += kPageSize;
}

void NQExchangeAppViewController::pageEnded() {
    // There is no grid before the first readable answer, so a first request that fails has nothing
    // to tell.
    if (appMatrixView_) {
        appMatrixView_->refreshMatrixViewDidEndDecelerating(appMatrixView_.get());
    }
}

bool NQExchangeAppViewController::isNeedRefresh() {
    const int total =
        recommentAppModel_ && recommentAppModel_->exchange() ? recommentAppModel_->exchange()->totalCount() : 0;
    // startNumber_ grows by one page size per answered page. With a total of two and a half pages
    // it is still below the total after page 2, so more is offered; after page 3 it has passed it.
    // A total below one page never asks for more.
    return startNumber_ < total && total >= kPageSize;
}

void NQExchangeAppViewController::DropDownRefreshViewLoadData() {
    getCurrentPageDataExchid(1, currentExid_);
}

// --- Carousel ---

int NQExchangeAppViewController::dotCount() const {
    const int n = static_cast<int>(exchangefocusArrray_.size());
    // Two pictures share a page, so six give three dots. One picture still needs its dot, which
    // the division would round down to 0.
    return n == 1 ? 1 : n / 2;
}

void NQExchangeAppViewController::loadFocusImage() {
    // Works on a copy of the child list, because removing a view changes the list being walked.
    // Only the pictures go; other children of the scroll view stay.
    for (auto old : std::vector<std::shared_ptr<ui::View>>(focusView_->subviews())) {
        if (std::dynamic_pointer_cast<NQImageView>(old)) {
            old->removeFromSuperview();
        }
    }
    focusView_->setContentOffset({0, 0});
    const int n = static_cast<int>(exchangefocusArrray_.size());
    if (n == 0) {
        return;
    }
    set7Frame(*topView_, {0, 44, kPageWidth, kFocusHeight});
    topView_->setHidden(false);
    auto picture = [&](int item, double x) {
        auto view = std::make_shared<NQImageView>(ui::Rect{x, 0, kPageWidth / 2, kFocusHeight});
        view->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
        // The tag carries the index into the picture list. NQImageViewTouchEnd() reads it to find
        // the item, and scrollViewDidEndDecelerating() to find the dot.
        view->setTag(kPictureTagBase + item);
        ImageCacheManager::setImageViewWithUrlStringWithDefaultString(
            view, text(exchangefocusArrray_[static_cast<std::size_t>(item)]->icon()), "default_qiro_640_362");
        focusView_->addSubview(view);
    };
    if (n == 1) {
        // One picture: one page, shown alone, no scrolling.
        focusPageCount_ = 1;
        focusView_->setContentSize({kPageWidth, kFocusHeight});
        picture(0, 0);
        pageControl_->setNumberOfPages(1);
        pageControl_->setCurrentPage(0);
        focusView_->setScrollEnabled(false);
        return;
    }
    // One extra page at each end lets the strip seem endless: a copy of the last page in front, a
    // copy of the first behind. Six pictures make five pages holding items 4-5, 0-1, 2-3, 4-5 and
    // 0-1.
    focusPageCount_ = n / 2 + 2;
    focusView_->setContentSize({focusPageCount_ * kPageWidth, kFocusHeight});
    for (int i = 0; i < focusPageCount_; ++i) {
        int first = 2 * i - 2;
        if (i == 0) {
            first = n - 2;
        } else if (i == focusPageCount_ - 1) {
            first = 0;
        }
        picture(first, kPageWidth * i);
        picture(first + 1, kPageWidth * i + kPageWidth / 2);
    }
    pageControl_->setNumberOfPages(n / 2);
    pageControl_->setCurrentPage(0);
    // Page 0 is the copy in front, so the strip starts on page 1, the real first page.
    focusView_->setContentOffset({kPageWidth, 0});
    // Also turns scrolling back on after an earlier list with a single picture had turned it off.
    focusView_->setScrollEnabled(n / 2 != 1);
}

void NQExchangeAppViewController::startScrollTimer() {
    // Drops a turn that is still pending, so repeated starts never leave two timers running.
    stopScrollTimer();
    timerRunning_ = true;
    ns::RunLoop::main().performAfter(kScrollSeconds, ns::PerformKey{this, "focusTimer", ""}, ns::guard(this, [this]() {
                                         scrollFoucsImageView();
                                         // Each queued call fires once, so the next is queued
                                         // here, unless the timer was stopped during the turn.
                                         if (timerRunning_) {
                                             startScrollTimer();
                                         }
                                     }));
}

void NQExchangeAppViewController::stopScrollTimer() {
    timerRunning_ = false;
    ns::RunLoop::main().cancelPerform(ns::PerformKey{this, "focusTimer", ""});
}

void NQExchangeAppViewController::scrollFoucsImageView() {
    const int dots = pageControl_->numberOfPages();
    const int d = pageControl_->currentPage();
    // A lone picture has one page and no copies, so there is nowhere to move.
    if (dots < 1 || focusPageCount_ < 3) {
        return;
    }
    // Dot d belongs to page d + 1. With three dots and d = 0 the strip is first put on page 1,
    // then slides to page 2. At d = 2 it slides to page 4, the copy of the first page, and the dot
    // returns to 0; the next turn then jumps unseen from page 4 to page 1, which shows the same
    // pictures, before sliding on.
    if (d + 1 != dots) {
        focusView_->setContentOffset({kPageWidth * (d + 1), 0});
        pageControl_->setCurrentPage(d + 1);
    } else {
        pageControl_->setCurrentPage(0);
    }
    // The closure holds the strip itself and not the controller, so it stays valid if the
    // controller goes away first.
    auto strip = focusView_;
    const double target = kPageWidth * (d + 2);
    ui::View::animate(1.0, 0, ui::ViewAnimationOptionCurveEaseInOut, [strip, target]() {
        strip->setContentOffset({target, 0});
    });
}

void NQExchangeAppViewController::updateOrderOfViews(ui::ScrollView* scrollView) {
    const double x = scrollView->contentOffset().x;
    // Only the last page, or anything left of page 1, needs a wrap. The test for the last page is
    // exact, so it holds only when the strip rests right on the page edge.
    if (focusPageCount_ < 3 || (x != (focusPageCount_ - 1) * kPageWidth && x >= kPageWidth)) {
        return;
    }
    // The move waits for the run loop, so the offset does not change inside the scroll callback
    // that is still using it.
    ns::RunLoop::main().performAfter(0, ns::PerformKey{this, "focusOrder", ""},
                                     ns::guard(this, [this]() { updateOffsetsOfViews(); }));
}

void NQExchangeAppViewController::updateOffsetsOfViews() {
    const double x = focusView_->contentOffset().x;
    // With five pages, page 4 jumps to page 1 and page 0 to page 3. Both pairs show the same
    // pictures, so the jump cannot be seen. The offset is read afresh because the strip may have
    // moved since the call was queued.
    if (x == (focusPageCount_ - 1) * kPageWidth) {
        focusView_->setContentOffset({kPageWidth, 0});
    } else if (x < kPageWidth) {
        focusView_->setContentOffset({(focusPageCount_ - 2) * kPageWidth, 0});
    } else {
        focusView_->setContentOffset({0, 0});
    }
}

void NQExchangeAppViewController::scrollViewWillBeginDragging(ui::ScrollView* scrollView) {
    if (scrollView != focusView_.get()) {
        return;
    }
    // Leaving an end copy at the start of a drag gives the finger a further page in either
    // direction. The timer is stopped so that it does not pull the strip away meanwhile.
    updateOrderOfViews(scrollView);
    stopScrollTimer();
}

void NQExchangeAppViewController::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    if (scrollView != focusView_.get()) {
        return;
    }
    updateOrderOfViews(scrollView);
    for (const auto& sub : focusView_->subviews()) {
        // Only the left picture of a page starts exactly at the offset. Its item number halved is
        // the dot: item 4 gives dot 2. The end copies carry the same tags as their originals, so
        // the dot is right even before the queued wrap has run.
        if (std::dynamic_pointer_cast<NQImageView>(sub) && sub->frame().origin.x == scrollView->contentOffset().x) {
            pageControl_->setCurrentPage((sub->tag() - kPictureTagBase) / 2);
            break;
        }
    }
    startScrollTimer();
}

void NQExchangeAppViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // The carousel reports to this controller too; only the grid's own scrolling may drive its
    // refresh footer.
    if (appMatrixView_ && scrollView == appMatrixView_.get()) {
        appMatrixView_->refreshMatrixViewDidScroll(scrollView);
    }
}

void NQExchangeAppViewController::NQImageViewTouchEnd(NQImageView* view) {
    const int index = view->tag() - kPictureTagBase;
    if (index < 0 || index >= static_cast<int>(exchangefocusArrray_.size())) {
        return;
    }
    open(kFocusCategory, index + 1, exchangefocusArrray_[static_cast<std::size_t>(index)]);
}

// --- Segments and grid ---

void NQExchangeAppViewController::loadSegementView() {
    if (exchangechannelArray_.empty()) {
        return;
    }
    const double topBottom = topView_->frame().origin.y + topView_->frame().size.height;
    // The segments are built once, so the user's choice survives the reload it causes.
    // segementAction() looks the index up in the newest channel list, which therefore has to keep
    // the order the titles were built from.
    if (!segement_) {
        segement_ = std::make_shared<NQUI7SgementedControl>(ui::Rect{340, topBottom + 15, 342, 34});
        for (std::size_t i = 0; i < exchangechannelArray_.size(); ++i) {
            segement_->insertSegmentWithTitleAtIndex(text(exchangechannelArray_[i]->name()), i);
        }
        segement_->setSelectedSegmentIndex(0);
        segement_->setTitleSize(18);
        segement_->setTintColorWithFrame(palette::brandBlue(), segement_->frame());
        segement_->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* control, const ui::Event*) {
                if (control) {
                    segementAction(static_cast<ui::SegmentedControl*>(control)->selectedSegmentIndex());
                }
            },
            ui::ControlEventValueChanged);
        view()->addSubview(segement_);
    }
    if (exchangefocusArrray_.empty()) {
        // Without pictures the segments move up to the y at which the carousel would begin.
        segement_->setFrame({340, 44, 342, 34});
    }
}

void NQExchangeAppViewController::segementAction(int index) {
    if (index < 0 || index >= static_cast<int>(exchangechannelArray_.size())) {
        return;
    }
    currentExid_ = exchangechannelArray_[static_cast<std::size_t>(index)]->exchid();
    getCurrentPageDataExchid(0, currentExid_);
}

void NQExchangeAppViewController::loadMatrixView() {
    // The screen's width is the vertical extent here, as in loadView(). With a width of 768,
    // segments 34 high and no carousel, the grid gets 768 - 21 - 44 - 34 - 50 - 15 - 20 = 584.
    const double screenWidth = ui::Screen::mainScreen()->bounds().size.width;
    const double controlHeight = segement_ ? segement_->frame().size.height : 0;
    const double topHeight = topView_->isHidden() ? 0 : topView_->frame().size.height;
    if (!appMatrixView_) {
        const double y = segement_ ? segement_->frame().origin.y + controlHeight + 20 : 64;
        appMatrixView_ = ns::make<NQDropDownRefreshMatrixView>(
            ui::Rect{20, y, 984, screenWidth - 21 - 44 - controlHeight - topHeight - 50 - 15 - 20});
        appMatrixView_->setBackgroundColor(ui::Color::clearColor());
        appMatrixView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        appMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
        appMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
        appMatrixView_->setRefreshDelegate(ns::weakSelf<NQDropDownRefreshViewDelegate>(this));
        appMatrixView_->setScrollEnabled(true);
        appMatrixView_->setBounces(true);
        view()->addSubview(appMatrixView_);
    }
    if (exchangechannelArray_.empty()) {
        appMatrixView_->setFrame({20, 64, 984, screenWidth - 21 - 44 - controlHeight - topHeight - 45});
    }
    appMatrixView_->reloadData();
}

int NQExchangeAppViewController::numberOfSectionsInMatrixView(NQMatrixViewEx* /*matrixView*/) {
    // Rounds up, so a partly filled last row gets its own section. If kColumns were 3, seven apps
    // would give (7 + 2) / 3 = 3 sections, the last with one cell. An empty list gives none.
    return static_cast<int>((dataArray_.size() + kColumns - 1) / kColumns);
}

int NQExchangeAppViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    const int n = static_cast<int>(dataArray_.size());
    if (section == numberOfSectionsInMatrixView(matrixView) - 1 && n % kColumns != 0) {
        return n % kColumns;
    }
    return kColumns;
}

double NQExchangeAppViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView,
                                                                            ns::IndexPath path) {
    return path.section == numberOfSectionsInMatrixView(matrixView) - 1 ? 111 : 101;
}

std::shared_ptr<ui::TableViewCell> NQExchangeAppViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* /*matrixView*/, ui::TableView* sectionTable, ns::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<NQRecommendAppCell>(
        sectionTable->dequeueReusableCellWithIdentifier("matrixPortraitCell"));
    if (!cell) {
        cell = ns::make<NQRecommendAppCell>(ui::TableViewCellStyle::Default, "matrixPortraitCell");
        cell->setBackgroundColor(ui::Color::clearColor());
        // A strong pointer here would form a ring, cell to button to closure to cell, and the cell
        // would never be freed.
        std::weak_ptr<NQRecommendAppCell> weakCell = cell;
        // Added only when a cell is made, since a reused one still has its action. That is why the
        // handler asks the card for its position at the press instead of capturing the path.
        cell->downloadBtn()->addTarget(
            ns::weakSelf(this),
            [this, weakCell](ui::Control*, const ui::Event*) {
                auto card = weakCell.lock();
                if (card) {
                    jumpToUrl(card->buttonRow(), card->buttonSection());
                }
            },
            ui::ControlEventTouchUpInside);
    }
    const int k = kColumns * path.section + path.row;
    // A position beyond the list gets the cell back unfilled, so a reused one still shows its
    // former app.
    if (k < 0 || k >= static_cast<int>(dataArray_.size())) {
        return cell;
    }
    const auto& app = dataArray_[static_cast<std::size_t>(k)];
    ImageCacheManager::setImageViewWithUrlString(cell->icon(), text(app->icon()));
    cell->titleLabel()->setText(text(app->name()));
    cell->subTItleLabel()->setText(text(app->desc()));
    cell->setButtonPosition(path.row, path.section);
    return cell;
}

void NQExchangeAppViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* /*matrixView*/,
                                                                     ns::IndexPath path) {
    jumpToUrl(path.row, path.section);
}

void NQExchangeAppViewController::jumpToUrl(int row, int section) {
    if (dataArray_.empty()) {
        return;
    }
    const int k = kColumns * section + row;
    if (k < 0 || k >= static_cast<int>(dataArray_.size())) {
        return;
    }
    // Each segment has its own category: the third (index 2) gives 30 + 2 = 32. No segments, or
    // none selected (a negative index), counts as the first.
    const int category = kAppCategory + (segement_ ? std::max(0, segement_->selectedSegmentIndex()) : 0);
    open(category, k + 1, dataArray_[static_cast<std::size_t>(k)]);
}

void NQExchangeAppViewController::open(int category, int position, const std::shared_ptr<NQRecommentAppInfo>& item) {
    if (!item) {
        return;
    }
    const std::string url = text(item->url());
    const bool opens = !isBlankString(url) && isWebAddress(url);
    // The action is kept and counted before anything opens, and also when the address is blank or
    // not a web address, with opens false.
    lastAction_ = Action{category, position, text(item->name()), url, opens};
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(category, position, text(item->name()), -1, url, opens);
    if (opens) {
        ViewControllerNavManager::openUrl(url);
    }
}
