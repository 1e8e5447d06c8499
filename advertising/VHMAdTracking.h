#pragma once

// The ad platform's trackers: impressions when an ad starts, progress trackers as its play time passes their
// offsets, completion once at its end and click trackers on a click, each a fire-and-forget GET. Trackers of the
// platform's own server carry the ad, slot, device and server time sealed with a 16-bit check value; the click
// target is decorated the same way before the host opens it. Only http and https URLs are ever requested.
//
// Threads: the tracking operations on the main thread; each request goes out on a queue of its own.

#include "advertising/VHMAdDataParser.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Event phase, sent as "rt".
enum VHMTrackingPhase : int {
    VHMPhaseImpression = 1,
    VHMPhaseClickThrough = 2,
    VHMPhaseClickTracker = 3,
    VHMPhaseProgress = 4,
};

struct VHMTrackingURLDef {
    std::shared_ptr<VHMCommonAdItem> adData;
    int eventPhase = 0;
    std::string url;
    std::string zot;
};

class VHMAdTrackingManager {
public:
    static void onImpression(const std::shared_ptr<VHMCommonAdItem>& item); // every time it is called
    static void onClicked(const std::shared_ptr<VHMCommonAdItem>& item);
    static void onPlayComplete(const std::shared_ptr<VHMCommonAdItem>& item); // once: the list is emptied
    // Fires the progress trackers whose whole-second offset is not above adTime; drops other events unsent.
    static void onProgress(const std::shared_ptr<VHMCommonAdItem>& item, double adTime);
    static void sendTracking(const std::string& url, const std::shared_ptr<VHMCommonAdItem>& item, int phase);
};

class VHMZotTrackingURLUtil {
public:
    // Dashes removed, then cut or filled with "0" to 32 characters.
    static std::string get32ID(const std::string& text);
    // The URL to call; none when it cannot be made into one.
    static std::optional<std::string> addParamsForURL(const VHMTrackingURLDef& def, int position);
    // Begins with the production server base directly followed by "t".
    static bool checkIsZotTracking(const std::string& url);
    static std::string addParamsForZotURL(const VHMTrackingURLDef& def, int position);
    static std::optional<std::string> addParamsForOtherURL(const VHMTrackingURLDef& def);
    // adzone, area, zot, play id, order, vid, pid, cid joined by ",".
    static std::string genAdDataStr(const VHMCommonAdItem& item);
    // The decorated click target; none without one.
    static std::optional<std::string> getClickThroughURL(const std::shared_ptr<VHMCommonAdItem>& item);
};

// Trackers of the AdMaster monitoring, handed to the MMA-standard monitoring.
class VHMAdMasterUtil {
public:
    // Configures the monitoring on the first call of the process; then whether the host is the AdMaster domain
    // or under it.
    static bool checkIsAdMasterURL(const VHMTrackingURLDef& def);
    // Impressions and progress report a view, click trackers a click, a click target nothing.
    static void sendTracking(const VHMTrackingURLDef& def);
};

class VHMZotTrackingVerifyUtil {
public:
    using Table = std::array<std::uint16_t, 256>;
    // The platform's check table is configuration; until set, a stand-in table of a CRC-16.
    static void setCheckTable(const Table& table);
    static Table checkTable();
    static std::string genCRCStr(const std::string& rt, const std::string& oid, const std::string& im,
                                 const std::string& timeStamp, const std::string& dataStr);
    static std::string getCRCStr(const std::string& bytes);
};

class VHMRequestUtil {
public:
    // A fire-and-forget GET that ignores cached data, 10 s time-out; only http and https URLs are sent.
    static void sendURLRequest(const std::string& url);
};
