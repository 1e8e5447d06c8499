/*
 * Runs a custom tab bar over a tab controller that is given one page at a time. A channel list
 * from the service, the local store or built-in defaults becomes navigators and buttons: the bar
 * takes three fixed pages and the first channels, and any overflow goes into a pop-up panel behind
 * a more button. Tags tie buttons to pages, since a tag minus its base is the index of the page.
 * Touches and programmatic jumps share two press handlers, which switch the page, move the
 * highlight and report the press. The bar joins the view only after the boot screen has finished.
 */
#include "Player/code/AppShell/NQTabBarController.h"

#include "DownloadManager/NQDownloadProcess.h"
#include "Player/code/AppShell/NQBootingView.h"
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/AppShell/NQFirstPagePopView.h"
#include "Player/code/AppShell/NQShakeShare.h"
#include "Player/code/AppShell/NQTabPages.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/Catalogue/NQNewChannelModel.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Player/code/Live/NQLiveViewController.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerScreen/NQPopMoviePlayerView.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQCustomPopView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/Palette.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kBarActionCategory = 6;
constexpr int kPanelActionCategory = 7;
constexpr int kLiveEntryType = 2;

// The two greys do not follow the palette's names: the bar fill is palette::lineGrey(), while
// lineGrey() below returns palette::greyText(). Inside this file an unqualified lineGrey() is
// therefore the darker-named text colour, not the palette's line colour.
const ui::Color& barGrey() {
    static const ui::Color c = palette::lineGrey();
    return c;
}
const ui::Color& lineGrey() {
    static const ui::Color c = palette::greyText();
    return c;
}

bool isIOS7OrLater() {
    return DeviceManager::sysVersionCompareWith("7.0") >= 0;
}

// Null when the application's delegate is missing or of another class, so callers test the result
// before use.
std::shared_ptr<QiroZazeClientAppDelegate> appDelegate() {
    return std::dynamic_pointer_cast<QiroZazeClientAppDelegate>(ui::Application::shared()->delegate());
}

std::shared_ptr<ui::NavigationController> navigatorOf(std::shared_ptr<ui::ViewController> page) {
    return std::make_shared<ui::NavigationController>(std::move(page));
}

// The root page of a navigator, whatever has been pushed over it; topPage below gives the page now
// on top. Press names and the live page search use the root, because it identifies the tab.
std::shared_ptr<ui::ViewController> firstPage(const std::shared_ptr<ui::NavigationController>& navigator) {
    return navigator && !navigator->viewControllers().empty() ? navigator->viewControllers().front() : nullptr;
}

std::shared_ptr<ui::ViewController> topPage(const std::shared_ptr<ui::NavigationController>& navigator) {
    return navigator ? navigator->topViewController() : nullptr;
}

// An empty name clears the image for that state instead of looking up a nameless image.
void setImages(ui::Button& button, const std::string& normal, const std::string& selected) {
    button.setBackgroundImageForState(normal.empty() ? nullptr : ui::Image::imageNamed(normal), ui::ControlStateNormal);
    button.setBackgroundImageForState(selected.empty() ? nullptr : ui::Image::imageNamed(selected),
                                      ui::ControlStateSelected);
}

// The statistics name and channel id of a page, as a bar or panel press reports them.
struct PressName {
    std::string name;
    std::string cid;
};

} // namespace

NQTabBarController::NQTabBarController() = default;

NQTabBarController::~NQTabBarController() = default;

// The set-up runs here and not in the constructor because it can reach shared_from_this (in
// buildMorePanel), which needs a shared_ptr that already owns the controller. The page order home,
// subject, download must match the order of the fixed button tags, since buttonAction turns a tag
// into an index of this array.
std::shared_ptr<NQTabBarController> NQTabBarController::create() {
    auto controller = std::make_shared<NQTabBarController>();
    controller->view(); // the bar and its three fixed buttons exist before the pages
    controller->setTabBarHidden(true);
    controller->viewControllerArray_.clear();
    controller->moreControllerArray_.clear();
    controller->viewControllerArray_.push_back(navigatorOf(tab_pages::makeHomePage()));
    controller->viewControllerArray_.push_back(navigatorOf(tab_pages::makeSubjectPage(2)));
    controller->viewControllerArray_.push_back(navigatorOf(ns::make<DownloadViewController>()));
    controller->setViewControllers({controller->viewControllerArray_.front()});
    // Offline, the download page opens first. The simulated press looks its page up in
    // viewControllerArray_, so it has to come after the three pages are stored.
    if (!NetworkReachability::connectedToNetwork()) {
        controller->setTabbarDownloadSelected();
    }
    controller->buttonArray_.clear();
    controller->buttonArray_.reserve(15);
    // No list has been read at this point, so a first login fills the bar with the default
    // channels before any answer to the request below.
    if (SettingManager::isFirstLogin()) {
        controller->updateTabBarItems();
    }
    controller->refreshChannelListData();
    // The guard ties the callback to the controller's lifetime, which is what allows the raw
    // pointer inside it. Capturing a shared_ptr instead would let the controller's own observation
    // keep it alive.
    controller->bootingObservation_ = ns::NotificationCenter::shared()->addObserver(
        kBootingShowFinishedNotification, nullptr,
        ns::guard(controller.get(), [raw = controller.get()](const ns::Notification& n) {
            raw->bootingShowFinishedNotification(n.object);
        }));
    controller->liveCode_.clear();
    return controller;
}

// --- The bar ---

void NQTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    auto app = ui::Application::shared();
    app->setStatusBarHidden(false);
    tabBackground_ = std::make_shared<ui::Toolbar>(ui::Rect(0, kBarTop, 1024, kBarHeight));
    if (isIOS7OrLater()) {
        tabBackground_->setBarStyle(ui::BarStyle::Black);
        tabBackground_->setTranslucent(true);
        app->setStatusBarStyle(ui::StatusBarStyle::Default);
    } else {
        app->setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    }
    tabBackground_->setUserInteractionEnabled(true);
    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 1024, kBarHeight));
    background->setBackgroundColor(barGrey());
    tabBackground_->addSubview(background);
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 0.5));
    line->setBackgroundColor(lineGrey());
    tabBackground_->addSubview(line);
    // While the boot screen is still up the bar is built but left out of the view;
    // bootingShowFinishedNotification adds it later. A view loaded after booting gets it here, as
    // that notification is handled only once.
    auto delegate = appDelegate();
    if (delegate && delegate->isBootingFinished()) {
        view()->addSubview(tabBackground_);
    }

    // The fixed buttons leave the middle of the bar to the channels. Those start at x = 120 with a
    // step of 90, so the eighth (d = 7) covers 750 to 810 and ends before the separator at 832.
    static const struct {
        int tag;
        double x;
        const char* image;
    } fixed[] = {{kHomeTag, 30, "home"}, {kChartsTag, 860, "paihangbang"}, {kDownloadTag, 942, "down"}};
    for (const auto& f : fixed) {
        std::shared_ptr<ui::Button> button;
        // The download button is also kept in a member so that setTabbarDownloadSelected can press
        // it without a search.
        if (f.tag == kDownloadTag) {
            downloadBtn_ = std::make_shared<NQUIButton>(ui::Rect(f.x, 0, 60, 60));
            button = downloadBtn_;
        } else {
            button = std::make_shared<NQUIButton>(ui::Rect(f.x, 0, 60, 60));
        }
        button->setBackgroundColor(ui::Color::clearColor());
        button->setTag(f.tag);
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { buttonAction(sender); },
            ui::ControlEventTouchUpInside);
        setImages(*button, std::string(f.image) + "_normal.png", std::string(f.image) + "_selected.png");
        button->setShowsTouchWhenHighlighted(true);
        tabBackground_->addSubview(button);
        // Home starts highlighted without a press, so nothing is reported, and the first real
        // press has a button to deselect.
        if (f.tag == kHomeTag) {
            button->setSelected(true);
            selectedTabBarBtn_ = button;
        }
    }
    auto separator = std::make_shared<ui::View>(ui::Rect(832, 15, isIOS7OrLater() ? 0.5 : 1, 30));
    separator->setBackgroundColor(lineGrey());
    tabBackground_->addSubview(separator);
}

void NQTabBarController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    // Repeated on every appearance so that the system tab bar stays hidden under the custom one.
    setTabBarHidden(true);
}

void NQTabBarController::viewDidAppear(bool animated) {
    ui::TabBarController::viewDidAppear(animated);
    // The panel is never left open when the root view comes on screen. A closed one is left alone: showing it
    // only to fade it out flashed it over the first frames of every launch.
    if (moreContainer_ && moreContainer_->superview()) {
        moreContainer_->close(true);
    }
}

void NQTabBarController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                   double duration) {
    ui::TabBarController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The pop-ups over the window follow the new orientation (the detail pop-up is not built).
    if (auto player = NQPopMoviePlayerView::sharedPopMoviePlayerIfExisted(); player && player->superview()) {
        player->setViewTransform();
    }
    if (moreContainer_) {
        moreContainer_->setViewTransform();
    }
    if (auto card = NQFirstPagePopView::shardedFirstPageViewIfExisted()) {
        card->setViewTransform();
    }
}

void NQTabBarController::locationUpdating() {
    locationUpdating_ = true;
    // One share object is kept for the controller's life. Repeated calls reach the same object,
    // which ignores them once it runs, so no second set of observers appears.
    if (!shakeShare_) {
        shakeShare_ = std::make_shared<NQShakeShare>();
    }
    shakeShare_->locationUpdating();
}

// Searches the direct subviews of the bar, so panel buttons are not found here. The result is a
// plain view, and callers that need a button cast it. Null before the bar is built or when no
// subview has the tag.
std::shared_ptr<ui::View> NQTabBarController::barButtonWithTag(int tag) const {
    if (!tabBackground_) {
        return nullptr;
    }
    for (const auto& subview : tabBackground_->subviews()) {
        if (subview->tag() == tag) {
            return subview;
        }
    }
    return nullptr;
}

// buttonArray_ mixes bar channel buttons and panel buttons; the lower bound on the tag leaves the
// panel ones. A panel button is created with its matrix cell, so the result is null for an entry
// whose cell has not been built.
std::shared_ptr<ui::Button> NQTabBarController::moreButtonWithTag(int tag) const {
    for (const auto& button : buttonArray_) {
        if (button->tag() == tag && tag >= kFirstMoreTag) {
            return button;
        }
    }
    return nullptr;
}

// Pages are switched by replacing the controller's whole list with one navigator, which is why the
// selected index is 0 whichever tab is shown. The tab's real position lives in
// viewControllerArray_ and in the highlighted button.
void NQTabBarController::showNavigator(const std::shared_ptr<ui::NavigationController>& navigator) {
    setViewControllers({navigator});
    setSelectedIndex(0);
    // The bar stays above whichever page is shown.
    if (tabBackground_ && tabBackground_->superview() == view()) {
        view()->bringSubviewToFront(tabBackground_.get());
    }
}

// --- The boot screen ---

void NQTabBarController::showBootingView() {
    ui::Application::shared()->setStatusBarHidden(true);
    if (!viewBooting_) {
        viewBooting_ = ns::make<NQBootingView>();
    }
    viewBooting_->show(false);
}

void NQTabBarController::bootingShowFinishedNotification(const ns::Value& /*object*/) {
    auto app = ui::Application::shared();
    app->setStatusBarHidden(false);
    app->setStatusBarStyle(isIOS7OrLater() ? ui::StatusBarStyle::Default : ui::StatusBarStyle::BlackOpaque);
    if (tabBackground_) {
        // From here on the bar is part of the view, whose root is installed anew in the window
        // below.
        view()->addSubview(tabBackground_);
    }
    auto delegate = appDelegate();
    if (delegate) {
        delegate->setIsBootingFinished(true);
        if (auto checks = delegate->checkAppStatusProcess()) {
            checks->checkUpgrade();
        }
        if (auto window = delegate->window()) {
            // Clearing the root first takes the old view out of the window, so the second
            // assignment is a fresh installation even when the delegate returns the same
            // controller.
            window->setRootViewController(nullptr);
            window->setRootViewController(delegate->rootViewController());
        }
        app->setStatusBarHidden(false);
        if (auto downloads = delegate->downloadProcess()) {
            if (auto reachability = downloads->networkReachability()) {
                reachability->startNotifier();
            }
        }
    }
    // Posted by hand so that observers re-read the network state now, without waiting for a
    // change. It goes out even when the delegate is missing.
    ns::NotificationCenter::shared()->post(kNetworkReachabilityChangedNotification);
    bootingObservation_.reset(); // later boot screens do not repeat the hand-over
    app->setApplicationIconBadgeNumber(0);

    if (!delegate) {
        return;
    }
    // A launch from a push notification carries its payload here. The jump to the video comes
    // last, once the root controller is back in the window, and needs both "type" and "resid"; a
    // normal launch has neither and stays on the current page.
    const ns::Value push = app->launchOptions().value(QiroZazeClientAppDelegate::kRemoteNotificationLaunchKey);
    delegate->setPushDictionary(push);
    if (!isBlankString(push.value("type")) && !isBlankString(push.value("resid"))) {
        ViewControllerNavManager::enterActionWithVideoAtNeedJumpAlbumnIdVideoTypeVideoTiteWebUrlAlbumScoreAndPlayFrom(
            push.value("at").intValue(), false, push.value("resid").description(), push.value("type").description(), "",
            "", "", QiroZazeClientAppDelegate::kPushPlayFrom);
    }
}

// --- Presses ---

namespace {

// Besides naming the page this resets a channel page's init type to 0, so a plain press drops the
// mode left by an earlier filtered jump. Code that wants a filtered page must set its type after
// the press, as gotoNewChannelControllerInitTypeWithFilterArray does.
PressName pressNameOf(const std::shared_ptr<ui::ViewController>& page, bool panel) {
    if (auto channel = std::dynamic_pointer_cast<tab_pages::ChannelPage>(page)) {
        channel->setInitType(0);
        return {channel->channelTitle(), channel->currentCid()};
    }
    if (!page) {
        return {};
    }
    const std::string cls = page->className();
    if (cls == "NQLiveViewController") {
        return {"直播", ""};
    }
    if (cls == "SubjectViewController") {
        // One page class gets two names, chosen by where the press came from: the panel or the
        // bar.
        return {panel ? "专题" : "排行榜", ""};
    }
    if (panel) {
        return {};
    }
    if (cls == "IndexViewController") {
        return {"首页", ""};
    }
    if (cls == "DownloadViewController") {
        return {"下载中心", ""};
    }
    return {};
}

// Pages without a channel id, such as the live page, are reported with -1.
int cidNumber(const std::string& cid) {
    return isBlankString(cid) ? -1 : ns::Value(cid).intValue();
}

} // namespace

// Handles bar touches and is also called directly by the jump methods, so a programmatic switch is
// reported just like a touch. The button is looked up again by the sender's tag; a sender whose
// tag is not on the bar does nothing.
void NQTabBarController::buttonAction(ui::View* sender) {
    if (!sender) {
        return;
    }
    const auto button = std::dynamic_pointer_cast<ui::Button>(barButtonWithTag(sender->tag()));
    if (!button) {
        return;
    }
    const int i = button->tag() - kHomeTag;
    if (i < 0 || i >= static_cast<int>(viewControllerArray_.size())) {
        return;
    }
    // The tag of the last slot, which is the more button when a panel exists. With 3 fixed pages,
    // 7 channels and the more slot the size is 11, so the tag is 110.
    const int moreTag = static_cast<int>(viewControllerArray_.size()) + 99;
    PressName name;
    // The last slot is the more button only while the panel has entries; with a short list it is
    // an ordinary channel. Pressing more toggles the panel and changes neither the page nor the
    // bar highlight, which move once an entry is chosen.
    if (i == static_cast<int>(viewControllerArray_.size()) - 1 && !moreControllerArray_.empty()) {
        showMoreChannelView();
        // When the shown page does not come from the panel, the entry chosen earlier must not
        // still look selected as the panel opens.
        if (!selectedTabBarBtn_ || selectedTabBarBtn_->tag() != moreTag) {
            if (auto chosen = moreButtonWithTag(currentSelectedIndex_)) {
                chosen->setSelected(false);
            }
        }
        name = {"更多", ""};
    } else {
        if (selectedTabBarBtn_ && selectedTabBarBtn_->tag() != button->tag()) {
            selectedTabBarBtn_->setSelected(false);
        }
        selectedTabBarBtn_ = button;
        button->setSelected(true);
        const auto& navigator = viewControllerArray_[i];
        // A press returns the tab to its root page, so detail pages pushed earlier are dropped.
        navigator->popToRootViewControllerAnimated(false);
        showNavigator(navigator);
        hideMoreChannelView();
        name = pressNameOf(firstPage(navigator), false);
    }
    // Positions are counted from tag 99, so a button tagged 100 is reported as position 1.
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kBarActionCategory, button->tag() - 99, name.name,
                                                              cidNumber(name.cid), "", true);
}

// Shows the page of a panel entry and moves the bar highlight to the more button. Despite its
// name, currentSelectedIndex_ holds the entry's tag, which buttonAction later passes to
// moreButtonWithTag.
void NQTabBarController::moreChannelBtnAction(ui::View* sender) {
    if (!sender) {
        return;
    }
    const int tag = sender->tag();
    currentSelectedIndex_ = tag;
    // The reference is weak because a rebuilt list or a reused cell discards panel buttons; an
    // expired one needs no deselecting.
    if (auto last = lastMoreButton_.lock()) {
        last->setSelected(false);
    }
    auto senderButton = moreButtonWithTag(tag);
    if (senderButton) {
        senderButton->setSelected(true);
        lastMoreButton_ = senderButton;
    }
    const int k = tag - kFirstMoreTag;
    if (k < 0 || k >= static_cast<int>(moreControllerArray_.size()) || viewControllerArray_.empty()) {
        return;
    }
    const auto navigator = moreControllerArray_[k];
    // The chosen page takes over the more slot at the end of the array, replacing the placeholder
    // or the entry chosen before. The navigator also stays in moreControllerArray_, so it can be
    // chosen again.
    viewControllerArray_.back() = navigator;
    showNavigator(navigator);
    if (!isBlankString(liveCode_)) {
        if (auto live = std::dynamic_pointer_cast<NQLiveViewController>(topPage(navigator))) {
            live->setCurrentCodeEnterType(liveCode_, kLiveEntryType);
        }
    }
    // A live code serves a single jump. Cleared here, it cannot leak into a later touch on a panel
    // entry.
    liveCode_.clear();
    navigator->popToRootViewControllerAnimated(false);
    const PressName name = pressNameOf(firstPage(navigator), true);
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kPanelActionCategory, tag - 199, name.name,
                                                              cidNumber(name.cid), "", true);
    setSelectedIndex(0);
    if (selectedTabBarBtn_) {
        selectedTabBarBtn_->setSelected(false);
    }
    // The last slot's tag again: whichever entry was chosen, the bar highlights the more button.
    selectedTabBarBtn_ =
        std::dynamic_pointer_cast<ui::Button>(barButtonWithTag(static_cast<int>(viewControllerArray_.size()) + 99));
    if (selectedTabBarBtn_) {
        selectedTabBarBtn_->setSelected(true);
    }
    hideMoreChannelView();
}

void NQTabBarController::setTabbarDownloadSelected() {
    if (downloadBtn_) {
        buttonAction(downloadBtn_.get());
    }
}

// Hiding both fades the bar out and moves it: its top goes to the bottom edge of the view, so it
// lies wholly outside and cannot take touches. Showing it puts it back flush with that edge.
void NQTabBarController::hideTabBar(bool hide) {
    if (!tabBackground_) {
        return;
    }
    const ui::Rect bounds = view()->bounds();
    tabBackground_->setAlpha(hide ? 0 : 1);
    tabBackground_->setFrame(
        hide ? ui::Rect(0, bounds.size.height, bounds.size.width, kHiddenBarHeight)
             : ui::Rect(0, bounds.size.height - kHiddenBarHeight, bounds.size.width, kHiddenBarHeight));
}

bool NQTabBarController::isCurrentInLiveController() const {
    return isTabbarSelectedOfClass<NQLiveViewController>();
}

void NQTabBarController::gotoLiveController(const std::string& liveCode) {
    // The panel entry that holds the live page, wherever the server's list put it (not blindly the first).
    for (std::size_t k = 0; k < moreControllerArray_.size(); ++k) {
        if (!std::dynamic_pointer_cast<NQLiveViewController>(firstPage(moreControllerArray_[k]))) {
            continue;
        }
        auto button = moreButtonWithTag(kFirstMoreTag + static_cast<int>(k));
        if (!button) {
            return;
        }
        currentSelectedIndex_ = button->tag();
        // Stored before the press because moreChannelBtnAction reads it and hands it to the live
        // page.
        liveCode_ = liveCode;
        moreChannelBtnAction(button.get());
        return;
    }
    // A short channel list leaves the live page on the bar itself (the more slot, when there is one, holds a
    // panel page and was searched above).
    const std::size_t moreSlots = moreControllerArray_.empty() ? 0 : 1;
    // The more slot is left out of the search. With 3 fixed pages, 7 channels and the more slot,
    // 10 of the 11 entries are searched; without a panel all of them are.
    const std::size_t barEntries =
        viewControllerArray_.size() > moreSlots ? viewControllerArray_.size() - moreSlots : 0;
    for (std::size_t i = 0; i < barEntries; ++i) {
        auto live = std::dynamic_pointer_cast<NQLiveViewController>(firstPage(viewControllerArray_[i]));
        if (!live) {
            continue;
        }
        // An index in viewControllerArray_ plus kHomeTag is the button's tag, the reverse of the
        // step in buttonAction. The code goes straight to the page here because buttonAction does
        // not read liveCode_.
        auto button = barButtonWithTag(kHomeTag + static_cast<int>(i));
        if (!button) {
            return;
        }
        live->setCurrentCodeEnterType(liveCode, kLiveEntryType); // before the press shows it
        buttonAction(button.get());
        return;
    }
}

// Jumps to a channel by its service id. It finds the channel's position in the list, presses the
// matching button, then sets the filters on the page. The type and filters are also stored,
// because makeChannelNavigator passes them to pages built by a later refresh. An id that is not
// found changes no page.
void NQTabBarController::gotoNewChannelControllerInitTypeWithFilterArray(const std::string& cid, int initType,
                                                                         const ns::Value& filters) {
    channelInitType_ = initType;
    channelFilerArray_ = filters;
    int c = -1;
    const int wanted = ns::Value(cid).intValue();
    if (channelModel_ && !channelModel_->channel().empty()) {
        const auto& entries = channelModel_->channel();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& mzcid = entries[i]->mzcid();
            if (mzcid && ns::Value(*mzcid).intValue() == wanted) {
                c = static_cast<int>(i);
                break;
            }
        }
    } else {
        // Without a service list the local id is itself the position (see localIdAtIndex), so it
        // can be used as an index directly.
        c = getChannelIDByNewCid(ns::Value(cid));
    }
    if (c < 0) {
        return;
    }
    // Positions 0 to 6 are on the bar. Later ones are tried in the panel first: position 9 is
    // panel entry 2. When no such panel button exists, the bar is tried, which covers a list short
    // enough to have no panel.
    if (c > 6) {
        if (auto button = moreButtonWithTag(kFirstMoreTag + c - 7)) {
            currentSelectedIndex_ = button->tag();
            moreChannelBtnAction(button.get());
        } else if (auto bar = barButtonWithTag(kFirstChannelTag + c)) {
            buttonAction(bar.get());
        } else {
            return;
        }
    } else {
        auto bar = barButtonWithTag(kFirstChannelTag + c);
        if (!bar) {
            return;
        }
        buttonAction(bar.get());
    }
    // This has to follow the press: the press resets the page's init type to 0 and makes its
    // navigator the selected controller, which is where the page is fetched from.
    if (c < 7) {
        auto navigator = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
        if (auto channel = std::dynamic_pointer_cast<tab_pages::ChannelPage>(topPage(navigator))) {
            channel->setEnterFilterArray(tab_pages::filtersOf(filters));
            channel->setInitType(1);
        }
    } else if (c - 7 < static_cast<int>(moreControllerArray_.size())) {
        if (auto channel = std::dynamic_pointer_cast<tab_pages::ChannelPage>(topPage(moreControllerArray_[c - 7]))) {
            // With no filters the caller's init type is passed on as it is; with filters the type
            // is set to 1 whatever the caller gave.
            if (filters.empty()) {
                channel->setInitType(initType);
            } else {
                channel->setEnterFilterArray(tab_pages::filtersOf(filters));
                channel->setInitType(1);
            }
        }
    }
}

// --- Channel list ---

void NQTabBarController::refreshChannelListData() {
    if (NetworkReachability::connectedToNetwork()) {
        requestChannelList();
        return;
    }
    const std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kChannelList, {});
    if (NQDataModelEngine::isLocalDataExisted(url)) {
        const auto body = NQDataModelEngine::getLocalDataBody(url);
        if (body && !body->empty()) {
            applyChannelList(*body);
        }
        return;
    }
    updateTabBarItems();
}

// A list that arrives replaces the model. Two of the other outcomes rebuild the bar from the model
// already held, so a failed request still leaves a filled bar. The guards drop answers that come
// after the controller is gone.
void NQTabBarController::requestChannelList() {
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kChannelList, {},
        ns::guard(this, [this](const ns::Value& body, const auto&) { applyChannelList(body); }), [] {},
        ns::guard(this, [this] { updateTabBarItems(); }),
        ns::guard(this, [this](const auto&) { updateTabBarItems(); }));
}

void NQTabBarController::applyChannelList(const ns::Value& body) {
    // A list that does not read keeps the bar as it is built now.
    auto model = NQJSONModel::modelWithJSON<NQNewChannelModel>(body);
    if (!model) {
        updateTabBarItems();
        return;
    }
    channelModel_ = std::move(model);
    // Filtering comes before the rebuild because pages, buttons and icons are all addressed by
    // position in the list; removing entries afterwards would shift them against each other.
    removeUnexpectedChannel();
    updateTabBarItems();
}

// Keeps entries of type 1 and 2 in their order. Null entries go too, which the code that later
// dereferences entries by position relies on.
void NQTabBarController::removeUnexpectedChannel() {
    if (!channelModel_ || channelModel_->channel().empty()) {
        return;
    }
    std::vector<std::shared_ptr<NQNewChannelMainListModel>> kept;
    for (const auto& entry : channelModel_->channel()) {
        if (entry && (entry->type() == 1 || entry->type() == 2)) {
            kept.push_back(entry);
        }
    }
    channelModel_->setChannel(std::move(kept));
}

int NQTabBarController::numberOfTotalChannels() const {
    const int count = channelModel_ ? channelModel_->getChannelCount() : 0;
    return count < 1 ? kDefaultChannelCount : count;
}

// Maps a position to the local channel id that picks the page and the icon. The default channels
// are numbered by position, so without a service list the index is returned unchanged.
int NQTabBarController::localIdAtIndex(int index) const {
    if (channelModel_ && channelModel_->getChannelCount() >= 1) {
        return channelModel_->getChannelIDByIndex(index);
    }
    return index;
}

// Used for the default channels; a service list answers this itself through isAlbumByIndex. An id
// not listed here, even an unknown one, counts as an album channel.
bool NQTabBarController::isAlbum(int localId) {
    switch (localId) {
    case 3:
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
        return false;
    default:
        return true;
    }
}

std::string NQTabBarController::getDefaultIconByChannelIDForSelectedState(int localId, bool selected) {
    return NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(localId, selected);
}

// Builds the page for one position. The topic and live ids are tested first because they have
// pages of their own and need no channel id, title or filters.
std::shared_ptr<ui::NavigationController> NQTabBarController::makeChannelNavigator(int index) {
    const int e = localIdAtIndex(index);
    if (e == NQNewChannelModel::kTopicChannelCode) {
        return navigatorOf(tab_pages::makeSubjectPage(1));
    }
    if (e == NQNewChannelModel::kLiveChannelCode) {
        return navigatorOf(ns::make<NQLiveViewController>());
    }
    std::string cid;
    std::string title;
    bool album = false;
    if (channelModel_ && channelModel_->getChannelCount() >= 1) {
        // at() throws on a bad position, so the index must stay below the number of listed
        // entries. Missing optional ids and names become empty strings.
        const auto& entry = channelModel_->channel().at(index);
        cid = entry->mzcid().value_or("");
        title = entry->name().value_or("");
        album = channelModel_->isAlbumByIndex(index);
    } else {
        cid = getNewCidByChannelID(e);
        title = convertCidToString(ns::Value(cid));
        album = isAlbum(e);
    }
    const ns::Value filters = channelInitType_ == 1 ? channelFilerArray_ : ns::Value();
    return navigatorOf(tab_pages::makeChannelPage(cid, title, album, channelInitType_ == 1, filters));
}

// Clears bar channel buttons and panel buttons together. The three fixed buttons were never put in
// this array and so survive a rebuild.
void NQTabBarController::removeAllChannelButton() {
    for (const auto& button : buttonArray_) {
        button->removeFromSuperview();
    }
    buttonArray_.clear();
}

// Records the button in buttonArray_ but adds it to no view; the caller must do that. The panel
// flag decides which press handler it calls, and so which tag range it must carry.
std::shared_ptr<ui::Button> NQTabBarController::makeButton(const ui::Rect& frame, int tag, bool panel) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(ui::Color::clearColor());
    button->setTag(tag);
    button->setShowsTouchWhenHighlighted(true);
    if (panel) {
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { moreChannelBtnAction(sender); },
            ui::ControlEventTouchUpInside);
    } else {
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { buttonAction(sender); },
            ui::ControlEventTouchUpInside);
    }
    buttonArray_.push_back(button);
    return button;
}

// Rebuilds every channel page and button from the current list, then shows the home page. The
// fixed pages keep their navigators; channel pages are new, so anything pushed on the old ones is
// lost.
void NQTabBarController::updateTabBarItems() {
    const int n = numberOfTotalChannels();
    removeAllChannelButton();
    // The first three entries are the fixed pages; cutting back to them also drops the old more
    // slot.
    if (viewControllerArray_.size() > 3) {
        viewControllerArray_.resize(3);
    }
    moreControllerArray_.clear();
    for (int i = 0; i < n; ++i) {
        auto navigator = makeChannelNavigator(i);
        // A list within the limit goes wholly on the bar. A longer one keeps 7 there and sends the
        // rest to the panel: 12 channels give 7 on the bar and 5 in the panel.
        if (n <= kBarChannelLimit || i < 7) {
            viewControllerArray_.push_back(std::move(navigator));
        } else {
            moreControllerArray_.push_back(std::move(navigator));
        }
    }
    if (n > kBarChannelLimit) { // the more button's slot, replaced by whatever panel page is chosen
        viewControllerArray_.push_back(navigatorOf(tab_pages::makeChannelPage("", "", true, false, {})));
    }
    if (!viewControllerArray_.empty()) {
        showNavigator(viewControllerArray_.front());
    }

    const int shown = n > kBarChannelLimit ? kBarChannelLimit : n;
    for (int d = 0; d < shown; ++d) {
        auto button = makeButton(ui::Rect(120 + 90 * d, 0, 60, 60), kFirstChannelTag + d, false);
        if (n > kBarChannelLimit && d == 7) {
            setImages(*button, "more_normal.png", "more_selected.png");
        } else {
            const int e = localIdAtIndex(d);
            setImages(*button, getDefaultIconByChannelIDForSelectedState(e, false),
                      getDefaultIconByChannelIDForSelectedState(e, true));
        }
        if (tabBackground_) {
            tabBackground_->addSubview(button);
        }
    }
    if (n > kBarChannelLimit) {
        // Four entries make a row, rounded up: 12 channels leave 5 for the panel, and 5 / 4.0
        // gives 2 rows.
        buildMorePanel(static_cast<int>(std::ceil((n - 7) / 4.0)));
        currentSelectedIndex_ = kFirstMoreTag;
        // Every shown cell holds the button of its current entry.
        moreView_->reloadData();
    }
    // The rebuild has just shown the home page, so offline the download page must be selected
    // again.
    if (!NetworkReachability::connectedToNetwork()) {
        setTabbarDownloadSelected();
    }
}

// Creates the panel on first use and afterwards adjusts the content frame and position to the row
// count. Each row takes 66 points and 11 more hold the arrow: 2 rows give f = 143, a panel 132
// high and an arrow starting at 131, just over the panel's lower border.
void NQTabBarController::buildMorePanel(int rows) {
    const double f = 66.0 * rows + 11;
    if (!moreContainer_) {
        moreContainer_ = std::make_shared<NQCustomPopView>(ui::Rect(0, 0, 1024, 713));
        moreContainer_->bCloseWhenClickBack = 1;
        moreContainer_->setFTopSpace(20);
        moreContainer_->setFBottomSpace(55);
        moreContainer_->bShowAtCenter = 0;
        moreContainer_->bShowAtBottom = 0;
        moreContainer_->bShowAtRightTop = 1;
        auto panel = std::make_shared<ui::View>(ui::Rect(0, 0, 340, f - 11));
        panel->layer()->setCornerRadius(6);
        panel->setBackgroundColor(barGrey());
        panel->layer()->setBorderColor(lineGrey());
        panel->layer()->setBorderWidth(0.5);
        panel->setUserInteractionEnabled(true);
        moreContainer_->viewContent()->addSubview(panel);
        const auto mode = ui::Screen::mainScreen()->currentMode();
        // The mode may be reported in either orientation, so both are compared. On these screens
        // the arrow sits half a point lower, overlapping the border by 0.5 instead of 1.
        const bool retinaPad = (mode.size.width == 2048 && mode.size.height == 1536) ||
                               (mode.size.width == 1536 && mode.size.height == 2048);
        auto arrow = std::make_shared<ui::ImageView>(ui::Rect(291, retinaPad ? f - 11.5 : f - 12, 19, 10));
        arrow->setImage(ui::Image::imageNamed("default_nav_select_arrow.png"));
        arrow->setBackgroundColor(ui::Color::clearColor());
        moreContainer_->viewContent()->addSubview(arrow);
    }
    if (!moreView_) {
        moreView_ = ns::make<NQMatrixViewEx>(ui::Rect(10, 0, 325, f - 11));
        auto self = std::static_pointer_cast<NQTabBarController>(shared_from_this());
        moreView_->setMatrixDataSource(std::static_pointer_cast<NQMatrixViewExDataSource>(self));
        moreView_->setMatrixDelegate(std::static_pointer_cast<NQMatrixViewExDelegate>(self));
        moreView_->setScrollEnabled(false);
        moreView_->setBackgroundColor(ui::Color::clearColor());
        moreView_->setShowsHorizontalScrollIndicator(false);
        moreView_->setShowsVerticalScrollIndicator(false);
    }
    if (!moreView_->superview()) {
        moreContainer_->viewContent()->addSubview(moreView_);
    }
    moreContainer_->viewContent()->setFrame(ui::Rect(0, 0, 340, f));
    // The offset shrinks as rows are added, so offset plus row height stays 684: one row gives
    // 618, two give 552.
    moreContainer_->sizeRightTop = ui::Size{206, 684 - 66.0 * rows};
}

void NQTabBarController::showMoreChannelView() {
    if (!moreContainer_) {
        return;
    }
    if (moreContainer_->superview()) {
        moreContainer_->close(true);
    } else {
        moreContainer_->show(true);
    }
}

void NQTabBarController::hideMoreChannelView() {
    if (moreContainer_ && moreContainer_->superview()) {
        moreContainer_->close(true);
    }
}

// One section is one row of the panel, rounded up to match buildMorePanel's row count: 5 entries
// give 5 / 4 = 1 plus 1 for the remainder, so 2.
int NQTabBarController::numberOfSectionsInMatrixView(NQMatrixViewEx*) {
    const int m = numberOfMoreChannels();
    return m <= 0 ? 0 : m / 4 + (m % 4 != 0 ? 1 : 0);
}

int NQTabBarController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) {
    const int m = numberOfMoreChannels();
    // Only a last row that is not full is shorter: with 5 entries section 1 has 1 cell, while with
    // 8 both sections have 4.
    if (m % 4 != 0 && section == numberOfSectionsInMatrixView(matrixView) - 1) {
        return m % 4;
    }
    return 4;
}

std::shared_ptr<ui::TableViewCell>
NQTabBarController::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* sectionTableView,
                                                                     ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier("moreCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "moreCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
    }
    // The loop runs over a copy, because removing a subview changes the list being walked.
    for (const auto& subview : std::vector(cell->contentView()->subviews())) {
        subview->removeFromSuperview();
    }
    // A reused cell's old button leaves the list with it, so the list holds only the live buttons.
    std::erase_if(buttonArray_,
                  [](const auto& button) { return button->tag() >= kFirstMoreTag && !button->superview(); });
    // Turns section and row into a panel entry: section 1, row 0 is entry 4, which is position 11
    // in the channel list because the first 7 are on the bar. The tag uses the same number, so the
    // press finds moreControllerArray_[4].
    const int k = indexPath.row + 4 * indexPath.section;
    const int e = localIdAtIndex(k + 7);
    auto button = makeButton(ui::Rect(0, 0, 60, 60), kFirstMoreTag + k, true);
    setImages(*button, getDefaultIconByChannelIDForSelectedState(e, false),
              getDefaultIconByChannelIDForSelectedState(e, true));
    cell->contentView()->addSubview(button);
    // The transform is set, not added to the current one, so a reused cell does not turn further
    // each time.
    cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    cell->setNeedsDisplay();
    return cell;
}
