/*
 * Gives a tab page its top bar buttons, its load failure view, the shared play history and the
 * login pop-up. loadView creates them all, and resetButtonsFrame places the buttons again at each
 * appearance and rotation. The search, my page and recommended apps buttons go through openPage,
 * which closes the history, checks the network and pushes the page. The history view is borrowed
 * from a provider and calls back here to play a record, log in or report its closing. A successful
 * login returns through NQLoginViewControllerDidSuccess, which closes the pop-up and refreshes an
 * open history.
 */
#include "Player/code/PageBase/SubCommonViewController.h"

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/NQCustomPopViewWithNavigator.h"
#include "Player/code/PageBase/NQHistoryViewBase.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Toolbar.h"
#include "statistics/NQDataCenter.h"
#include "ui/Palette.h"

namespace {

constexpr double kButtonWidth = 80;
// Distance between the left edges of neighbouring buttons; with a width of 80 it leaves a gap of
// 20.
constexpr double kButtonStep = 100;
constexpr double kFailWidth = 290;
constexpr double kFailHeight = 50;
constexpr double kPopWidth = 697;
constexpr double kPopHeight = 603;
constexpr double kPageWidth = 1024;
constexpr double kPageHeight = 768;
constexpr int kActionCategory = 35;

} // namespace

SubCommonViewController::SubCommonViewController() = default;

SubCommonViewController::~SubCommonViewController() {
    ns::NotificationCenter::shared()->removeObserver(this);
    // The shared history view holds its delegate weakly and may serve another page by now: it is left alone.
    ns::RunLoop::main().cancelPerforms(this);
}

void SubCommonViewController::loadView() {
    CommonViewController::loadView();
    auto bar = topBar();
    const double W = bar->bounds().width();
    const double H = bar->bounds().height();
    const auto owner = ns::weakSelf(this);

    channelLbl_ = std::make_shared<ui::Label>(ui::Rect(90, 8, 105, 30));
    channelLbl_->setBackgroundColor(ui::Color());
    channelLbl_->setTextColor(palette::darkText());
    channelLbl_->setFont(ui::Font::boldSystemFont(18));
    channelLbl_->setHidden(true);
    bar->addSubview(channelLbl_);

    // Takes the handler as a member pointer, so all the bar buttons share one wiring. The cast
    // gives the handler a null button if the sender is of another type, which popHistoryView
    // checks.
    auto makeButton = [&](const char* title, const char* normal, const char* highlighted, bool redWhenHighlighted,
                          void (SubCommonViewController::*action)(ui::Button*)) {
        auto button = std::make_shared<ui::Button>(ui::Rect());
        button->setBackgroundColor(ui::Color());
        button->setTitleForState(std::string(title), ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        button->setTitleColorForState(palette::darkText(), ui::ControlStateNormal);
        if (redWhenHighlighted) {
            button->setTitleColorForState(palette::brandRed(), ui::ControlStateHighlighted);
        }
        button->setImageForState(ui::Image::imageNamed(normal), ui::ControlStateNormal);
        button->setImageForState(ui::Image::imageNamed(highlighted), ui::ControlStateHighlighted);
        button->addTarget(
            owner,
            ns::guard(this, [this, action](ui::Control* sender,
                                           const ui::Event*) { (this->*action)(dynamic_cast<ui::Button*>(sender)); }),
            ui::ControlEventTouchUpInside);
        bar->addSubview(button);
        return button;
    };
    moreProductBtn_ = makeButton("应用", "index_soft_normal.png", "index_soft_select.png", false,
                                 &SubCommonViewController::recommand);
    // Hidden only until resetButtonsFrame, further down, asks the setting whether the button is
    // wanted.
    moreProductBtn_->setHidden(true);
    myqiroBtn_ = makeButton("我的", "qiro_normal.png", "qiro_click.png", true, &SubCommonViewController::myqiro);
    myqiroBtn_->setFrame(ui::Rect(W - 300, 0, kButtonWidth, H));
    searchBtn_ = makeButton("搜索", "default_search.png", "default_search_select.png", true,
                            &SubCommonViewController::navToSearchView);
    searchBtn_->setFrame(ui::Rect(W - 200, 0, kButtonWidth, H));
    recordButton_ =
        makeButton("看过", "index_record", "index_record_selected.png", true, &SubCommonViewController::popHistoryView);
    recordButton_->setFrame(ui::Rect(W - 110, 0, kButtonWidth, H));
    // popHistoryView ignores a sender without this tag.
    recordButton_->setTag(kRecordButtonTag);
    // Selected while the history view is open for this page.
    recordButton_->setTitleColorForState(palette::brandRed(), ui::ControlStateSelected);
    recordButton_->setImageForState(ui::Image::imageNamed("index_record_selected.png"), ui::ControlStateSelected);
    searchBtn_->setHidden(false);
    recordButton_->setHidden(false);
    myqiroBtn_->setHidden(false);

    if (auto navigator = navigationController()) {
        navigator->setNavigationBarHidden(true);
    }

    loadRequestFailView();

    bottomLine_ = std::make_shared<ui::View>(ui::Rect(0, H - 1, W, 1));
    bottomLine_->setBackgroundColor(palette::brandBlue());
    bar->addSubview(bottomLine_);
    // Added after the blue line, so it is drawn over that line's right end. Its frame is set by
    // resetButtonsFrame.
    separatorRedLine_ = std::make_shared<ui::View>(ui::Rect());
    separatorRedLine_->setBackgroundColor(palette::brandRed());
    bar->addSubview(separatorRedLine_);

    // Has to come after the buttons and the red line are made: it checks only the bar and the
    // search button and uses the others unchecked.
    resetButtonsFrame();

    auto center = ns::NotificationCenter::shared();
    // These keep the red point current while the page is loaded; viewWillAppear asks the setting
    // for changes made before that.
    center->addObserver(owner, kShowVipExpireNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { showVIPExpireRedPoint(); }));
    center->addObserver(owner, kRemoveVipExpireNotification, nullptr,
                        ns::guard(this, [this](const ns::Notification&) { removeVIPExpireRedPoint(); }));

    // Made once here and used again for every login, so showLoginPopView must not run before the
    // view is loaded.
    popViewWithNavigator_ = std::make_shared<NQCustomPopViewWithNavigator>(ui::Rect(0, 0, kPopWidth, kPopHeight));
}

void SubCommonViewController::viewWillAppear(bool animated) {
    CommonViewController::viewWillAppear(animated);
    willAnimateRotationToInterfaceOrientation(interfaceOrientation(), 0);
    // A false answer leaves a point that is already there; it goes only with the remove
    // notification.
    if (SettingManager::getIsNeedShowVipExpireRedPoint()) {
        showVIPExpireRedPoint();
    }
}

void SubCommonViewController::viewWillDisappear(bool animated) {
    CommonViewController::viewWillDisappear(animated);
    // The history view is shared and not part of this page's view, so it is closed when the page
    // leaves.
    closeHistoryView();
}

void SubCommonViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                        double duration) {
    CommonViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    resetButtonsFrame();
    // The pointer is kept after the history closes, so this also runs for a history that was
    // opened earlier and is closed now.
    if (historyView_) {
        historyView_->setViewTransform();
    }
}

// Places the buttons from the right edge. With W at 1024 the record button is at 914, search at
// 824, my page at 724 and the apps button at 624. The red line starts 10 points left of the
// leftmost button: at 714 without the apps button, at 614 with it.
void SubCommonViewController::resetButtonsFrame() {
    auto bar = topBar();
    if (!bar || !searchBtn_) {
        return;
    }
    const double W = bar->bounds().width();
    const double H = bar->bounds().height();
    // A hidden record button keeps its old frame, and the others do not move up to fill its place.
    if (!recordButton_->isHidden()) {
        recordButton_->setFrame(ui::Rect(W - 110, 0, kButtonWidth, H));
    }
    searchBtn_->setFrame(ui::Rect(W - 200, 0, kButtonWidth, H));
    myqiroBtn_->setFrame(ui::Rect(searchBtn_->frame().origin.x - kButtonStep, 0, kButtonWidth, H));
    // Asked again each time: a change of the switch shows at the next appearance or rotation.
    moreProductBtn_->setHidden(SettingManager::isHideRecommendAppPage());
    if (moreProductBtn_->isHidden()) {
        moreProductBtn_->setFrame(ui::Rect());
        separatorRedLine_->setFrame(ui::Rect(W - 310, H - 1, 310, 1));
    } else {
        moreProductBtn_->setFrame(ui::Rect(myqiroBtn_->frame().origin.x - kButtonStep, 0, kButtonWidth, H));
        separatorRedLine_->setFrame(ui::Rect(W - 410, H - 1, 410, 1));
    }
}

// Centres the box on a 1024 by 768 page and lifts it by 20 points: x is (1024 - 290) / 2 = 367 and
// y is (768 - 50) / 2 - 20 = 339. It starts hidden.
void SubCommonViewController::loadRequestFailView() {
    viewRequestFail_ = std::make_shared<ui::View>(
        ui::Rect((kPageWidth - kFailWidth) / 2, (kPageHeight - kFailHeight) / 2 - 20, kFailWidth, kFailHeight));
    viewRequestFail_->setBackgroundColor(ui::Color());
    viewRequestFail_->setHidden(true);

    auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
    picture->setImage(ui::Image::imageNamed("common_nodata_tips.png"));
    viewRequestFail_->addSubview(picture);

    auto text = std::make_shared<ui::Label>(ui::Rect(55, 0, 160, 50));
    text->setBackgroundColor(ui::Color());
    text->setFont(ui::Font::systemFont(20));
    text->setTextAlignment(ui::TextAlignment::Left);
    text->setTextColor(ui::Color::rgb255(166, 166, 166));
    text->setText(AlertTexts::kLoadFailedText);
    viewRequestFail_->addSubview(text);

    // A button that already exists is used again, so its tap handler is not added a second time.
    if (!reloadBtn_) {
        reloadBtn_ = std::make_shared<ui::Button>(ui::Rect(213, 0, 100, 50));
        reloadBtn_->setTitleForState(std::string(AlertTexts::kReloadText), ui::ControlStateNormal);
        reloadBtn_->setTitleColorForState(palette::brandRed(), ui::ControlStateNormal);
        reloadBtn_->titleLabel()->setFont(ui::Font::systemFont(24));
        reloadBtn_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { reloadFailRequestData(); },
            ui::ControlEventTouchUpInside);
    }
    viewRequestFail_->addSubview(reloadBtn_);
    view()->addSubview(viewRequestFail_);
}

void SubCommonViewController::closeHistoryView() {
    if (historyView_) {
        historyView_->close(false);
    }
}

// Opens the shared history for this page, or closes it if another page still has it open. The tap
// is counted before anything else, so it is recorded even when no history is available.
void SubCommonViewController::popHistoryView(ui::Button* sender) {
    if (!sender || sender->tag() != kRecordButtonTag) {
        return;
    }
    addStatisticsWithPosition(kPositionHistory);
    if (historyView_ && historyView_->isShowing()) {
        // The provider may return this same object again, which is why isShowing is asked once
        // more further down.
        historyView_->close(false);
    }
    // Both an empty provider and one that returns null end in the warning, with historyView_ left
    // as it was.
    auto& provider = ViewControllerNavManager::targets().sharedHistoryView;
    auto shared = provider ? provider() : nullptr;
    if (!shared) {
        ns::log::warning("navigation: the play history is not available");
        return;
    }
    historyView_ = shared;
    // There is one view for several pages, so from here on its callbacks come to this page and no
    // longer to the one that used it before.
    historyView_->setDelegate(std::static_pointer_cast<SubCommonViewController>(shared_from_this()));
    if (historyView_->isShowing()) {
        // Still open for another page: this tap only closes it.
        historyView_->close(false);
        return;
    }
    // Refreshed before it is shown, so it comes up with current records; the true flag makes it
    // leave edit mode.
    historyView_->refreshWithAnimatedFirstOpenedFlag(false, true);
    historyView_->show(true);
    // Taken back by historyViewClose.
    recordButton_->setSelected(true);
}

// The shared way to another page. The order matters: without a network the user is told and
// nothing is counted or built, while a missing page is still counted before the warning is logged.
void SubCommonViewController::openPage(const std::function<std::shared_ptr<ui::ViewController>()>& factory,
                                       int statisticsPosition, const char* what) {
    closeHistoryView();
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    // Zero means the opening is not counted, as recommand asks.
    if (statisticsPosition > 0) {
        addStatisticsWithPosition(statisticsPosition);
    }
    auto page = factory ? factory() : nullptr;
    if (!page) {
        ns::log::warning(std::string("navigation: ") + what + " is not available");
        return;
    }
    if (auto navigator = navigationController()) {
        navigator->pushViewController(page, true);
    }
    ns::NotificationCenter::shared()->post(kHideVIPExpirePromptViewNotification);
}

void SubCommonViewController::navToSearchView(ui::Button*) {
    auto& factory = ViewControllerNavManager::targets().makeSearchPage;
    std::string entry = title();
    // Capturing the factory by reference is enough because openPage runs the closure before it
    // returns. An empty factory gives null, which openPage reports.
    openPage([&factory, entry]() -> std::shared_ptr<ui::ViewController> { return factory ? factory(entry) : nullptr; },
             kPositionSearch, "the search page");
}

void SubCommonViewController::myqiro(ui::Button*) {
    openPage(ViewControllerNavManager::targets().makeMyPage, kPositionMyPage, "the my page");
}

void SubCommonViewController::recommand(ui::Button*) {
    openPage(ViewControllerNavManager::targets().makeExchangeAppPage, 0, "the recommended apps page");
}

void SubCommonViewController::showLoginPopView() {
    auto& factory = ViewControllerNavManager::targets().makeLoginPage;
    // The login page gets this object to report to, so success comes back through
    // NQLoginViewControllerDidSuccess.
    auto page = factory ? factory(std::static_pointer_cast<SubCommonViewController>(shared_from_this())) : nullptr;
    if (!page) {
        ns::log::warning("navigation: the login page is not available");
        return;
    }
    popViewWithNavigator_->showWithRootViewControllerWithAnimated(page, true);
}

void SubCommonViewController::showVIPExpireRedPoint() {
    // Both viewWillAppear and the notification can ask for the point; the tag test keeps it to
    // one.
    if (!myqiroBtn_ || myqiroBtn_->viewWithTag(kRedPointTag)) {
        return;
    }
    auto picture = ui::Image::imageNamed("vip_prompt_red_point");
    // Without the picture the view has no size, yet it still carries the tag, so the test above
    // and the removal keep working.
    ui::Size size = picture ? picture->size() : ui::Size{0, 0};
    auto point = std::make_shared<ui::ImageView>(ui::Rect(32, 10, size.width, size.height));
    point->setImage(picture);
    point->setTag(kRedPointTag);
    myqiroBtn_->addSubview(point);
}

void SubCommonViewController::removeVIPExpireRedPoint() {
    if (!myqiroBtn_) {
        return;
    }
    for (const auto& child : myqiroBtn_->subviews()) {
        if (child->tag() == kRedPointTag) {
            child->removeFromSuperview();
            // Leaves the loop at once, because removing the child may change the list being
            // walked; showVIPExpireRedPoint adds no second point.
            return;
        }
    }
}

void SubCommonViewController::addStatisticsWithPosition(int position) {
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(kActionCategory, position, "", -1, "", true);
}

// Closes the history first, so that it does not stay over the player. The video type and the play
// position are not handed on.
void SubCommonViewController::playWithMovieTypeAndPidAndVTypeAndTitleAndVidAndOffset(
    const std::string& movieType, const std::string& pid, int /*vType*/, const std::string& title,
    const std::string& vid, int /*offset*/) {
    closeHistoryView();
    ViewControllerNavManager::navToMoviePlayerWithAlbumIdWithAlbumTypeWithVidWithVideoTitleAndPlayFrom(
        pid, movieType, vid, title, kHistoryPlayFrom);
}

void SubCommonViewController::historyViewClose() {
    if (recordButton_) {
        recordButton_->setSelected(false);
    }
}

// The history is not closed here, so it can still be open when the login succeeds; that case is
// handled there.
void SubCommonViewController::loginButtonClicked() {
    showLoginPopView();
}

// The order is: close the login pop-up, announce the login, schedule the tip, then deal with an
// open history. By then observers of the login notification have been told.
void SubCommonViewController::NQLoginViewControllerDidSuccess() {
    popViewWithNavigator_->close(true);
    ns::NotificationCenter::shared()->post(kUserLoginSuccessNotification);
    // Looked up now and copied into the closure, so the delayed call does not need the message
    // manager.
    std::string tip = NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(kLoginSuccessTipAlertId);
    ns::RunLoop::main().performAfter(kLoginTipDelay, {this, "showTip", {}},
                                     ns::guard(this, [this, tip] { showTip(tip); }));
    if (historyView_ && historyView_->isShowing()) {
        // Closed and opened again, refreshed with the records of the user who just logged in.
        popHistoryView(recordButton_.get());
        popHistoryView(recordButton_.get());
    }
}
