/*
 * Turns the JSON answer of an ad request into a list of ad items. Fresh and stored answers share
 * one path: it settles the time of receipt, reads the "vast" envelope and builds one item per "Ad"
 * element. The small readers at the top treat missing keys as absent but throw on a wrong shape,
 * and a single throw discards the whole list. The items of an answer share its envelope, its text
 * and the client info. That client info is also written to while parsing, so the order of steps
 * inside an item matters.
 */
#include "advertising/VHMAdDataParser.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A present key of the wrong shape: the answer is not one this client can read.
struct Malformed {
    // Ends up as the result's error text when parse() catches it.
    std::string what;
};

// Absent or null: absent. Present: must be a dictionary.
ns::Value dictAt(const ns::Value& owner, std::string_view key) {
    const ns::Value v = owner.value(key);
    if (v.isAbsentOrNull()) {
        return {};
    }
    if (!v.isDictionary()) {
        // For example, "vast": [] gives the text "vast" is no object, with the key in quotes.
        throw Malformed{"\"" + std::string(key) + "\" is no object"};
    }
    return v;
}

// The same rule as dictAt for lists. An empty list passes here; firstOf is the one that refuses
// it.
ns::Value arrayAt(const ns::Value& owner, std::string_view key) {
    const ns::Value v = owner.value(key);
    if (v.isAbsentOrNull()) {
        return {};
    }
    if (!v.isArray()) {
        throw Malformed{"\"" + std::string(key) + "\" is no array"};
    }
    return v;
}

// The first element of a present array; an empty one cannot be read.
ns::Value firstOf(const ns::Value& array, std::string_view key) {
    // A missing list is let through, so an ad without creatives still becomes an item, while
    // "Creative": [] fails the whole answer.
    if (array.isAbsent()) {
        return {};
    }
    if (array.empty()) {
        throw Malformed{"\"" + std::string(key) + "\" is empty"};
    }
    const ns::Value first = array.at(0);
    if (!first.isDictionary()) {
        throw Malformed{"\"" + std::string(key) + "\" holds no object"};
    }
    return first;
}

std::string integerText(double d) {
    char buffer[32];
    // Truncated first because "%.0f" rounds: 15.9 must give "15", not "16".
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(d));
    return buffer;
}

// A text or a number as text; anything else none.
std::string scalarText(const ns::Value& v) {
    if (v.isText()) {
        return v.text();
    }
    if (v.isInteger() || v.isBool()) {
        return std::to_string(v.integerValue());
    }
    // NaN and infinity fall through to the empty text, which callers cannot tell from a missing
    // value.
    if (v.isDouble() && std::isfinite(v.doubleValue())) {
        return integerText(v.doubleValue());
    }
    return {};
}

// A number, or the leading integer of a text; anything else 0.
int integerOf(const ns::Value& v) {
    if (v.isText()) {
        // Reads up to the first character that is no digit: "15s" gives 15, "abc" gives 0.
        return static_cast<int>(std::strtol(v.text().c_str(), nullptr, 10));
    }
    if (v.isNumber()) {
        return v.intValue();
    }
    return 0;
}

// The "cdata" of every element, in order.
std::vector<std::string> cdataOf(const ns::Value& array, std::string_view key) {
    std::vector<std::string> urls;
    for (const ns::Value& element : array.items()) {
        if (!element.isDictionary()) {
            throw Malformed{"\"" + std::string(key) + "\" holds no object"};
        }
        const std::string url = scalarText(element.value("cdata"));
        // Elements without an address are left out, so the result can be shorter than the array;
        // the key serves only the error text.
        if (!url.empty()) {
            urls.push_back(url);
        }
    }
    return urls;
}

// The ad parameters are JSON inside a text. Unlike the envelope, text that cannot be read is no
// error here: the ad goes on without parameters.
ns::Value paramsOf(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    auto parsed = ns::JSONSerialization::parse(text);
    if (!parsed || !parsed->isDictionary()) {
        return {};
    }
    return *parsed;
}

std::string offsetText(double seconds) {
    char buffer[64];
    // Six decimals: 3.75 becomes "3.750000".
    std::snprintf(buffer, sizeof buffer, "%f", seconds);
    return buffer;
}

void setClickShowType(const ns::Value& params, VHMCommonAdItem& item) {
    // The first matching group of keys wins: "openType" beats a "vid" and "pid" pair, which beats
    // a stream. The caller must have set clickThroughURL before, as an "openType" without a click
    // address means no click action, even if a "vid" and "pid" are there too. With none of these
    // keys clickShowType keeps its default.
    if (params.hasKey("openType")) {
        const std::string type = scalarText(params.value("openType"));
        if (item.extraInfo->clickThroughURL.empty()) {
            item.clickShowType = VHMClickNone;
        } else {
            item.clickShowType = type == "WebView" ? VHMClickWebView : VHMClickBrowser;
        }
    } else if (params.hasKey("vid") && params.hasKey("pid")) {
        item.specialInfo = std::make_shared<VHMSpecialAdInfo>();
        item.specialInfo->vid = scalarText(params.value("vid"));
        item.specialInfo->pid = scalarText(params.value("pid"));
        item.clickShowType = VHMClickPlayVideo;
    } else if (params.hasKey("streamURL") || params.hasKey("streamCode")) {
        item.specialInfo = std::make_shared<VHMSpecialAdInfo>();
        item.specialInfo->liveStreamURL = scalarText(params.value("streamURL"));
        item.specialInfo->streamCode = scalarText(params.value("streamCode"));
        item.clickShowType = VHMClickPlayLive;
    }
}

std::string mediaFileURL(const ns::Value& params, const VHMClientInfo& client, int azType,
                         const VHMScreenPixels& screen) {
    std::string url;
    // The key's presence decides, not its value: a blank "url" does not lead on to the splash
    // sizes.
    if (params.hasKey("url")) {
        // Text order on purpose: the platform compares versions so, and its answers count on it.
        const bool newer = client.tempRequestCPType == 3 && !client.pv.empty() && client.pv >= "5.2.2";
        if (newer) {
            VHMDebugManager::showZotDebugInfo("zaze标版 物料");
        }
        // A client with type 3 and version "5.3.0" reads "video_url"; there is no falling back to
        // "url" if that one is blank.
        url = params.text(newer ? "video_url" : "url");
    } else if (azType == VHMAdSlotSplash) {
        // Stays null for device types other than 0 and 1, which leaves the address empty.
        const char* key = nullptr;
        if (client.deviceType == 1) {
            key = screen.width <= 768 && screen.height <= 1024 ? "url_1024_768" : "url_2048_1536";
        } else if (client.deviceType == 0) {
            // Both sides must fit the smaller picture: 640 x 960 takes "url_640_960", while 640 x
            // 1136 is too high and takes "url_640_1136".
            key = screen.width <= 640 && screen.height <= 960 ? "url_640_960" : "url_640_1136";
        }
        if (key) {
            url = params.text(key);
        }
    }
    // An empty address stays empty, so the item does not get one made of parameters alone.
    return url.empty() ? url : VHMMediaFileUtil::addCDNParam(url, client);
}

std::shared_ptr<VHMCommonAdItem> itemOf(const ns::Value& ad, const std::shared_ptr<VHMClientInfo>& client, int azType,
                                        const VHMScreenPixels& screen) {
    if (!ad.isDictionary()) {
        throw Malformed{"an \"Ad\" element is no object"};
    }
    const ns::Value inLine = dictAt(ad, "InLine");
    const ns::Value creatives = inLine.exists() ? dictAt(inLine, "Creatives") : ns::Value();
    // Only the first creative is read. Each level is opened only if the one above exists, so a gap
    // anywhere ends in an absent creative and an item with few fields set.
    const ns::Value creative = creatives.exists() ? firstOf(arrayAt(creatives, "Creative"), "Creative") : ns::Value();

    auto item = std::make_shared<VHMCommonAdItem>();
    auto data = std::make_shared<VHMAdData>();
    const ns::Value id = ad.value("id");
    // An id sent as text or as a boolean is not taken; adId then keeps its default.
    if (id.isNumber() && !id.isBool()) {
        item->adId = scalarText(id);
    }

    ns::Value params;
    std::string clickThrough;
    ns::Value adzone;
    ns::Value clickTrackers;
    ns::Value trackers;
    // A creative with this key is read as non-linear even if it also holds "Linear". This branch
    // sets no duration; the other one sets no index.
    if (creative.exists() && creative.hasKey("NonLinearAds")) {
        const ns::Value nonLinearAds = dictAt(creative, "NonLinearAds");
        const ns::Value element =
            nonLinearAds.exists() ? firstOf(arrayAt(nonLinearAds, "NonLinear"), "NonLinear") : ns::Value();
        item->AdParameters = scalarText(element.value("AdParameters"));
        params = paramsOf(item->AdParameters);
        if (params.hasKey("index")) {
            item->adIndex = integerOf(params.value("index"));
        }
        clickThrough = scalarText(element.value("NonLinearClickThrough"));
        adzone = element.value("adzone_id");
        clickTrackers = element.exists() ? arrayAt(element, "NonLinearClickTracking") : ns::Value();
        const ns::Value events = nonLinearAds.exists() ? dictAt(nonLinearAds, "TrackingEvents") : ns::Value();
        trackers = events.exists() ? arrayAt(events, "Tracking") : ns::Value();
    } else if (creative.exists()) {
        const ns::Value linear = dictAt(creative, "Linear");
        item->AdParameters = scalarText(linear.value("AdParameters"));
        params = paramsOf(item->AdParameters);
        // The parameters win over the creative: "duration" 15 beside a "Duration" of 30 gives 15.
        item->duration = integerOf(params.hasKey("duration") ? params.value("duration") : linear.value("Duration"));
        const ns::Value clicks = linear.exists() ? dictAt(linear, "VideoClicks") : ns::Value();
        clickThrough = scalarText(clicks.value("ClickThrough"));
        adzone = linear.value("adzone_id");
        clickTrackers = clicks.exists() ? arrayAt(clicks, "ClickTracking") : ns::Value();
        const ns::Value events = linear.exists() ? dictAt(linear, "TrackingEvents") : ns::Value();
        trackers = events.exists() ? arrayAt(events, "Tracking") : ns::Value();
    }

    data->adId = item->adId;
    data->order_id = scalarText(ad.value("order_id"));
    data->order_item_id = scalarText(ad.value("order_item_id"));
    data->cuePointType = integerOf(ad.value("cuepoint_type"));
    data->impressionArr =
        inLine.exists() ? cdataOf(arrayAt(inLine, "Impression"), "Impression") : std::vector<std::string>();
    data->adzone_id = scalarText(adzone);

    // Must exist before setClickShowType runs, which reads the click address through it.
    item->extraInfo = std::make_shared<VHMAdExtraInfo>();
    item->extraInfo->adData = data;
    item->extraInfo->clientInfo = client;
    data->clickTrackings = cdataOf(clickTrackers, "ClickTracking");

    static const std::pair<const char*, double> kQuartiles[] = {
        {"firstQuartile", 0.25}, {"midpoint", 0.5}, {"thirdQuartile", 0.75}};
    for (const ns::Value& tracker : trackers.items()) {
        if (!tracker.isDictionary()) {
            throw Malformed{"a \"Tracking\" element is no object"};
        }
        VHMTrackingEventDef def{scalarText(tracker.value("cdata")), scalarText(tracker.value("event")),
                                scalarText(tracker.value("offset"))};
        if (def.event == "complete") {
            // Completion events go to a list of their own and keep the offset they came with.
            data->completeTrackingEvents.push_back(std::move(def));
            continue;
        }
        for (const auto& [name, share] : kQuartiles) {
            if (def.event == name) {
                // Quartiles become progress events at a computed time that replaces their own
                // offset. With a duration of 60, "firstQuartile" gets "15.000000", "midpoint"
                // "30.000000" and "thirdQuartile" "45.000000". The duration must therefore be read
                // before this loop.
                def.event = "progress";
                def.offset = offsetText(item->duration * share);
            }
        }
        if (def.event == "start") {
            def.event = "progress";
            def.offset = "0";
        }
        // Events with other names arrive here unchanged, with their own offset.
        data->trackingEvents.push_back(std::move(def));
    }

    item->extraInfo->clickThroughURL = clickThrough;
    setClickShowType(params, *item);
    // Has to come before mediaFileURL, which reads it to choose between "video_url" and "url". The
    // client info is shared, so each ad overwrites the value of the one before, and the last ad's
    // value remains after the parse.
    client->tempRequestCPType = data->cuePointType;
    item->mediaFileURL = mediaFileURL(params, *client, azType, screen);
    item->mediaFileType = VHMAdDataParser::getFileType(item->mediaFileURL);
    return item;
}

} // namespace

VHMScreenPixels VHMScreenPixels::ofMainScreen() {
    const auto screen = ui::Screen::mainScreen();
    const auto bounds = screen->bounds();
    // Points times scale gives pixels: 1440 x 900 at scale 2 is 2880 x 1800.
    return {bounds.size.width * screen->scale(), bounds.size.height * screen->scale()};
}

VHMAdParseResult VHMAdDataParser::parseAdData(std::string_view data, const VHMAdReqParams& params,
                                              const std::string& zot) {
    return parse(data, std::nullopt, params.clientInfo, params.azType, zot);
}

VHMAdParseResult VHMAdDataParser::parseStoredAdData(const std::string& stored,
                                                    std::shared_ptr<VHMClientInfo> clientInfo, int azType,
                                                    const std::string& zot) {
    // The text goes in twice, as the data to parse and as the sign that it is stored, which keeps
    // its old time of receipt from being replaced.
    VHMAdParseResult result = parse(stored, stored, std::move(clientInfo), azType, zot);
    if (!result.ok()) {
        VHMDebugManager::showZotErrorInfo("解析广告数据出错");
    }
    return result;
}

VHMAdParseResult VHMAdDataParser::parse(std::string_view data, const std::optional<std::string>& stored,
                                        std::shared_ptr<VHMClientInfo> clientInfo, int azType, const std::string& zot) {
    VHMAdParseResult result;
    auto parsed = ns::JSONSerialization::parse(data, true);
    if (!parsed || !parsed->isDictionary()) {
        VHMDebugManager::showZotErrorInfo("解析广告JSON数据出错");
        result.error = parsed ? "the answer is no JSON object" : "the answer is no JSON";
        return result;
    }
    ns::Value answer = std::move(*parsed);
    auto answerText = std::make_shared<std::string>();
    std::optional<double> receivedAt;
    if (stored) {
        *answerText = *stored;
        const ns::Value time = answer.value("gotAdDataTime");
        if (time.isText() || time.isNumber()) {
            const std::string text = scalarText(time);
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // Without a leading number strtod leaves the end pointer at the start. Such a time, or
            // one that is not finite, leaves the time of receipt unset instead of 0.
            if (end != text.c_str() && std::isfinite(seconds)) {
                receivedAt = seconds;
            }
        }
    } else {
        const double now = std::floor(ns::clock().now());
        // Whole seconds are written into the answer itself, so its text gives the same time when
        // it comes back through parseStoredAdData: a clock of 1000.7 is stored as "1000". If the
        // answer cannot be written out again, the text is the received data without the stamp.
        answer.set("gotAdDataTime", integerText(now));
        *answerText = ns::JSONSerialization::write(answer).value_or(std::string(data));
        receivedAt = now;
    }
    // itemOf writes through this pointer without a check, so a missing client is replaced by a
    // blank one.
    if (!clientInfo) {
        clientInfo = std::make_shared<VHMClientInfo>();
    }

    try {
        const ns::Value vast = dictAt(answer, "vast");
        auto envelope = std::make_shared<VHMVASTData>();
        envelope->area_id = scalarText(vast.value("area_id"));
        envelope->code = scalarText(vast.value("code"));
        envelope->stime = scalarText(vast.value("stime"));
        envelope->ip = scalarText(vast.value("ip"));
        // An answer without "vast" or "Ad" is no error here: it yields an empty list and no error
        // text.
        const ns::Value ads = vast.exists() ? arrayAt(vast, "Ad") : ns::Value();
        // One copy of the text serves the whole list, and it is const because the items share it.
        const std::shared_ptr<const std::string> sharedText = std::move(answerText);
        for (const ns::Value& ad : ads.items()) {
            auto item = itemOf(ad, clientInfo, azType, screen_);
            item->extraInfo->adData->vastData = envelope;
            item->adJSONStr = sharedText;
            // A pre-roll request can bring cue point ads: type 3 moves the ad to that slot, while
            // other slots keep the requested one.
            const bool cuePoint = azType == VHMAdSlotPreRoll && item->extraInfo->adData->cuePointType == 3;
            item->azType = cuePoint ? VHMAdSlotCuePoint : azType;
            // Copied from the item, not from azType, so that both carry the corrected slot.
            item->extraInfo->azType = item->azType;
            item->extraInfo->zot = zot;
            item->extraInfo->gotAdDataTime = receivedAt;
            envelope->adDataArr.push_back(item);
            // The move comes last, since item is null after it; both lists keep the answer's
            // order.
            result.items.push_back(std::move(item));
        }
    } catch (const Malformed& malformed) {
        VHMDebugManager::showZotErrorInfo("解析广告JSON数据出错");
        // All or nothing: if the third of three ads is malformed, the two already read are dropped
        // as well.
        result.items.clear();
        result.error = malformed.what;
    }
    return result;
}

int VHMAdDataParser::getFileType(const std::string& url) {
    if (url.empty()) {
        return 0;
    }
    for (const char* picture : {".jpg", ".png", ".gif", ".jpeg"}) {
        // Searched anywhere in the address, not just at its end, because addCDNParam may already
        // have appended parameters: "a.jpg?playid=0" still gives 0. The match is case-sensitive,
        // and an address with none of these endings gives 1.
        if (url.find(picture) != std::string::npos) {
            return 0;
        }
    }
    return 1;
}

std::string VHMMediaFileUtil::addCDNParam(const std::string& url, const VHMClientInfo& clientInfo) {
    const std::string prefix = VHMDebugManager::servers().cdnPrefix;
    // The empty prefix needs its own test, since find would match it in any address and decorate
    // them all.
    if (prefix.empty() || url.find(prefix) == std::string::npos) {
        return url;
    }
    std::string decorated = url;
    const std::pair<const char*, const char*> params[] = {{"playid", "0"},
                                                          {"platid", "100"},
                                                          {"splatid", "10000"},
                                                          {"termid", "2"},
                                                          {"pay", "0"},
                                                          {"ostype", "macos"},
                                                          {"hwtype", clientInfo.deviceType != 0 ? "zaze" : "iphone"}};
    for (const auto& [key, value] : params) {
        // Builds on the result of the round before, so the parameters pile up in the order of the
        // table.
        decorated = VHMURLUtil::addParamForURL(decorated, key, value, 1);
    }
    return decorated;
}
