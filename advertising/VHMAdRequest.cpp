/*
 * Turns a slot type and the client's details into the ad platform's request URL, and holds the
 * process-wide debug switches and server addresses. generateReqURL asks getZotValue for the slot's
 * id, takes the server chosen by the testing switch and appends the query one parameter at a time.
 * The id comes from a table whose column is settled by the first lookup of the process. The
 * switches are atomics, and the server addresses are copied in and out under a mutex, so callers
 * never hold a lock.
 */
#include "advertising/VHMAdRequest.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "advertising/VHMAdTracking.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::atomic<bool> debugSwitch{false};
std::atomic<bool> testingSwitch{false};

std::mutex serversMutex;
// The reference may be used only under serversMutex, which is why servers() returns a copy.
VHMAdServers& serverSettings() { // serversMutex
    static VHMAdServers servers;
    return servers;
}

// A value that would break the query it joins travels escaped; any other goes byte for byte.
std::string queryValue(const std::string& value) {
    return value.find_first_of("&=?#") == std::string::npos ? value : encodedURLParameterString(value);
}

const std::string kZotPrefix = "mobile_qiroVideo_";

// Columns: tablet other channel, tablet own channel, phone other channel, phone own channel.
struct ZotRow {
    const char* key;
    int ids[4];
};
// Each row needs its four ids in the column order above, since zotDictionary picks one by number:
// a phone on its own channel reads column 2 + 1 = 3, so "live" gives 269.
constexpr ZotRow kZotTable[] = {
    {"splashScreen", {254, 253, 196, 199}}, {"focus", {256, 243, 194, 197}},       {"banner", {255, 252, 195, 198}},
    {"live", {266, 267, 268, 269}},         {"video_1000", {257, 242, 193, 180}},  {"video_23", {258, 241, 192, 179}},
    {"video_14", {259, 240, 191, 178}},     {"video_22", {260, 239, 190, 177}},    {"video_20", {261, 238, 189, 176}},
    {"video_17", {244, 237, 188, 175}},     {"video_16", {245, 236, 187, 174}},    {"video_4", {246, 235, 186, 173}},
    {"video_11", {247, 234, 185, 172}},     {"video_3", {248, 262, 184, 171}},     {"video_5", {249, 263, 183, 170}},
    {"video_1", {250, 233, 182, 169}},      {"video_other", {275, 273, 276, 274}}, {"video_2", {251, 232, 181, 168}},
    {"video_9", {289, 288, 291, 290}},
};

// Built from the first request's client and kept for the process.
const std::map<std::string, std::string>& zotDictionary(const VHMClientInfo* client) {
    static std::once_flag once;
    static std::map<std::string, std::string> dictionary;
    // A first call without a client settles on column 0, since a missing client counts as a tablet
    // on another channel. Once call_once is done the map is only read, so lookups need no lock.
    std::call_once(once, [client] {
        const bool tablet = !client || client->deviceType != 0;
        const bool own = client && VHMZotGenerator::checkIsQiroCH(client->pcode);
        const int column = (tablet ? 0 : 2) + (own ? 1 : 0);
        for (const ZotRow& row : kZotTable) {
            dictionary[kZotPrefix + row.key] = std::to_string(row.ids[column]);
        }
    });
    return dictionary;
}

} // namespace

// VHMDebugManager

void VHMDebugManager::setIsDebug(bool debug, bool useTestingServer) {
    debugSwitch = debug;
    testingSwitch = useTestingServer;
}

bool VHMDebugManager::isDebug() {
    return debugSwitch;
}

void VHMDebugManager::showZotDebugInfo(const std::string& text) {
    if (debugSwitch) {
        ns::log::info("ZOT info: " + text);
    }
}

void VHMDebugManager::showZotErrorInfo(const std::string& text) {
    if (debugSwitch) {
        ns::log::info("ZOT error: " + text);
    }
}

std::string VHMDebugManager::getZotServer() {
    const VHMAdServers s = servers();
    return testingSwitch ? s.zotTestingServer : s.zotServer;
}

std::string VHMDebugManager::getDataCenterServer() {
    const VHMAdServers s = servers();
    return testingSwitch ? s.statisticsTestingServer : s.statisticsServer;
}

void VHMDebugManager::setServers(VHMAdServers servers) {
    std::lock_guard lock(serversMutex);
    serverSettings() = std::move(servers);
}

VHMAdServers VHMDebugManager::servers() {
    std::lock_guard lock(serversMutex);
    return serverSettings();
}

// VHMURLUtil

std::string VHMURLUtil::addParamForURL(const std::string& url, const std::string& key, const std::string& value,
                                       int position) {
    const std::string pair = key + "=" + value;
    const auto question = url.find('?');
    // With no query yet the pair starts one, whatever the position. Otherwise, adding b=2 to
    // "/x?a=1" gives "/x?a=1&b=2" for position 1 and "/x?b=2&a=1" for any other.
    if (question == std::string::npos) {
        return url + "?" + pair;
    }
    if (position == 1) {
        return url + "&" + pair;
    }
    return url.substr(0, question + 1) + pair + "&" + url.substr(question + 1);
}

std::optional<std::string> VHMURLUtil::getParamFromURL(const std::string& url, const std::string& key) {
    const auto question = url.find('?');
    if (question == std::string::npos) {
        return std::nullopt;
    }
    const std::string query = url.substr(question + 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string part = query.substr(start, end - start);
        const auto equals = part.find('=');
        // Without "=" the whole part is the name and its value is empty text rather than none:
        // "?a=1&b" gives "" for b. Values come back as they stand, not unescaped.
        if (part.substr(0, equals) == key) {
            return equals == std::string::npos ? std::string() : part.substr(equals + 1);
        }
        start = end + 1;
    }
    return std::nullopt;
}

// VHMZotGenerator

bool VHMZotGenerator::checkIsQiroCH(const std::string& pcode) {
    // The length must be tested first, as compare throws for a start beyond the end of the text.
    // "123450000" matches, while "12340000" is one character short.
    return pcode.size() == 9 && pcode.compare(5, 4, "0000") == 0;
}

// Builds a key from the slot name and the client's cid and looks it up: a pre-roll with cid "23"
// and no stream URL gives "mobile_qiroVideo_video_23". A key without a row, such as plain "video"
// when the cid is empty, falls back to the "video_other" id.
std::string VHMZotGenerator::getZotValue(const VHMAdReqParams& params) {
    const VHMClientInfo* client = params.clientInfo.get();
    std::string slot;
    switch (params.azType) {
    case VHMAdSlotSplash:
        slot = "splashScreen";
        break;
    case VHMAdSlotFocus:
        slot = "focus";
        break;
    case VHMAdSlotBanner:
        slot = "banner";
        break;
    case VHMAdSlotPause:
    case VHMAdSlotCuePoint:
    case VHMAdSlotPreRoll:
        slot = client && !client->streamURL.empty() ? "live" : "video";
        break;
    default:
        break;
    }
    std::string key = kZotPrefix + slot;
    // The table has a single "live" row, so a cid added to that key would miss it and end in the
    // fallback.
    if (client && !client->cid.empty() && slot != "live") {
        key += "_" + client->cid;
    }
    const auto& dictionary = zotDictionary(client);
    VHMDebugManager::showZotDebugInfo("完整的对应KEY " + key);
    const auto found = dictionary.find(key);
    if (found != dictionary.end()) {
        return found->second;
    }
    // This lookup cannot throw as long as kZotTable keeps its "video_other" row.
    return dictionary.at(kZotPrefix + "video_other");
}

// VHMZotTrackingURLUtil

std::string VHMZotTrackingURLUtil::get32ID(const std::string& text) {
    // Drops the hyphens, then cuts or pads with "0" to exactly 32 characters: a 36-character UUID
    // loses its four hyphens and fits, and an empty text becomes 32 zeros.
    std::string id;
    for (char c : text) {
        if (c != '-') {
            id += c;
        }
    }
    id.resize(32, '0');
    return id;
}

// VHMAdDataUtil

std::string VHMAdDataUtil::getCtValue(const VHMAdReqParams& params) {
    switch (params.azType) {
    case VHMAdSlotPreRoll:
        return "2,3";
    case VHMAdSlotPause:
        return "6";
    case VHMAdSlotSplash:
    case VHMAdSlotFocus:
    case VHMAdSlotBanner:
        return "0";
    default:
        return ""; // no type of its own: the key goes out empty
    }
}

VHMZotReqURLDef VHMAdDataUtil::generateReqURL(const VHMAdReqParams& params) {
    static const VHMClientInfo noClient;
    const VHMClientInfo& client = params.clientInfo ? *params.clientInfo : noClient;
    VHMZotReqURLDef def;
    def.zot = getZotValue(params);
    std::string url = VHMDebugManager::getZotServer() + "s";
    url += "?zot=" + def.zot;
    url += "&ct=" + getCtValue(params);
    url += "&n=0&res=json";
    url += "&cuid=" + queryValue(VHMZotTrackingURLUtil::get32ID(client.userUniqueId));
    // A vid takes precedence over the stream. For a stream, "sid" is sent only when the stream URL
    // has a stream_id parameter, while "b" and the fixed vid go out either way.
    if (!client.vid.empty()) {
        url += "&vid=" + queryValue(client.vid);
    } else if (!client.streamId.empty() || !client.streamURL.empty()) {
        if (const auto sid = VHMURLUtil::getParamFromURL(client.streamURL, "stream_id")) {
            url += "&sid=" + queryValue(*sid);
        }
        url += "&b=2&vid=19999999";
    }
    if (!client.pv.empty()) {
        url += "&v=" + queryValue((client.deviceType == 1 ? "zAze_" : "iPhone_") + client.pv);
    }
    def.url = url;
    VHMDebugManager::showZotDebugInfo("组织好的请求URL: " + url);
    return def;
}
