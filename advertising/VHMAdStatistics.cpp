/*
 * Builds the records that report ad requests and ad events, and sends each as the query of a URL
 * on the statistics server. A record maps short keys to text: genBaseInfo fills the fields common
 * to both kinds, the view and data code adds its own, and genUrlParamsForObj writes out those in
 * the kind's key list. Splash, focus and banner slots yield no record, so callers must check for
 * none before sending. View events are dropped for an item without its extra info or ad data. An
 * item's isCompleted flag keeps its completion from being reported again.
 */
#include "advertising/VHMAdStatistics.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "advertising/VHMAdTracking.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"

#include <cmath>

namespace {

// A value that would break the query travels escaped; any other as it is.
std::string queryValue(const std::string& value) {
    return value.find_first_of("&=?#") == std::string::npos ? value : encodedURLParameterString(value);
}

// Drops the fraction instead of rounding, so 1999.9 becomes "1999".
std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// Takes one field from each ad, in list order, with "_" between: durations 15 and 30 give "15_30".
std::string joined(const VHMAdItems& ads, std::string (*field)(const VHMCommonAdItem&)) {
    std::string text;
    for (const auto& ad : ads) {
        text += (text.empty() ? "" : "_") + field(*ad);
    }
    return text;
}

// An unknown time and a negative one both go out as "0", and so does NaN, since it fails the
// comparison.
std::string filmTimeText(std::optional<double> milliseconds) {
    return milliseconds && *milliseconds >= 0 ? wholeText(*milliseconds) : "0";
}

void send(const VHMStatRecord& record, const std::vector<std::string>& keys) {
    VHMRequestUtil::sendURLRequest(VHMBaseStatUtil::genUrlParamsForObj(record, keys));
}

// The view record of an item, or none for a slot without statistics.
std::optional<VHMStatRecord> viewRecordOf(const VHMCommonAdItem& item, const char* eventId,
                                          std::optional<double> filmTime) {
    // Callers must have passed the item through usable first, as extraInfo and adData are
    // dereferenced directly.
    const auto& extra = *item.extraInfo;
    static const VHMClientInfo noClient;
    const VHMClientInfo& client = extra.clientInfo ? *extra.clientInfo : noClient;
    // The answer refers to its items by weak pointers, so the two do not own each other. Locking
    // them here keeps the living ones in place while the record is built; items already released
    // are skipped and do not count in "ct".
    VHMAdItems answer;
    if (extra.adData->vastData) {
        for (const auto& weak : extra.adData->vastData->adDataArr) {
            if (auto ad = weak.lock()) {
                answer.push_back(ad);
            }
        }
    }
    // With data false the base record has a duration of "0" and no order item id, so both are
    // filled in below from this one item.
    auto record = VHMBaseStatUtil::genBaseInfo(client, extra.azType, answer, false, filmTime);
    if (!record) {
        return std::nullopt;
    }
    (*record)["oiid"] = extra.adData->order_item_id;
    (*record)["dur"] = std::to_string(item.duration);
    (*record)["ut"] = std::to_string(extra.getMediaFileTime);
    // The position is found by object identity and counted from 1. An item that is not in the list
    // gets no "ord", and the key is then left out of the URL.
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (answer[i].get() == &item) {
            (*record)["ord"] = std::to_string(i + 1);
        }
    }
    (*record)["id"] = eventId;
    (*record)["ftype"] = item.mediaFileType == 1 ? "video" : "bitmap";
    return record;
}

bool usable(const std::shared_ptr<VHMCommonAdItem>& item) {
    return item && item->extraInfo && item->extraInfo->adData;
}

void sendView(const std::shared_ptr<VHMCommonAdItem>& item, const char* eventId) {
    if (!usable(item)) {
        return;
    }
    const auto& client = item->extraInfo->clientInfo;
    if (auto record = viewRecordOf(*item, eventId, client ? client->filmTime() : std::nullopt)) {
        send(*record, VHMViewEventStatManager::getKeys());
    }
}

} // namespace

std::string VHMBaseStatUtil::getAType(int azType) {
    if (azType == VHMAdSlotPause) {
        return "6";
    }
    return azType == VHMAdSlotCuePoint ? "13" : "2";
}

std::optional<VHMStatRecord> VHMBaseStatUtil::genBaseInfo(const VHMClientInfo& client, int azType,
                                                          const VHMAdItems& ads, bool data,
                                                          std::optional<double> filmTime) {
    // Only types 0 to 2 are turned away here; pause, cue point, other and pre-roll get a record.
    if (azType >= VHMAdSlotSplash && azType <= VHMAdSlotBanner) {
        return std::nullopt;
    }
    VHMStatRecord r;
    r["act"] = data ? "ac" : "event";
    r["vhm"] = VHMAdVersion::getAdVersion();
    r["atype"] = getAType(azType);
    r["cid"] = client.cid;
    r["ct"] = std::to_string(ads.size());
    r["dur"] = "0";
    r["err"] = "0";
    r["ontime"] = filmTimeText(filmTime);
    r["p1"] = client.p1;
    r["p2"] = client.p2;
    r["p3"] = client.p3;
    r["pcode"] = client.pcode;
    r["pid"] = client.pid;
    r["pv"] = client.pv;
    r["py"] = client.py;
    r["ry"] = "1";
    r["sys"] = "1";
    r["ty"] = std::to_string(client.checkPlayType());
    r["uuid"] = client.userPlayVideoId;
    r["vid"] = client.vid;
    r["vlen"] = wholeText(client.videoDuration);
    r["uid"] = client.uid;
    r["lc"] = client.userUniqueId;
    r["mmsid"] = client.mmsid;
    r["ver"] = "2.0";
    // A data record describes the whole answer, so order item ids and durations are joined over
    // its ads and "ut" is taken from the first. The test for empty guards front(), and every ad
    // passed in must carry its extra info and ad data.
    if (data && !ads.empty()) {
        r["oiid"] = joined(ads, [](const VHMCommonAdItem& ad) { return ad.extraInfo->adData->order_item_id; });
        r["dur"] = joined(ads, [](const VHMCommonAdItem& ad) { return std::to_string(ad.duration); });
        r["ut"] = std::to_string(ads.front()->extraInfo->getMediaFileTime);
    }
    return r;
}

// The key list decides both the order and what is sent: a field outside it, or one with empty
// text, is left out. The first pair brings the "?" when the base has none, and the rest follow
// with "&".
std::string VHMBaseStatUtil::genUrlParamsForObj(const VHMStatRecord& record, const std::vector<std::string>& keys) {
    std::string url = VHMDebugManager::getDataCenterServer();
    for (const std::string& key : keys) {
        const auto found = record.find(key);
        if (found != record.end() && !found->second.empty()) {
            url = VHMURLUtil::addParamForURL(url, key, queryValue(found->second), 1);
        }
    }
    return url;
}

// VHMViewEventStatManager

const std::vector<std::string>& VHMViewEventStatManager::getKeys() {
    static const std::vector<std::string> keys{"act", "vhm",   "atype", "cid",   "ct",   "dur",    "err", "ftype",
                                               "id",  "ord",   "lc",    "mmsid", "oiid", "ontime", "p1",  "p2",
                                               "p3",  "pcode", "pid",   "pv",    "py",   "ry",     "sys", "ty",
                                               "ut",  "uid",   "uuid",  "vid",   "vlen", "ver"};
    return keys;
}

void VHMViewEventStatManager::onAdImpression(const std::shared_ptr<VHMCommonAdItem>& item) {
    sendView(item, "1");
}

void VHMViewEventStatManager::onAdClicked(const std::shared_ptr<VHMCommonAdItem>& item) {
    sendView(item, "2");
}

// Takes the film time from its caller, unlike the other view events, which read it from the
// client.
void VHMViewEventStatManager::onAdPlayComplete(const std::shared_ptr<VHMCommonAdItem>& item,
                                               std::optional<double> filmTime) {
    // Pause and the lower slot types report no completion, which leaves cue point, other and
    // pre-roll. The flag makes a later call for the same item do nothing.
    if (!usable(item) || item->extraInfo->isCompleted || item->extraInfo->azType <= VHMAdSlotPause) {
        return;
    }
    if (auto record = viewRecordOf(*item, "3", filmTime)) {
        send(*record, getKeys());
    }
    item->extraInfo->isCompleted = true;
}

void VHMViewEventStatManager::onAdLoadError(const std::shared_ptr<VHMCommonAdItem>& item,
                                            const std::optional<std::string>& description) {
    if (!usable(item)) {
        return;
    }
    const auto& client = item->extraInfo->clientInfo;
    // A load error shares the impression's id "1"; its "err" value and the absence of "ftype" set
    // it apart.
    auto record = viewRecordOf(*item, "1", client ? client->filmTime() : std::nullopt);
    if (!record) {
        return;
    }
    record->erase("ftype");
    // Without a description the value is "1". With one, the "err" field of its JSON is used if it
    // is text or a number, so {"err":404} gives "404"; otherwise the value is empty and the URL
    // carries no "err" at all.
    std::string err = "1";
    if (description) {
        const auto parsed = ns::JSONSerialization::parse(*description);
        const ns::Value value = parsed ? parsed->value("err") : ns::Value();
        err = value.isText() ? value.text() : value.isNumber() ? std::to_string(value.integerValue()) : "";
    }
    (*record)["err"] = err;
    send(*record, getKeys());
}

// VHMAdDataStatManager

const std::vector<std::string>& VHMAdDataStatManager::getKeys() {
    // Differs from the view list in having "ia" and lacking "ftype", "id" and "ord". A field newly
    // added to data records must be listed here too, or it is not sent.
    static const std::vector<std::string> keys{
        "act", "vhm",   "atype", "cid", "ct", "dur", "err", "ia", "lc", "mmsid", "oiid", "ontime", "p1",   "p2",
        "p3",  "pcode", "pid",   "pv",  "py", "ry",  "sys", "ty", "ut", "uid",   "uuid", "vid",    "vlen", "ver"};
    return keys;
}

void VHMAdDataStatManager::onGotData(const VHMAdItems& items, const VHMAdReqParams& params) {
    static const VHMClientInfo noClient;
    auto record = VHMBaseStatUtil::genBaseInfo(params.clientInfo ? *params.clientInfo : noClient, params.azType, items,
                                               true, params.filmTime);
    if (record) {
        (*record)["ia"] = "0";
        send(*record, getKeys());
    }
}

void VHMAdDataStatManager::onDataError(const VHMAdReqParams& params, int reason) {
    static const VHMClientInfo noClient;
    // With no items the count and the duration are "0", and "oiid" and "ut" are not set.
    auto record = VHMBaseStatUtil::genBaseInfo(params.clientInfo ? *params.clientInfo : noClient, params.azType, {},
                                               true, params.filmTime);
    if (!record) {
        return;
    }
    struct Marks {
        const char* ia;
        const char* err;
    };
    // Keyed by VHMAdErrorReason: the two refusals carry their mark in "ia" with "err" at "0", and
    // the three failures do the reverse, so a time-out, reason 4, sends ia=0 and err=451.
    static const std::map<int, Marks> byReason{
        {0, {"1", "0"}}, {1, {"10", "0"}}, {2, {"0", "450"}}, {3, {"0", "453"}}, {4, {"0", "451"}}};
    const auto marks = byReason.find(reason);
    // A reason outside the table still sends its record, with "err" left at "0" and no "ia".
    if (marks != byReason.end()) {
        (*record)["ia"] = marks->second.ia;
        (*record)["err"] = marks->second.err;
    }
    send(*record, getKeys());
}
