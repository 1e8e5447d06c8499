// The statistics records: one builder per event, each key in the order the collector's tables give it.

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Device.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "statistics/NQDataCenterInternal.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

using RawData = NQDataCenter::RawData;
using Keys = std::vector<std::string>;

// The pattern must take exactly one double, which the compiler cannot check for a pattern passed
// at run time. A result longer than 63 characters is cut, not overrun.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Cuts toward zero, so 12.9 gives "12". Infinity and NaN give "0", because converting them to an
// integer is undefined.
std::string wholeNumber(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// Old-format records have no keys, so a blank value must leave a mark or the values after it would
// be read in the wrong place.
std::string orDash(const std::string& text) {
    return isBlankString(text) ? "-" : text;
}

std::string escaped(const std::string& text) {
    return encodedURLParameterString(text);
}

std::string productCode() {
    return ServiceConfiguration::shared()->productCode();
}

std::string bundleVersion() {
    return ns::Bundle::shared()->version();
}

// Anything but non-blank text counts as no session. addActionData relies on the empty answer to
// hold back records made before the first session.
std::string sessionId() {
    const ns::Value stored = SettingManager::getStringValueFromUserDefaults(SettingManager::kVirtualLoginUUIDKey);
    return stored.isText() && !isBlankString(stored.text()) ? stored.text() : std::string();
}

// Rounds down, so 100.7 gives "100".
std::string nowSeconds() {
    return std::to_string(static_cast<long long>(std::floor(ns::clock().now())));
}

// The values every new-format record takes where it has the key.
struct Common {
    // These initialisers run for each Common, so a record takes the login state and session of the
    // moment it is built. For a code shorter than two characters substr gives what there is and
    // does not throw.
    std::string p3 = productCode().substr(0, 2);
    std::string pcode = productCode();
    std::string uid = SettingManager::alreadyLoginUserID();
    std::string uuid = sessionId();
    std::string auid = DeviceManager::getDeviceUUID();
    // Inverted from what one might expect: "0" means a user is logged in, "1" that none is.
    std::string ilu = SettingManager::isUserLogin() ? "0" : "1";
    std::string r = NQDataCenter::generateRandomValue();
};

// Property pairs: formatted as a record whose empty values are all left out, then escaped as a whole.
std::string properties(const RawData& pairs) {
    // The whole list travels as one value of the outer record, so its own "=" and "&" must not
    // split that record: "fl=a9&wz=3" goes out as "fl%3Da9%26wz%3D3".
    return escaped(NQDataCenter::formatContentWithRawDataAndRequiredKeys(pairs, {}));
}

// An action outside 0 to 6 gives "", which the play record sends as "-" because it requires "ac".
std::string playAction(int action) {
    static constexpr std::array<const char*, 7> kNames = {"init", "gslb", "cload", "play", "time", "block", "end"};
    return action >= 0 && action < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(action)] : "";
}

// Other rates give "", which the play record turns into "-" as "vt" is required; live playback
// depends on this by passing 0.
std::string codeRateText(int codeRate) {
    switch (codeRate) {
    case 1:
        return "21";
    case 2:
        return "13";
    case 3:
        return "22";
    default:
        return "";
    }
}

// An empty channel behaves differently by place: as a required "cid" of a record it travels as
// "-", among the properties it disappears.
std::string cidText(int cid) {
    return cid == -1 ? std::string() : std::to_string(cid);
}

// One character of the old-format action: "-" for -1 (and below), a digit, or a letter from 10 on.
char actionCharacter(int value) {
    if (value < 0) {
        return '-';
    }
    if (value <= 9) {
        return static_cast<char>('0' + value);
    }
    // 'a' is 97, so 10 + 87 gives 'a' and the highest module, 24, gives 'o'. Values above 35 would
    // run past 'z'.
    return static_cast<char>(value + 87);
}

} // namespace

// Login and logout share one table of keys; they differ in the record type (7 or 8), in "st" and
// "onlen", and in whether the record is sent or cached. The file name answered for a logout is
// what identifies the cached record afterwards.
std::optional<std::string> NQDataCenter::addLoginData(int kind) {
    if (kind != 0 && kind != 1) {
        return std::nullopt;
    }
    const Common c;
    const int type = nq_statistics::userType();
    // A login has no duration yet and keeps the "-". For a logout it is the time since the stored
    // session start: started at 1000 and ended at 1090.5 gives "90.50".
    std::string onlen = "-";
    if (kind == 1) {
        const double started = SettingManager::getDoubleValueFromUserDefaults(SettingManager::kVirtualLoginTimeKey);
        onlen = format("%.2f", ns::clock().now() - started);
    }
    // This text is joined by hand and does not pass through the record formatter, so its dashes
    // are written here. A new installation logging in gives "usertype=n&onlen=-" before escaping,
    // which keeps the inner "&" from ending "lp".
    const std::string lp = escaped(std::string("usertype=") +
                                   (type == 0   ? "n"
                                    : type == 1 ? "u"
                                                : "-") +
                                   "&onlen=" + onlen);
    // The pairs go out in this order. "lc", "ch" and "ref" are all empty here, yet only "lc" is
    // required: it travels as "-" and the other two are left out.
    const RawData raw = {{"ver", "2.0"},     {"p1", "0"},
                         {"p2", "00"},       {"p3", c.p3},
                         {"uid", c.uid},     {"lc", ""},
                         {"auid", c.auid},   {"uuid", c.uuid},
                         {"lp", lp},         {"ch", ""},
                         {"ref", ""},        {"ts", nowSeconds()},
                         {"pcode", c.pcode}, {"st", kind == 0 ? "0" : "1"},
                         {"r", c.r}};
    // Listing a key here changes only what happens to an empty value. "uuid" is not listed, so
    // without a session id the key is missing instead of holding "-".
    const Keys required = {"ver", "p1", "p2", "uid", "lc", "auid", "r"};
    if (kind == 0) {
        sendStatisticsWithTypeAndRawData(7, raw, required);
        return std::nullopt;
    }
    return cacheStatisticsWithTypeAndRawData(8, raw, required);
}

void NQDataCenter::addEnvData() {
    const Common c;
    // The device may be null; "osv" is then empty and, not being required, is left out of the
    // record.
    const auto device = ui::Device::currentDevice();
    // "mac" carries the same device id that other records send as "auid". "ep" holds a pair of its
    // own and is therefore escaped; an unknown model gives "model=-" before escaping.
    const RawData raw = {{"p1", "0"},
                         {"p2", "00"},
                         {"p3", c.p3},
                         {"lc", ""},
                         {"uuid", c.uuid},
                         {"ip", ""},
                         {"mac", c.auid},
                         {"nt", NetworkReachability::currentNetType()},
                         {"os", "ios"},
                         {"osv", device ? device->systemVersion() : ""},
                         {"app", bundleVersion()},
                         {"bd", "apple"},
                         {"xh", "pad"},
                         {"ro", DeviceManager::getDeviceResolution()},
                         {"br", "safa"},
                         {"ep", escaped("model=" + orDash(DeviceManager::getSysInfoByName("hw.machine")))},
                         {"r", c.r}};
    // "ip" and "lc" are empty in every environment record, so being required makes them travel as
    // "-".
    sendStatisticsWithTypeAndRawData(9, raw, {"p1", "p2", "lc", "uuid", "ip", "mac", "nt", "ep", "r"});
}

// The common end of the action helpers below for clicks, pushes, shows, play failures, speed and
// start-up times. Each brings its code and properties; the session, user and device values are
// added here.
void NQDataCenter::addActionData(int code, const RawData& props, bool result, const std::string& cid,
                                 const std::string& pid, const std::string& vid, const std::string& currentUrl) {
    const Common c;
    // Returning here also skips the error log, so a play failure before the first session leaves
    // no entry.
    if (c.uuid.empty()) {
        return; // before the first session
    }
    // "ar" is "0" for success and "1" for failure. "cid", "pid" and "vid" are passed on as given,
    // while the current URL is escaped because it usually has its own "?" and "&".
    const RawData raw = {{"ver", "2.0"},
                         {"p1", "0"},
                         {"p2", "00"},
                         {"p3", c.p3},
                         {"acode", std::to_string(code)},
                         {"ap", properties(props)},
                         {"ar", result ? "0" : "1"},
                         {"cid", cid},
                         {"pid", pid},
                         {"vid", vid},
                         {"uid", c.uid},
                         {"uuid", c.uuid},
                         {"lc", ""},
                         {"cur_url", escaped(currentUrl)},
                         {"ch", ""},
                         {"pcode", c.pcode},
                         {"auid", c.auid},
                         {"ilu", c.ilu},
                         {"r", c.r}};
    const Keys required = {"ver", "p1",   "p2", "p3",      "cid",  "pid", "vid",
                           "uid", "uuid", "lc", "cur_url", "auid", "ilu", "r"};
    // Formatted here rather than by the raw-data sender, because the same line may be needed again
    // for the error log.
    const std::string content = formatContentWithRawDataAndRequiredKeys(raw, required);
    sendStatisticsWithTypeAndUrlContent(6, content);
    // The logged line holds the session and device ids; writeToErrorLogFile masks them through
    // their "uuid=" and "auid=" keys.
    if (code == 20) {
        writeToErrorLogFile(content);
    }
}

void NQDataCenter::addActionPositionNameCidPidVidCurrentUrlIsSuccess(int category, int position,
                                                                     const std::string& name, int cid,
                                                                     const std::string& pid, const std::string& vid,
                                                                     const std::string& currentUrl, bool isSuccess) {
    // Used twice, as a property and as the record's own "cid". For -1 the property vanishes, while
    // the record still shows "-".
    const std::string channel = cidText(cid);
    // Category 5 at position 3 gives "fl=a9&wz=3" and then the name. An unknown category has no
    // code, so "fl" drops out, but the record is still sent.
    addActionData(0,
                  {{"fl", getActionCodeByActionCategory(category)},
                   {"wz", std::to_string(position)},
                   {"name", name},
                   {"cid", channel}},
                  isSuccess, channel, pid, vid, currentUrl);
}

void NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(int category, int position, const std::string& name,
                                                               int cid, const std::string& currentUrl, bool isSuccess) {
    // The empty programme ids are required keys of the action record and so travel as "-".
    addActionPositionNameCidPidVidCurrentUrlIsSuccess(category, position, name, cid, "", "", currentUrl, isSuccess);
}

void NQDataCenter::addPushAction(const std::string& code) {
    // A blank code or token drops out of the properties without holding back the record.
    addActionData(18, {{"fl", code}, {"tk", SettingManager::deviceToken()}}, true, "", "", "", "");
}

void NQDataCenter::addShowAction(int category) {
    // An unknown category still sends a record, only without "fl".
    addActionData(19, {{"fl", getActionCodeByActionCategory(category)}}, true, "", "", "", "");
}

// Two runs of kinds map to two runs of codes: 1 gives "1001" and 9 "1009", then 10 gives 2000 + 10
// - 9, "2001", and 14 gives "2005". An empty answer tells addPlayFailedData to report nothing.
std::string NQDataCenter::playFailureCode(int kind) {
    if (kind >= 1 && kind <= 9) {
        return std::to_string(1000 + kind);
    }
    if (kind >= 10 && kind <= 14) {
        return std::to_string(2000 + kind - 9);
    }
    return {};
}

void NQDataCenter::addPlayFailedData(int kind, int cid, const std::string& pid, const std::string& vid,
                                     const std::string& currentUrl) {
    const std::string code = playFailureCode(kind);
    if (code.empty()) {
        return;
    }
    // The result is passed as true, so "ar" reads "0" even for these records; the failure is told
    // by code 20 and by "ec". Code 20 also makes addActionData log the line.
    addActionData(20, {{"ec", code}}, true, cidText(cid), pid, vid, currentUrl);
}

void NQDataCenter::addLivePlayFailedData(int kind, const std::string& currentUrl) {
    // Live playback reports no channel or programme: -1 and the empty ids all travel as "-".
    addPlayFailedData(kind, -1, "", "", currentUrl);
}

void NQDataCenter::addDownloadSpeedData(float speed) {
    // The speed goes out in the caller's unit, only rounded: 3.14159 gives "3.14".
    addActionData(21, {{"speed", format("%.2f", speed)}}, true, "", "", "", "");
}

void NQDataCenter::addBufferTimeWithAdtime(float adTime, int playType, float videoListTime, float videoFileTime,
                                           float canPlayTime, float albumPayInfoTime, float adPinTime,
                                           float playUrlTime, const std::string& cid, const std::string& pid,
                                           const std::string& vid) {
    // The cast on the first term makes each addition run in double. The total is taken from the
    // unrounded parts, so it may differ from the sum of the printed ones: two times of 0.004 print
    // as "0.00" each, but their total as "0.01".
    const double sum = static_cast<double>(adTime) + videoListTime + videoFileTime + canPlayTime + albumPayInfoTime +
                       adPinTime + playUrlTime;
    // "type3" to "type9" follow the order of the time parameters and "type10" is their total, so a
    // new duration needs both a key and a term in the sum.
    addActionData(22,
                  {{"type1", NetworkReachability::currentNetType()},
                   {"type2", std::to_string(playType)},
                   {"type3", format("%.2f", adTime)},
                   {"type4", format("%.2f", videoListTime)},
                   {"type5", format("%.2f", videoFileTime)},
                   {"type6", format("%.2f", canPlayTime)},
                   {"type7", format("%.2f", albumPayInfoTime)},
                   {"type8", format("%.2f", adPinTime)},
                   {"type9", format("%.2f", playUrlTime)},
                   {"type10", format("%.2f", sum)}},
                  true, cid, pid, vid, "");
}

void NQDataCenter::addPlayDataWithPlayAction(int action, int error, double usedTime, const std::string& cid,
                                             const std::string& pid, const std::string& vid, double videoLength,
                                             int retryCount, int playType, const std::string& playUrl,
                                             const RawData& props, const std::string& station,
                                             const std::string& playUUID, int codeRate, bool /*offline*/,
                                             const std::string& channel) {
    // Written as a negation so that NaN is refused too; "usedTime <= 0" would let it through.
    if (action == 4 && !(usedTime > 0)) {
        return;
    }
    const Common c;
    // The used time goes into one of two keys. A "time" stage puts whole seconds in "pt" and "0"
    // in "ut": 12.7 gives "12". Any other stage leaves "pt" empty, sent as "-", and puts
    // milliseconds in "ut": 0.25 gives "250".
    const std::string pt = action == 4 ? wholeNumber(usedTime) : std::string();
    const std::string ut = action == 4 ? std::string("0") : wholeNumber(usedTime * 1000);
    // "uuid" is the id of this playback as given by the caller, not the session id other records
    // carry under that key. Ids, channel, station and URL are escaped here since they come from
    // outside and may hold "&" or "=".
    const RawData raw = {{"ver", "2.0"},
                         {"p1", "0"},
                         {"p2", "00"},
                         {"p3", c.p3},
                         {"ac", playAction(action)},
                         {"err", std::to_string(error)},
                         {"pt", pt},
                         {"ut", ut},
                         {"uid", c.uid},
                         {"lc", ""},
                         {"auid", c.auid},
                         {"uuid", playUUID},
                         {"cid", cid},
                         {"pid", escaped(pid)},
                         {"vid", escaped(vid)},
                         {"vlen", wholeNumber(videoLength)},
                         {"ch", escaped(channel)},
                         {"ry", std::to_string(retryCount)},
                         {"ty", playType == -1 ? std::string() : std::to_string(playType)},
                         {"vt", codeRateText(codeRate)},
                         {"url", escaped(playUrl)},
                         {"ref", ""},
                         {"pv", bundleVersion()},
                         {"py", properties(props)},
                         {"st", escaped(station)},
                         {"ilu", c.ilu},
                         {"pcode", c.pcode},
                         {"weid", ""},
                         {"r", c.r}};
    // Requiring "ty" and "vt" turns an unset play type or an unknown code rate into "-". "py",
    // "st" and "weid" are not listed and are missing when empty.
    sendStatisticsWithTypeAndRawData(10, raw, {"ver", "p1",   "p2",   "ac",  "err", "pt",  "ut",   "uid",
                                               "lc",  "auid", "uuid", "cid", "pid", "vid", "vlen", "ch",
                                               "ry",  "ty",   "vt",   "url", "ref", "pv",  "ilu",  "r"});
}

void NQDataCenter::addNormalPlay(int action, int error, double usedTime, const std::string& cid, const std::string& pid,
                                 const std::string& vid, double videoLength, int retryCount, const std::string& playUrl,
                                 const std::string& playUUID, int codeRate, bool offline, bool pay) {
    // A false flag is passed as an empty value, not "0", so it disappears: offline without pay
    // gives just "offline=1" in "py".
    addPlayDataWithPlayAction(action, error, usedTime, cid, pid, vid, videoLength, retryCount, 0, playUrl,
                              {{"offline", offline ? "1" : ""}, {"pay", pay ? "1" : ""}}, "", playUUID, codeRate,
                              offline, "");
}

void NQDataCenter::addLivingPlay(int action, int error, double usedTime, int retryCount, int playType,
                                 const std::string& playUrl, const RawData& props, const std::string& station,
                                 const std::string& playUUID, const std::string& pid, const std::string& vid,
                                 const std::string& channel) {
    // A live stream has no length, channel id or code rate here: "vlen" is "0", and the empty
    // "cid" and the rate 0 travel as "-".
    addPlayDataWithPlayAction(action, error, usedTime, "", pid, vid, 0, retryCount, playType, playUrl, props, station,
                              playUUID, 0, false, channel);
}

void NQDataCenter::addActionDataSubModuleActAdSystemCodeRateExtInfo(int module, int subModule, int act,
                                                                    const std::string& adSystem, int codeRate,
                                                                    const std::vector<std::string>& extInfo) {
    // Only the upper limits are tested, since actionCharacter turns a negative number into "-".
    // The limits keep the module within 'o' and the act within one digit.
    if (module > 24 || act > 9) {
        return;
    }
    std::string ext;
    // A blank item becomes "-" so that the items after it keep their place: "a", "", "b" gives
    // "a;-;b". As each item adds at least one character, an empty ext means that no separator is
    // due yet.
    for (const auto& item : extInfo) {
        ext += (ext.empty() ? "" : ";") + (isBlankString(item) ? std::string("-") : encodedURLString(item));
    }
    // The braces build a string of three characters: module 10, submodule -1 and act 3 give "a-3".
    const std::string codes = {actionCharacter(module), actionCharacter(subModule), actionCharacter(act)};
    // Values are known by position alone, so adding, removing or moving one changes the meaning of
    // those after it. A code rate of 0 means none and gives "-".
    const std::vector<std::string> values = {
        orDash(NetworkReachability::currentNetType()),
        orDash(SettingManager::alreadyLoginUserID()),
        orDash(DeviceManager::getIOSDeviceUUID()),
        codes,
        nowSeconds(),
        orDash(sessionId()),
        ext.empty() ? "-" : ext,
        "1.6",
        productCode(),
        bundleVersion(),
        orDash(adSystem),
        codeRate != 0 ? std::to_string(formatBitrateValue(codeRate)) : "-",
    };
    std::string line;
    // The separator test needs a non-empty first value, which orDash ensures for the network type.
    // Escaping through travelling keeps an "&" inside a value from looking like a new field.
    for (const auto& value : values) {
        line += (line.empty() ? "" : "&") + nq_statistics::travelling(value);
    }
    sendStatisticsWithTypeAndUrlContent(4, line);
}

void NQDataCenter::addActionDataSubModuleActExtInfo(int module, int subModule, int act,
                                                    const std::vector<std::string>& extInfo) {
    // The empty ad system and the code rate 0 both show as "-" in the line.
    addActionDataSubModuleActAdSystemCodeRateExtInfo(module, subModule, act, "", 0, extInfo);
}

void NQDataCenter::addADActionData(int module, int act, int adType, const std::string& adId,
                                   const std::vector<std::string>& extInfo, const std::string& adSystem) {
    // Indexed by ad type minus one: type 1 gives "41" and type 2 "43". Types 6 and 7 share "12",
    // so a code does not always lead back to one type.
    static constexpr std::array<const char*, 11> kCodes = {"41", "43", "42", "44", "13", "12",
                                                           "12", "17", "15", "11", "16"};
    std::vector<std::string> items = extInfo;
    // Code and ad id are added as a pair, after the caller's items: type 3 with id "77" and no
    // other items gives "42;77". A type outside the table adds neither, so the extra items stay as
    // the caller gave them.
    if (adType >= 1 && adType <= static_cast<int>(kCodes.size())) {
        items.emplace_back(kCodes[static_cast<std::size_t>(adType - 1)]);
        items.push_back(orDash(adId));
    }
    // Ad actions use the fixed submodule 9, and the limits on module and act are applied by the
    // called method.
    addActionDataSubModuleActAdSystemCodeRateExtInfo(module, 9, act, adSystem, 0, items);
}

void NQDataCenter::addAdvertiseData(int adType, int materialKind, const std::string& adId, const std::string& adAction,
                                    const std::string& clickTimes, const std::string& useTime,
                                    const std::string& duration, const std::string& playTime, const std::string& cid,
                                    const std::string& pid, const std::string& vid, const std::string& videoLength,
                                    const std::string& adSystem) {
    // Stays "-" unless both the ad type (1, 3 or 4) and the material kind are known. Kinds 1 and 2
    // count as video and kind 3 as picture: ad type 1 gives "41" for a picture and "100" for a
    // video.
    std::string code = "-";
    const bool picture = materialKind == 3;
    const bool video = materialKind == 1 || materialKind == 2;
    if (adType == 1 && (picture || video)) {
        code = picture ? "41" : "100";
    } else if (adType == 3 && (picture || video)) {
        code = picture ? "42" : "200";
    } else if (adType == 4 && (picture || video)) {
        code = picture ? "44" : "101";
    }
    // Another positional list, with its own order, not that of the action record. Some fields are
    // joined from parts: blank programme and video ids give "-_-". The device id is followed by
    // the time rounded to the nearest second, so 100.7 gives "101" here where nowSeconds gives
    // "100".
    const std::vector<std::string> values = {
        NetworkReachability::currentNetType(),
        orDash(SettingManager::alreadyLoginUserID()),
        sessionId(),
        productCode(),
        "apple",
        bundleVersion(),
        code,
        isBlankString(adId) ? "-" : "-_-_" + adId,
        adAction,
        "-_-_" + clickTimes,
        orDash(useTime),
        "-_-_" + duration,
        "-_-_" + orDash(playTime),
        orDash(cid),
        orDash(pid) + "_" + orDash(vid),
        orDash(videoLength),
        DeviceManager::getDeviceUUID() + "_" + format("%0.f", ns::clock().now()),
        "1.6",
        adSystem,
        orDash(DeviceManager::getIOSDeviceUUID()),
    };
    std::string line;
    // Escaping each value separately leaves the "&" between fields as the only plain ones in the
    // line.
    for (const auto& value : values) {
        line += (line.empty() ? "" : "&") + nq_statistics::travelling(value);
    }
    sendStatisticsWithTypeAndUrlContent(5, line);
}

void NQDataCenter::addAdvertiseDataAdProperties(int actionCode, const std::string& props, const std::string& cid,
                                                const std::string& url, const std::string& slotId,
                                                const std::string& adId, const std::string& materialUrl,
                                                const std::string& ref, const std::string& rcid) {
    const Common c;
    // The properties arrive as finished text, not as pairs, and are escaped whole to stay one
    // value. The URLs and ids are handed on without escaping at this point.
    const RawData raw = {{"ver", "2.0"},
                         {"p1", "0"},
                         {"p2", "00"},
                         {"p3", c.p3},
                         {"ac", std::to_string(actionCode)},
                         {"pp", escaped(props)},
                         {"cid", cid},
                         {"url", url},
                         {"slotid", slotId},
                         {"adid", adId},
                         {"murl", materialUrl},
                         {"ref", ref},
                         {"rcid", rcid},
                         {"uid", c.uid},
                         {"uuid", c.uuid},
                         {"lc", ""},
                         {"ch", ""},
                         {"pcode", c.pcode},
                         {"auid", c.auid},
                         {"ilu", c.ilu},
                         {"r", c.r}};
    // Missing ids and addresses keep their keys and travel as "-", whereas empty properties drop
    // "pp" from the record.
    sendStatisticsWithTypeAndRawData(11, raw,
                                     {"ver", "p1", "p2", "cid", "url", "slotid", "adid", "murl", "ref", "rcid", "uid",
                                      "uuid", "lc", "auid", "ilu", "r"});
}

void NQDataCenter::addQueryDataWithSid(const std::string& sid, int searchType, int position,
                                       const std::string& clickedVideo, const std::string& query, int page,
                                       const std::string& result) {
    const Common c;
    // The query and the result are handed on as given. "pos" is a number and so is present in each
    // record, but "clk" is left out when no video was clicked, as it is not required.
    const RawData raw = {{"ver", "2.0"},
                         {"p1", "0"},
                         {"p2", "00"},
                         {"p3", c.p3},
                         {"sid", sid},
                         {"ty", std::to_string(searchType)},
                         {"pos", std::to_string(position)},
                         {"clk", clickedVideo},
                         {"uid", c.uid},
                         {"uuid", c.uuid},
                         {"lc", ""},
                         {"auid", c.auid},
                         {"ch", ""},
                         {"ilu", c.ilu},
                         {"q", query},
                         {"p", std::to_string(page)},
                         {"rt", result},
                         {"r", c.r}};
    sendStatisticsWithTypeAndRawData(
        12, raw, {"ver", "p1", "p2", "sid", "ty", "uid", "uuid", "lc", "auid", "ilu", "q", "p", "rt", "r"});
}

void NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
    const std::string& albumId, const std::string& title, const std::string& videoType, const std::string& originalUrl,
    const std::string& ddUrl, int action, int errorType) {
    // Without a network the report is dropped completely: nothing is posted, kept for later or
    // logged.
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const auto device = ui::Device::currentDevice();
    // One form serves both the post and the log entry, so the two agree. A null device leaves the
    // version and model empty while their keys stay.
    const ns::Value form = ns::Value::dictionaryOf({
        {"album_id", ns::Value(albumId)},
        {"title", ns::Value(title)},
        {"video_type", ns::Value(videoType)},
        {"net_type", ns::Value(NetworkReachability::currentNetType())},
        {"net_speed", ns::Value("")},
        {"original_url", ns::Value(originalUrl)},
        {"dd_url", ns::Value(ddUrl)},
        {"action", ns::Value(std::to_string(action))},
        {"error_type", ns::Value(std::to_string(errorType))},
        {"error_log", ns::Value("")},
        {"device_os", ns::Value("ios")},
        {"device_osversion", ns::Value(device ? device->systemVersion() : "")},
        {"device_brand", ns::Value("apple")},
        {"device_model", ns::Value(escaped(device ? device->model() : ""))},
    });
    // Both callbacks do nothing, so the outcome of the post is not known here and the log entry
    // below is written whether or not it succeeds.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVideoError, {}, "POST", form, [](const ns::Value&) {}, [](const std::optional<net::Error>&) {});
    // If the form cannot be written as JSON, "{}" stands in and the URL is still logged.
    writeToErrorLogFile(
        "url:" + NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kVideoError, {}) +
        " params:" + ns::JSONSerialization::write(form).value_or("{}"));
}

std::string NQDataCenter::getActionCodeByActionCategory(int category) {
    // The position is the mapping, so inserting a code in the middle would shift each category
    // after it. Codes repeat, such as "41" for categories 18 and 29 or "a9" for 5 and 48, and
    // cannot be turned back into a category. With fewer codes than the declared size the rest
    // would be empty without a compile error.
    static constexpr std::array<std::string_view, 56> kCodes = {
        "11",   "12",  "13",  "14", "a9", "21",  "219",  "211", "212",  "213", "2116", "52",  "511", "512",
        "513",  "66",  "712", "41", "94", "a13", "a132", "a16", "a17",  "a31", "32",   "31",  "92",  "a133",
        "41",   "42",  "43",  "44", "45", "72",  "a2",   "121", "1212", "71",  "81",   "a42", "a41", "a43",
        "a422", "a53", "a6",  "a8", "a7", "a9",  "b1",   "b2",  "a3",   "a4",  "a5",   "a6",  "a54", "215"};
    // Checked before the subtraction, as category 0 would otherwise become a huge unsigned index.
    if (category < 1 || category > static_cast<int>(kCodes.size())) {
        return {};
    }
    return std::string(kCodes[static_cast<std::size_t>(category - 1)]);
}
