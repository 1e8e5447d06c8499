/*
 * Decides for each tracker URL who sends it, and sends what is left. sendTracking bundles URL,
 * item and phase into a VHMTrackingURLDef; addParamsForURL then extends the platform's own URLs
 * with parameters and a check value, hands those of the two monitoring SDKs over, and re-escapes
 * the rest. A URL that comes back goes out through VHMRequestUtil; none means there is nothing
 * left to send. The lists in the item's adData are shared state: progress and completion take out
 * what they send, while impressions and clicks leave theirs. The check table is guarded by a
 * mutex.
 */
#include "advertising/VHMAdTracking.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/sdk/AdMonitoring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// A CRC-16 (reflected 0x8408) laid out as the check's table: row = the byte's nibble, column = the accumulator's.
VHMZotTrackingVerifyUtil::Table standInTable() {
    // First works out the CRC step for each of the 16 nibble values, four shifts each. For 1 the
    // accumulator goes 0x8408, 0x4204, 0x2102, 0x1081, so nibbleTable[1] is 0x1081.
    VHMZotTrackingVerifyUtil::Table table{};
    std::uint16_t nibbleTable[16];
    for (unsigned n = 0; n < 16; ++n) {
        std::uint16_t crc = static_cast<std::uint16_t>(n);
        for (int bit = 0; bit < 4; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : static_cast<std::uint16_t>(crc >> 1);
        }
        nibbleTable[n] = crc;
    }
    for (unsigned row = 0; row < 16; ++row) {
        for (unsigned column = 0; column < 16; ++column) {
            // A nibble-wise CRC looks up data nibble XOR accumulator nibble. Storing the result
            // for every pair moves that XOR into the table: row 3, column 2 holds nibbleTable[1],
            // which is 0x1081.
            table[row * 16 + column] = nibbleTable[row ^ column];
        }
    }
    return table;
}

std::mutex tableMutex;
VHMZotTrackingVerifyUtil::Table& tableInUse() { // tableMutex
    // Built on the first call and kept for the process; callers hold tableMutex for as long as
    // they use the reference.
    static VHMZotTrackingVerifyUtil::Table table = standInTable();
    return table;
}

std::string decimal(double value) {
    char buffer[32];
    // "%.0f" alone would round to nearest; truncating first turns 12.7 into "12", not "13".
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
    return buffer;
}

// The server's time now: its time in the answer plus what passed since the answer came.
std::string serverTimeOf(const VHMCommonAdItem& item) {
    const auto& extra = *item.extraInfo;
    const std::string stime = extra.adData->vastData ? extra.adData->vastData->stime : std::string();
    // strtod gives 0 for an empty or non-numeric time, so the result is then just the time
    // elapsed. With "1000" and 2.7 elapsed the answer is "1002"; an infinite or NaN time is
    // ignored.
    const double base = std::strtod(stime.c_str(), nullptr);
    const double elapsed = extra.gotAdDataTime ? ns::clock().now() - *extra.gotAdDataTime : 0;
    return decimal(std::isfinite(base) ? base + elapsed : elapsed);
}

void sendAll(const std::vector<std::string>& urls, const std::shared_ptr<VHMCommonAdItem>& item, int phase) {
    for (const std::string& url : urls) {
        VHMAdTrackingManager::sendTracking(url, item, phase);
    }
}

} // namespace

// VHMAdTrackingManager

void VHMAdTrackingManager::onImpression(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (item && item->extraInfo) {
        sendAll(item->extraInfo->adData->impressionArr, item, VHMPhaseImpression);
    }
}

void VHMAdTrackingManager::onClicked(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (item && item->extraInfo) {
        sendAll(item->extraInfo->adData->clickTrackings, item, VHMPhaseClickTracker);
    }
}

void VHMAdTrackingManager::onPlayComplete(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (!item || !item->extraInfo) {
        return;
    }
    // The list is taken over and emptied before the first request. A moved-from container need not
    // be empty, hence the explicit clear.
    const auto events = std::move(item->extraInfo->adData->completeTrackingEvents);
    item->extraInfo->adData->completeTrackingEvents.clear();
    for (const auto& event : events) {
        sendTracking(event.url, item, VHMPhaseProgress);
    }
}

void VHMAdTrackingManager::onProgress(const std::shared_ptr<VHMCommonAdItem>& item, double adTime) {
    if (!item || !item->extraInfo) {
        return;
    }
    std::vector<VHMTrackingEventDef> remaining;
    std::vector<std::string> due;
    for (auto& event : item->extraInfo->adData->trackingEvents) {
        if (event.event != "progress") {
            continue;
        }
        // An offset of "10.9" counts as 10 and is due at 10.2 seconds, while "12" waits. An offset
        // that is not a number reads as 0 and is due at the first tick.
        if (std::trunc(std::strtod(event.offset.c_str(), nullptr)) <= adTime) {
            due.push_back(event.url);
        } else {
            remaining.push_back(std::move(event));
        }
    }
    // The shortened list is stored before anything is sent, so a tracker that was due is not found
    // again on the next tick.
    item->extraInfo->adData->trackingEvents = std::move(remaining);
    sendAll(due, item, VHMPhaseProgress);
}

void VHMAdTrackingManager::sendTracking(const std::string& url, const std::shared_ptr<VHMCommonAdItem>& item,
                                        int phase) {
    // Without an item or its extraInfo the zot is empty.
    VHMTrackingURLDef def{item, phase, url, item && item->extraInfo ? item->extraInfo->zot : std::string()};
    if (const auto decorated = VHMZotTrackingURLUtil::addParamsForURL(def, 1)) {
        VHMRequestUtil::sendURLRequest(*decorated);
    }
}

// VHMZotTrackingURLUtil

std::optional<std::string> VHMZotTrackingURLUtil::addParamsForURL(const VHMTrackingURLDef& def, int position) {
    // The platform's own URLs are recognised first and so never reach the monitoring SDKs.
    if (checkIsZotTracking(def.url)) {
        return addParamsForZotURL(def, position);
    }
    return addParamsForOtherURL(def);
}

bool VHMZotTrackingURLUtil::checkIsZotTracking(const std::string& url) {
    const std::string prefix = VHMDebugManager::servers().zotServer + "t";
    return url.rfind(prefix, 0) == 0;
}

std::string VHMZotTrackingURLUtil::addParamsForZotURL(const VHMTrackingURLDef& def, int position) {
    const VHMCommonAdItem* item = def.adData.get();
    const std::string rt = std::to_string(def.eventPhase);
    // An item given here must have its extraInfo and adData, as both are dereferenced unchecked. A
    // null item is allowed and gives empty or "0" values.
    const std::string oid = item ? item->extraInfo->adData->order_item_id : std::string();
    const std::string t = item ? serverTimeOf(*item) : "0";
    const auto& client = item ? item->extraInfo->clientInfo : nullptr;
    const std::string cuid = get32ID(client ? client->userUniqueId : std::string());
    // Seven commas are the eight fields of genAdDataStr, all empty.
    const std::string data = item ? genAdDataStr(*item) : ",,,,,,,";
    std::string url = def.url;
    // The check value runs over rt, oid, "1", t and the data before URL encoding; cuid is not part
    // of it. The time is worked out once above, so that "t" and the checked time are the same
    // text.
    const std::pair<const char*, std::string> params[] = {
        {"rt", rt},
        {"oid", oid},
        {"im", "1"},
        {"t", t},
        {"cuid", cuid},
        {"data", ns::urlEncodedString(data)},
        {"s", VHMZotTrackingVerifyUtil::genCRCStr(rt, oid, "1", t, data)}};
    for (const auto& [key, value] : params) {
        url = VHMURLUtil::addParamForURL(url, key, value, position);
    }
    return url;
}

std::optional<std::string> VHMZotTrackingURLUtil::addParamsForOtherURL(const VHMTrackingURLDef& def) {
    // The SDK sends the URL itself, so none is returned and the caller does not request it a
    // second time.
    if (sdk::MiaozhenTracker::isOwnURL(def.url)) {
        VHMDebugManager::showZotErrorInfo("用秒针SDK发 " + def.url);
        sdk::MiaozhenTracker::track(def.url);
        return std::nullopt;
    }
    if (VHMAdMasterUtil::checkIsAdMasterURL(def)) {
        VHMAdMasterUtil::sendTracking(def);
        return std::nullopt;
    }
    // Existing percent escapes are undone first so that they are not escaped twice; a URL that
    // cannot be unescaped is dropped.
    const auto decoded = ns::unescape(def.url);
    if (!decoded) {
        return std::nullopt;
    }
    return ns::escapeURL(*decoded);
}

std::string VHMZotTrackingURLUtil::genAdDataStr(const VHMCommonAdItem& item) {
    const auto& extra = *item.extraInfo;
    const auto& ad = *extra.adData;
    // An empty record takes the place of a missing client info, so the number of fields stays
    // eight.
    static const VHMClientInfo noClient;
    const VHMClientInfo& client = extra.clientInfo ? *extra.clientInfo : noClient;
    const std::string area = ad.vastData ? ad.vastData->area_id : std::string();
    return ad.adzone_id + "," + area + "," + extra.zot + "," + client.userPlayVideoId + "," + ad.order_id + "," +
           client.vid + "," + client.pid + "," + client.cid;
}

std::optional<std::string> VHMZotTrackingURLUtil::getClickThroughURL(const std::shared_ptr<VHMCommonAdItem>& item) {
    if (!item || !item->extraInfo || item->extraInfo->clickThroughURL.empty()) {
        return std::nullopt;
    }
    const VHMTrackingURLDef def{item, VHMPhaseClickThrough, item->extraInfo->clickThroughURL, item->extraInfo->zot};
    // Takes the same path as a tracker, but with the click-through phase as "rt" and position 0
    // instead of 1.
    return addParamsForURL(def, 0);
}

// VHMAdMasterUtil

bool VHMAdMasterUtil::checkIsAdMasterURL(const VHMTrackingURLDef& def) {
    // The configuration address is built from the server set at the first call; changing the
    // servers later does not configure the SDK again.
    static std::once_flag configured;
    std::call_once(configured, [] {
        sdk::MMATracker::clearAll();
        sdk::MMATracker::configure(VHMDebugManager::servers().zotServer + "mma/sdkconfig.xml");
    });
    const std::string domain = VHMDebugManager::servers().adMasterDomain;
    const auto url = ns::URL::parse(def.url);
    if (!url || domain.empty()) {
        return false;
    }
    const std::string& host = url->host();
    // The dot put in front keeps out a host that merely ends in the same letters as the domain.
    return host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
}

void VHMAdMasterUtil::sendTracking(const VHMTrackingURLDef& def) {
    if (def.eventPhase == VHMPhaseImpression || def.eventPhase == VHMPhaseProgress) {
        sdk::MMATracker::onView(def.url);
    } else if (def.eventPhase == VHMPhaseClickTracker) {
        sdk::MMATracker::onClick(def.url);
    }
}

// VHMZotTrackingVerifyUtil

void VHMZotTrackingVerifyUtil::setCheckTable(const Table& table) {
    std::lock_guard lock(tableMutex);
    tableInUse() = table;
}

VHMZotTrackingVerifyUtil::Table VHMZotTrackingVerifyUtil::checkTable() {
    std::lock_guard lock(tableMutex);
    return tableInUse();
}

std::string VHMZotTrackingVerifyUtil::genCRCStr(const std::string& rt, const std::string& oid, const std::string& im,
                                                const std::string& timeStamp, const std::string& dataStr) {
    return getCRCStr(rt + oid + im + timeStamp + dataStr);
}

std::string VHMZotTrackingVerifyUtil::getCRCStr(const std::string& bytes) {
    // Works on a copy, so setCheckTable cannot change the table halfway through a text.
    const Table table = checkTable();
    std::uint16_t accumulator = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        accumulator = static_cast<std::uint16_t>((accumulator >> 4) ^ table[(byte & 0x0F) * 16 + (accumulator & 0x0F)]);
        accumulator = static_cast<std::uint16_t>((accumulator >> 4) ^ table[(byte >> 4) * 16 + (accumulator & 0x0F)]);
    }
    char buffer[8];
    // Lower-case hex without leading zeros: 0x0042 becomes "42", and an empty text gives "0".
    std::snprintf(buffer, sizeof buffer, "%hx", accumulator);
    return buffer;
}

// VHMRequestUtil

void VHMRequestUtil::sendURLRequest(const std::string& url) {
    const auto parsed = ns::URL::parse(url);
    if (url.empty() || !parsed || !parsed->isHTTP()) {
        VHMDebugManager::showZotErrorInfo("不发送非http地址 " + url);
        return;
    }
    VHMDebugManager::showZotDebugInfo("发请求" + url);
    const net::URLRequest request(url, net::URLRequest::ReloadIgnoringLocalCacheData, 10);
    net::URLConnection::Completion logAnswer;
    if (VHMDebugManager::isDebug()) {
        // The answer only matters to the debug log, which the main loop writes.
        logAnswer = [](const std::optional<net::HTTPURLResponse>&, const std::string& data,
                       const std::optional<net::Error>&) { VHMDebugManager::showZotDebugInfo("返回结果" + data); };
    }
    // Outside debug mode the completion is empty, so neither the answer nor an error is looked at.
    net::URLConnection::sendAsynchronous(request, nullptr, std::move(logAnswer));
}
