#include "Player/code/AppShell/NQCheckAppStatusProcess.h"

#include "Player/code/AppShell/Base/NQServerClock.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"

void NQCheckAppStatusProcess::checkIPCountry() {
    if (!NetworkReachability::connectedToNetwork())
        return;
    const std::string url = ServiceConfiguration::shared()->dynamicBase(0) + kIPCountryPath;
    NQDataModelEngine::requestWithUrl(
        url,
        [](const ns::Value& answer) {
            const ns::Value country = answer.value("userCountry");
            if (!isBlankString(country))
                SettingManager::setUserCountry(country);
        },
        [](const auto&) {});
}

void NQCheckAppStatusProcess::requestServerTimeStamp(std::function<void()> ended) {
    auto finish = [ended = std::move(ended)](double serverTime) {
        NQServerClock::shared()->updateTmServer(serverTime);
        if (ended)
            ended();
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        kServerTimeModule, {}, "GET", ns::Value(),
        [finish](const ns::Value& answer) {
            const ns::Value time = answer.value("time");
            finish(time.doubleValue());
        },
        [finish](const auto&) { finish(0); });
}
