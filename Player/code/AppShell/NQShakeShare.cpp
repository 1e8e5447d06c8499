/*
 * Sends a request when the device is shaken: while a film plays it shares the film with the
 * position, otherwise it asks for what others shared nearby. Nothing happens until
 * locationUpdating has run once with the feature switched on; from then on notifications drive
 * everything. Play and finish notifications keep isPlaying_ and movieInfoArray_ in step, and
 * motionShake reads both to choose the request. An answer is stored in shakeBodyArray_, offered in
 * a prompt and, if accepted, its first entry is played.
 */
#include "Player/code/AppShell/NQShakeShare.h"

#include "Player/code/AppShell/NQShakeWindow.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Player/code/PlayerScreen/NQMoviePlayerViewController.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/sdk/LocationManager.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "ui/NQAlertView.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr std::size_t kMaxIdentifierLength = 64;

// Has four text entries so that it passes the count in motionShake; with a shorter array, a shake
// while nothing plays would be ignored.
ns::Value nothingPlays() {
    return ns::Value::arrayOf({"", "", "", ""});
}

std::size_t textCount(const ns::Value& array) {
    std::size_t n = 0;
    for (const auto& item : array) {
        n += item.isText();
    }
    return n;
}

std::string formatted(double value) {
    char text[64];
    // Gives six decimals: 116.4 becomes "116.400000" and 0 becomes "0.000000".
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Ids of a shared entry go into the player's requests: only short plain identifiers are taken.
bool isPlainIdentifier(const std::string& text) {
    if (text.empty() || text.size() > kMaxIdentifierLength) {
        return false;
    }
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

NQShakeShare::NQShakeShare() : movieInfoArray_(nothingPlays()) {}

NQShakeShare::~NQShakeShare() {
    if (alertView_) {
        auto alert = std::move(alertView_);
        // The delegate is cleared first so that the dismissal cannot call back into an object
        // being destroyed.
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }
}

void NQShakeShare::locationUpdating() {
    // While the feature is off started_ stays false, so a later call can still start it. Once
    // started, further calls return here, which keeps the observers from being added twice and a
    // shake from sending two requests.
    if (started_ || !SettingManager::isFeatureConfiged(SettingManager::kShakeConfigedKey)) {
        return;
    }
    started_ = true;
    locationManager_ = std::make_shared<sdk::LocationManager>();
    // Without location services the manager exists but is never started; the shake observers are
    // added all the same.
    if (sdk::LocationManager::locationServicesEnabled()) {
        locationManager_->setDistanceFilter(kDistanceFilter);
        locationManager_->setDesiredAccuracy(sdk::LocationManager::kDesiredAccuracyBest);
        locationManager_->startUpdatingLocation();
    }
    auto center = ns::NotificationCenter::shared();
    shakeObservation_ = center->addObserver(NQShakeWindow::kMotionShakeNotification, nullptr,
                                            ns::guard(this, [this](const ns::Notification&) { motionShake(); }));
    playObservation_ =
        center->addObserver(kMoviePlayerDidPlayNotification, nullptr,
                            ns::guard(this, [this](const ns::Notification& n) { moviePlayerDidPlay(n.object); }));
    finishObservation_ =
        center->addObserver(kMoviePlayerDidFinishNotification, nullptr,
                            ns::guard(this, [this](const ns::Notification&) { moviePlayerDidFinish(); }));
}

void NQShakeShare::moviePlayerDidPlay(const ns::Value& movieInfo) {
    isPlaying_ = true;
    // The film's details come as the object of the notification. An array with fewer than four
    // texts turns shaking off until the film finishes, as motionShake then returns early.
    movieInfoArray_ = movieInfo;
}

void NQShakeShare::moviePlayerDidFinish() {
    isPlaying_ = false;
    movieInfoArray_ = nothingPlays();
}

void NQShakeShare::motionShake() {
    // Four texts mean at least four entries, which the at(0) to at(3) reads below rely on.
    if (!NetworkReachability::connectedToNetwork() || textCount(movieInfoArray_) < 4) {
        return;
    }
    if (const auto delegate = QiroZazeClientAppDelegate::shared(); delegate && delegate->isAlertVisible()) {
        return;
    }
    const auto location = locationManager_ ? locationManager_->location() : std::nullopt;
    // With no known position both coordinates are sent as 0, and the request still goes out.
    const std::string longitude = formatted(location ? location->longitude : 0);
    const std::string latitude = formatted(location ? location->latitude : 0);
    const std::string uuid = DeviceManager::getDeviceUUID();

    int module = URLModule::kShakeReceive;
    // The values go by position and each module has its own layout: three values to receive, seven
    // to share. They must be changed together with the module.
    NQDataModelEngine::DynamicValues values = {uuid, longitude, latitude};
    if (isPlaying_) {
        module = URLModule::kShakeShare;
        const auto& info = movieInfoArray_;
        // The order differs from the array's: entries 0 and 1, then the device id, then entry 3
        // before entry 2. An array of a, b, c, d is sent as a, b, id, d, c and the coordinates.
        values = {ns::urlEncodedString(info.at(0).text()),
                  ns::urlEncodedString(info.at(1).text()),
                  uuid,
                  ns::urlEncodedString(info.at(3).text()),
                  ns::urlEncodedString(info.at(2).text()),
                  longitude,
                  latitude};
    }
    // Failures are ignored: a shake that finds nothing does nothing.
    NQDataModelEngine::refreshTaskWithUrlModule(
        module, values, "GET", ns::Value(), ns::guard(this, [this](const ns::Value& answer) { shakeAnswer(answer); }),
        [](const std::optional<net::Error>&) {});
}

void NQShakeShare::shakeAnswer(const ns::Value& answer) {
    // Tests the state when the answer arrives, not when the shake was made. A film started in the
    // meantime is therefore not interrupted, and the answer to a share is ignored while its film
    // still plays.
    if (isPlaying_ || answer.empty()) {
        return;
    }
    const ns::Value body = answer.value("body");
    if (!body.isArray() || body.empty()) {
        return;
    }
    // Stored before the prompt is posted, because the button handler reads its entry from here.
    shakeBodyArray_ = body;
    if (const auto& closeDetail = ViewControllerNavManager::targets().closeDetail) {
        closeDetail(true);
    }
    // Posted rather than called, so the prompt comes up on a later turn of the main loop, after
    // closeDetail has returned.
    ns::dispatchAsyncMain(ns::guard(this, [this] { showPrompt(); }));
}

void NQShakeShare::showPrompt() {
    // An answer while the prompt is up only replaced the entries it will play.
    if (alertView_) {
        return;
    }
    alertView_ =
        std::make_shared<NQAlertView>("摇一摇", "接收到神秘用户分享的视频，是否播放？", weak_from_this(),
                                      std::optional<std::string>("不理他"), std::vector<std::string>{"去看看"});
    alertView_->show();
}

void NQShakeShare::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index != alert.cancelButtonIndex() && !shakeBodyArray_.empty()) {
        const ns::Value entry = shakeBodyArray_.at(0);
        const ns::Value aid = entry.value("aid");
        const ns::Value vid = entry.value("vid");
        // Both ids must be present and plain, or nothing is played; the prompt closes either way.
        // Of several entries in the answer only the first is used.
        if (!isBlankString(aid) && !isBlankString(vid) && isPlainIdentifier(aid.text()) &&
            isPlainIdentifier(vid.text())) {
            // An unusable vtype does not stop playback; it is passed on as empty text.
            const std::string vtype = isPlainIdentifier(entry.text("vtype")) ? entry.text("vtype") : "";
            ViewControllerNavManager::enterMoviePlayWithMovieIdAndMovieTypeAndVidAndOffsetAndTitleAndPlayFrom(
                aid.text(), vtype, vid.text(), entry.value("playtime").intValue(), "", kShakePlayFrom);
        }
    }
    // Emptying the slot lets showPrompt open a new prompt for the next answer. The alert argument
    // may be this same object, so it is not touched afterwards.
    if (alertView_) {
        alertView_->setDelegate({});
        alertView_.reset();
    }
}
