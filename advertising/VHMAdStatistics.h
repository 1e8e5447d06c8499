#pragma once

// The ad platform's own statistics: one data record per ad request (what came back, or why nothing did) and one
// view record per impression, click, completion and load error of a film ad, each a flat query of short keys
// sent as one fire-and-forget GET to the ad statistics collector. Boot-screen, focus and banner slots send none.
//
// Threads: data records on the request's queue, view records on the main thread; nothing is shared between them.

#include "advertising/VHMAdDataParser.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A record: key to value; a key without a value is not sent.
using VHMStatRecord = std::map<std::string, std::string>;

class VHMBaseStatUtil {
public:
    // The common record, or none for slot types 0 to 2. `ads` fill ct, dur, oiid and ut for a data record;
    // `filmTime` (milliseconds) is its ontime.
    static std::optional<VHMStatRecord> genBaseInfo(const VHMClientInfo& client, int azType, const VHMAdItems& ads,
                                                    bool data, std::optional<double> filmTime);
    // The collector's URL with the record's keys in the list's order.
    static std::string genUrlParamsForObj(const VHMStatRecord& record, const std::vector<std::string>& keys);
    static std::string getAType(int azType);
};

class VHMViewEventStatManager {
public:
    static void onAdImpression(const std::shared_ptr<VHMCommonAdItem>& item);
    static void onAdClicked(const std::shared_ptr<VHMCommonAdItem>& item);
    // Once per item, for in-stream slots only. `filmTime` is the film's position taken before the player stopped
    // reporting (milliseconds).
    static void onAdPlayComplete(const std::shared_ptr<VHMCommonAdItem>& item, std::optional<double> filmTime);
    // err "1", or the description's "err" value.
    static void onAdLoadError(const std::shared_ptr<VHMCommonAdItem>& item,
                              const std::optional<std::string>& description);
    static const std::vector<std::string>& getKeys();
};

class VHMAdDataStatManager {
public:
    static void onGotData(const VHMAdItems& items, const VHMAdReqParams& params);
    static void onDataError(const VHMAdReqParams& params, int reason);
    static const std::vector<std::string>& getKeys();
};
