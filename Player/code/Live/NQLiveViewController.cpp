// The live page itself: layout, the channel list and bill with the refresh timer, choosing a channel, the strips'
// cells, full screen, taps and the life cycle. The play pipeline is in NQLiveViewControllerPlayer.cpp.
// A channel's first bill that fails shows the request-failed view, whose reload starts again from the list; a
// choice drops what is still coming for the channel before (its bill, information, address and front ad).
#include "Player/code/Live/NQLiveViewController.h"

#include "Player/code/Live/NQLiveBillCell.h"
#include "Player/code/Live/NQLiveCell.h"
#include "Player/code/PageBase/NQHistoryViewBase.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"
#include "service/NQDataModelEngine.h"
#include "service/NQUrlParser.h"
#include "service/URLModule.h"
#include "ui/LoadingView.h"
#include "ui/NQAlertView.h"
#include "ui/NQDoubleTapView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQVolumeBar.h"
#include "ui/Palette.h"

#include <numbers>

namespace {

// Used for the player area, the top of the strips and the tap view outside full screen. With a top
// of 64 the bill strip starts at 64 + 435 = 499, the channel strip at 543, and that one ends at
// 727.
constexpr double kPlayerAreaHeight = 435;
constexpr double kStripHeight = 44;
constexpr double kChannelStripHeight = 184;
constexpr double kChannelCellWidth = 130;
constexpr double kBillFontSize = 18;
constexpr double kFullScreenAnimation = 0.3;
// Centred across the 1024-point width: 90 + 844 + 90.
const ui::Rect kNormalPlayerFrame{90, 44, 844, 435};
const ui::Rect kFullPlayerFrame{0, 0, 1024, 768};
const ui::Rect kResolutionFrame{961, 423, 36, 36};

bool fromSystem7() {
    return ns::DeviceFacts::shared()->systemVersionAtLeast("7.0");
}

std::shared_ptr<ui::Image> image(const char* name) {
    return ui::Image::imageNamed(name);
}

// A missing error counts as not cancelled, so callers that test for the opposite treat it as a
// real failure.
bool isCancelled(const std::optional<net::Error>& error) {
    return error && error->isCancelled();
}

} // namespace

NQLiveViewController::NQLiveViewController() {
    setHidesBottomBarWhenPushed(true);
    setTitle(kTitle);
}

// The registrations that hand out weak references to the page stand here and not in the
// constructor: a std::weak_ptr to an object can only exist once a shared_ptr owns it.
void NQLiveViewController::didMake() {
    urlParser_ = std::make_shared<NQUrlParser>();
    urlParser_->setDelegate(ns::weakSelf<NQUrlParserDelegate>(this));
    startPlayStageStatistics();
    auto center = ns::NotificationCenter::shared();
    // These three observers stay for the page's whole life, unlike the ad observers, which come
    // and go with the page's visits.
    center->addObserver(ns::weakSelf(this), ui::ApplicationDidBecomeActiveNotification, nullptr,
                        [this](const ns::Notification&) { applicationDidBecomeActive(); });
    center->addObserver(ns::weakSelf(this), ui::ApplicationWillResignActiveNotification, nullptr,
                        [this](const ns::Notification&) { applicationWillResignActive(); });
    center->addObserver(ns::weakSelf(this), kNQViewShowDisApperByPlayingNotification, nullptr,
                        [this](const ns::Notification& n) { viewShowDisApperByPlayingNotification(n); });
}

// The parser and the alert are shared objects that may outlive the page, so their delegates are
// cleared first. The timers are invalidated as well: a scheduled repeating timer does not end
// because its last user is gone.
NQLiveViewController::~NQLiveViewController() {
    if (urlParser_) {
        urlParser_->setDelegate({});
    }
    if (alertNetwork_) {
        alertNetwork_->setDelegate({});
        alertNetwork_.reset();
    }
    dcPlayUUID_.clear();
    dcPlayUrl_.clear();
    if (billTimer_) {
        billTimer_->invalidate();
    }
    if (speedTimer_) {
        speedTimer_->invalidate();
    }
    ns::NotificationCenter::shared()->removeObserver(this);
    if (adViewLiving_) {
        NQAdvertiseManager::sharedManager()->removeAdWithType(kLiveFrontAdType);
    }
}

// The code takes effect only with enter type 2, which didLoadChannelList checks. Clearing
// billIsReady_ sends the next reloadLivingData through the channel list, where that check is made.
// Leaving the page sets the type back to 1, so a given code serves one visit.
void NQLiveViewController::setCurrentCodeEnterType(const std::string& code, int enterType) {
    firstChannelCode_ = code;
    enterLiveType_ = enterType;
    billIsReady_ = false;
}

// --- Layout ---

void NQLiveViewController::loadView() {
    // The order of the addSubview calls is the stacking order: the black full-screen background
    // lies over the player area and the strips, the control panel over that, and the tap view on
    // top.
    SubCommonViewController::loadView();
    auto root = view();
    auto bar = topBar();

    btnBack_ = std::make_shared<ui::Button>(ui::Rect(10, 0, 44, 44));
    btnBack_->setImageForState(image("md_title_back.png"), ui::ControlStateNormal);
    btnBack_->setImageForState(image("md_title_back_click.png"), ui::ControlStateHighlighted);
    btnBack_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    onTouchUp(btnBack_, &NQLiveViewController::back);
    btnBack_->setHidden(true);
    bar->addSubview(btnBack_);

    lblTitle_ = std::make_shared<ui::Label>(ui::Rect(72, 2, 880, 40));
    lblTitle_->setBackgroundColor(ui::Color::clearColor());
    lblTitle_->setTextColor(ui::Color::whiteColor());
    lblTitle_->setFont(ui::Font::fontWithName("Helvetica-Bold", 20));
    lblTitle_->setTextAlignment(ui::TextAlignment::Center);
    lblTitle_->setText(kTitle);
    lblTitle_->setHidden(true);
    bar->addSubview(lblTitle_);
    if (channelLbl()) {
        channelLbl()->setText(kTitle);
        channelLbl()->setHidden(true);
    }

    // From system 7 the root view reaches under the 20-point status bar, so the content starts at
    // 20 + 44 = 64.
    const double top = fromSystem7() ? 64 : 44;
    playerArea_ = std::make_shared<ui::View>(ui::Rect(0, top, 1024, kPlayerAreaHeight));
    playerArea_->setBackgroundColor(ui::Color::blackColor());
    auto logo = std::make_shared<ui::ImageView>(ui::Rect(362, 172, 300, 90));
    logo->setImage(image("index_logo.png"));
    playerArea_->addSubview(logo);
    root->addSubview(playerArea_);

    const double stripTop = top + kPlayerAreaHeight;
    // The bill strip spans 30 to 994, which leaves 30 points at each end for the arrow boxes. The
    // channel strip takes the full width.
    playBillMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect(30, stripTop, 964, kStripHeight));
    liveMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect(0, stripTop + kStripHeight, 1024, kChannelStripHeight));
    for (const auto& strip : {playBillMatrixView_, liveMatrixView_}) {
        strip->setBackgroundColor(ui::Color::clearColor());
        strip->setOpaque(false);
        strip->setScrollEnabled(true);
        strip->setAlwaysBounceVertical(false);
        strip->setShowsVerticalScrollIndicator(false);
        strip->setShowsHorizontalScrollIndicator(false);
        // Both strips have the page as data source and delegate; the callbacks that must tell them
        // apart compare the pointer they are given with the members.
        strip->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
        strip->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
        root->addSubview(strip);
    }
    // Programmes cannot be chosen; a tap counts in the channel strip alone.
    playBillMatrixView_->setAllowsSelection(false);

    // Builds one end box of the bill strip, stores its arrow in the member passed by reference and
    // returns the box. The arrow starts hidden until matrixViewDidScroll finds cells beyond that
    // end.
    auto arrowBox = [&](double x, std::shared_ptr<ui::ImageView>& arrow, bool turned) {
        auto box = std::make_shared<ui::View>(ui::Rect(x, stripTop, 30, kStripHeight));
        box->setBackgroundColor(palette::paleBackground());
        arrow = std::make_shared<ui::ImageView>(ui::Rect(12, 15, 10, 14));
        arrow->setImage(image("mp_odum_arrow.png"));
        // Our artwork points right: the left hint is the one turned.
        if (turned) {
            arrow->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
        }
        arrow->setHidden(true);
        box->addSubview(arrow);
        root->addSubview(box);
        return box;
    };
    leftArrowBox_ = arrowBox(0, leftArrow_, true);
    rightArrowBox_ = arrowBox(994, rightArrow_, false);

    // Lies on the last point of the 44-point bill strip and is added after it, so it is drawn over
    // the strip.
    separatorLine_ = std::make_shared<ui::View>(ui::Rect(0, stripTop + 43, 1024, 1));
    separatorLine_->setBackgroundColor(palette::brandBlue());
    root->addSubview(separatorLine_);

    // Belongs to the root view only outside full screen; resolutionAction moves it into the
    // control panel and back.
    resolutionButton_ = std::make_shared<ui::Button>(kResolutionFrame);
    resolutionButton_->setBackgroundColor(ui::Color::colorWithPatternImage(image("live_resolution_full.png")));
    onTouchUp(resolutionButton_, &NQLiveViewController::resolutionAction);
    resolutionButton_->setHidden(true);
    root->addSubview(resolutionButton_);

    backViewForFullScreenMode_ = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    backViewForFullScreenMode_->setBackgroundColor(ui::Color::blackColor());
    // Transparent instead of hidden, so that resolutionAction can fade it in. A fully transparent
    // view receives no touches, so the strips below stay usable.
    backViewForFullScreenMode_->setAlpha(0);
    root->addSubview(backViewForFullScreenMode_);

    bottomControlView_ = std::make_shared<ui::Button>(ui::Rect(0, 659, 1024, 109));
    auto panelBackground = std::make_shared<ui::ImageView>(ui::Rect(0, 3, 1024, 106));
    panelBackground->setImage(image("live_bottom_bg.png"));
    bottomControlView_->addSubview(panelBackground);
    bottomControlView_->setAlpha(0);
    layoutFullScreenControls();
    root->addSubview(bottomControlView_);

    tapView_ = std::make_shared<NQDoubleTapView>(ui::Rect(0, 64, 1024, kPlayerAreaHeight));
    tapView_->setDelegateTapView(ns::weakSelf<NQDoubleTapViewDelegate>(this));
    // Takes no taps yet; choosing another channel switches it off again until that channel plays.
    tapView_->setUserInteractionEnabled(false);
    root->addSubview(tapView_);

    startFlipLogo();
}

// Ties a member function to a button's tap. The cast gives nullptr for a sender that is not a
// button, and the page itself calls resolutionAction with nullptr, so an action should not count
// on its argument.
void NQLiveViewController::onTouchUp(const std::shared_ptr<ui::Button>& button,
                                     void (NQLiveViewController::*action)(ui::Button*)) {
    button->addTarget(
        ns::weakSelf(this),
        [this, action](ui::Control* control, const ui::Event*) { (this->*action)(dynamic_cast<ui::Button*>(control)); },
        ui::ControlEventTouchUpInside);
}

// Fills the control panel. The buttons and the volume bar are centred on y = 54, the middle of its
// 109 points, and the resolution button joins them on that line in full screen.
void NQLiveViewController::layoutFullScreenControls() {
    speedLabel_ = std::make_shared<ui::Label>(ui::Rect(10, 44, 80, 20));
    speedLabel_->setBackgroundColor(ui::Color::clearColor());
    speedLabel_->setTextColor(ui::Color::rgb255(136, 136, 136));
    speedLabel_->setFont(ui::Font::systemFont(13));
    bottomControlView_->addSubview(speedLabel_);

    playButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 58, 58));
    // Setting the centre moves the frame and keeps its size: 58 points around x = 512 reach from
    // 483 to 541.
    playButton_->setCenter({512, 54});
    // The normal state shows the pause picture and the selected state the play picture, so
    // clearing the selection, as a channel choice does, brings back the pause picture.
    playButton_->setBackgroundImageForState(image("mp_pause.png"), ui::ControlStateNormal);
    playButton_->setBackgroundImageForState(image("mp_play.png"), ui::ControlStateSelected);
    onTouchUp(playButton_, &NQLiveViewController::play);
    playButton_->setEnabled(false);
    bottomControlView_->addSubview(playButton_);

    changeVolumeButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 24, 24));
    changeVolumeButton_->setCenter({714, 54});
    changeVolumeButton_->setBackgroundImageForState(image("mp_volume0.png"), ui::ControlStateSelected);
    onTouchUp(changeVolumeButton_, &NQLiveViewController::changeVolumeButtonClicked);
    bottomControlView_->addSubview(changeVolumeButton_);
    changeVolumeImage();

    volumeBar_ = std::make_shared<NQVolumeBar>(ui::Rect(0, 0, 230, 60));
    volumeBar_->setCenter({849, 54});
    volumeBar_->setDelegateVolumeBar(ns::weakSelf<NQVolumeBarDelegate>(this));
    bottomControlView_->addSubview(volumeBar_);
}

void NQLiveViewController::addLoading() {
    // Noted before the base call, so that the spacing and font are set once, right after the base
    // has made the view. The type and the show call below run every time.
    const bool made = ltloadingView() != nullptr;
    SubCommonViewController::addLoading();
    if (!made && ltloadingView()) {
        ltloadingView()->setFTopSpace(64);
        ltloadingView()->setFBottomSpace(289);
        ltloadingView()->loadingLabel()->setFont(ui::Font::systemFont(18));
    }
    ltloadingView()->setLoadingType(12);
    ltloadingView()->show(false);
}

// The loading view is kept after use, so its place in a superview, not its existence, tells
// whether it is up. Both tap handlers do nothing while it is.
bool NQLiveViewController::isLoadingShown() const {
    return ltloadingView() && ltloadingView()->superview() != nullptr;
}

// Brought to the front because views added after it would cover it. The loading view is not
// touched here; didLoadChannelList and didFailBill take it down themselves before calling this.
void NQLiveViewController::showFailureView() {
    if (const auto& failed = viewRequestFail()) {
        failed->setHidden(false);
        view()->bringSubviewToFront(failed.get());
    }
}

// --- Loading the page ---

void NQLiveViewController::observeAdNotifications() {
    // reloadLivingData comes here on each appearance and each return to the foreground. Without
    // the flag the observers would pile up and one ad notification would be handled several times.
    if (observingAds_) {
        return;
    }
    observingAds_ = true;
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), kNQAdDidLoadNotification, nullptr,
                        [this](const ns::Notification& n) { adDidLoadNotification(n); });
    center->addObserver(ns::weakSelf(this), kNQAdDidFinishNotification, nullptr,
                        [this](const ns::Notification& n) { adDidFinishNotification(n); });
}

// Removes by name, so the observers registered in didMake stay. The flag has to be cleared too, or
// the next visit would register nothing.
void NQLiveViewController::stopObservingAdNotifications() {
    auto center = ns::NotificationCenter::shared();
    center->removeObserver(this, kNQAdDidLoadNotification);
    center->removeObserver(this, kNQAdDidFinishNotification);
    observingAds_ = false;
}

// The entry for each appearance and each return to the foreground. Without a ready bill it starts
// at the channel list, and the chain runs on through the bill to the channel information. With one
// it redraws the strips from what is held and asks only for the channel information, since the
// player was released on leaving.
void NQLiveViewController::reloadLivingData() {
    observeAdNotifications();
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        showFailureView();
        return;
    }
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    if (!billIsReady_) {
        addLoading();
        requestChannelList();
        return;
    }
    reloadStripsAfterBill();
    retryPlayCount_ = 0;
    requestChannelInfoWithAd(true);
}

void NQLiveViewController::reloadStripsAfterBill() {
    resolutionButton_->setHidden(false);
    playBillMatrixView_->reloadData();
    scrollBillToPlayingIndex();
    liveMatrixView_->reloadData();
    liveMatrixView_->setSelectedRowNumber(selectedIndex_);
    liveMatrixView_->slipToCurrentSelectIndexPathWithAnimated(true);
    // The reload rebuilt the strip from its start: bring the chosen channel back into view.
    liveMatrixView_->scrollToMatrixCellAtIndexPath(ns::IndexPath{0, selectedIndex_}, ui::TableViewScrollPosition::Top,
                                                   ui::TableViewScrollPosition::Middle, true);
}

// On a channel's first bill this runs before didLoadBill has worked out the new playingIndex_, so
// the index may still be that of the bill before. The range check covers a new list that is
// shorter.
void NQLiveViewController::scrollBillToPlayingIndex() {
    // With nothing on air (or no bill) the strip stays where it is.
    if (!liveBill_ || playingIndex_ < 0 || playingIndex_ >= static_cast<int>(liveBill_->liveItemList.size())) {
        return;
    }
    playBillMatrixView_->scrollToMatrixCellAtIndexPath(
        ns::IndexPath{0, playingIndex_}, ui::TableViewScrollPosition::Top, ui::TableViewScrollPosition::Middle, true);
}

void NQLiveViewController::requestChannelList() {
    // One handler serves two failure callbacks and the error callback. The error callback passes
    // over a cancelled request, so that it is neither shown nor recorded as a failure.
    auto failed = ns::guard(this, [this] {
        onRequestDataFailed();
        addPlayFailedStatistics(kFailureRequest);
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLiveChannels, {}, false, "GET", ns::Value(),
        ns::guard(this, [this](const ns::Value& body, const OptionalText&) { didLoadChannelList(body); }), [] {},
        failed, failed, ns::guard(this, [failed](const std::optional<net::Error>& error) mutable {
            if (!isCancelled(error)) {
                failed();
            }
        }));
}

// Picks the starting channel and goes on to its bill. An answer without a usable list ends in the
// failure view.
void NQLiveViewController::didLoadChannelList(const ns::Value& body) {
    auto list = NQJSONModel::modelWithJSON<LiveChannelListModel>(body);
    if (!list || list->data.empty()) {
        removeLoading();
        showFailureView();
        return;
    }
    liveChannelList_ = list;
    // A code that is not in the list gives -1, which the next check turns into the first channel
    // that maps. With other enter types the index of the earlier choice is kept.
    if (enterLiveType_ == 2) {
        selectedIndex_ = list->indexOfLiveChannelCode(firstChannelCode_);
    }
    // A kept index beyond a shorter list, or an entry that does not map, starts at the first channel that maps.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(list->data.size()) ||
        !list->data[static_cast<std::size_t>(selectedIndex_)]) {
        selectedIndex_ = 0;
        // For a list of none, none, B the index goes from 0 to 2. When no entry maps it reaches
        // the list's size, and the check after the loop shows the failure view.
        while (selectedIndex_ < static_cast<int>(list->data.size()) &&
               !list->data[static_cast<std::size_t>(selectedIndex_)]) {
            ++selectedIndex_;
        }
    }
    if (selectedIndex_ >= static_cast<int>(list->data.size())) {
        selectedIndex_ = 0;
        removeLoading();
        showFailureView();
        return;
    }
    currChannel_ = list->data[static_cast<std::size_t>(selectedIndex_)];
    // Makes didLoadBill treat the coming bill as the channel's first, also when an earlier bill is
    // still held.
    billIsReady_ = false;
    requestLiveBill();
}

// Serves both a channel's first bill and each tick of the bill timer; billIsReady_ tells the
// handlers which of the two has come back.
void NQLiveViewController::requestLiveBill() {
    addPlayStatisticsAndErrorAndRetryCount(kStageInit, 0, 0);
    if (!currChannel_) {
        return;
    }
    // The code is copied, so the answer can be compared with the channel current when it arrives.
    // If A is chosen and then B, the late answer for A finds B's code and is dropped.
    const std::string code = currChannel_->code;
    const auto chosen = [this, code] { return currChannel_ && currChannel_->code == code; };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLiveBill, {code, ""}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, chosen](const ns::Value& body, const OptionalText&) {
                      if (chosen()) {
                          didLoadBill(body);
                      }
                  }),
        [] {}, [] {}, [] {}, ns::guard(this, [this, chosen](const std::optional<net::Error>& error) {
            if (!isCancelled(error) && chosen()) {
                didFailBill();
            }
        }));
}

void NQLiveViewController::didFailBill() {
    // A refresh that fails keeps the bill shown and the channel playing; the next minute asks again.
    if (billIsReady_) {
        return;
    }
    ns::log::info("live: the bill of " + (currChannel_ ? currChannel_->code : std::string()) + " could not be loaded");
    removeLoading();
    showFailureView();
}

// A body that does not map replaces the bill with none: the bill strip then counts no cells and
// the index becomes -1.
void NQLiveViewController::didLoadBill(const ns::Value& body) {
    liveBill_ = NQJSONModel::modelWithJSON<LiveBillModel>(body);
    ns::log::debug("live: the bill of " + (currChannel_ ? currChannel_->code : std::string()) + " arrived, " +
                   std::to_string(liveBill_ ? liveBill_->liveItemList.size() : 0) + " programmes");
    if (!billIsReady_) {
        retryPlayCount_ = 0;
        // Asked for first: the strips reload while it is on its way.
        requestChannelInfoWithAd(true);
        reloadStripsAfterBill();
        // Set only after the first-bill work, so later answers skip this block and neither restart
        // the play nor scroll the channel strip.
        billIsReady_ = true;
        startBillTimerWithTiAction(kBillRefreshSeconds);
    }
    // The strip is reloaded and scrolled only when another programme goes on air, for example from
    // index 3 to 4. A refresh with the same index leaves the scroll position alone.
    const int index = liveBill_ ? liveBill_->getCurrentPlayingIndex() : -1;
    if (index != playingIndex_) {
        playingIndex_ = index;
        playBillMatrixView_->reloadData();
        scrollBillToPlayingIndex();
        updateNavTitle();
    }
}

// Keeps a running timer, with its interval and next tick, so repeated calls do not add up. A
// caller that wants a fresh period has to call stopBillTimer first.
void NQLiveViewController::startBillTimerWithTiAction(double seconds) {
    if (billTimer_) {
        return;
    }
    billTimer_ = ns::Timer::scheduled(seconds, true, ns::guard(this, [this] { requestLiveBill(); }));
}

void NQLiveViewController::stopBillTimer() {
    if (billTimer_ && billTimer_->isValid()) {
        billTimer_->invalidate();
    }
    // The reset is what lets startBillTimerWithTiAction make a new timer; one that was merely
    // invalidated would still make it return early.
    billTimer_.reset();
}

// Starts again from the channel list whatever billIsReady_ says; didLoadChannelList clears that
// flag once the list is there. Offline, the failure view stays up so that it can be tried again.
void NQLiveViewController::reloadFailRequestData() {
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        showFailureView();
        return;
    }
    if (viewRequestFail()) {
        viewRequestFail()->setHidden(true);
    }
    addLoading();
    requestChannelList();
}

// --- Strips ---

int NQLiveViewController::numberOfSectionsInMatrixView(NQMatrixViewEx*) {
    return 1;
}

// Entries that do not map are counted too, so a row number is also the index into the list, as
// selectedIndex_ and playingIndex_ require.
int NQLiveViewController::matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int) {
    if (matrixView == playBillMatrixView_.get()) {
        return liveBill_ ? static_cast<int>(liveBill_->liveItemList.size()) : 0;
    }
    return liveChannelList_ ? static_cast<int>(liveChannelList_->data.size()) : 0;
}

namespace {

// Measures with a label that is never shown. Its font must match the one NQLiveBillCell sets, 18
// points, or the frames computed from it would not fit the text. The wide limit keeps the text
// from wrapping.
ui::Size billTextSize(const std::string& text) {
    ui::Label measure{ui::Rect()};
    measure.setFont(ui::Font::systemFont(kBillFontSize));
    measure.setText(text);
    return measure.sizeThatFits({10000, 10000});
}

} // namespace

// Fills a reused or new cell for either strip. A row beyond the list, or an entry that does not
// map, gives a cell with empty text.
std::shared_ptr<ui::TableViewCell> NQLiveViewController::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixViewEx* matrixView, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (matrixView == playBillMatrixView_.get()) {
        auto cell = std::dynamic_pointer_cast<NQLiveBillCell>(
            sectionTableView->dequeueReusableCellWithIdentifier(NQLiveBillCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<NQLiveBillCell>(ui::TableViewCellStyle::Default, NQLiveBillCell::kReuseIdentifier);
        }
        const auto item = liveBill_ && row < liveBill_->liveItemList.size() ? liveBill_->liveItemList[row] : nullptr;
        const std::string text = item ? item->getLiveItemTitle() : std::string();
        const ui::Size size = billTextSize(text);
        cell->billLabel()->setText(text);
        // For a text 22 points high the label starts at (46 - 22) / 2 = 12 and ends at 34. The
        // underline then runs from 39 to 43, just above the separator line.
        cell->billLabel()->setFrame(ui::Rect(10, (46 - size.height) / 2, size.width, size.height));
        const bool onAir = item && item->isplay;
        cell->billLabel()->setTextColor(onAir ? palette::brandBlue() : palette::darkText());
        const ui::Rect label = cell->billLabel()->frame();
        cell->underLine()->setFrame(ui::Rect(0, label.origin.y + label.size.height + 5, size.width + 20, 4));
        // Set in both directions, because a reused cell still carries the state of the programme
        // it showed before.
        cell->underLine()->setHidden(!onAir);
        cell->setBackgroundColor(ui::Color::clearColor());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<NQLiveCell>(
        sectionTableView->dequeueReusableCellWithIdentifier(NQLiveCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<NQLiveCell>(ui::TableViewCellStyle::Default, NQLiveCell::kReuseIdentifier);
    }
    const auto channel =
        liveChannelList_ && row < liveChannelList_->data.size() ? liveChannelList_->data[row] : nullptr;
    const bool selected = indexPath.row == selectedIndex_;
    // An entry that does not map shows an empty cell.
    cell->liveIconView()->setImage(nullptr);
    // The logo was cleared just before, so a reused cell does not keep its former channel's
    // picture while this one loads.
    if (channel) {
        cell->liveIconView()->setImageWithURL(channel->icon);
    }
    cell->liveLable()->setText(channel ? channel->name : std::string());
    cell->liveLable()->setTextColor(selected ? palette::brandBlue() : palette::darkText());
    cell->highlightImageView()->setHidden(!selected);
    cell->setBackgroundColor(ui::Color::clearColor());
    return cell;
}

// Channel cells share one width. A bill cell takes the measured text plus 15: for a text of 100
// that is 115, with the label from 10 to 110 and 5 points left after it.
double NQLiveViewController::matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView,
                                                                   ns::IndexPath indexPath) {
    if (matrixView != playBillMatrixView_.get()) {
        return kChannelCellWidth;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    const auto item = liveBill_ && row < liveBill_->liveItemList.size() ? liveBill_->liveItemList[row] : nullptr;
    return billTextSize(item ? item->getLiveItemTitle() : std::string()).width + 15;
}

double NQLiveViewController::matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath) {
    return matrixView->frame().size.height;
}

// Changes the channel in a fixed order: end the old play, drop what is still on its way for it,
// repaint the two cells, then ask for the new bill. Taps on the channel already chosen do nothing.
void NQLiveViewController::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) {
    if (matrixView != liveMatrixView_.get() || indexPath.row == selectedIndex_ || !liveChannelList_) {
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An entry that does not map never becomes the current channel.
    if (row >= liveChannelList_->data.size() || !liveChannelList_->data[row]) {
        return;
    }
    // Checked before anything is released, so offline the present channel stays chosen and its
    // player is kept.
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        showFailureView();
        return;
    }
    // The record of the ended play goes out before the player is released, as in the other places
    // that end a play.
    playDataStatisticsErr(2, 0);
    releasePlayer();
    // The next player's core is made while the bill, the channel information and the dispatch are asked for.
    media::MoviePlayerController::prepareCore();
    dropChannelAnswers();
    removeFrontAd(); // one still being asked for belongs to the channel before

    // A cell scrolled out of view may not exist, and the cast then gives none. Such a cell gets
    // its look from selectedIndex_ when it is next filled.
    if (auto old = std::dynamic_pointer_cast<NQLiveCell>(
            liveMatrixView_->matrixCellForRowAtIndexPath(ns::IndexPath{0, selectedIndex_}))) {
        old->highlightImageView()->setHidden(true);
        old->liveLable()->setTextColor(palette::darkText());
        old->setNeedsDisplay();
    }
    // Changed only after the old cell has been repainted, since that cell is found through this
    // index.
    selectedIndex_ = indexPath.row;
    currChannel_ = liveChannelList_->data[row];
    if (auto fresh = std::dynamic_pointer_cast<NQLiveCell>(liveMatrixView_->matrixCellForRowAtIndexPath(indexPath))) {
        fresh->highlightImageView()->setHidden(false);
        fresh->liveLable()->setTextColor(palette::brandBlue());
        fresh->setNeedsDisplay();
    }

    addLoading();
    tapView_->setUserInteractionEnabled(false);
    // Without the stop, didLoadBill could not start a new timer, and the first refresh for this
    // channel would follow the old channel's ticks.
    stopBillTimer();
    // Makes the coming bill a first one, which asks for the channel information and so starts the
    // play.
    billIsReady_ = false;
    requestLiveBill();
    playButton_->setSelected(false);
    liveMatrixView_->scrollToMatrixCellAtIndexPath(indexPath, ui::TableViewScrollPosition::Top,
                                                   ui::TableViewScrollPosition::Middle, true);
}

// The left arrow shows while the first programme begins left of 0, the right one while the last
// ends beyond the view's width. In a strip 964 wide, a last cell ending at 1000 shows the right
// arrow and one ending at 964 hides it.
void NQLiveViewController::matrixViewDidScroll(ui::ScrollView* scrollView) {
    if (!liveBill_ || liveBill_->liveItemList.empty() || !scrollView) {
        return;
    }
    const ui::Rect first = playBillMatrixView_->rectForMatrixRowAtIndexPath(ns::IndexPath{0, 0});
    const int last = static_cast<int>(liveBill_->liveItemList.size()) - 1;
    const ui::Rect end = playBillMatrixView_->rectForMatrixRowAtIndexPath(ns::IndexPath{0, last});
    leftArrow_->setHidden(first.origin.x >= 0);
    rightArrow_->setHidden(end.origin.x + end.size.width <= scrollView->frame().size.width);
}

// --- Full screen, title and taps ---

void NQLiveViewController::resolutionAction(ui::Button*) {
    isFullScreen_ = !isFullScreen_;
    // The direction is copied for the two blocks below, so the completion finishes this change
    // even when isFullScreen_ has been turned again in the meantime.
    const bool entering = isFullScreen_;
    ui::View::animate(
        kFullScreenAnimation,
        ns::guard(this,
                  [this, entering] {
                      // Out of sight while the frames move, because the completion puts the button
                      // under another parent; it reappears there.
                      resolutionButton_->setAlpha(0);
                      if (moviePlayer_) {
                          moviePlayer_->view()->setFrame(entering ? kFullPlayerFrame : kNormalPlayerFrame);
                          if (entering) {
                              moviePlayer_->view()->setCenter({512, 384});
                          }
                      }
                      playBillMatrixView_->setAlpha(entering ? 0 : 1);
                      liveMatrixView_->setAlpha(entering ? 0 : 1);
                      bottomControlView_->setAlpha(entering ? 1 : 0);
                      backViewForFullScreenMode_->setAlpha(entering ? 1 : 0);
                      resolutionButton_->setBackgroundColor(ui::Color::colorWithPatternImage(
                          image(entering ? "live_resolution_half.png" : "live_resolution_full.png")));
                      ViewControllerNavManager::hideTabBar(entering);
                  }),
        ns::guard(this, [this, entering](bool) {
            resolutionButton_->setAlpha(1);
            auto app = ui::Application::shared();
            if (entering) {
                // Inside the panel the button fades and hides with it. Its centre (999, 54) is in
                // the panel's coordinates, so it spans 981 to 1017.
                resolutionButton_->removeFromSuperview();
                resolutionButton_->setFrame(kResolutionFrame);
                resolutionButton_->setCenter({999, 54});
                bottomControlView_->addSubview(resolutionButton_);
                // Ends at 64 + 590 = 654, above the control panel that begins at 659, so the tap
                // view does not take the panel's touches.
                tapView_->setFrame(ui::Rect(0, 64, 1024, 590));
                // No refresh is asked for in full screen, where the strips are invisible; leaving
                // it starts the timer again.
                stopBillTimer();
                updateNavTitle();
                showTopBarFullScrren(true);
                if (historyView()) {
                    historyViewClose();
                }
            } else {
                updateNavTitle();
                resolutionButton_->removeFromSuperview();
                resolutionButton_->setFrame(kResolutionFrame);
                view()->addSubview(resolutionButton_);
                tapView_->setFrame(ui::Rect(0, 64, 1024, kPlayerAreaHeight));
                startBillTimerWithTiAction(kBillRefreshSeconds);
                showTopBarFullScrren(false);
            }
            if (fromSystem7()) {
                app->setStatusBarStyle(entering ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default);
                setNeedsStatusBarAppearanceUpdate();
            }
        }));
}

// Its button is visible only in full screen, so the toggle here means leaving it.
void NQLiveViewController::back(ui::Button*) {
    resolutionAction(nullptr);
}

void NQLiveViewController::showTopBarFullScrren(bool fullScreen) {
    // topBarItemsShown_ matches this list by position, so entering and leaving must use the same
    // order. An item that does not exist is noted as not shown.
    const std::vector<std::shared_ptr<ui::View>> items = {channelLbl(),   imageLogo(),      logoBtn(),  searchBtn(),
                                                          recordButton(), moreProductBtn(), myqiroBtn()};
    if (fullScreen) {
        // Remember what the base itself keeps hidden (the recommended-apps button outside review mode), so that
        // leaving full screen shows only what was shown.
        if (topBarItemsShown_.empty()) {
            for (const auto& item : items) {
                topBarItemsShown_.push_back(item && !item->isHidden());
            }
        }
        for (const auto& item : items) {
            if (item) {
                item->setHidden(true);
            }
        }
    } else if (!topBarItemsShown_.empty()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] && topBarItemsShown_[i]) {
                items[i]->setHidden(false);
            }
        }
        // An empty list means nothing is noted, which lets the next entry take a new note.
        topBarItemsShown_.clear();
    }
    btnBack_->setHidden(!fullScreen);
    lblTitle_->setHidden(!fullScreen);
}

// Depends on isFullScreen_, the current bill and playingIndex_, so it is called after each of the
// first and last changes.
void NQLiveViewController::updateNavTitle() {
    if (!isFullScreen_) {
        lblTitle_->setTextColor(palette::darkText());
        lblTitle_->setText(kTitle);
        return;
    }
    // Body text on the light bar. With nothing on air the title names the channel alone.
    lblTitle_->setTextColor(palette::darkText());
    // The conditional yields a temporary list, which the const reference keeps alive to the end of
    // the method; without a bill it is empty.
    const auto& items = liveBill_ ? liveBill_->liveItemList : LiveModelList<LiveItem>();
    const auto item = playingIndex_ >= 0 && playingIndex_ < static_cast<int>(items.size())
                          ? items[static_cast<std::size_t>(playingIndex_)]
                          : nullptr;
    // A programme that does not map is none here and falls back to the channel's name, like an
    // index of -1.
    if (item) {
        lblTitle_->setText(std::string(kNowPlayingFormat) + item->name);
    } else {
        lblTitle_->setText(currChannel_ ? currChannel_->name : std::string(kTitle));
    }
}

// Outside full screen a tap enters it; inside, a tap hides or shows the controls.
void NQLiveViewController::singleTap(NQDoubleTapView*) {
    if (isLoadingShown()) {
        return;
    }
    if (!isFullScreen_) {
        resolutionAction(nullptr);
        return;
    }
    ui::View::animate(0, ns::guard(this, [this] {
                          // The panel's state alone decides, and the top bar and status bar follow
                          // it, so they cannot get out of step here.
                          const bool hide = !bottomControlView_->isHidden();
                          bottomControlView_->setHidden(hide);
                          topBar()->setHidden(hide);
                          auto app = ui::Application::shared();
                          app->setStatusBarHidden(hide);
                          if (auto window = app->keyWindow()) {
                              window->setBackgroundColor(
                                  hide ? ui::Color::blackColor()
                                       : ui::Color::colorWithPatternImage(image("Default_background.png")));
                          }
                      }));
}

void NQLiveViewController::doubleTap(NQDoubleTapView*) {
    if (isLoadingShown()) {
        return;
    }
    // A single tap may have hidden these. Hiding is separate from the alpha that resolutionAction
    // changes, so without this the top bar would stay hidden after leaving full screen, and the
    // panel on the next entry.
    topBar()->setHidden(false);
    bottomControlView_->setHidden(false);
    ui::Application::shared()->setStatusBarHidden(false);
    resolutionAction(nullptr);
}

// --- Life cycle ---

void NQLiveViewController::viewWillAppear(bool animated) {
    SubCommonViewController::viewWillAppear(animated);
    auto app = ui::Application::shared();
    if (fromSystem7()) {
        app->setStatusBarStyle(ui::StatusBarStyle::Default);
        setNeedsStatusBarAppearanceUpdate();
    } else {
        app->setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    }
    isViewActive_ = true;
    reloadLivingData();
}

void NQLiveViewController::viewWillDisappear(bool animated) {
    SubCommonViewController::viewWillDisappear(animated);
    ui::Application::shared()->setStatusBarStyle(fromSystem7() ? ui::StatusBarStyle::Default
                                                               : ui::StatusBarStyle::BlackOpaque);
    doWithViewWillDisappear();
}

// The manager is told even when no ad view is held, since an ad may still be loading.
void NQLiveViewController::removeFrontAd() {
    NQAdvertiseManager::sharedManager()->removeAdWithType(kLiveFrontAdType);
    if (adViewLiving_) {
        adViewLiving_->removeFromSuperview();
    }
    adViewLiving_.reset();
}

// Ends a visit, either by navigation or because a movie player covers the page. billIsReady_ is
// kept, so coming back takes the short way through reloadLivingData.
void NQLiveViewController::doWithViewWillDisappear() {
    if (isFullScreen_) {
        // Comes before the rest so that the toggle still finds the player and can give it back its
        // normal frame.
        resolutionAction(nullptr);
    }
    isViewActive_ = false;
    // The code given from outside has served; later lists keep the channel chosen last.
    enterLiveType_ = 1;
    removeLoading();
    playDataStatisticsErr(2, 0);
    releasePlayer();
    dropChannelAnswers();
    stopBillTimer();
    ViewControllerNavManager::hideTabBar(false);
    stopObservingAdNotifications();
    removeFrontAd();
}

// Only a page that was on screen reloads, and not while a movie player covers it.
void NQLiveViewController::applicationDidBecomeActive() {
    if (isViewActive_ && !isMoviePlayerShowing_) {
        reloadLivingData();
    }
}

// Releases what a departure does but keeps isViewActive_, the ad observers and the enter type:
// applicationDidBecomeActive relies on that flag to start the page again.
void NQLiveViewController::applicationWillResignActive() {
    if (!isViewActive_) {
        return;
    }
    if (isFullScreen_) {
        resolutionAction(nullptr);
    }
    removeLoading();
    playDataStatisticsErr(2, 0);
    releasePlayer();
    dropChannelAnswers();
    stopBillTimer();
    removeFrontAd();
}

void NQLiveViewController::viewShowDisApperByPlayingNotification(const ns::Notification& notification) {
    // The sender may pass a boolean or the text "1"; both mean that a player is showing.
    isMoviePlayerShowing_ = notification.object.boolValue() || notification.object.text() == "1";
    if (isMoviePlayerShowing_) {
        // Only a page on screen has a play to end: the tab bar's unseen live page sends no records of one.
        if (isViewActive_) {
            doWithViewWillDisappear();
        }
        return;
    }
    // The live page is the tab shown now when its navigator is the one the root tab bar shows.
    const auto shown = ViewControllerNavManager::shownNavigator();
    if (shown && shown == navigationController() && shown->topViewController().get() == this) {
        // Undoes doWithViewWillDisappear: the page is marked active again and loads its data,
        // which starts a new play.
        viewWillAppear(false);
    }
}
