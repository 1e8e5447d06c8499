/*
 * Turns answers of the service into stored settings. Each check first looks for a connection, then
 * hands the data engine a URL module or an address together with success and failure callbacks;
 * the server-time request skips that look. The callbacks read the answer by key and write to
 * SettingManager, to the server clock or, for an upgrade, into a notification. Parsing of the
 * configuration and of the upgrade is kept apart from the requests, so either can be run on a body
 * alone. The only state kept here is the store page and, per object, the upgrade address.
 */
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "service/NQDataModelEngine.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"

#include <cstdio>

namespace {

// A function-local static is built on first use, so the page can be set or read at any moment,
// even while other statics are still being constructed.
std::string& storePage() {
    static std::string page; // main thread
    return page;
}

// A switch of the configuration: YES exactly when the text of `value` is "1".
void storeSwitch(const ns::Value& value, const char* key) {
    // The key is written on every call, so a text other than "1" turns an enabled switch off
    // instead of leaving it alone.
    SettingManager::saveBoolValueToUserDefaultsForKey(safeString(value) == "1", key);
}

// These defaults serve both the play and the download names when the answer has no usable
// "defaultbr".
struct DefinitionNames {
    std::string low = "流畅";
    std::string normal = "高清";
    std::string high = "超清";
};

// The names of one "zaze" object, each falling back to its default when blank.
DefinitionNames namesOf(const ns::Value& zaze) {
    DefinitionNames names;
    // Each name is replaced on its own: an object with only a "normal_zh" of "HD" yields 流畅, HD,
    // 超清.
    auto pick = [&zaze](const char* key, std::string& name) {
        const ns::Value v = zaze.value(key);
        if (!isBlankString(v)) {
            name = v.text();
        }
    };
    pick("low_zh", names.low);
    pick("normal_zh", names.normal);
    pick("high_zh", names.high);
    return names;
}

// Only the "normal" rate of each "zaze" object picks a code: play 1000 and download 350 give codes
// 2 and 1. Without a filled dictionary both codes stay 0 and the names stay at their defaults, and
// the writes below still happen.
void applyDefinitions(const ns::Value& defaultbr) {
    int playCode = 0;
    int downloadCode = 0;
    DefinitionNames playNames;
    DefinitionNames downloadNames;
    if (defaultbr.isDictionary() && !isEmpty(defaultbr)) {
        const ns::Value play = defaultbr.value("play").value("zaze");
        const ns::Value download = defaultbr.value("download").value("zaze");
        playCode = NQCheckAppStatusProcess::definitionCodeForBitRate(play.value("normal").intValue());
        downloadCode = NQCheckAppStatusProcess::definitionCodeForBitRate(download.value("normal").intValue());
        playNames = namesOf(play);
        downloadNames = namesOf(download);
    }
    // Outside a first login the stored codes are left alone, while the names below are rewritten
    // by every configuration answer.
    if (SettingManager::isFirstLogin()) {
        SettingManager::setDefaultBitrateOfDownload(downloadCode);
        SettingManager::setDefaultBitrateOfPlay(playCode);
    }
    // The numbers 1, 2 and 3 are the codes definitionCodeForBitRate returns, so the two must be
    // changed together.
    SettingManager::setBitrateNameOfPlayCodeType(ns::Value(playNames.low), 1);
    SettingManager::setBitrateNameOfPlayCodeType(ns::Value(playNames.normal), 2);
    SettingManager::setBitrateNameOfPlayCodeType(ns::Value(playNames.high), 3);
    SettingManager::setBitrateNameOfDownloadCodeType(ns::Value(downloadNames.low), 1);
    SettingManager::setBitrateNameOfDownloadCodeType(ns::Value(downloadNames.normal), 2);
    SettingManager::setBitrateNameOfDownloadCodeType(ns::Value(downloadNames.high), 3);
}

// A failed configuration: the features it switches on stay off until a configuration arrives. The default
// definitions are the user's choice by now and are kept.
void resetConfiguredSwitches() {
    // Just these four keys are cleared; the push setting, the preview length and the logo keep
    // what was stored before.
    for (const char* key : {SettingManager::kApiTestStatusKey, SettingManager::kAdvertiseConfigedKey,
                            SettingManager::kShakeConfigedKey, SettingManager::kAdvertisePinConfigedKey}) {
        SettingManager::saveBoolValueToUserDefaultsForKey(false, key);
    }
}

// Fills the callback slots of a request that need no reaction.
void ignore() {}

} // namespace

void NQCheckAppStatusProcess::setAppStorePage(std::string url) {
    storePage() = std::move(url);
}

const std::string& NQCheckAppStatusProcess::appStorePage() {
    return storePage();
}

// Matches exact rates, not ranges: 1299 gives 0, not 2 or 3.
int NQCheckAppStatusProcess::definitionCodeForBitRate(int bitRate) {
    switch (bitRate) {
    case 1300:
        return 3;
    case 1000:
        return 2;
    case 350:
        return 1;
    default:
        return 0;
    }
}

// Works one way: a "result" of "1" sets the flag, while another result or a failure leaves the
// stored flag as it was.
void NQCheckAppStatusProcess::checkAudit() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAudit, {},
        [](const ns::Value& body, const auto&) {
            if (safeString(body.value("result")) == "1") {
                SettingManager::setAudit(true);
            }
        },
        ignore, ignore, [](const auto&) {});
}

void NQCheckAppStatusProcess::checkLoadAppUrl() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    // The entries carry no names, so their order alone tells them apart. The model is URL-encoded
    // because such text may hold characters a URL can't carry as they are.
    const NQDataModelEngine::DynamicValues values = {ns::DeviceFacts::shared()->systemVersion(),
                                                     NetworkReachability::currentNetType(),
                                                     DeviceManager::getDeviceResolution(),
                                                     "apple",
                                                     ns::urlEncodedString(ns::DeviceFacts::shared()->model()),
                                                     DeviceManager::getDeviceUUID()};
    // Neither callback touches a member, so they need no guard on this object, unlike the one in
    // checkUpgrade.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kConfiguration, values, false, "GET", ns::Value(),
        [](const ns::Value& body, const auto&) { applyAppConfiguration(body); }, ignore, ignore, ignore,
        [](const auto&) { resetConfiguredSwitches(); });
}

void NQCheckAppStatusProcess::applyAppConfiguration(const ns::Value& body) {
    const std::string apiStatus = safeString(body.value("apiinfo").value("apistatus"));
    // "2" stores true and "1" stores false; another text keeps the earlier value.
    if (apiStatus == "2" || apiStatus == "1") {
        SettingManager::saveBoolValueToUserDefaultsForKey(apiStatus == "2", SettingManager::kApiTestStatusKey);
    }

    const ns::Value trial = body.value("freetime").value("time");
    // The blank test comes first so that a missing time becomes 360 and not whatever number a
    // blank converts to. A time of "120" is stored as 120.
    SettingManager::setVideoTrialPlayTime(isBlankString(safeString(trial)) ? kDefaultTrialPlayTime : trial.intValue());

    NQServerClock::shared()->updateTmServer(body.value("tm").doubleValue());

    SettingManager::setLogoInfo(body.value("logoinfo"));

    const ns::Value exchange = body.value("exchange");
    if (exchange.isArray()) {
        // The loop doesn't stop at a match, so the last "channel" entry wins; with none, the
        // setting is untouched.
        for (const ns::Value& entry : exchange.items()) {
            if (safeString(entry.value("key")) == "channel") {
                SettingManager::setHideRecommendAppPage(safeString(entry.value("val")) == "1");
            }
        }
    }

    storeSwitch(body.value("adinfo").value("val"), SettingManager::kAdvertiseConfigedKey);
    storeSwitch(body.value("shake").value("status"), SettingManager::kShakeConfigedKey);
    storeSwitch(body.value("adpininfo").value("val"), SettingManager::kAdvertisePinConfigedKey);

    // Unlike the three switches above, a missing or unknown status leaves the push setting
    // unchanged.
    const std::string jpush = safeString(body.value("jpush").value("status"));
    if (jpush == "1" || jpush == "0") {
        SettingManager::setJpushOn(jpush == "1");
    }

    applyDefinitions(body.value("defaultbr"));
}

void NQCheckAppStatusProcess::checkIPCountry() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const std::string url = ServiceConfiguration::shared()->dynamicBase(0) + kIPCountryPath;
    NQDataModelEngine::requestWithUrl(
        url,
        [](const ns::Value& answer) {
            // A blank country is passed over so that it can't wipe one stored earlier.
            const std::string country = safeString(answer.value("userCountry"));
            if (!isBlankString(country)) {
                SettingManager::setUserCountry(ns::Value(country));
            }
        },
        [](const auto&) {});
}

void NQCheckAppStatusProcess::checkUpgrade() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kUpgrade, {}, false, "GET", ns::Value(),
        ns::guard(this, [this](const ns::Value& body, const auto&) { applyUpgrade(body); }), ignore, ignore, ignore,
        [](const auto&) {});
}

void NQCheckAppStatusProcess::applyUpgrade(const ns::Value& body) {
    const ns::Value upgrade = body.value("upgrade");
    // With no offer, nothing is posted and upgradeUrl_ keeps its earlier value; an inner "upgrade"
    // of "2" ends the same way.
    if (!upgrade.isDictionary() || isEmpty(upgrade)) {
        return;
    }
    if (safeString(upgrade.value("upgrade")) == "2") {
        return;
    }
    const std::string url = safeString(upgrade.value("url"));
    // The address must be set before the post: the offer carries only the message and title, and a
    // listener that gets this object as the sender can read upgradeUrl() at once.
    upgradeUrl_ = isBlankString(url) ? appStorePage() : url;
    const ns::Value offer = ns::Value::dictionaryOf(
        {{"msg", safeString(upgrade.value("msg"))}, {"title", safeString(upgrade.value("title"))}});
    // Only "1" forces the upgrade; a missing or different "uptype" posts the ordinary offer.
    const bool force = safeString(upgrade.value("uptype")) == "1";
    ns::NotificationCenter::shared()->post(force ? kShowForceUpgradeNotification : kShowUpgradeNotification, this,
                                           offer);
}

void NQCheckAppStatusProcess::requestServerTimeStamp(std::function<void()> ended) {
    // Both callbacks hold a copy of this closure, so success and failure end alike: the clock is
    // updated first, then `ended` runs if it isn't empty.
    auto finish = [ended = std::move(ended)](double serverTime) {
        NQServerClock::shared()->updateTmServer(serverTime);
        if (ended) {
            ended();
        }
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kServerTime, {}, "GET", ns::Value(),
        [finish](const ns::Value& answer) { finish(answer.value("time").doubleValue()); },
        [finish](const auto&) { finish(0); });
}
