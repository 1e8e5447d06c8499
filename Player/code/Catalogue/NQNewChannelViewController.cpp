/*
 * Runs a channel page that swaps two views in one content area and keeps the segment in step.
 * loadView creates both views hidden; the first appearance asks the main view for its index, and
 * the empty flag of the answer goes to refreshSegmentControl, which picks a view. Segment taps,
 * filter links within the channel and reloads go through showMainChannelView, showSubChannelView
 * or showOutOfNetWork, each of which sets the hidden flags of both views. loadView must have run
 * before these, since they use the views and the segment without a null check.
 */
#include "Player/code/Catalogue/NQNewChannelViewController.h"

#include "Player/code/Catalogue/CataloguePages.h"
#include "Player/code/Catalogue/NQMainChannelView.h"
#include "Player/code/Catalogue/NQSubchannelView.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Toolbar.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/Palette.h"

namespace {

bool fromSystem7() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
}

} // namespace

NQNewChannelViewController::NQNewChannelViewController(const std::string& cid, const std::string& title, bool isAlbum)
    : currentCid_(cid), channelTitle_(title), isAlbum_(isAlbum) {}

// initType_ 1 makes viewWillAppear go on to the filtered list with these filters instead of
// stopping at the view the index answer picks.
NQNewChannelViewController::NQNewChannelViewController(const std::string& cid, const std::string& title,
                                                       const Filters& filters, const std::string& filterTitle,
                                                       bool isAlbum)
    : currentCid_(cid), channelTitle_(title), isAlbum_(isAlbum), initType_(1), enterFilterArray_(filters),
      initFilterTitle_(filterTitle) {}

NQNewChannelViewController::~NQNewChannelViewController() {
    // The alert is shared and can outlive the page, so it is told to forget its delegate before
    // the page is gone.
    if (networkAlert_) {
        networkAlert_->setDelegate({});
    }
}

bool NQNewChannelViewController::isNewAddedChannel() const {
    return currentCid_ == "1004" || currentCid_ == "1005";
}

void NQNewChannelViewController::loadView() {
    SubCommonViewController::loadView();
    channelLbl()->setText(channelTitle_);
    view()->setBackgroundColor(palette::paleBackground());

    segment_ = std::make_shared<NQUI7SgementedControl>(ui::Rect{392, 4, 240, 36});
    // Index 0 for the main view and 1 for the filtered list are fixed numbers in segementAction,
    // isSelectSubchannel and the show methods; a new order here has to be made there too.
    segment_->insertSegmentWithTitleAtIndex(kMainTitle, 0);
    segment_->insertSegmentWithTitleAtIndex(kFilterTitle, 1);
    segment_->setTitleSize(18);
    segment_->setTintColorWithFrame(palette::brandBlue(), ui::Rect{392, 4, 240, 36});
    segment_->setSelectedSegmentIndex(0);
    segment_->setHidden(true);
    segment_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) {
            segementAction(static_cast<ui::SegmentedControl*>(sender)->selectedSegmentIndex());
        },
        ui::ControlEventValueChanged);
    topBar()->addSubview(segment_);
    if (isNewAddedChannel()) {
        // Only taken off the bar: segment_ itself stays alive, because the show methods and
        // refreshSegmentControl go on setting its index and hidden flag for these channels too.
        segment_->removeFromSuperview();
    }

    // Both layouts end at the same bottom edge: 64 + 629 and 44 + 649 are both 693.
    const double top = fromSystem7() ? 64 : 44;
    const double height = fromSystem7() ? 629 : 649;
    contentView_ = std::make_shared<ui::View>(ui::Rect{0, top, 1024, height});
    contentView_->setBackgroundColor(ui::Color::clearColor());
    view()->addSubview(contentView_);

    mainChannelView_ = ns::make<NQMainChannelView>(ui::Rect{0, 20, 1024, 629});
    mainChannelView_->setDelegate(ns::weakSelf<NQMainChannelViewDelegate>(this));
    mainChannelView_->setHidden(true);
    contentView_->addSubview(mainChannelView_);

    subChannelView_ = ns::make<NQSubchannelView>(ui::Rect{0, 0, 1024, 649}, currentCid_, isAlbum_);
    subChannelView_->setDelegate(ns::weakSelf<NQSubchannelViewDelegate>(this));
    subChannelView_->setHidden(true);
    contentView_->addSubview(subChannelView_);

    startFlipLogo();
}

// The main view may report twice for one request, first a stored answer and then a different fresh
// one, so `then` has to bear being called again. The guard covers an answer that arrives after the
// page is destroyed.
void NQNewChannelViewController::loadMainView(std::function<void(bool empty)> then) {
    addLoading();
    mainChannelView_->requestChannelDataCompletionHandler(currentCid_, ns::guard(this, [this, then](bool empty) {
                                                              removeLoading();
                                                              then(empty);
                                                          }));
}

void NQNewChannelViewController::viewWillAppear(bool animated) {
    SubCommonViewController::viewWillAppear(animated);
    ns::NotificationCenter::shared()->post(kHideVIPExpirePromptViewNotification);
    if (!mainChannelView_->channelIndexData()) {
        loadMainView(ns::guard(this, [this](bool empty) {
            // This comes before the filter entry: a non-empty answer shows the main view here, and
            // the call below then switches to the filtered list. In the other order the main view
            // would end up on top.
            refreshSegmentControl(empty);
            if (initType_ == 1) {
                enterSubChannelWithFilterArrayWithFilterTitle(enterFilterArray_, initFilterTitle_);
            }
        }));
    } else if (initType_ == 1) {
        // The index is already there, so the filter is applied without a new load. While initType_
        // stays 1, each further appearance applies it again.
        enterSubChannelWithFilterArrayWithFilterTitle(enterFilterArray_, initFilterTitle_);
    }
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
}

void NQNewChannelViewController::viewWillDisappear(bool animated) {
    SubCommonViewController::viewWillDisappear(animated);
    removeLoading();
}

void NQNewChannelViewController::refreshSegmentControl(bool empty) {
    if (!empty) {
        showMainChannelView();
        segment_->setHidden(false);
    } else if (isNewAddedChannel()) {
        showOutOfNetWork();
    } else {
        showSubChannelView({});
        segment_->setHidden(true);
    }
}

// The completion runs only after the type data has been requested here. The no-network exit and
// the exit for an already loaded list return without calling it, so a caller must not count on it.
void NQNewChannelViewController::showSubChannelView(std::function<void()> completion) {
    segment_->setSelectedSegmentIndex(1);
    mainChannelView_->setHidden(true);
    subChannelView_->setHidden(false);
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    const std::string filterURL = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kFilter, {});
    // Being offline is not enough to give up: a stored answer to the filter request can still fill
    // the list. The no-network state is shown only when both are missing.
    if (!NetworkReachability::connectedToNetwork() && !NQDataModelEngine::isLocalDataExisted(filterURL)) {
        showOutOfNetWork();
        return;
    }
    subChannelView_->categoryBtn()->setSelected(false);
    if (subChannelView_->channelListModel()) {
        subChannelView_->needUnfoldFilterView();
        return;
    }
    // The segment and the empty-index path pass an empty completion, and calling an empty
    // std::function throws, hence the test.
    subChannelView_->requestTypeDataWithCompletion([completion]() {
        if (completion) {
            completion();
        }
    });
}

// showSubChannelView clears the category button's selected flag and this sets it; showOutOfNetWork
// reads the flag to decide whether the sort button is reset.
void NQNewChannelViewController::closeFilterPanel() {
    subChannelView_->categoryBtn()->setSelected(true);
    subChannelView_->sortBtnSelected(false);
}

void NQNewChannelViewController::showMainChannelView() {
    segment_->setSelectedSegmentIndex(0);
    subChannelView_->setHidden(true);
    mainChannelView_->setHidden(false);
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    closeFilterPanel();
    // Reached when the user goes back to the main view before any index was stored. An empty
    // answer then moves the page on to the filtered list, or to the no-network state for 1004 and
    // 1005.
    if (!mainChannelView_->channelIndexData()) {
        loadMainView(ns::guard(this, [this](bool empty) { refreshSegmentControl(empty); }));
    }
}

void NQNewChannelViewController::segementAction(int index) {
    const int cid = ns::intValue(currentCid_);
    if (index == 1) {
        showSubChannelView({});
        NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(8, 1, kFilterTitle, cid, "", true);
    } else if (index == 0) {
        showMainChannelView();
        NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(8, 2, kMainTitle, cid, "", true);
    }
}

// With the channel's filters already loaded, the choice is applied first and the list shown
// afterwards. Otherwise the list is shown first and the choice waits for the type data; filters
// and title are copied into the callback because the caller's references may be gone by then.
void NQNewChannelViewController::enterSubChannelWithFilterArrayWithFilterTitle(const Filters& filters,
                                                                               const std::string& title) {
    if (!subChannelView_->currentCidFilterArray().empty()) {
        subChannelView_->refreshChannelDataWithFilterArrayFilterTitle(filters, title);
        showSubChannelView({});
        return;
    }
    showSubChannelView(ns::guard(this, [this, filters, title]() {
        subChannelView_->refreshChannelDataWithFilterArrayFilterTitle(filters, title);
    }));
}

void NQNewChannelViewController::pushToSubchannelViewControllerWithCidWithTitleWithFilterArray(
    const std::string& cid, const std::string& /*title*/, const Filters& filters) {
    ns::Value list = ns::Value::emptyArray();
    // As the answer gave them: the tab bar reads them back as filter models.
    for (const auto& filter : filters) {
        ns::Value entry = ns::Value::emptyDictionary();
        // A field the filter lacks is left out rather than written as an empty text: a filter with
        // only an id and a value gives a dictionary of two keys.
        for (const auto& [key, value] :
             {std::pair{"id", &filter->id()}, std::pair{"key", &filter->key()}, std::pair{"value", &filter->value()}}) {
            if (*value) {
                entry.set(key, **value);
            }
        }
        list.append(entry);
    }
    // The 1 is the init type that viewWillAppear tests, so the target page opens on its filtered
    // list.
    ViewControllerNavManager::enterChannelWithInitTypeWithFilterArray(cid, 1, list);
}

// False until loadView has made the segment. showSubChannelView sets the index even while the
// segment is hidden or off the bar, so the answer also holds for a page that shows no segment.
bool NQNewChannelViewController::isSelectSubchannel() {
    return segment_ && segment_->selectedSegmentIndex() == 1;
}

void NQNewChannelViewController::showOutOfNetWork() {
    catalogue::showNoNetworkState(networkAlert_, ns::weakSelf<ui::AlertViewDelegate>(this), viewRequestFail());
    mainChannelView_->setHidden(true);
    subChannelView_->setHidden(true);
    segment_->setHidden(true);
    if (subChannelView_->categoryBtn()->isSelected()) {
        subChannelView_->sortBtnSelected(false);
    }
}

void NQNewChannelViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int /*index*/) {
    catalogue::forgetAlert(networkAlert_, alert);
}

void NQNewChannelViewController::reloadFailRequestData() {
    if (!NetworkReachability::connectedToNetwork()) {
        showOutOfNetWork();
        return;
    }
    viewRequestFail()->setHidden(true);
    if (isNewAddedChannel()) {
        loadMainView(ns::guard(this, [this](bool empty) { refreshSegmentControl(empty); }));
    } else if (!segment_->isHidden() && segment_->selectedSegmentIndex() == 0) {
        loadMainView(ns::guard(this, [this](bool empty) {
            if (empty) {
                showOutOfNetWork();
            } else {
                showMainChannelView();
                segment_->setHidden(false);
            }
        }));
    } else {
        mainChannelView_->setHidden(true);
        subChannelView_->setHidden(false);
        // The segment is shown before the call below, not after it: that call can end in
        // showOutOfNetWork, which hides the segment again and must have the last word.
        segment_->setHidden(false);
        showSubChannelView({});
    }
}
