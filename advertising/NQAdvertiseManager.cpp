/*
 * Keeps at most one ad view per type and acts as the delegate of those it makes. A request removes
 * the type's old view, makes and stores a new one sized for the device, and only then starts it.
 * The view's answers come back through the two delegate methods at the end, which turn them into
 * notifications carrying the view. The calls in between look up the slot by type and pass the call
 * on when it is filled.
 */
#include "advertising/NQAdvertiseManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdViewAlertNaming.h"
#include "advertising/NQAdViewBooting.h"
#include "advertising/NQAdViewDetailBanner.h"
#include "advertising/NQAdViewFocus.h"
#include "advertising/NQAdViewLivingFront.h"
#include "advertising/NQAdViewLivingNaming.h"
#include "advertising/NQAdViewMovieFront.h"
#include "advertising/NQAdViewMoviePause.h"
#include "advertising/NQAdViewSearch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Screen.h"

#include <algorithm>
#include <mutex>

// Made through a shared pointer because makeView needs shared_from_this; the static keeps the
// manager until the program ends.
std::shared_ptr<NQAdvertiseManager> NQAdvertiseManager::sharedManager() {
    static std::once_flag once;
    static std::shared_ptr<NQAdvertiseManager> manager;
    std::call_once(once, [] { manager = std::make_shared<NQAdvertiseManager>(); });
    return manager;
}

// Gives the member's address so that callers can fill or empty it in place. Null means the type
// has no slot (3 or an unknown number); type 8 has one, but makeView does not fill it.
std::shared_ptr<NQAdView>* NQAdvertiseManager::slot(int type) {
    switch (type) {
    case 1:
        return &movieAdvertiseView_;
    case 2:
        return &moviePauseAdvertiseView_;
    case 4:
        return &adViewLivingFront_;
    case 5:
        return &adViewLivingNaming_;
    case 6:
        return &adViewFocus_;
    case 7:
        return &adViewFocus2_;
    case 8:
        return &adViewAlertNaming_;
    case 9:
        return &adViewDetailBanner_;
    case 10:
        return &adViewBooting_;
    case 11:
        return &adViewSearch_;
    default:
        return nullptr;
    }
}

const std::shared_ptr<NQAdView>* NQAdvertiseManager::slot(int type) const {
    return const_cast<NQAdvertiseManager*>(this)->slot(type);
}

ui::Size NQAdvertiseManager::advertiseSizeByType(int type) const {
    const ui::Rect bounds = ui::Screen::mainScreen()->bounds();
    // Sorting the sides gives the same result in either orientation. A 1024 x 768 tablet gets 1024
    // x 704 for type 1 and 1024 x 654 for type 4; a type without a case, such as 5, gets 0 x 0.
    const double s = std::min(bounds.size.width, bounds.size.height);
    const double l = std::max(bounds.size.width, bounds.size.height);
    const bool pad = bPlatformForPadOrPhone_;
    switch (type) {
    case 1:
        return pad ? ui::Size{l, s - 20 - 44} : ui::Size{l, s};
    case 2:
        return pad ? ui::Size{710, 400} : ui::Size{310, 150};
    case 4:
        return pad ? ui::Size{l, s - 20 - 44 - 50} : ui::Size{l, s};
    case 6:
    case 7:
        return pad ? ui::Size{l, 387} : ui::Size{s, 163};
    case 8:
        return pad ? ui::Size{200, 120} : ui::Size{160, 100};
    case 9:
        return pad ? ui::Size{697, 50} : ui::Size{s, 40};
    case 10:
        return pad ? ui::Size{l, s - 20} : ui::Size{s, l - 20};
    case 11:
        return pad ? ui::Size{l, s - 20 - 44 - 50} : ui::Size{s, l - 20 - 44 - 50};
    default:
        return ui::Size{0, 0};
    }
}

// Callers empty the slot first: storing over an old view would drop it without its
// releaseAdvertise. A type without a case returns null and leaves the slot untouched.
std::shared_ptr<NQAdView> NQAdvertiseManager::makeView(int type) {
    const ui::Size size = advertiseSizeByType(type);
    const ui::Rect frame(0, 0, size.width, size.height);
    std::shared_ptr<NQAdView> view;
    switch (type) {
    case 1:
        view = std::make_shared<NQAdViewMovieFront>(frame);
        break;
    case 2:
        view = NQAdViewMoviePause::create(frame);
        break;
    case 4:
        view = std::make_shared<NQAdViewLivingFront>(frame);
        break;
    case 5:
        view = std::make_shared<NQAdViewLivingNaming>(frame);
        break;
    case 6:
    case 7:
        view = std::make_shared<NQAdViewFocus>(frame);
        break;
    case 9:
        view = NQAdViewDetailBanner::create(frame);
        break;
    case 10:
        view = std::make_shared<NQAdViewBooting>(frame);
        break;
    case 11:
        view = std::make_shared<NQAdViewSearch>(frame);
        break;
    default:
        return nullptr;
    }
    // Weak, so manager and view don't keep each other alive. Link and slot are set before the
    // request starts, so an answer given during it finds both.
    view->setAdDelegate(std::weak_ptr<NQAdViewDelegate>(shared_from_this()));
    *slot(type) = view;
    return view;
}

// The result is false on every path, even after a started request; requestADWithType tells whether
// a view is there.
bool NQAdvertiseManager::requestADWithTypeAndParams(int type, const ns::Value& params) {
    // An existing search view is announced again instead of being requested anew, and the new
    // params are ignored.
    if (type == 11 && adViewSearch_) {
        adViewDidLoadAdAdType(adViewSearch_.get(), 11);
        return false;
    }
    if (type == 3 || type == 8 || !slot(type)) {
        return false;
    }
    removeAdWithType(type);
    // This local reference keeps the view alive through its request, even if a notification
    // handler removes it from the slot meanwhile.
    auto view = makeView(type);
    if (!view) {
        return false;
    }
    // The banner keeps its own copy of the parameters; a dynamic value is copied on assignment anyway.
    view->requestADWithTypeAndParams(type, params);
    return false;
}

bool NQAdvertiseManager::requestADWithType(int type, const ns::Value& params) {
    // Read before the request, since a handler of the notification posted there could remove the
    // view.
    const bool existingSearch = type == 11 && adViewSearch_;
    requestADWithTypeAndParams(type, params);
    // True means a view is held after the request, not that its ad has loaded.
    return existingSearch || (type != 3 && type != 8 && getAdViewWithType(type) != nullptr);
}

bool NQAdvertiseManager::requestLocalADWithType(int type) {
    if (type == 3 || type == 8 || !slot(type)) {
        return false;
    }
    removeAdWithType(type);
    auto view = makeView(type);
    // Passes on the view's own answer; a false one does not empty the slot here.
    return view && view->requestLocalADWithType(type);
}

std::shared_ptr<NQAdView> NQAdvertiseManager::getAdViewWithType(int type) const {
    const auto* s = slot(type);
    return s ? *s : nullptr;
}

void NQAdvertiseManager::removeAdWithType(int type) {
    auto* s = slot(type);
    if (!s || !*s) {
        return;
    }
    // The slot is emptied before the release because releasing can report the ad closed and so
    // post the finish notification: its handlers then find no view of this type. The local
    // reference keeps the view alive until the release returns.
    auto view = std::move(*s);
    s->reset();
    view->removeFromSuperview();
    view->releaseAdvertise();
}

void NQAdvertiseManager::removeAdPopView() {
    if (adViewSearch_) {
        adViewSearch_->closePopWebView();
    }
}

bool NQAdvertiseManager::isNextAdvertiseExistedWithType(int type) const {
    return type == 1 && movieAdvertiseView_ && movieAdvertiseView_->isNextAdvertiseExisted();
}

bool NQAdvertiseManager::prepareNextAdvertiseWithType(int type) {
    if (!isNextAdvertiseExistedWithType(type)) {
        return false;
    }
    // The check above also proves that the view exists, so the pointer needs no test.
    return getAdViewWithType(type)->prepareNextAdvertise();
}

// No value means there is no view; an empty string means the view has no naming.
std::optional<std::string> NQAdvertiseManager::getAdNamingWithType(int type) const {
    auto view = getAdViewWithType(type);
    if (!view) {
        return std::nullopt;
    }
    return view->adNaming();
}

void NQAdvertiseManager::openAdWithType(int type) {
    if (auto view = getAdViewWithType(type)) {
        view->onAdOpened();
    }
}

// The result says that a view was there to receive the call, not that anything was paused;
// playADWithType answers alike.
bool NQAdvertiseManager::pauseADWithType(int type) {
    auto view = getAdViewWithType(type);
    if (view) {
        view->advertiseShowPause();
    }
    return static_cast<bool>(view);
}

bool NQAdvertiseManager::playADWithType(int type) {
    auto view = getAdViewWithType(type);
    if (view) {
        view->advertiseShowPlay();
    }
    return static_cast<bool>(view);
}

void NQAdvertiseManager::adViewDidLoadAdAdType(NQAdView* view, int type) {
    if (!view) {
        return;
    }
    // Needs a view owned by a shared pointer. The info then holds a reference, so the view
    // outlives the handlers even if one of them removes it.
    auto shared = std::static_pointer_cast<NQAdView>(view->shared_from_this());
    ns::Value info = ns::Value::dictionaryOf({{"adView", ns::Value::object(shared)}, {"adType", type}});
    if (const auto& data = view->adData()) {
        if (type == 1 || type == 3) {
            ns::Value addresses = ns::Value::emptyArray();
            for (const auto& address : data->getOriginalAddresses()) {
                addresses.append(address);
            }
            info.set("adAddressArray", addresses);
        }
        if (type == 6 || type == 7) {
            info.set("adPosition", data->adPosition());
        }
        if (type == 10) {
            info.set("isNeedDeleteBooting", SettingManager::isNeedDeleteBootingImage() ? "1" : "0");
        }
        const int material = data->adType();
        // Both video materials use the play address, every other material the picture address.
        const std::string address =
            material == NQMovieAdvertiseData::kMaterialVideo || material == NQMovieAdvertiseData::kMaterialVideo2
                ? data->getPlayAddress()
                : data->getImageAddress();
        // A blank address or tfid is left out, so receivers must expect the key to be missing.
        if (!isBlankString(address)) {
            info.set("adAddress", address);
        }
        if (!isBlankString(data->tfid())) {
            info.set("tfid", data->tfid());
        }
        info.set("adMaterialType", material);
    }
    ns::NotificationCenter::shared()->post(kNQAdDidLoadNotification, this, {}, info);
}

// The reached-end flag is not passed on; receivers can read adStatus from the view in the info.
void NQAdvertiseManager::adViewDidFinishedAdTypeIsReachEnd(NQAdView* view, int type, bool) {
    if (!view) {
        return;
    }
    auto shared = std::static_pointer_cast<NQAdView>(view->shared_from_this());
    ns::NotificationCenter::shared()->post(
        kNQAdDidFinishNotification, this, {},
        ns::Value::dictionaryOf({{"adView", ns::Value::object(shared)}, {"adType", type}}));
}
