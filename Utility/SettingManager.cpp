/*
 * Stores the app's preferences, server-driven switches and login state in the shared user
 * defaults, with the login's password and token in the keychain instead. Getters read through a
 * few typed helpers that supply a default for an absent key; most setters write through
 * saveAndFlush, and the few that skip the flush rely on a later one. Dictionaries and lists pass
 * through the keyed archiver as data. Keys built with perVersionKey start afresh with every app
 * version. The login questions (name, id, VIP level) are all answered from the one stored user
 * record, so replacing that record changes them together.
 */
#include "Utility/SettingManager.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/TVUpdatePush.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace {

std::shared_ptr<ns::UserDefaults> store() {
    return ns::UserDefaults::shared();
}

// Flushes at once, so the value does not wait for the periodic flush. Each call costs a
// synchronize; code that writes several keys, like addAppCommentArg, sets them all and flushes
// once.
void saveAndFlush(const ns::Value& value, const std::string& key) {
    auto defaults = store();
    defaults->setObject(value, key);
    defaults->synchronize();
}

// The value as stored, or absent.
ns::Value stored(const std::string& key) {
    return store()->objectForKey(key).value_or(ns::Value());
}

// Checks for existence first so that a stored false is kept apart from a key never written. With
// whenAbsent true, a missing key gives true but a saved false still gives false.
bool boolOr(const std::string& key, bool whenAbsent) {
    const ns::Value v = stored(key);
    return v.exists() ? v.boolValue() : whenAbsent;
}

// A stored 0 is returned as 0; the fallback is used only when the key is missing.
int intOr(const std::string& key, int whenAbsent) {
    const ns::Value v = stored(key);
    return v.exists() ? v.intValue() : whenAbsent;
}

// A value of another type, such as a number, reads as "" just like a missing one.
std::string textOf(const std::string& key) {
    const ns::Value v = stored(key);
    return v.isText() ? v.text() : std::string();
}

// Gives each bit-rate code its own entry: code 2 yields the base key followed by "_2". Setters and
// getters must both build the key here to meet.
std::string codeKey(const char* base, int code) {
    return ns::format("%@_%d", base, code);
}

// Unlike textOf, keeps a missing entry (nullopt) apart from a stored empty string.
std::optional<std::string> optionalTextOf(const std::string& key) {
    const ns::Value v = stored(key);
    return v.isText() ? std::optional<std::string>(v.text()) : std::nullopt;
}

// Written without a flush; nullopt removes the key.
void setOrRemove(const std::optional<std::string>& value, const std::string& key) {
    if (value) {
        store()->setObject(*value, key);
    } else {
        store()->removeObjectForKey(key);
    }
}

// The record's field as text, or "" when it, or the record, is blank.
std::string recordText(const char* field) {
    // Goes through userCenterUserInfo, so every call unarchives the record again; a caller needing
    // several fields does better to fetch the record once.
    const ns::Value record = SettingManager::userCenterUserInfo();
    if (isEmpty(record)) {
        return {};
    }
    const ns::Value v = record.value(field);
    return isBlankString(v) ? std::string() : v.text();
}

// A default bit-rate code: 0 or absent reads as normal (2).
int bitrateCode(const std::string& key) {
    // Parsing the description accepts the code whether it was stored as text, as the setters here
    // do, or as a number. "3" gives 3, and "0" gives 2.
    const int code = ns::intValue(stored(key).description());
    return code == 0 ? 2 : code;
}

} // namespace

// Appends the bundle version directly to the key. After an update the old entry is no longer read,
// so the setting falls back to its default; use it only for values meant to restart with each
// version.
std::string SettingManager::perVersionKey(const std::string& key) {
    return key + ns::Bundle::shared()->version();
}

// --- Generic accessors ---

void SettingManager::saveStringValueToUserDefaultsForKey(const ns::Value& value, const std::string& key) {
    // An absent or null value is ignored rather than clearing the key, so the previous text stays.
    // The bit-rate name setters inherit this.
    if (value.isAbsentOrNull()) {
        return;
    }
    saveAndFlush(value, key);
}

ns::Value SettingManager::getStringValueFromUserDefaults(const std::string& key) {
    return stored(key);
}

int SettingManager::getValueFromUserDefaults(const std::string& key) {
    return stored(key).intValue();
}

void SettingManager::saveBoolValueToUserDefaultsForKey(bool value, const std::string& key) {
    // The comparison has to run before the save, while the old value is still in the store; that
    // way only a real change of the switch is logged.
    if (key == kApiTestStatusKey && store()->boolForKey(key) != value) {
        ns::log::info(std::string("settings: test-server switch ") + (value ? "on" : "off"));
    }
    saveAndFlush(value, key);
}

void SettingManager::saveIntValueToUserDefaultsForKey(int value, const std::string& key) {
    saveAndFlush(value, key);
}

bool SettingManager::getBoolValueFromUserDefaults(const std::string& key) {
    return store()->boolForKey(key);
}

void SettingManager::saveFloatValueToUserDefaultsForKey(float value, const std::string& key) {
    auto defaults = store();
    defaults->setFloat(value, key);
    defaults->synchronize();
}

void SettingManager::saveDoubleValueToUserDefaultsForKey(double value, const std::string& key) {
    auto defaults = store();
    defaults->setDouble(value, key);
    defaults->synchronize();
}

double SettingManager::getDoubleValueFromUserDefaults(const std::string& key) {
    return store()->doubleForKey(key);
}

void SettingManager::saveDictionaryToUserDefaultsForKey(const ns::Value& value, const std::string& key) {
    auto defaults = store();
    // Stored as archived data, not as a plain dictionary, so it must be read back with
    // getDictionaryFromUserDefaults; the text and number getters do not decode it.
    defaults->setData(ns::KeyedArchiver::archive(value), key);
    defaults->synchronize();
}

ns::Value SettingManager::getDictionaryFromUserDefaults(const std::string& key) {
    const ns::Value v = stored(key);
    // Anything not stored as data, including a missing key, gives an absent value, and so does
    // data that fails to unarchive. Callers need to check only for absence.
    if (!v.isData()) {
        return {};
    }
    return ns::KeyedArchiver::unarchive(v.bytes()).value_or(ns::Value());
}

// A blank key is answered with false without touching the store.
bool SettingManager::isFeatureConfiged(const std::string& key) {
    if (isBlankString(key)) {
        return false;
    }
    return boolOr(key, false);
}

std::string SettingManager::transferCookiesByIdentifier(const std::string& key) {
    if (isBlankString(key)) {
        return {};
    }
    const ns::Value v = stored(key);
    return isBlankString(v) ? std::string() : v.text();
}

void SettingManager::setTransferCookiesByIdentifier(const ns::Value& value, const std::string& key) {
    if (isBlankString(key)) {
        return;
    }
    store()->setObject(value, key); // reaches the disk at the next periodic flush
}

// --- Review flag and launch configuration ---

void SettingManager::setAudit(bool audit) {
    // Kept as the number 1 or 0 under a per-version key, so each new version starts with the flag
    // unset until it is saved again.
    saveAndFlush(audit ? 1 : 0, perVersionKey(kAuditKey));
}

bool SettingManager::isAudit() {
    // Only a stored 1 counts as set; a missing entry and other numbers mean false.
    const ns::Value v = stored(perVersionKey(kAuditKey));
    return v.exists() && v.intValue() == 1;
}

bool SettingManager::isTestApi() {
    return boolOr(kApiTestStatusKey, false);
}

bool SettingManager::isAdvertiseConfiged() {
    return boolOr(kAdvertiseConfigedKey, false);
}

bool SettingManager::isAdvertisePinConfiged() {
    return boolOr(kAdvertisePinConfigedKey, false);
}

bool SettingManager::isLuaConfiged() {
    return boolOr(kLuaConfigedKey, false);
}

bool SettingManager::isCloseRecommand() {
    return boolOr(kHideRecommandInfoKey, false);
}

bool SettingManager::isShowRecommand(int type) {
    // The position in this table is the type: 0 is home, 1 channel, 2 live, 3 download and 4 my
    // page. A new type needs its key at the end and a wider range check below.
    static const char* const keys[] = {kHomeHideRecommandInfoKey, kChannelHideRecommandInfoKey,
                                       kLiveHideRecommandInfoKey, kDownloadHideRecommandInfoKey,
                                       kMyQiroHideRecommandInfoKey};
    if (type < 0 || type > 4) {
        return false;
    }
    return boolOr(keys[type], false);
}

void SettingManager::setHideRecommendAppPage(bool hide) {
    // The key holds the opposite sense, "show", so the value is inverted on writing and again on
    // reading: hide true stores false, which isHideRecommendAppPage turns back into true.
    saveAndFlush(!hide, kShowRecommendAppPageKey);
}

bool SettingManager::isHideRecommendAppPage() {
    // Without the review flag the page is hidden whatever was stored; the saved choice matters
    // only while the flag is set.
    if (!isAudit()) {
        return true;
    }
    return !boolOr(kShowRecommendAppPageKey, false);
}

void SettingManager::setHideHomeRecommendApp(bool hide) {
    saveAndFlush(hide, kHideHomeRecommendAppKey);
}

bool SettingManager::isHideHomeRecommendApp() {
    return boolOr(kHideHomeRecommendAppKey, false);
}

void SettingManager::setJpushOn(bool on) {
    saveAndFlush(on, kJpushOnKey);
}

bool SettingManager::getStatusOfJpush() {
    return boolOr(kJpushOnKey, false);
}

void SettingManager::setVideoTrialPlayTime(int seconds) {
    saveAndFlush(seconds, kVideoTrialPlayTimeKey);
}

int SettingManager::getVideoTrialPlayTime() {
    const int seconds = intOr(kVideoTrialPlayTimeKey, kDefaultVideoTrialPlayTime);
    // A stored 0 or negative length is replaced by the default on reading, so callers get at least
    // one second as long as the default itself is positive.
    return seconds < 1 ? kDefaultVideoTrialPlayTime : seconds;
}

std::string SettingManager::getVideoTrialPlayTimeLenInfo() {
    return formateTimeLenInfoFromSeconds(getVideoTrialPlayTime());
}

void SettingManager::setLogoInfo(const ns::Value& info) {
    saveDictionaryToUserDefaultsForKey(info, kLogoInfoKey);
}

ns::Value SettingManager::getLogoInfo() {
    return getDictionaryFromUserDefaults(kLogoInfoKey);
}

void SettingManager::setMegaTVPromoteEnabled(bool enabled) {
    saveAndFlush(enabled, kMegaTVPromoteEnabledKey);
}

bool SettingManager::isMegaTVPromoteEnabled() {
    return boolOr(kMegaTVPromoteEnabledKey, false);
}

void SettingManager::setUserCountry(const ns::Value& country) {
    // A blank country is written as "" instead of being skipped, so it overwrites the earlier one,
    // in contrast to saveStringValueToUserDefaultsForKey.
    saveAndFlush(isBlankString(country) ? ns::Value("") : country, kUserCountryKey);
}

std::string SettingManager::getUserCountry() {
    return textOf(kUserCountryKey);
}

void SettingManager::setDefaultBitrateOfPlay(int code) {
    // Written as text; bitrateCode parses it back. Saving 0 therefore amounts to choosing the
    // normal rate, since it reads as 2.
    saveAndFlush(std::to_string(code), kPlayModeKey);
}

int SettingManager::getDefaultBitrateOfPlay() {
    return bitrateCode(kPlayModeKey);
}

void SettingManager::setDefaultBitrateOfDownload(int code) {
    saveAndFlush(std::to_string(code), kDownloadModeKey);
}

int SettingManager::getDefaultBitrateOfDownload() {
    return bitrateCode(kDownloadModeKey);
}

void SettingManager::setBitrateNameOfPlayCodeType(const ns::Value& name, int code) {
    saveStringValueToUserDefaultsForKey(name, codeKey(kPlayModeNameKey, code));
}

std::string SettingManager::getBitrateNameForPlay(int code) {
    return textOf(codeKey(kPlayModeNameKey, code));
}

void SettingManager::setBitrateNameOfDownloadCodeType(const ns::Value& name, int code) {
    saveStringValueToUserDefaultsForKey(name, codeKey(kDownloadModeNameKey, code));
}

std::string SettingManager::getBitrateNameForDownload(int code) {
    return textOf(codeKey(kDownloadModeNameKey, code));
}

// --- User preferences ---

bool SettingManager::operatorNetIsAllowed() {
    // Cellular use is allowed until the user refuses it, and the refusal lasts for one app
    // version: the key changes with an update and the default of true returns.
    // connectedToNetworkByAuditStatus depends on this answer.
    return boolOr(perVersionKey(kOperatorNetKey), true);
}

void SettingManager::setOperatorNetIsAllowed(bool allowed) {
    saveAndFlush(allowed, perVersionKey(kOperatorNetKey));
}

bool SettingManager::operatorMovieJumpHeadTipIsAllowed() {
    return boolOr(kOperatorMovieJumpHeadTipKey, true);
}

void SettingManager::setOperatorMovieJumpHeadTipIsAllowed(bool allowed) {
    saveAndFlush(allowed, kOperatorMovieJumpHeadTipKey);
}

void SettingManager::setAllowDownloadFor3G(bool allowed) {
    saveAndFlush(allowed, kAllowDownloadFor3GKey);
}

bool SettingManager::isAllowedDownloadFor3G() {
    // Separate from operatorNetIsAllowed and not tied to the version, so a refusal here survives
    // an update.
    return boolOr(kAllowDownloadFor3GKey, true);
}

void SettingManager::setStatusOfPush(bool open) {
    saveAndFlush(open, kPushOpenKey);
}

bool SettingManager::getStatusOfPush() {
    return boolOr(kPushOpenKey, false);
}

bool SettingManager::isPushSetted() {
    // Tells a user who has never chosen from one who switched push off; getStatusOfPush returns
    // false for both.
    return store()->hasKey(kPushOpenKey);
}

bool SettingManager::pushMovieEnabled() {
    // The first read has a side effect: it stores and flushes the default of true, so from then on
    // the key exists even though nobody touched the switch.
    if (!store()->hasKey(kPushMovieKey)) {
        saveAndFlush(true, kPushMovieKey);
        return true;
    }
    return boolOr(kPushMovieKey, true);
}

bool SettingManager::setpushMovieEnabled(bool enabled) {
    // The push service is asked first and the setting is saved only if it accepts. On failure the
    // stored value keeps the former state and the caller gets false, so it can put its switch
    // back.
    const bool taken = enabled ? TVUpdatePush::open() : TVUpdatePush::close();
    if (taken) {
        saveAndFlush(enabled, kPushMovieKey);
    }
    return taken;
}

void SettingManager::setDownloadNum(int count) {
    saveAndFlush(count, kDownloadNumberKey);
}

int SettingManager::getDownloadNum() {
    // The fallback of 3 applies only to a missing key; a saved count is returned as it is, without
    // a range check.
    return intOr(kDownloadNumberKey, 3);
}

void SettingManager::setMoviePlayingMPMovieScalingMode(int mode) {
    saveAndFlush(mode, kMovieScalingModeKey);
}

int SettingManager::getMoviePlayingMPMovieScalingMode() {
    // The default differs from the live player's, which is 2; the two modes are stored separately
    // and do not affect each other.
    return intOr(kMovieScalingModeKey, 1);
}

void SettingManager::setLiveMoviePlayingMPMovieScalingMode(int mode) {
    saveAndFlush(mode, kLiveMovieScalingModeKey);
}

int SettingManager::getLiveMoviePlayingMPMovieScalingMode() {
    return intOr(kLiveMovieScalingModeKey, 2);
}

void SettingManager::setShowNetworkTipForPlay(bool show) {
    saveAndFlush(show, kPlayTipKey);
}

bool SettingManager::isShowNetworkTipForPlay() {
    return boolOr(kPlayTipKey, false);
}

void SettingManager::setShowNetworkTipForDownload(bool show) {
    saveAndFlush(show, kDownloadTipKey);
}

bool SettingManager::isShowNetworkTipForDownload() {
    return boolOr(kDownloadTipKey, false);
}

void SettingManager::setIsCanShake(bool can) {
    saveAndFlush(can, kCanShakeKey);
}

bool SettingManager::isCanShake() {
    return boolOr(kCanShakeKey, true);
}

// --- First times and the current version ---

bool SettingManager::isFirstLogin() {
    // The stored number means "already done", the reverse of the name: setFirstLogin(false) writes
    // 1, which makes this false. A missing entry reads as 0 and so as a first login, once per app
    // version.
    return intOr(perVersionKey(kFirstLoginKey), 0) != 1;
}

void SettingManager::setFirstLogin(bool first) {
    saveAndFlush(first ? 0 : 1, perVersionKey(kFirstLoginKey));
}

bool SettingManager::hasShowHomeGuide() {
    return boolOr(perVersionKey(kHasShowHomeGuideKey), false);
}

void SettingManager::setHasShowHomeGuide(bool shown) {
    saveAndFlush(shown, perVersionKey(kHasShowHomeGuideKey));
}

bool SettingManager::hasShowHalfPlayerGuide() {
    return boolOr(perVersionKey(kHasShowHalfPlayerGuideKey), false);
}

void SettingManager::setHasShowHalfPlayerGuide(bool shown) {
    saveAndFlush(shown, perVersionKey(kHasShowHalfPlayerGuideKey));
}

bool SettingManager::isNeedDeleteBootingImage() {
    // Per version, so a request to delete the image that was saved by one version is not seen by
    // the next.
    return boolOr(perVersionKey(kNeedDeleteBootingImageKey), false);
}

void SettingManager::setNeedDeleteBootingImage(bool need) {
    saveAndFlush(need, perVersionKey(kNeedDeleteBootingImageKey));
}

bool SettingManager::isFirstPlay() {
    // Not bound to the version: once setFirstPlay(false) has been saved, an update does not make
    // it a first play again.
    return boolOr(kFirstPlayKey, true);
}

void SettingManager::setFirstPlay(bool first) {
    saveAndFlush(first, kFirstPlayKey);
}

bool SettingManager::isFirstSwitchToFullScreenPlayer() {
    return boolOr(kFirstSwitchToFullScreenPlayerKey, true);
}

void SettingManager::setFirstSwitchToFullScreenPlayer(bool first) {
    saveAndFlush(first, kFirstSwitchToFullScreenPlayerKey);
}

void SettingManager::setBootingIndex(int index) {
    saveAndFlush(index, kBootingIndexKey);
}

int SettingManager::getBootingIndex() {
    // The default of -1 lets a caller tell "never set" from index 0; the two image indexes below
    // start at 0 instead.
    return intOr(kBootingIndexKey, -1);
}

void SettingManager::setNormalBootingImageIndex(int index) {
    saveAndFlush(index, kNormalBootingImageIndexKey);
}

int SettingManager::getNormalBootingImageIndex() {
    return intOr(kNormalBootingImageIndexKey, 0);
}

void SettingManager::setAdBootingImageIndex(int index) {
    saveAndFlush(index, kAdBootingImageIndexKey);
}

int SettingManager::getAdBootingImageIndex() {
    return intOr(kAdBootingImageIndexKey, 0);
}

void SettingManager::setVipExpirePromptDate(const ns::Value& date) {
    // An absent or null date is stored as "", which clears the earlier prompt date; the getter
    // gives "" for that and for a missing entry alike.
    saveAndFlush(date.isAbsentOrNull() ? ns::Value("") : date, kVipExpirePromptDateKey);
}

std::string SettingManager::getVipExpirePromptDate() {
    return textOf(kVipExpirePromptDateKey);
}

void SettingManager::setIsNeedShowVipExpireRedPoint(bool need) {
    saveAndFlush(need, kIsNeedShowVipExpireRedPointKey);
}

bool SettingManager::getIsNeedShowVipExpireRedPoint() {
    return boolOr(kIsNeedShowVipExpireRedPointKey, false);
}

void SettingManager::setAlreadyFavorite(bool done) {
    saveAndFlush(done, kIsAlreadyFavoriteKey);
}

bool SettingManager::getIsAlreadyFavorite() {
    return boolOr(kIsAlreadyFavoriteKey, false);
}

void SettingManager::setAlreadyEnterMyHome(bool done) {
    saveAndFlush(done, kIsAlreadyEnterMyHomeKey);
}

bool SettingManager::getIsAlreadyEnterMyHome() {
    return boolOr(kIsAlreadyEnterMyHomeKey, false);
}

void SettingManager::setChannelListHide(bool hide) {
    saveAndFlush(hide, kChannelListHideKey);
}

bool SettingManager::isChannelListHide() {
    return boolOr(kChannelListHideKey, false);
}

void SettingManager::setForceHideChannelList(bool hide) {
    saveAndFlush(hide, kForceChannelListHideKey);
}

bool SettingManager::isForceHideChannelList() {
    return boolOr(kForceChannelListHideKey, false);
}

void SettingManager::saveUserChanelList(const ns::Value& list) {
    saveDictionaryToUserDefaultsForKey(list, kUserChannelListInfoKey);
}

ns::Value SettingManager::getUserChannelList() {
    const ns::Value list = getDictionaryFromUserDefaults(kUserChannelListInfoKey);
    // Only an array is accepted; a stored value of another shape comes back as absent, so callers
    // can iterate over the result once they have checked that it exists.
    return list.isArray() ? ns::Value::arrayOf(list.items()) : ns::Value();
}

void SettingManager::addAppCommentArg(float count) {
    auto defaults = store();
    const ns::Value begin = stored(kAppCommentArgBeginTimeKey);
    // The start time is stamped only when there is none or it is 0, the value canAppComment leaves
    // behind, so later calls add to the count without moving the start of the waiting period.
    if (!begin.exists() || begin.doubleValue() <= 0) {
        defaults->setDouble(ns::Date::now().timeIntervalSince1970(), kAppCommentArgBeginTimeKey);
    }
    // Adds to the running total: three calls with 1 on a fresh counter leave 3. The total starts
    // again from 0 after canAppComment has reset it.
    defaults->setFloat(defaults->floatForKey(kAppCommentArgLoginCountKey) + count, kAppCommentArgLoginCountKey);
    defaults->synchronize();
}

bool SettingManager::canAppComment() {
    auto defaults = store();
    const double begin = defaults->doubleForKey(kAppCommentArgBeginTimeKey);
    // Until the waiting period since the first count has passed, the answer is false and nothing
    // is changed, so asking early costs no progress.
    if (ns::Date::now().timeIntervalSince1970() - begin < kAppCommentWaitSeconds) {
        return false;
    }
    // The count must be read before the reset below. Once the period is over, both values are
    // cleared whether or not the count was enough, so a true answer is used up by asking: keep the
    // result instead of calling again.
    const float count = defaults->floatForKey(kAppCommentArgLoginCountKey);
    defaults->setDouble(0, kAppCommentArgBeginTimeKey);
    defaults->setFloat(0, kAppCommentArgLoginCountKey);
    defaults->synchronize();
    return count >= kAppCommentMinimumCount;
}

bool SettingManager::savePcodeByDatFile() {
    const std::string path = ns::Bundle::shared()->pathForResource("pcode", "dat");
    // Each failure, from a missing resource to an unreadable file or invalid or blank text,
    // returns before the save, so a code stored earlier stays in place.
    if (path.empty()) {
        return false;
    }
    // Opened in binary mode so that the bytes reach the UTF-8 check and the store unaltered, line
    // endings included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!ns::isValidUtf8(text.str()) || isBlankString(text.str())) {
        return false;
    }
    saveAndFlush(text.str(), kPcodeFromDatFileKey);
    return true;
}

std::string SettingManager::pcodeFromDatFile() {
    // A blank stored value is reported as "", so callers have a single empty case to test.
    const ns::Value v = stored(kPcodeFromDatFileKey);
    return isBlankString(v) ? std::string() : v.text();
}

void SettingManager::setDeviceToken(const std::string& token) {
    store()->setString(token, kDeviceTokenKey); // reaches the disk at the next periodic flush
}

std::string SettingManager::deviceToken() {
    return textOf(kDeviceTokenKey);
}

// --- Login state ---

namespace {

// The login's tokens as the service's user records carry them: kept in the keychain only.
constexpr std::array<const char*, 2> kRecordTokenKeys = {"tv_token", "sso_tk"};

// Both the setter and the reader of the user record pass through here, which keeps the token
// fields out of the defaults and out of what callers receive.
ns::Value withoutTokens(ns::Value record) {
    for (const char* key : kRecordTokenKeys) {
        record.remove(key);
    }
    return record;
}

} // namespace

void SettingManager::setUserCenterUserInfo(const ns::Value& record) {
    // Tokens in the record are dropped, not moved to the keychain; the login code must hand the
    // token to setUserCenterTVToken separately.
    saveDictionaryToUserDefaultsForKey(withoutTokens(record), kUserCenterUserInfoKey);
}

ns::Value SettingManager::userCenterUserInfo() {
    const ns::Value record = getDictionaryFromUserDefaults(kUserCenterUserInfoKey);
    // A record that still carries a token field is rewritten without it during this read. The next
    // read finds no such field and returns the record directly, so the rewrite happens once per
    // old record.
    if (std::any_of(kRecordTokenKeys.begin(), kRecordTokenKeys.end(),
                    [&](const char* key) { return record.hasKey(key); })) {
        // An older version stored the token with the record.
        setUserCenterUserInfo(record);
        return withoutTokens(record);
    }
    return record;
}

void SettingManager::setUserCenterUserName(const std::optional<std::string>& name) {
    setOrRemove(name, kUserCenterUserNameKey); // reaches the disk at the next periodic flush
}

std::optional<std::string> SettingManager::userCenterUserName() {
    return optionalTextOf(kUserCenterUserNameKey);
}

namespace {

// A secret of the login kept as the keychain's password item `key`.
bool setSecret(const char* key, const std::optional<std::string>& secret) {
    auto keychain = ns::Keychain::shared();
    // nullopt deletes the keychain item, while an empty string is still passed on as a password to
    // set. The result tells whether the keychain accepted the change.
    const bool taken = secret ? keychain->setPassword(key, *secret) : keychain->deletePassword(key);
    // A copy an older version left in the defaults would otherwise come back on the next read.
    if (taken && store()->hasKey(key)) {
        // Done only after the keychain has accepted the change; after a refusal the old copy is
        // left as it was. The keychain item and the old defaults entry share the same key name.
        store()->removeObjectForKey(key);
        store()->synchronize();
    }
    return taken;
}

} // namespace

bool SettingManager::setUserCenterPassword(const std::optional<std::string>& password) {
    return setSecret(kUserCenterPasswordKey, password);
}

std::optional<std::string> SettingManager::userCenterPassword() {
    return ns::Keychain::shared()->migrateFromDefaults(kUserCenterPasswordKey);
}

bool SettingManager::setUserCenterTVToken(const std::optional<std::string>& token) {
    return setSecret(kUserCenterTVTokenKey, token);
}

std::string SettingManager::userCenterTVToken() {
    // A missing token comes back as "", whereas userCenterPassword keeps nullopt for a missing
    // password.
    return ns::Keychain::shared()->migrateFromDefaults(kUserCenterTVTokenKey).value_or("");
}

void SettingManager::setUserCenterAutoLoginFlag(bool autoLogin) {
    saveAndFlush(autoLogin, kUserCenterAutoLoginFlagKey);
}

bool SettingManager::userCenterAutoLoginFlag() {
    // Automatic login is on until it is switched off. resetUserInfo does not touch this flag, so
    // the choice outlives a logout.
    return boolOr(kUserCenterAutoLoginFlagKey, true);
}

std::optional<std::string> SettingManager::getLoginUserName4PhoneCompatBeforeV37() {
    return optionalTextOf(kLoginUserNameKey);
}

std::optional<std::string> SettingManager::getLoginUserPwd4PhoneCompatBeforeV37() {
    return optionalTextOf(kLoginUserPwdKey);
}

bool SettingManager::getAutoLoginCompat4PhoneBeforeV37() {
    return intOr(kAutoLoginKey, 0) != 1;
}

std::string SettingManager::alreadyLoginNickName() {
    // A blank nickname falls back to the user name; the result is "" only when both are blank or
    // there is no record.
    const std::string nickname = recordText("nickname");
    return nickname.empty() ? recordText("username") : nickname;
}

std::string SettingManager::alreadyLoginUserName() {
    return recordText("username");
}

std::string SettingManager::alreadyLoginUserID() {
    return recordText("uid");
}

bool SettingManager::isUserLogin() {
    // Being logged in means that the stored record has a non-blank uid. The kIsLoginKey number
    // written by resetUserInfo is not consulted, so clearing the record is what ends the login.
    return !isBlankString(alreadyLoginUserID());
}

bool SettingManager::isVipUser() {
    const ns::Value record = userCenterUserInfo();
    if (isEmpty(record)) {
        return false;
    }
    const ns::Value isvip = record.value("isvip");
    // Going through the description lets the field be a number or text; a record without the field
    // is not VIP.
    return isvip.exists() && ns::boolValue(isvip.description());
}

bool SettingManager::isSeniorVipUser() {
    // Senior is a level within VIP: a record whose isvip is false gives false here even if its
    // vipinfo holds type 2.
    if (!isVipUser()) {
        return false;
    }
    const ns::Value vipinfo = userCenterUserInfo().value("vipinfo");
    if (isEmpty(vipinfo)) {
        return false;
    }
    ns::Value entry;
    // vipinfo may be a single dictionary or a list of them; for a list only the first entry
    // counts. The emptiness check above comes before at(0), so the list has an entry. [{vipType:
    // 2}, {vipType: 1}] gives true, the reverse order false.
    if (vipinfo.isDictionary()) {
        entry = vipinfo;
    } else if (vipinfo.isArray()) {
        entry = vipinfo.at(0);
    }
    const ns::Value vipType = entry.value("vipType");
    return vipType.exists() && vipType.intValue() == 2;
}

// Clears all parts of a login together: the record behind isUserLogin, the user name, and both
// keychain secrets. Any new piece of login state has to be cleared here too, or it carries over to
// the next user. The results of the two keychain deletions are not reported to the caller.
void SettingManager::resetUserInfo() {
    saveIntValueToUserDefaultsForKey(0, kIsLoginKey);
    setUserCenterUserInfo(ns::Value());
    setUserCenterUserName(std::nullopt);
    setUserCenterPassword(std::nullopt);
    setUserCenterTVToken(std::nullopt);
    // The name setter does not flush; a logout must not leave the name on disk.
    store()->synchronize();
}

// --- Kept for other subsystems ---

void SettingManager::setVirtualLoginTime(double time) {
    saveDoubleValueToUserDefaultsForKey(time, kVirtualLoginTimeKey);
}

double SettingManager::getVirtualLoginTime() {
    return store()->doubleForKey(kVirtualLoginTimeKey);
}

void SettingManager::setVirtualLoginUUID(const std::string& uuid) {
    saveAndFlush(uuid, kVirtualLoginUUIDKey);
}

std::string SettingManager::getVirtualLoginUUID() {
    return textOf(kVirtualLoginUUIDKey);
}

void SettingManager::setLastLogoutFileName(const std::string& name) {
    saveAndFlush(name, kLastLogoutFileNameKey);
}

std::string SettingManager::getLastLogoutFileName() {
    return textOf(kLastLogoutFileNameKey);
}

void SettingManager::setBackgroundDownloadFileDirectory(const std::string& directory) {
    saveAndFlush(directory, kBackgroundDownloadFileDirectoryKey);
}

std::string SettingManager::backgroundDownloadFileDirectory() {
    return textOf(kBackgroundDownloadFileDirectoryKey);
}

void SettingManager::setVIDsWithBackgroundIdentifiers(const ns::Value& table) {
    // An absent table removes the entry, so the reader afterwards finds no key and returns an
    // absent value. A table that exists but is empty is still archived and stored.
    if (!table.exists()) {
        // Nothing is stored under the key, as archiving nothing did.
        auto defaults = store();
        defaults->removeObjectForKey(kVIDsWithBackgroundIdentifiersKey);
        defaults->synchronize();
        return;
    }
    saveDictionaryToUserDefaultsForKey(table, kVIDsWithBackgroundIdentifiersKey);
}

ns::Value SettingManager::vIDsWithBackgroundIdentifiers() {
    return getDictionaryFromUserDefaults(kVIDsWithBackgroundIdentifiersKey);
}
