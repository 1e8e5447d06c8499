// The home page's prompts: the membership-expiry banner (or the login invitation), the first-page pop-up and
// the end of the boot screen.
#include "Player/code/Catalogue/IndexViewController.h"
#include "Player/code/Membership/NQVIPExpirePromptView.h"
#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Toolbar.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/LoadingView.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

// Turns the remaining membership time into a banner, a red point or neither, and times the banner
// against the end of the boot screen and the lifting of the loading cover. A check answered before
// the boot end leaves isNeedShowVipExpirePrompt_ for indexShowFinishedNotification; once
// isBootingFinished_ is set, didGetUserInfo shows the banner itself. Both go through
// showVIPExpirePromptView, which puts the banner off through vipPromptAwaitsCover_ while the cover
// is up, and removeLoading then shows it. The hide timer runs under one run-loop key, by which a
// banner taken down early cancels it. The first-page pop-up depends on the boot end and the home
// answer, not on membership.
constexpr double kAppearSeconds = 0.5;
constexpr double kDisappearSeconds = 0.2;
constexpr double kBannerWidth = 350;
constexpr double kBannerHeight = 48;
constexpr double kSecondsPerDay = 86400;

// The integer of a text of seconds; none for a text that holds no whole number. 64 bits, so a large value
// neither overflows nor loses its sign.
std::optional<std::int64_t> seconds(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* first = text.data() + start;
    // std::from_chars accepts a minus sign but no plus sign or leading blanks, so both are stepped
    // over first. Text after the digits is ignored: " +3600.5" gives 3600.
    if (*first == '+') {
        ++first;
    }
    auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // A number beyond 64 bits also ends here, as an out-of-range error, and counts as no number.
    if (error != std::errc() || end == first) {
        return std::nullopt;
    }
    return value;
}

// Adding 1 before negating keeps the smallest 64-bit value in range: its plain negation would
// overflow, while this gives 2^63 as unsigned.
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
}

} // namespace

std::string IndexViewController::convertSecondToDay(const std::string& text) {
    const auto value = seconds(text);
    // The division drops the part day and the sign: "90000" and "-90000" both give "1". Anything
    // under a day gives "0", as does a text without a number.
    return std::to_string(value ? magnitude(*value) / static_cast<std::uint64_t>(kSecondsPerDay) : 0);
}

// --- The membership check ---

void IndexViewController::vipExpireDetect() {
    if (SettingManager::isUserLogin()) {
        getUserInfo();
    }
}

void IndexViewController::getUserInfo() {
    // The guard ties the answer to this page's lifetime. A failed request changes nothing, so the
    // flags and the red point keep the state of the last answer.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kUserByToken, {SettingManager::userCenterTVToken()}, "GET", ns::Value(),
        ns::guard(this, [this](const ns::Value& answer) { didGetUserInfo(answer); }),
        [](const std::optional<net::Error>&) {});
}

void IndexViewController::didGetUserInfo(const ns::Value& answer) {
    const ns::Value bean = answer.value("bean");
    if (!bean.isDictionary()) {
        return;
    }
    const ns::Value vipinfo = bean.value("vipinfo");
    ns::Value info;
    // The membership entry may come as a list, whose first element counts, or as a single
    // dictionary. An empty list leaves info without a value, so no time is read and the answer
    // falls outside the window below.
    if (vipinfo.isArray() && vipinfo.count() > 0) {
        info = vipinfo.at(0);
    } else if (vipinfo.isDictionary()) {
        info = vipinfo;
    }
    const ns::Value last = info.isDictionary() ? info.value("lastdays") : ns::Value();
    const std::string text = last.isAbsentOrNull() ? std::string() : last.text();
    const auto left = seconds(text);
    // Every check says whether time is left, also when its day count was prompted already: a banner shown later
    // (at the boot screen's end) must not promise time that has run out.
    isVipWillExpire_ = left && *left > 0;
    const std::int64_t window = bean.value("chkvipday").intValue();
    if (window == 0) {
        isNeedShowVipExpirePrompt_ = false;
        removeRedPoint();
        return;
    }
    // The window is in days and reaches both ways from the expiry. With 7 days the limit is 604800
    // seconds: 604800 left or 3600 past is inside, 604801 is outside. The test for a positive
    // window must come before the cast, which would turn a negative one into a huge limit.
    const bool inWindow =
        left && window > 0 &&
        magnitude(*left) <= static_cast<std::uint64_t>(window) * static_cast<std::uint64_t>(kSecondsPerDay);
    if (!inWindow) {
        isNeedShowVipExpirePrompt_ = false; // renewed, or long over: nothing to prompt at the boot screen's end
        removeRedPoint();
        return;
    }
    currentLastDay_ = convertSecondToDay(text);
    // The stored value is the day count last prompted, so the same count does not prompt again,
    // while a change from "3" to "2" does.
    if (currentLastDay_ != SettingManager::getVipExpirePromptDate()) {
        if (isBootingFinished_) {
            showVIPExpirePromptView();
        }
        isNeedShowVipExpirePrompt_ = true;
    }
    // Reached for every answer inside the window, so the red point shows even when the banner for
    // this day count has been shown already.
    showRedPoint();
}

void IndexViewController::showRedPoint() {
    // The setting is stored before the notification goes out, so an observer that reads it finds
    // the new value.
    SettingManager::setIsNeedShowVipExpireRedPoint(true);
    ns::NotificationCenter::shared()->post(kShowVipExpireNotification);
}

void IndexViewController::removeRedPoint() {
    SettingManager::setIsNeedShowVipExpireRedPoint(false);
    ns::NotificationCenter::shared()->post(kRemoveVipExpireNotification);
}

void IndexViewController::logoutNotificationRecieved() {
    removeRedPoint();
}

// --- The banner ---

void IndexViewController::showVIPExpirePromptView() {
    // The tag finds a banner still in the view, including one that is shrinking away after
    // vipExpirePromptView_ was reset, so two never overlap.
    if (view()->viewWithTag(kVipPromptTag)) {
        return;
    }
    // The loading cover takes the touches over the banner's place: on a slow first load the banner would spend
    // its six seconds there unread and untappable, so it waits for the cover to lift.
    if (const auto& cover = ltloadingView(); cover && cover->superview()) {
        vipPromptAwaitsCover_ = true;
        return;
    }
    vipPromptAwaitsCover_ = false;
    const bool login = SettingManager::isUserLogin();
    // Logged out gives the invitation, 82. Logged in, 3600 seconds left gives 79, and 0 or -3600
    // gives 80.
    const int alertId = !login ? kLoginInviteAlertId : isVipWillExpire_ ? kVipWillExpireAlertId : kVipExpiredAlertId;
    // The screen bounds' height serves as the horizontal extent: a height of 1024 puts the banner
    // at x 674, its right edge at 1024.
    const double x = ui::Screen::mainScreen()->bounds().size.height - kBannerWidth;
    const ui::Rect frame{x, 56, kBannerWidth, kBannerHeight};
    auto banner =
        ns::make<NQVIPExpirePromptView>(frame, NQAlertMsgManager::getNQLocalAlertMsgByAlertID(alertId), login);
    banner->setDelegate(ns::weakSelf<NQVIPExpirePromptViewDelegate>(this));
    banner->setTag(kVipPromptTag);
    // Inserting above the top bar needs the bar to be a direct subview of this view; otherwise the
    // banner goes on top of all subviews.
    if (topBar() && topBar()->superview() == view()) {
        view()->insertSubviewAboveSubview(banner, topBar().get());
    } else {
        view()->addSubview(banner);
    }
    vipExpirePromptView_ = banner;

    // The timer runs from the moment the banner is added.
    auto& loop = ns::RunLoop::main();
    loop.cancelPerform(ns::PerformKey{this, "vipPrompt", ""});
    loop.performAfter(kVipPromptSeconds, ns::PerformKey{this, "vipPrompt", ""}, ns::guard(this, [this]() {
                          vipTimerRunning_ = false;
                          hideVIPExpirePromptView();
                      }));
    vipTimerRunning_ = true;

    // The banner starts with no size at its top left corner and grows to the full frame.
    banner->setFrame({frame.origin.x, frame.origin.y, 0, 0});
    ui::View::animate(
        kAppearSeconds, 0, ui::ViewAnimationOptionCurveEaseInOut, [banner, frame]() { banner->setFrame(frame); },
        ns::guard(this, [this](bool) {
            // The day count is stored when the appearing animation ends, not when the banner is
            // requested, so a banner put off by the cover does not use up its day. The login
            // invitation stores nothing.
            if (SettingManager::isUserLogin() && !currentLastDay_.empty()) {
                SettingManager::setVipExpirePromptDate(ns::Value(currentLastDay_));
            }
        }));
}

void IndexViewController::hideVIPExpirePromptView() {
    auto banner = vipExpirePromptView_;
    if (!banner) {
        return;
    }
    // Resetting the member first makes a second hide call return early; the local copy keeps the
    // banner alive until its animation has ended.
    vipExpirePromptView_.reset();
    const ui::Rect frame = banner->frame();
    ui::View::animate(
        kDisappearSeconds,
        [banner, frame]() {
            banner->setFrame({frame.origin.x, frame.origin.y, 0, 0});
        },
        [banner](bool) { banner->removeFromSuperview(); });
}

void IndexViewController::addLoading() {
    SubCommonViewController::addLoading();
    // Runs after the base class so that the cover's superview tells whether it really is up. The
    // banner goes at once, without animation, so its tag cannot block the new one shown when the
    // cover lifts.
    if (auto banner = vipExpirePromptView_; banner && ltloadingView() && ltloadingView()->superview()) {
        ns::RunLoop::main().cancelPerform(ns::PerformKey{this, "vipPrompt", ""});
        vipTimerRunning_ = false;
        vipExpirePromptView_.reset();
        banner->removeFromSuperview();
        vipPromptAwaitsCover_ = true;
    }
}

void IndexViewController::removeLoading() {
    // The base class must take the cover away first, or showVIPExpirePromptView would still find
    // it and put the banner off again. The banner shown here is a new one with its full six
    // seconds.
    SubCommonViewController::removeLoading();
    if (vipPromptAwaitsCover_) {
        showVIPExpirePromptView();
    }
}

void IndexViewController::hideVIPExpirePromptViewAndInvalidateTimer() {
    // Clears a banner still waiting for the cover too, so a dismissed prompt does not return when
    // the cover lifts.
    vipPromptAwaitsCover_ = false;
    ns::RunLoop::main().cancelPerform(ns::PerformKey{this, "vipPrompt", ""});
    vipTimerRunning_ = false;
    hideVIPExpirePromptView();
}

void IndexViewController::renewButtonClicked(NQVIPExpirePromptView* /*view*/) {
    if (SettingManager::isUserLogin()) {
        myqiro(nullptr);
    } else {
        showLoginPopView();
    }
}

void IndexViewController::closeVIPExpirePromptViewButtonClicked(NQVIPExpirePromptView* /*view*/) {
    hideVIPExpirePromptViewAndInvalidateTimer();
}

// --- The end of the boot screen and the first-page pop-up ---

void IndexViewController::indexShowFinishedNotification() {
    // Comes before the observesBootEnd_ check, so a waiting boot ad is still requested when the
    // rest of the method is skipped.
    if (bootAdWaiting_ && SettingManager::isAdvertiseConfiged()) {
        requestBootAD(true);
    }
    if (!observesBootEnd_) {
        return;
    }
    // The loading cover first, so a banner due now knows whether it would lie under it.
    if (!showsContent()) {
        if (NetworkReachability::connectedToNetwork() && isViewAppear_) {
            addLoading();
        }
        observesBootEnd_ = false;
    }
    if (SettingManager::isUserLogin()) {
        if (isNeedShowVipExpirePrompt_) {
            showVIPExpirePromptView();
        }
        // From here on didGetUserInfo shows a due banner itself, which covers a membership answer
        // that arrives after the boot end.
        isBootingFinished_ = true;
    } else {
        showVIPExpirePromptView();
    }
    // Must be set before the call below, which returns at once without it.
    isBootingViewFinished_ = true;
    showFirstPopView();
    if (const auto& start = shellServices().locationUpdating) {
        start();
    }
}

void IndexViewController::showFirstPopView() {
    if (!isBootingViewFinished_ || isPopViewShow_) {
        return;
    }
    const auto& shell = shellServices();
    if (shell.launchedByPush && shell.launchedByPush()) {
        return;
    }
    // Without a titled entry nothing is recorded, so a later call can still show the pop-up once
    // the answer is there.
    if (!indexData_ || !indexData_->popinfo() || !indexData_->popinfo()->title()) {
        return;
    }
    if (!shell.showFirstPagePopView) {
        return; // the pop-up is not available: nothing shown, nothing stored
    }
    auto defaults = ns::UserDefaults::shared();
    const double now = ns::Date::now().timeIntervalSince1970();
    // Exactly one day still counts as too soon: last shown at 100000, it stays away at 186400 and
    // may show at 186401.
    if (auto last = defaults->dateForKey(kFirstPopViewDateKey); last && now - *last <= kPopViewIntervalSeconds) {
        return;
    }
    if (const auto& close = ViewControllerNavManager::targets().closeDetail) {
        close(false);
    }
    shell.showFirstPagePopView(indexData_->popinfo());
    // The flag stops a repeat on this page object, while the stored date also holds across
    // launches. Both are set only after the pop-up was handed over.
    isPopViewShow_ = true;
    defaults->setDate(now, kFirstPopViewDateKey);
    defaults->synchronize();
}
