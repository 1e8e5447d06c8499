#pragma once

// The ad platform's request: the slot's zot id, the request URL and the helpers both use.
//
// Threads: any. The server settings and switches are set at launch (or by a request's switches); the zot-id
// table is built once, under a lock, by the first request of the process.

#include "advertising/VHMClientInfo.h"

#include <memory>
#include <optional>
#include <string>

// Slot types (azType) of the ad platform.
enum VHMAdSlotType : int {
    VHMAdSlotSplash = 0,
    VHMAdSlotFocus = 1,
    VHMAdSlotBanner = 2,
    VHMAdSlotPause = 3,
    VHMAdSlotCuePoint = 4,
    VHMAdSlotOther = 5,
    VHMAdSlotPreRoll = 6,
};

struct VHMAdReqParams {
    int azType = 0;
    std::shared_ptr<VHMClientInfo> clientInfo;
    bool isShowDebugInfo = false;
    bool isUseAdTestingServer = false;
    // Milliseconds into the film when the request was made, for its data record: taken from the player on the main
    // thread, as the record is made on the request's queue.
    std::optional<double> filmTime;
};

struct VHMZotReqURLDef {
    std::string url;
    std::string zot;
};

// The server bases: scheme, host and a closing "/". Configuration, not user settings.
struct VHMAdServers {
    std::string zotServer = "http://127.0.0.1/zot/";
    std::string zotTestingServer = "http://127.0.0.1/zot-test/";
    std::string statisticsServer = "http://127.0.0.1/va/";
    std::string statisticsTestingServer = "http://127.0.0.1/va-test/";
    std::string cdnPrefix = "http://cdn.";          // media URLs holding it get the CDN parameters
    std::string adMasterDomain = "admaster.com.cn"; // trackers under it go to the MMA monitoring
};

class VHMDebugManager {
public:
    static void setIsDebug(bool debug, bool useTestingServer);
    static bool isDebug();
    static void showZotDebugInfo(const std::string& text);
    static void showZotErrorInfo(const std::string& text);
    static std::string getZotServer();
    static std::string getDataCenterServer();

    static void setServers(VHMAdServers servers);
    static VHMAdServers servers();
};

class VHMURLUtil {
public:
    // Position 1 appends "&key=value"; any other inserts "key=value&" after the first "?". Values go as given.
    static std::string addParamForURL(const std::string& url, const std::string& key, const std::string& value,
                                      int position);
    // The first query parameter named key; none without "?" or such a parameter.
    static std::optional<std::string> getParamFromURL(const std::string& url, const std::string& key);
};

class VHMZotGenerator {
public:
    static std::string getZotValue(const VHMAdReqParams& params);
    // Exactly 9 characters ending in "0000" from index 5.
    static bool checkIsQiroCH(const std::string& pcode);
};

class VHMAdDataUtil {
public:
    static VHMZotReqURLDef generateReqURL(const VHMAdReqParams& params);
    static std::string getZotValue(const VHMAdReqParams& params) { return VHMZotGenerator::getZotValue(params); }
    // "2,3" pre-roll, "6" pause, "0" splash, focus and banner, "" otherwise.
    static std::string getCtValue(const VHMAdReqParams& params);
};

// The version text sent with every statistics record.
class VHMAdVersion {
public:
    static std::string getAdVersion() { return "VHM_iOS_2.0.17"; }
};
