#pragma once

// The ad platform's answer: a JSON rendering of VAST under "vast", turned into one item per ad with its trackers,
// media file, click behaviour and the request context that tracking and statistics need later.
//
// Threads: a parser is used by one thread at a time; parsers share no state, so answers may be parsed on any
// queue at once. Each parse works with the slot type and zot id it is given (those of the request, or of the
// record that reads a stored answer again).

#include "advertising/VHMAdRequest.h"
#include "advertising/VHMClientInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VHMTrackingEventDef {
    std::string url;
    std::string event;
    std::string offset; // seconds
};

struct VHMSpecialAdInfo {
    std::string vid;
    std::string liveStreamURL;
    std::string pid;
    std::string streamCode;
};

// The envelope, shared by the items of one answer.
struct VHMVASTData {
    std::string area_id;
    std::string code;
    std::string stime; // server time in seconds
    std::string ip;
    std::vector<std::weak_ptr<struct VHMCommonAdItem>> adDataArr; // the answer's items, in order
};

struct VHMAdData {
    std::string adId; // only from a numeric "id"
    int cuePointType = 0;
    std::string order_id;
    std::string order_item_id;
    std::shared_ptr<VHMVASTData> vastData;
    std::vector<std::string> clickTrackings;
    std::vector<VHMTrackingEventDef> trackingEvents; // progress trackers still to fire
    std::vector<std::string> impressionArr;
    std::string adzone_id;
    std::vector<VHMTrackingEventDef> completeTrackingEvents; // completion trackers still to fire
};

struct VHMAdExtraInfo {
    bool isCompleted = false;
    std::shared_ptr<VHMAdData> adData;
    std::shared_ptr<VHMClientInfo> clientInfo;
    int azType = 0;
    std::string zot;
    std::int64_t videoCurrentTime = 0; // milliseconds
    std::int64_t adCurrentTime = 0;    // seconds
    std::int64_t getMediaFileTime = 0;
    std::optional<double> gotAdDataTime; // seconds since 1970
    std::string clickThroughURL;         // undecorated
};

enum VHMClickShowType : int {
    VHMClickNone = 0,
    VHMClickBrowser = 1,
    VHMClickWebView = 2,
    VHMClickPlayVideo = 3,
    VHMClickPlayLive = 4,
};

struct VHMCommonAdItem {
    std::shared_ptr<VHMAdExtraInfo> extraInfo;
    int duration = 0; // seconds; 0 for non-linear ads
    std::string adId;
    std::string AdParameters; // the raw parameter JSON text
    int adIndex = 0;
    int mediaFileType = 0; // 0 picture, 1 video
    std::string mediaFileURL;
    // The whole answer, "gotAdDataTime" included: one text shared by every item of the answer, so an answer of
    // many ads costs its size once, not once an ad.
    std::shared_ptr<const std::string> adJSONStr;
    std::shared_ptr<VHMSpecialAdInfo> specialInfo;
    int clickShowType = VHMClickNone;
    int azType = 0;
};

using VHMAdItems = std::vector<std::shared_ptr<VHMCommonAdItem>>;

// A parse's outcome: the items (empty when the answer holds no ads), or an error naming what was wrong.
struct VHMAdParseResult {
    VHMAdItems items;
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// The screen in pixels, for the boot-screen ad's size choice; taken on the main thread when the request starts.
struct VHMScreenPixels {
    double width = 1536;
    double height = 2048;
    static VHMScreenPixels ofMainScreen(); // main thread
};

class VHMAdDataParser {
public:
    explicit VHMAdDataParser(VHMScreenPixels screen = {}) : screen_(screen) {}

    // A network answer: stamped with the receipt time, which becomes part of every item's answer text.
    VHMAdParseResult parseAdData(std::string_view data, const VHMAdReqParams& params, const std::string& zot);
    // A stored answer read again: keeps its own "gotAdDataTime".
    VHMAdParseResult parseStoredAdData(const std::string& stored, std::shared_ptr<VHMClientInfo> clientInfo, int azType,
                                       const std::string& zot);

    // 0 picture (".jpg", ".png", ".gif" or ".jpeg" anywhere, exact case, or no URL), 1 video.
    static int getFileType(const std::string& url);

private:
    VHMAdParseResult parse(std::string_view data, const std::optional<std::string>& stored,
                           std::shared_ptr<VHMClientInfo> clientInfo, int azType, const std::string& zot);

    VHMScreenPixels screen_;
};

class VHMMediaFileUtil {
public:
    // The URL with the CDN's playback parameters when it holds the CDN prefix; others unchanged.
    static std::string addCDNParam(const std::string& url, const VHMClientInfo& clientInfo);
};
