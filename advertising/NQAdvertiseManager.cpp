#include "advertising/NQAdvertiseManager.h"

#include "Utility/NotificationNames.h"
#include "advertising/NQAdView.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

NQAdvertiseManager::AdSource& adSource() {
    static NQAdvertiseManager::AdSource source;
    return source;
}

} // namespace

std::shared_ptr<NQAdvertiseManager> NQAdvertiseManager::sharedManager() {
    static const auto manager = std::make_shared<NQAdvertiseManager>();
    return manager;
}

void NQAdvertiseManager::setAdSource(AdSource source) {
    adSource() = std::move(source);
}

std::shared_ptr<ui::View> NQAdvertiseManager::getAdViewWithType(int type) const {
    return getNQAdViewWithType(type);
}

std::shared_ptr<NQAdView> NQAdvertiseManager::getNQAdViewWithType(int type) const {
    auto it = views_.find(type);
    return it == views_.end() ? nullptr : it->second.view;
}

std::optional<std::string> NQAdvertiseManager::getAdNamingWithType(int type) const {
    auto view = getNQAdViewWithType(type);
    if (!view) {
        return std::nullopt;
    }
    return view->adNaming();
}

bool NQAdvertiseManager::requestADWithType(int type, const ns::Value& params) {
    const AdSource& source = adSource();
    return source && source(type, params);
}

void NQAdvertiseManager::openAdWithType(int type) {
    if (auto view = getNQAdViewWithType(type))
        view->adWasOpened();
}

void NQAdvertiseManager::playADWithType(int type) {
    if (auto view = getNQAdViewWithType(type))
        view->playAd();
}

void NQAdvertiseManager::pauseADWithType(int type) {
    if (auto view = getNQAdViewWithType(type))
        view->pauseAd();
}

void NQAdvertiseManager::removeAdWithType(int type) {
    auto it = views_.find(type);
    if (it == views_.end()) {
        return;
    }
    auto view = it->second.view;
    views_.erase(it);
    if (view) {
        view->removeFromSuperview();
    }
}

bool NQAdvertiseManager::prepareNextAdvertiseWithType(int type) {
    auto view = getNQAdViewWithType(type);
    if (!view || !view->adData() || !view->adData()->advance()) {
        return false;
    }
    postLoad(type);
    return true;
}

void NQAdvertiseManager::adDidLoadWithType(int type, std::shared_ptr<NQAdView> view, int materialType,
                                           const ns::Value& addresses) {
    if (!view) {
        return;
    }
    views_[type] = Loaded{std::move(view), materialType, addresses};
    postLoad(type);
}

void NQAdvertiseManager::adDidFinishWithType(int type) {
    if (!getNQAdViewWithType(type)) {
        return;
    }
    ns::NotificationCenter::shared()->post(kNQAdDidFinishNotification, this, {},
                                           ns::Value::dictionaryOf({{"adView", "NQAdView"}, {"adType", type}}));
}

void NQAdvertiseManager::postLoad(int type) {
    auto it = views_.find(type);
    if (it == views_.end()) {
        return;
    }
    const Loaded loaded = it->second;
    ns::NotificationCenter::shared()->post(kNQAdDidLoadNotification, this, {},
                                           ns::Value::dictionaryOf({{"adView", "NQAdView"},
                                                                    {"adType", type},
                                                                    {"adMaterialType", loaded.materialType},
                                                                    {"adAddressArray", loaded.addresses}}));
}
