#include "advertising/NQAdvertiseManager.h"

#include "platform/uikit/View.h"

std::shared_ptr<NQAdvertiseManager> NQAdvertiseManager::sharedManager() {
    static const auto manager = std::make_shared<NQAdvertiseManager>();
    return manager;
}

std::shared_ptr<ui::View> NQAdvertiseManager::getAdViewWithType(int /*type*/) const {
    return nullptr;
}

std::optional<std::string> NQAdvertiseManager::getAdNamingWithType(int type) const {
    if (!getAdViewWithType(type)) {
        return std::nullopt;
    }
    return std::string();
}

bool NQAdvertiseManager::requestADWithType(int /*type*/, const ns::Value& /*params*/) {
    return false;
}

void NQAdvertiseManager::openAdWithType(int /*type*/) {}

void NQAdvertiseManager::removeAdWithType(int /*type*/) {}

bool NQAdvertiseManager::prepareNextAdvertiseWithType(int /*type*/) {
    return false;
}
