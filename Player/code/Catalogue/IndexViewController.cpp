/*
 * Shows the home page as one table: the carousel is the table header, the strip of block names the
 * section header, and the selected block's posters fill a single row. refreshPageDataWithAdRequest
 * asks for the answer; didLoadAnswer stores it in indexData_ and reloads the views, whose data
 * source methods read it back. selectedIndex_ ties strip and grid together, so it must change
 * before frames and cells are rebuilt. Ads arrive separately, by notification, and add a carousel
 * page or a stored boot picture. The shell's hooks are tested before they are called.
 */
#include "Player/code/Catalogue/IndexViewController.h"

#include "Player/code/Catalogue/CataloguePages.h"
#include "Player/code/Catalogue/NQIndexMatrixCell.h"
#include "Player/code/Catalogue/ScrollFocusImageView.h"
#include "Player/code/PageBase/NQHistoryViewBase.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQCategoryCell.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <cmath>

namespace {

constexpr double kPageWidth = 1024;
constexpr double kTableHeight = 649;
// The grid is centred by these two numbers: 12 on the left plus 1000 leaves 12 on the right of the
// 1024 page.
constexpr double kGridX = 12;
constexpr double kGridWidth = 1000;
constexpr int kBootImageType = 2; // the image cache's folder of boot and ad pictures

// One set of hooks is shared by all instances of the page. It is created empty on first use, so
// code that runs before setShellServices finds the hooks unset and has to cope with that.
IndexShellServices& services() {
    static IndexShellServices shared;
    return shared;
}

bool fromSystem7() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
}

std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

// Built from the same module and the same empty values as the home request, so that the test for
// local data asks about the address that request uses.
std::string homeURL() {
    return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kHome, {});
}

// A missing date becomes an empty string, which is then stored as the start or end time of a boot
// picture.
std::string dateText(const std::optional<ns::Date>& date) {
    return date ? ns::DateFormatter::format(*date, "yyyy-MM-dd HH:mm:ss") : std::string();
}

} // namespace

// Replaces the whole set at once: a hook left out of the new set is unset afterwards, even if it
// was set before.
void IndexViewController::setShellServices(IndexShellServices shell) {
    services() = std::move(shell);
}

const IndexShellServices& IndexViewController::shellServices() {
    return services();
}

IndexViewController::IndexViewController() = default;

void IndexViewController::didMake() {
    // Observers owned by the page's weak self end with it.
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), ui::ApplicationDidBecomeActiveNotification, nullptr,
                        [this](const ns::Notification&) {
                            // The flag is cleared before the refresh, so that a focus page
                            // appearing from here on may open its ad again.
                            enterbackGround_ = false;
                            backgroundRefresh();
                            vipExpireDetect();
                        });
    center->addObserver(ns::weakSelf(this), kBootingShowFinishedNotification, nullptr,
                        [this](const ns::Notification&) { indexShowFinishedNotification(); });
    center->addObserver(ns::weakSelf(this), kHideVIPExpirePromptViewNotification, nullptr,
                        [this](const ns::Notification&) { hideVIPExpirePromptViewAndInvalidateTimer(); });
    center->addObserver(ns::weakSelf(this), kLogoutNotification, nullptr,
                        [this](const ns::Notification&) { logoutNotificationRecieved(); });
    center->addObserver(ns::weakSelf(this), ui::ApplicationWillResignActiveNotification, nullptr,
                        [this](const ns::Notification&) { enterbackGround_ = true; });
    center->addObserver(ns::weakSelf(this), kNQAdDidLoadNotification, nullptr,
                        [this](const ns::Notification& notification) { adDidLoad(notification); });
    center->addObserver(ns::weakSelf(this), kNQViewShowDisApperByPlayingNotification, nullptr,
                        [this](const ns::Notification& notification) {
                            // The sender may pass a boolean or the text "1"; either one marks the
                            // player as showing, and another value clears the flag.
                            isPlayerShowing_ = notification.object.boolValue() || notification.object.text() == "1";
                        });
}

IndexViewController::~IndexViewController() {
    // Requests, delayed calls and observers are ended first, then the carousel timer and the
    // alert's delegate, so that none of them calls into a page that is being destroyed. The focus
    // ad is removed only if its view was taken over; the boot ad has no view here and is removed
    // regardless.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kHome);
    ns::RunLoop::main().cancelPerforms(this);
    ns::NotificationCenter::shared()->removeObserver(this);
    if (scrollFocusImage_) {
        scrollFocusImage_->stopTimer();
    }
    if (networkAlert_) {
        networkAlert_->setDelegate({});
    }
    if (adViewFocus_) {
        NQAdvertiseManager::sharedManager()->removeAdWithType(kFocusAdType);
    }
    NQAdvertiseManager::sharedManager()->removeAdWithType(kBootAdType);
}

// --- Building ---

void IndexViewController::loadView() {
    SubCommonViewController::loadView();
    setTitle("悦映推荐");
    channelLbl()->setText("首页");
    if (const auto& shell = services(); shell.loadSharePlayUrls) {
        shell.loadSharePlayUrls();
    }

    topView_ = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, kTopViewHeight});
    topView_->setBackgroundColor(palette::lineGrey());
    auto logo = std::make_shared<ui::ImageView>(ui::Image::imageNamed("index_logo.png"));
    // Centred across the page: (1024 - 300) / 2 = 362. The carousel is added later with the full
    // size of topView_, so the logo lies behind it and shows where the carousel is see-through.
    logo->setFrame({362, 148, 300, 90});
    topView_->addSubview(logo);
    scrollFocusImage_ = ns::make<ScrollFocusImageView>(ui::Rect{0, 0, kPageWidth, kTopViewHeight});
    scrollFocusImage_->setDelegate(ns::weakSelf<ScrollFocusImageViewDelegate>(this));
    topView_->addSubview(scrollFocusImage_);

    // Without the platform's automatic scroll insets the table sits right under the bar, on every version.
    const double top = fromSystem7() ? 64 : 44;
    contentTable_ =
        std::make_shared<ui::TableView>(ui::Rect{0, top, kPageWidth, kTableHeight}, ui::TableViewStyle::Plain);
    contentTable_->setBackgroundColor(ui::Color::clearColor());
    contentTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    contentTable_->setAlwaysBounceVertical(false);
    contentTable_->setShowsVerticalScrollIndicator(false);
    // The table, like the other views built here, gets weak references to the page, so the view
    // tree does not keep its own controller alive.
    contentTable_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    contentTable_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    contentTable_->setTableHeaderView(topView_);
    view()->addSubview(contentTable_);

    // Placed from -60 to 0, directly above the table's content, so it comes into sight only when
    // the content is pulled down.
    refreshHeader_ = std::make_shared<ui::RefreshTableHeaderView>(ui::Rect{0, -60, kPageWidth, 60});
    refreshHeader_->setDelegate(ns::weakSelf<ui::RefreshTableHeaderDelegate>(this));
    contentTable_->addSubview(refreshHeader_);

    auto header = std::make_shared<ui::ImageView>(ui::Rect{0, 10, kPageWidth, kSectionHeaderHeight});
    header->setBackgroundColor(palette::paleBackground());
    header->setUserInteractionEnabled(true);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 54, kPageWidth, 1});
    line->setBackgroundColor(palette::brandBlue());
    header->addSubview(line);
    auto segmentBackground = std::make_shared<ui::View>(ui::Rect{0, 10, kPageWidth, 40});
    segmentBackground->setBackgroundColor(ui::Color::clearColor());
    header->addSubview(segmentBackground);
    segmentMatrix_ = ns::make<NQMatrixViewEx>(ui::Rect{2, 0, kPageWidth, kSectionHeaderHeight});
    segmentMatrix_->setBackgroundColor(ui::Color::clearColor());
    segmentMatrix_->setOpaque(false);
    segmentMatrix_->setScrollEnabled(true);
    // A table bounces vertically by default; nested in the page it would keep every up-and-down drag from the
    // page's own table, which could then never scroll past the carousel.
    segmentMatrix_->setAlwaysBounceVertical(false);
    segmentMatrix_->setShowsHorizontalScrollIndicator(false);
    segmentMatrix_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    segmentMatrix_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    auto indicator = std::make_shared<ui::View>(ui::Rect{0, 0, kSegmentCellWidth, kSectionHeaderHeight});
    indicator->setBackgroundColor(ui::Color::clearColor());
    indicator->setClipsToBounds(true);
    // The bar covers 40 to 44 inside the strip, and the strip starts 10 below the top of the
    // header, so with the indicator at the strip's top the bar covers 50 to 54 and rests on the
    // blue line drawn at 54.
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 40, kSegmentCellWidth, 4});
    bar->setBackgroundColor(palette::brandBlue());
    indicator->addSubview(bar);
    segmentMatrix_->setViewIndicator(indicator);
    segmentBackground->addSubview(segmentMatrix_);
    sectionHeader_ = header;

    // This height is only a start value: layoutGrid sets the real one from the number of posters
    // once an answer is there.
    gridBackground_ = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, kTableHeight});
    gridBackground_->setBackgroundColor(ui::Color::clearColor());
    gridMatrix_ = ns::make<NQMatrixViewEx>(ui::Rect{kGridX, 0, kGridWidth, kTableHeight});
    gridMatrix_->setBackgroundColor(ui::Color::clearColor());
    gridMatrix_->setOpaque(false);
    gridMatrix_->setScrollEnabled(true);
    gridMatrix_->setAlwaysBounceVertical(false); // as the strip: up-and-down drags scroll the page
    gridMatrix_->setShowsHorizontalScrollIndicator(false);
    gridMatrix_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    gridMatrix_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    gridBackground_->addSubview(gridMatrix_);

    startFlipLogo();
}

// --- Appearing ---

bool IndexViewController::showsContent() const {
    // Both lists must have at least one entry that could be mapped. An answer with blocks but no
    // focus pictures counts as no content, so the next appearance of the page asks again. The
    // first call after an answer also does the mapping of the lists it reaches.
    return indexData_ && !indexData_->block().empty() && !indexData_->focuspic().empty();
}

void IndexViewController::viewWillAppear(bool animated) {
    SubCommonViewController::viewWillAppear(animated);
    // Has to be set before refreshPageData, which requests the focus ad only while this flag is
    // true.
    isViewAppear_ = true;
    if (showsContent()) {
        // With content already there no request is made; the page is only laid out again for the
        // current orientation.
        willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    } else {
        refreshPageData();
    }
}

void IndexViewController::viewDidAppear(bool animated) {
    SubCommonViewController::viewDidAppear(animated);
    // Added at each appearance and removed in viewWillDisappear. The two must stay paired, or
    // observers would pile up as the user moves between pages.
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this), ui::ApplicationWillTerminateNotification, nullptr,
                                                  [this](const ns::Notification&) {
                                                      if (scrollFocusImage_) {
                                                          scrollFocusImage_->stopTimer();
                                                      }
                                                  });
    if (scrollFocusImage_) {
        scrollFocusImage_->startTimer();
    }
}

void IndexViewController::viewWillDisappear(bool animated) {
    SubCommonViewController::viewWillDisappear(animated);
    isViewAppear_ = false;
    if (networkAlert_ && networkAlert_->isVisible()) {
        networkAlert_->dismissWithClickedButtonIndexAnimated(0, false);
    }
    ns::NotificationCenter::shared()->removeObserver(this, ui::ApplicationWillTerminateNotification);
    if (scrollFocusImage_) {
        scrollFocusImage_->stopTimer();
    }
    vipPromptAwaitsCover_ = false; // not onto a page on its way out
    removeLoading();
}

// --- Loading ---

void IndexViewController::refreshPageData() {
    refreshPageDataWithAdRequest(true);
}

// Starts a load of the home answer. withAds also controls two side jobs: storing the answer's boot
// pictures once it arrives, and requesting the ads. The pull header passes false and so renews the
// page content alone.
void IndexViewController::refreshPageDataWithAdRequest(bool withAds) {
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    if (historyView()) {
        historyView()->close(false);
    }
    if (scrollFocusImage_) {
        scrollFocusImage_->stopTimer();
    }
    // The indicator is shown only when there is nothing to look at; a refresh over existing
    // content runs without it.
    if (!showsContent()) {
        addLoading();
    }

    // Being offline ends the load only if there is no local data for the home address. Otherwise
    // the request goes on, so that the engine can answer from what it holds.
    if (!NetworkReachability::connectedToNetwork() && !NQDataModelEngine::isLocalDataExisted(homeURL())) {
        removeLoading();
        showOutOfNetWork();
        return;
    }
    // An older home request is cancelled before the new one starts, so two answers do not compete
    // for indexData_. The number taken next lets the error handler tell whether it belongs to the
    // newest request.
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(URLModule::kHome);
    const int request = ++homeRequest_;
    auto removeLoadingOnly = ns::guard(this, [this]() { removeLoading(); });
    // The callbacks are wrapped in ns::guard because they can arrive after the page has gone.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kHome, {},
        ns::guard(this,
                  [this, withAds](const ns::Value& body, const OptionalText&) {
                      didLoadAnswer(body);
                      if (withAds) {
                          updateBootImageInfo();
                      }
                  }),
        removeLoadingOnly, removeLoadingOnly, ns::guard(this, [this, request](const std::optional<net::Error>& error) {
            // A request replaced by a newer one shows nothing: the
            // loading indicator stays for the one that runs.
            const bool replaced = error && error->isCancelled();
            // Example: request 3 is cancelled because request 4 has started. Its handler holds 3
            // while homeRequest_ is 4, so it returns and leaves the indicator to request 4. If the
            // newest request itself is cancelled, the numbers match and the indicator is removed,
            // but no failure view is shown.
            if (replaced && request != homeRequest_) {
                return;
            }
            removeLoading();
            if (!replaced) {
                updateFailureView();
            }
        }));
    // The pull header is closed as soon as the request has been handed over, not when the answer
    // comes. This fits refreshTableHeaderDataSourceIsLoading, which reports that nothing is
    // loading.
    if (refreshHeader_ && contentTable_) {
        refreshHeader_->refreshScrollViewDataSourceDidFinishLoading(contentTable_.get());
    }
    if (withAds && isViewAppear_) {
        requestFocusAD();
    }
}

void IndexViewController::didLoadAnswer(const ns::Value& body) {
    // The result may be null when the body cannot be read as a home answer. The steps below still
    // run then: the counts fall to 0, the reloads empty the views, and updateFailureView brings up
    // the failure view.
    indexData_ = NQJSONModel::modelWithJSON<IndexModel>(body);
    // A new answer with fewer blocks must not leave the selection outside them.
    if (!indexData_ || selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(indexData_->block().size())) {
        // Example: with block 4 selected and a new answer of 3 blocks, 4 >= 3 puts the selection
        // back to 0. A selection that still fits is kept, so a refresh does not throw the user
        // back to the first block.
        selectedIndex_ = 0;
    }
    removeLoading();
    // Must come before the strip is reloaded, since the strip's cells read isNeedFreshBadge_ while
    // they are built.
    JudgeFreshBadge();
    layoutGrid();
    // The data and the selection are kept even without a view; everything after this point touches
    // views made in loadView.
    if (!isViewLoaded()) {
        return;
    }
    updateFailureView();
    contentTable_->reloadData();
    segmentMatrix_->setSelectedColumnNumber(0);
    // In the strip the blocks are the rows of one section, so the selected block is given as a row
    // number and the column stays 0.
    segmentMatrix_->setSelectedRowNumber(selectedIndex_);
    segmentMatrix_->reloadData();
    segmentMatrix_->slipToCurrentSelectIndexPathWithAnimated(false);
    scrollFocusImage_->reloadData();
    gridMatrix_->reloadData();
    if (searchBtn()) {
        searchBtn()->setHidden(false);
    }
    if (recordButton()) {
        recordButton()->setHidden(false);
    }
    ViewControllerNavManager::hideTabBar(false);
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    showFirstPopView();
}

// The common way to the current block. Null means no answer or a selection outside the list,
// including an answer with no blocks, where index 0 already fails the test. Callers have to check
// for it.
std::shared_ptr<BlockModel> IndexViewController::selectedBlock() const {
    if (!indexData_) {
        return nullptr;
    }
    const auto& blocks = indexData_->block();
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(blocks.size())) {
        return nullptr;
    }
    return blocks[static_cast<std::size_t>(selectedIndex_)];
}

// Height of the poster grid, used for its frames and for the table row that holds it. Up to 4
// posters, and also none at all, take one cell height; above that only full rows of kColumns
// count. The rule must match numberOfSectionsInMatrixView, or rows would be cut off or leave a
// gap.
double IndexViewController::gridHeight() const {
    auto block = selectedBlock();
    if (!block) {
        return 0;
    }
    const int n = static_cast<int>(block->video().size());
    return n > 4 ? (n / kColumns) * kCellHeight : kCellHeight;
}

// Depends on selectedIndex_ and indexData_, so it is called after either changes and before the
// table is reloaded, which asks for the same height again. Before loadView there is nothing to
// size and it returns.
void IndexViewController::layoutGrid() {
    if (!gridBackground_) {
        return;
    }
    const double h = gridHeight();
    gridBackground_->setFrame({0, 0, kPageWidth, h});
    gridMatrix_->setFrame({kGridX, 0, kGridWidth, h});
}

// Decides on return to the foreground whether the page is stale. Nothing happens while booting is
// unfinished or if its hook is unset, or when no background time is stored (0).
void IndexViewController::backgroundRefresh() {
    const auto& shell = services();
    if (!shell.isBootingFinished || !shell.isBootingFinished()) {
        return;
    }
    const double background = std::trunc(ns::UserDefaults::shared()->doubleForKey(SettingManager::kCurrentBgTimeKey));
    if (background == 0) {
        return;
    }
    const double away = std::trunc(ns::Date::now().timeIntervalSince1970()) - background;
    // A short absence is ignored only if the page has content; an empty page is loaded again
    // however short the absence was.
    if (away < kBackgroundRefreshSeconds && showsContent()) {
        return;
    }
    if (shell.isHomeTabSelected && shell.isHomeTabSelected()) {
        refreshPageData();
    }
}

// Compares only the time of day, not the day itself: negative before the given hour, 0 exactly on
// it, positive after. For 09:30:00 and hour 10 it gives (9 - 10) * 3600 + 30 * 60 = -1800.
double IndexViewController::secondsSinceFreshTimeDeadTime(ns::Date date, int hour) {
    const ns::DateComponents c = ns::Calendar::components(date);
    return (c.hour - hour) * 3600.0 + c.minute * 60.0 + c.second;
}

// Decides whether the strip may show its badges, by comparing this load with the previous one. The
// day is split at 10:00 and 22:00, and a badge is due when the previous load fell in the other
// part. Each call also stores the current time, so a second call soon after compares with the
// first and usually turns the badges off.
void IndexViewController::JudgeFreshBadge() {
    auto defaults = ns::UserDefaults::shared();
    const double now = ns::Date::now().timeIntervalSince1970();
    if (SettingManager::isFirstLogin()) {
        isNeedFreshBadge_ = true;
        SettingManager::setFirstLogin(false);
        defaults->setDouble(now, SettingManager::kCurrentTimeKey);
        return;
    }
    // The old time must be read before the new one overwrites it, or the difference would be 0.
    const double previous = std::trunc(defaults->doubleForKey(SettingManager::kCurrentTimeKey));
    defaults->setDouble(now, SettingManager::kCurrentTimeKey);
    // After a gap longer than kBadgeResetSeconds the time of day no longer matters and the badges
    // are shown.
    if (std::trunc(now) - previous > kBadgeResetSeconds) {
        isNeedFreshBadge_ = true;
        return;
    }
    const ns::Date n = ns::Date::fromSecondsSince1970(now);
    const ns::Date p = ns::Date::fromSecondsSince1970(previous);
    // Daytime, with both limits excluded. Example: now 11:00 and previous load 09:30 gives -1800
    // for hour 10, so badges are shown; a previous load at 10:15 gives 900, so they are not.
    if (secondsSinceFreshTimeDeadTime(n, 22) < 0 && secondsSinceFreshTimeDeadTime(n, 10) > 0) {
        isNeedFreshBadge_ = secondsSinceFreshTimeDeadTime(p, 10) < 0;
    } else {
        // Evening, night or early morning. Example: now 23:00 and previous load 15:00 lies between
        // 10:00 and 22:00, so badges are shown; a previous load at 22:30 gives 1800 for hour 22,
        // so they are not.
        isNeedFreshBadge_ = secondsSinceFreshTimeDeadTime(p, 22) <= 0 && secondsSinceFreshTimeDeadTime(p, 10) >= 0;
    }
}

void IndexViewController::requestFocusAD() {
    if (!SettingManager::isAdvertiseConfiged()) {
        return;
    }
    // The result does not come back from this call; adDidLoad picks it up from the ad
    // notification.
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(kFocusAdType, ns::Value());
    requestBootAD();
}

void IndexViewController::requestBootAD(bool bootScreenEnded) {
    // The boot screen reads the booting ad from its cache file through the same slot of the ad manager: asked
    // while it is up, this refresh would be replaced by that read, and the ad would show a start later than meant.
    const auto& shell = services();
    // An unset hook counts as booting finished here, so the ad is requested at once;
    // backgroundRefresh treats the same case the other way round. A caller that knows the boot
    // screen has ended passes true and skips the question.
    if (!bootScreenEnded && shell.isBootingFinished && !shell.isBootingFinished()) {
        // Remembers that a request was put off, so it can be made once the boot screen has gone.
        bootAdWaiting_ = true;
        return;
    }
    bootAdWaiting_ = false;
    NQAdvertiseManager::sharedManager()->requestADWithTypeAndParams(kBootAdType, ns::Value());
}

// Brings the stored boot pictures in line with the answer: first records the answer no longer
// names are dropped, then its own pictures are added. All three hooks are needed; if one is
// missing nothing is touched, so the store is not left half updated.
void IndexViewController::updateBootImageInfo() {
    const auto& shell = services();
    if (!indexData_ || !shell.searchAllBootPictures || !shell.deleteBootPictureByName || !shell.insertBootPicture) {
        return;
    }
    for (const auto& stored : shell.searchAllBootPictures()) {
        // Priority 2 marks pictures stored by adDidLoad. They do not come from the home answer, so
        // their absence from it is no reason to delete them.
        if (stored.priority == 2 || indexData_->isPushPicExisted(stored.name)) {
            continue;
        }
        // The image file goes only after its record was deleted, so a failed delete does not leave
        // a record without its picture.
        if (shell.deleteBootPictureByName(stored.name)) {
            ImageCacheManager::deleteCacheImageWithUrlAndType(stored.name, kBootImageType);
        }
    }
    for (const auto& picture : indexData_->bootimg()) {
        const std::string name = picture->getPushPicName();
        // The picture is fetched only if the insert reports success; otherwise nothing is
        // downloaded for it.
        if (shell.insertBootPicture(name, dateText(picture->pushpic_starttime()), dateText(picture->pushpic_endtime()),
                                    picture->getPushPicPriority(), text(picture->type()), text(picture->id()))) {
            ImageCacheManager::addCacheImageViaWifiWithUrlAndType(name, kBootImageType);
        }
    }
}

// Handles both ad types. A focus ad becomes one more carousel page; a boot ad becomes a stored
// boot picture of priority 2. A notification without an ad view is ignored.
void IndexViewController::adDidLoad(const ns::Notification& notification) {
    const ns::Value& info = notification.userInfo;
    if (!info.value("adView").exists()) {
        return;
    }
    const int type = info.value("adType").intValue();
    if (type == kFocusAdType) {
        adViewFocus_ = NQAdvertiseManager::sharedManager()->getAdViewWithType(kFocusAdType);
        if (adViewFocus_) {
            // The position counts from 1, unlike carousel pages: position 3 is page 2. It is set
            // before the reload, because the carousel asks for its pages by it.
            adPosition_ = info.value("adPosition").intValue();
            if (scrollFocusImage_) {
                scrollFocusImage_->reloadData();
            }
        }
        return;
    }
    if (type != kBootAdType) {
        return;
    }
    const auto& shell = services();
    if (!shell.searchAllBootPictures || !shell.deleteBootPictureByName || !shell.insertBootPicture) {
        return;
    }
    const std::string address = info.text("adAddress");
    for (const auto& stored : shell.searchAllBootPictures()) {
        // Looks only at ad records, the reverse of the test in updateBootImageInfo, and keeps the
        // one whose name is the new address. Older ad pictures are dropped, each together with its
        // image.
        if (stored.priority != 2 || stored.name == address) {
            continue;
        }
        if (shell.deleteBootPictureByName(stored.name)) {
            ImageCacheManager::deleteCacheImageWithUrlAndType(stored.name, kBootImageType);
        }
    }
    if (shell.insertBootPicture(address, info.text("adStartTime"), info.text("adEndTime"), 2, "", "")) {
        ImageCacheManager::addCacheImageViaWifiWithUrlAndType(address, kBootImageType);
        if (info.text("isNeedDeleteBooting") == "1" && shell.deleteBootPicturesByPriority) {
            shell.deleteBootPicturesByPriority(2);
        }
    }
}

void IndexViewController::reloadFailRequestData() {
    if (NetworkReachability::connectedToNetwork()) {
        refreshPageData();
    } else {
        showOutOfNetWork();
    }
}

// A dead service or an answer that is no home page would otherwise leave an empty page that cannot even be
// pulled to refresh (too short to scroll): the failure view says so and offers the reload.
void IndexViewController::updateFailureView() {
    if (!viewRequestFail()) {
        return;
    }
    // Any readable answer hides the failure view, even one with empty lists; only a missing answer
    // shows it. An earlier answer still held therefore keeps the page visible when a later request
    // fails.
    viewRequestFail()->setHidden(indexData_ != nullptr);
    if (indexData_) {
        return;
    }
    view()->bringSubviewToFront(viewRequestFail().get());
}

void IndexViewController::showOutOfNetWork() {
    catalogue::showNoNetworkState(networkAlert_, ns::weakSelf<ui::AlertViewDelegate>(this), viewRequestFail());
}

void IndexViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int /*index*/) {
    catalogue::forgetAlert(networkAlert_, alert);
}

// --- Content table ---

int IndexViewController::tableViewNumberOfRowsInSection(ui::TableView* /*tableView*/, int /*section*/) {
    // The whole grid is one row, so scrolling the page and changing the block height both work on
    // a single cell.
    return 1;
}

std::shared_ptr<ui::TableViewCell> IndexViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                       ns::IndexPath /*path*/) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kContentCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kContentCellIdentifier);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // There is one grid view for the life of the page. Adding it here moves it out of whichever
    // cell held it before, so it works with a new cell as well as a reused one.
    cell->contentView()->addSubview(gridBackground_);
    return cell;
}

double IndexViewController::tableViewHeightForRowAtIndexPath(ui::TableView* /*tableView*/, ns::IndexPath /*path*/) {
    return gridHeight();
}

double IndexViewController::tableViewHeightForHeaderInSection(ui::TableView* /*tableView*/, int /*section*/) {
    return kSectionHeaderHeight;
}

std::shared_ptr<ui::View> IndexViewController::tableViewViewForHeaderInSection(ui::TableView* /*tableView*/,
                                                                               int /*section*/) {
    return sectionHeader_;
}

// Takes the badge off the selected block. With clearCount the model's count becomes 0 too, so the
// badge stays away when the cell is built again; without it only the visible cell changes. The
// cell may be null when it is scrolled out of sight, and then only the count can be cleared.
void IndexViewController::clearSelectedBadge(bool clearCount) {
    auto block = selectedBlock();
    if (!block) {
        return;
    }
    if (clearCount) {
        block->setStampnum(0);
    }
    if (!segmentMatrix_) {
        return;
    }
    // Every scroll step comes here: touch the badge only while it still shows.
    auto cell =
        std::dynamic_pointer_cast<NQCategoryCell>(segmentMatrix_->matrixCellForRowAtIndexPath({0, selectedIndex_}));
    if (cell && cell->contentButton()->badgeValue() != "0") {
        cell->contentButton()->setBadgeValue(std::string("0"));
    }
}

void IndexViewController::scrollViewWillBeginDragging(ui::ScrollView* scrollView) {
    if (scrollView == contentTable_.get()) {
        hideVIPExpirePromptViewAndInvalidateTimer();
    }
}

void IndexViewController::scrollViewDidScroll(ui::ScrollView* scrollView) {
    // The strip and the grid scroll as well; only the page's own table may drive the pull header.
    if (scrollView != contentTable_.get()) {
        return;
    }
    clearSelectedBadge(false);
    refreshHeader_->refreshScrollViewDidScroll(scrollView);
}

void IndexViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool /*decelerate*/) {
    if (scrollView == contentTable_.get()) {
        refreshHeader_->refreshScrollViewDidEndDragging(scrollView);
    }
}

void IndexViewController::scrollViewDidEndDecelerating(ui::ScrollView* scrollView) {
    // Once the table has come to rest near its top, any inset left on it is removed.
    if (scrollView == contentTable_.get() && scrollView->contentOffset().y <= kSectionHeaderHeight) {
        scrollView->setContentInset({});
    }
}

// --- Strip and grid ---

int IndexViewController::numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) {
    if (matrixView == segmentMatrix_.get()) {
        return 1;
    }
    auto block = selectedBlock();
    if (!block) {
        return 0;
    }
    // Uses the same rule as gridHeight: 3 posters give one section, and so do 0, which then has no
    // cells. Above 4, only full rows of kColumns become sections.
    const int n = static_cast<int>(block->video().size());
    return n > 4 ? n / kColumns : 1;
}

int IndexViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int /*section*/) {
    if (matrixView == segmentMatrix_.get()) {
        return indexData_ ? static_cast<int>(indexData_->block().size()) : 0;
    }
    auto block = selectedBlock();
    // Fewer posters than kColumns make one short row. With more, each section is full, and since
    // sections are counted in full rows, no cell points past the list.
    return block ? std::min(static_cast<int>(block->video().size()), kColumns) : 0;
}

std::shared_ptr<ui::TableViewCell>
IndexViewController::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                      ui::TableView* sectionTable, ns::IndexPath path) {
    if (matrixView == segmentMatrix_.get()) {
        auto cell = std::dynamic_pointer_cast<NQCategoryCell>(
            sectionTable->dequeueReusableCellWithIdentifier(kSegmentCellIdentifier));
        if (!cell) {
            cell = std::make_shared<NQCategoryCell>(ui::TableViewCellStyle::Default, kSegmentCellIdentifier);
            const auto& button = cell->contentButton();
            button->setFrame({0, 0, kSegmentCellWidth, 40});
            button->setBackgroundColor(ui::Color::clearColor());
            button->titleLabel()->setFont(ui::Font::systemFont(19));
        }
        // A cell is returned even if the path no longer fits the data, because the table needs one
        // for each row it asks about.
        if (!indexData_ || path.row >= static_cast<int>(indexData_->block().size())) {
            return cell;
        }
        const auto& block = *indexData_->block()[static_cast<std::size_t>(path.row)];
        const auto& button = cell->contentButton();
        button->setTitleForState(text(block.cname()), ui::ControlStateNormal);
        button->setTitleColorForState(path.row == selectedIndex_ ? palette::brandBlue() : palette::darkText(),
                                      ui::ControlStateNormal);
        // The count stays in the block while badges are off; only the text shown is "0".
        button->setBadgeValue(isNeedFreshBadge_ ? std::to_string(block.stampnum()) : std::string("0"));
        return cell;
    }

    auto cell = std::dynamic_pointer_cast<NQIndexMatrixCell>(
        sectionTable->dequeueReusableCellWithIdentifier(NQIndexMatrixCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<NQIndexMatrixCell>();
        // Set once, when the cell is made; a reused cell keeps its delegate.
        cell->playBillView()->imageView()->setDelegate(ns::weakSelf<NQImageViewDelegate>(this));
    }
    cell->setBackgroundColor(ui::Color::clearColor());
    auto block = selectedBlock();
    // Sections are rows of posters, so cell 1 of section 2 is poster 1 + 2 * kColumns.
    // NQImageViewTouchEnd turns the path back into an index with the same formula, and the two
    // must change together.
    const int index = path.row + kColumns * path.section;
    if (!block || index < 0 || index >= static_cast<int>(block->video().size())) {
        return cell;
    }
    cell->configureForItem(*block->video()[static_cast<std::size_t>(index)], path);
    return cell;
}

double IndexViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    if (matrixView == segmentMatrix_.get()) {
        return kSegmentCellWidth;
    }
    return matrixView->frame().size.width / kColumns;
}

double IndexViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    return matrixView == segmentMatrix_.get() ? kSectionHeaderHeight : kCellHeight;
}

void IndexViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) {
    // Only the strip is handled here; taps on posters arrive through the image view callbacks.
    if (matrixView == segmentMatrix_.get()) {
        selectBlock(path.row);
    }
}

// Switches the page to another block. Tapping the current block does nothing: no statistics entry,
// no reload and no jump back to the start of the grid.
void IndexViewController::selectBlock(int index) {
    if (!indexData_ || index == selectedIndex_ || index < 0 || index >= static_cast<int>(indexData_->block().size())) {
        return;
    }
    const auto& block = *indexData_->block()[static_cast<std::size_t>(index)];
    const std::string cate = text(block.cate());
    // Positions are reported from 1, so the first block is 1. A blank category is reported as -1
    // rather than as the number 0.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(2, index + 1, text(block.cname()),
                                                              isBlankString(cate) ? -1 : ns::intValue(cate), "", true);
    const int previous = selectedIndex_;
    // From here on selectedBlock gives the new block. layoutGrid and the reloads below depend on
    // that, while the old index is still needed to recolour its title.
    selectedIndex_ = index;
    layoutGrid();
    // Titles are recoloured directly because the strip is not reloaded here. A cell that is out of
    // sight gives null and gets its colour when it is next built.
    if (auto cell =
            std::dynamic_pointer_cast<NQCategoryCell>(segmentMatrix_->matrixCellForRowAtIndexPath({0, previous}))) {
        cell->contentButton()->setTitleColorForState(palette::darkText(), ui::ControlStateNormal);
    }
    if (auto cell =
            std::dynamic_pointer_cast<NQCategoryCell>(segmentMatrix_->matrixCellForRowAtIndexPath({0, index}))) {
        cell->contentButton()->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
    }
    clearSelectedBadge(true);
    segmentMatrix_->setSelectedRowNumber(index);
    // Stops picture downloads before the reloads, so that the ones started for the new block's
    // posters are not stopped with them.
    ImageCacheManager::cancleDownloaders();
    contentTable_->reloadData();
    segmentMatrix_->scrollToMatrixCellAtIndexPath({0, index}, ui::TableViewScrollPosition::Top,
                                                  ui::TableViewScrollPosition::Middle, true);
    gridMatrix_->reloadData();
    gridMatrix_->scrollToMatrixCellAtIndexPath({0, 0});
}

void IndexViewController::matrixViewDidScroll(ui::ScrollView* /*scrollView*/) {
    // Scrolling the strip or the grid also sets the block's count to 0, whereas scrolling the page
    // only takes the visible badge away.
    clearSelectedBadge(true);
}

std::optional<bool> IndexViewController::matrixViewAllowSectionAlwaysScrolled(NQMatrixViewEx* matrixView) {
    if (matrixView == segmentMatrix_.get()) {
        return true;
    }
    // No value means that the page makes no choice for the grid.
    return std::nullopt;
}

bool IndexViewController::matrixViewAllowShowHorizontalScrollIndicator(NQMatrixViewEx* /*matrixView*/) {
    return false;
}

std::optional<std::string> IndexViewController::matrixViewSectionIndentifierIndexPath(NQMatrixViewEx* matrixView,
                                                                                      ns::IndexPath /*path*/) {
    return std::string(matrixView == segmentMatrix_.get() ? kSegmentSectionIdentifier : kGridSectionIdentifier);
}

// --- Posters ---

void IndexViewController::NQImageViewTouchBegin(NQImageView* view) {
    if (view->tag() >= 1000) {
        return;
    }
    auto parent = view->superview();
    // A cover that is already there is kept; a second one would darken the poster twice, and touch
    // end removes just one.
    if (!parent || parent->viewWithTag(kTouchCoverTag)) {
        return;
    }
    auto cover = std::make_shared<ui::View>(view->frame());
    cover->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.4));
    cover->setClipsToBounds(true);
    cover->setTag(kTouchCoverTag);
    parent->addSubview(cover);
}

void IndexViewController::NQImageViewTouchCancel(NQImageView* view) {
    if (view->tag() >= 1000) {
        return;
    }
    if (auto parent = view->superview()) {
        if (auto cover = parent->viewWithTag(kTouchCoverTag)) {
            cover->removeFromSuperview();
        }
    }
}

void IndexViewController::NQImageViewTouchEnd(NQImageView* view) {
    if (auto parent = view->superview()) {
        if (auto cover = parent->viewWithTag(kTouchCoverTag)) {
            // The cover is removed before the poster opens, so it is not still there when the user
            // comes back.
            cover->removeFromSuperview();
        }
    }
    openPosterAtIndex(view->indexPath().row + kColumns * view->indexPath().section);
}

void IndexViewController::openPosterAtIndex(int index) {
    auto block = selectedBlock();
    if (!block || index < 0 || index >= static_cast<int>(block->video().size())) {
        return;
    }
    const MovieDetailModel& item = *block->video()[static_cast<std::size_t>(index)];
    const int cid = item.cid() ? ns::intValue(*item.cid()) : 0;
    // Recorded before the checks below, so a tap on a poster that then opens nothing is still
    // counted. The position starts at 1.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(4, index + 1, "", cid, "", true);
    const std::string url = text(item.getAtUrl());
    // These items are opened by their address, with empty album id and type, so a blank address
    // ends the tap and a blank id does not matter. Without living data, the stream code and time
    // are passed as empty strings.
    if (item.at() == 6) {
        if (isBlankString(url)) {
            return;
        }
        const auto& living = item.atList() ? item.atList()->atLiving() : nullptr;
        ViewControllerNavManager::
            enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
                6, item.jump(), "", "", text(item.nameCn()), url, living ? text(living->streamCode()) : "",
                living ? text(living->tm()) : "", "0", kPlayFrom);
        return;
    }
    // Other items need an id, and nothing is opened over a page that is already presented.
    if (isBlankString(text(item.id())) || presentedViewController()) {
        return;
    }
    if (item.isShortVideoSeries()) {
        // For a series the parent's pid is passed as the movie and the item's own id as the video
        // to play in it, starting at offset 0.
        ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
            text(item.pid()), "1", text(item.id()), 0, text(item.nameCn()), kPlayFrom);
        return;
    }
    // Web codes pass their address on, as focus pictures do.
    ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
        item.at(), item.jump(), text(item.id()), std::to_string(item.type()), text(item.nameCn()), url, "0", kPlayFrom);
}

// --- Carousel ---

int IndexViewController::numberOfFocusPages() {
    const int pictures = indexData_ ? static_cast<int>(indexData_->focuspic().size()) : 0;
    // The ad adds a page and replaces no picture: 5 pictures with an ad make 6 pages.
    return pictures + (adViewFocus_ ? 1 : 0);
}

int IndexViewController::pictureIndexOfPage(int page) const {
    // Pages behind the ad move down by one. With the ad at position 3, pages 0 and 1 show pictures
    // 0 and 1, page 2 is the ad, and page 3 shows picture 2. The ad page itself must be sorted out
    // by the caller first.
    return adViewFocus_ && page >= adPosition_ ? page - 1 : page;
}

std::shared_ptr<NQImageView> IndexViewController::viewForFocusPage(int page) {
    auto view = std::make_shared<NQImageView>(ui::Rect{0, 0, kPageWidth, kTopViewHeight});
    view->setBackgroundColor(ui::Color::clearColor());
    if (adViewFocus_ && page + 1 == adPosition_) {
        // The ad view shows its picture and takes its own taps.
        adViewFocus_->removeFromSuperview();
        // There is one ad view but a new page view for each call, so the ad is taken out of its
        // former page before it is placed in this one.
        adViewFocus_->setFrame(view->bounds());
        view->addSubview(adViewFocus_);
        view->setUserInteractionEnabled(true);
        return view;
    }
    const int count = indexData_ ? static_cast<int>(indexData_->focuspic().size()) : 0;
    if (count == 0) {
        return view;
    }
    // Guards against an ad position that matches no page. With 5 pictures and the ad at position
    // 9, page 5 maps to index 5, which is limited to 4, the last picture.
    const int index = std::clamp(pictureIndexOfPage(page), 0, count - 1);
    const auto& pictures = indexData_->focuspic()[static_cast<std::size_t>(index)]->picCollections();
    if (pictures && pictures->pic1024_387()) {
        ImageCacheManager::setImageViewWithUrlString(view, *pictures->pic1024_387());
    }
    return view;
}

void IndexViewController::focusPageDidAppearFocusView(int page, NQImageView* /*view*/) {
    // The ad is opened only while it can be seen: the page is showing, the app is active and no
    // player is showing.
    if (adViewFocus_ && page + 1 == adPosition_ && isViewAppear_ && !enterbackGround_ && !isPlayerShowing_) {
        NQAdvertiseManager::sharedManager()->openAdWithType(kFocusAdType);
    }
}

void IndexViewController::onFocusImageSelected(int page) {
    if (adViewFocus_ && page + 1 == adPosition_) {
        return; // the ad view takes its own taps
    }
    const int index = pictureIndexOfPage(page);
    // Here the index is checked and not limited as in viewForFocusPage, so a page without a
    // picture of its own does nothing when tapped.
    if (!indexData_ || index < 0 || index >= static_cast<int>(indexData_->focuspic().size())) {
        return;
    }
    const MovieDetailModel& picture = *indexData_->focuspic()[static_cast<std::size_t>(index)];
    if (isBlankString(text(picture.id()))) {
        return;
    }
    // The reported position is that of the page, counted from 1 and including the ad page, not
    // that of the picture in the answer.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(1, page + 1, "", -1, "", true);
    if (presentedViewController()) {
        return;
    }
    openFocusPicture(picture);
}

void IndexViewController::openFocusPicture(const MovieDetailModel& picture) {
    const std::string url = text(picture.getAtUrl());
    // A series is recognised before the at code is looked at, so a series opens in the player
    // whatever its code is.
    if (picture.isShortVideoSeries()) {
        ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
            text(picture.pid()), "1", text(picture.id()), 0, text(picture.nameCn()), kPlayFrom);
    } else if (picture.at() == 6) {
        if (isBlankString(url)) {
            return;
        }
        const auto& living = picture.atList() ? picture.atList()->atLiving() : nullptr;
        ViewControllerNavManager::
            enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlStreamCodeTmAlbumScoreAndPlayFrom(
                6, picture.jump(), "", "", text(picture.nameCn()), url, living ? text(living->streamCode()) : "",
                living ? text(living->tm()) : "", "0", kPlayFrom);
    } else {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            picture.at(), picture.jump(), text(picture.id()), std::to_string(picture.type()), text(picture.nameCn()),
            url, "0", kPlayFrom);
    }
}

// --- Pull header ---

void IndexViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView* /*view*/) {
    // Leaves the ads and the stored boot pictures as they are; only the page content is asked for
    // again.
    refreshPageDataWithAdRequest(false);
}

bool IndexViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView* /*view*/) {
    return false;
}

std::optional<ns::Date> IndexViewController::refreshTableHeaderDataSourceLastUpdated(ui::RefreshTableHeaderView*) {
    return ns::Date::now();
}
