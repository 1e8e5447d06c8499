/*
 * Simulates live TV without storing a schedule or a stream: programmes, the one on air and
 * playlist segments are computed from the clock and a channel's index in kChannels. A client gets
 * a channel record with an address and tm, signs the two with the salt, asks the dispatch route
 * for nodes, then fetches the playlist a node points to. Stream ids tie these steps together, so
 * streamIdOf must give the same id in the record, the dispatch address and the playlist check. The
 * handlers share only constants and the service pointer, so they need no lock.
 */
#include "demo/src/LiveRoutes.h"

#include "demo/src/DemoAnswers.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>

namespace demo {

namespace {

struct Channel {
    const char* code;
    const char* name;
};

// The order matters: a channel's index here gives its stream number, its place in the programme
// rota and its booking total, so inserting a row in the middle changes these for the channels
// after it.
constexpr std::array<Channel, LiveRoutes::kChannelCount> kChannels = {{
    {"ZJTV1", "综合频道"},
    {"ZJTV2", "新闻频道"},
    {"ZJTV3", "经济频道"},
    {"ZJTV4", "影视频道"},
    {"ZJTV5", "体育频道"},
    {"ZJTV6", "少儿频道"},
    {"ZJTV7", "音乐频道"},
    {"ZJTV8", "纪实频道"},
    {"ZJTV9", "科教频道"},
    {"ZJTV10", "戏曲频道"},
    {"ZJTV11", "生活频道"},
    {"ZJTV12", "旅游频道"},
}};

constexpr std::array<const char*, 12> kProgrammes = {
    "早间新闻", "健康之路", "动画剧场", "午间新闻", "电视剧场", "纪录片",
    "体育世界", "综艺大观", "晚间新闻", "电影时光", "音乐之声", "夜话",
};

constexpr std::array<const char*, 7> kWeekdays = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

int indexOfCode(const std::string& code) {
    for (std::size_t i = 0; i < kChannels.size(); ++i) {
        if (code == kChannels[i].code) {
            return static_cast<int>(i);
        }
    }
    // Callers must test for -1 before indexing kChannels with the result.
    return -1;
}

double serviceNow() {
    return ns::clock().now();
}

std::string tmText(double now) {
    // The fraction is cut off, so tm is whole seconds. A client signs this text and dispatch
    // hashes the text it gets back, so both sides must use the same digits.
    return std::to_string(static_cast<long long>(now));
}

void answer(Response& response, const std::string& status, const ns::Value& body) {
    // The body is serialised once, then both hashed and spliced into the reply, so markid matches
    // the bytes sent.
    std::string text = ns::JSONSerialization::write(body).value_or("{}");
    ns::Value header = ns::Value::dictionaryOf({{"status", status}, {"markid", ns::md5Hex(text)}});
    response.setJSON("{\"header\":" + ns::JSONSerialization::write(header).value_or("{}") + ",\"body\":" + text + "}");
}

std::string weekdayOf(ns::Date day) {
    const int weekday = ns::Calendar::weekday(day);
    // Weekdays count from 1 for Sunday, while the table starts at 0, hence the minus one; a number
    // outside 1 to 7 gives an empty text instead of reading past the table.
    return weekday >= 1 && weekday <= 7 ? kWeekdays[static_cast<std::size_t>(weekday - 1)] : "";
}

// The programme on air at `now` in slot units of today, or -1 when `day` is not today.
int slotOnAir(ns::Date dayStart, double now) {
    const double since = now - dayStart.timeIntervalSince1970();
    // The range is half open: second 86400 already belongs to the next day. A day that lies ahead
    // gives a negative value and is refused as well.
    if (since < 0 || since >= 86400) {
        return -1;
    }
    // At 12:30 the day is 45000 seconds old, and 45000 / 1800 gives slot 25; the cast drops the
    // part of the slot already played.
    return static_cast<int>(since / (LiveRoutes::kProgrammeMinutes * 60));
}

ns::Value programmeItem(int channel, int slot, bool onAir) {
    // Slot 25 starts 750 minutes after midnight, which prints as "12:30".
    const int minutes = slot * LiveRoutes::kProgrammeMinutes;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
    return ns::Value::dictionaryOf({{"name", LiveRoutes::programmeName(channel, slot)},
                                    {"play_time", std::string(time)},
                                    {"isplay", std::string(onAir ? "1" : "0")},
                                    {"isbooked", std::string("0")}});
}

// Builds the record from one moment, now, so that the address, the tm field and the programme on
// air agree with each other. The caller must pass a valid index, as it is not checked here.
ns::Value channelRecord(const std::string& base, int index, double now) {
    const Channel& channel = kChannels[static_cast<std::size_t>(index)];
    const std::string code = channel.code;
    const std::string stream = LiveRoutes::streamIdOf(code);
    // The address carries the time it was issued at, which its key signs.
    const std::string address = base + "/live/dispatch/" + stream + "?ch=" + code + "&tm=" + tmText(now);
    const ns::Date dayStart = ns::Calendar::startOfDay(ns::Date::fromSecondsSince1970(now));
    // slotOnAir can give -1 when more than 86400 seconds have passed since the start of the day,
    // as on a day lengthened by a clock change. Slot 0 is used then, because a negative slot could
    // make programmeName index outside its table.
    const int slot = std::max(0, slotOnAir(dayStart, now));
    // With 30-minute programmes this is 48. The next programme is taken modulo this count, so
    // after slot 47 (23:30) comes slot 0 (00:00).
    const int slots = 24 * 60 / LiveRoutes::kProgrammeMinutes;
    ns::Value record = ns::Value::dictionaryOf({
        {"name", std::string(channel.name)},
        {"icon", base + "/posters/live_" + code + ".png?title=" + ns::escapeUnreserved(std::string(channel.name)) +
                     "&w=120&h=120"},
        {"url", address},
        {"code", code},
        {"url_350", address},
        {"programName", LiveRoutes::programmeName(index, slot)},
        {"play_time", programmeItem(index, slot, true).text("play_time")},
        {"next_programName", LiveRoutes::programmeName(index, (slot + 1) % slots)},
        {"next_play_time", programmeItem(index, (slot + 1) % slots, false).text("play_time")},
        {"stream_id", stream},
        {"stream_id_350", stream},
        {"tm", tmText(now)},
    });
    // The fields filled above are overwritten here: url becomes empty, while stream_id keeps the
    // plain id.
    if (code == LiveRoutes::kAlternativeChannelCode) {
        // Only the alternative stream: its own address and id sign it.
        record.set("url", std::string());
        // The suffix must be in both the address and the id, because dispatch hashes the stream
        // name from the path: a key made for "zj03" does not open "zj03-350".
        record.set("url_350", base + "/live/dispatch/" + stream + "-350?ch=" + code + "&tm=" + tmText(now));
        record.set("stream_id_350", stream + "-350");
    }
    return record;
}

void answerBill(const Request& request, Response& response) {
    const int channel = indexOfCode(requestField(request, "c"));
    if (channel < 0) {
        answer(response, "3", ns::Value::emptyDictionary());
        return;
    }
    const double now = serviceNow();
    const std::string dayText = requestField(request, "d");
    // Only a blank day means today; text that does not parse leaves day empty and is answered with
    // status 3, like an unknown channel.
    std::optional<ns::Date> day = dayText.empty() ? std::optional<ns::Date>(ns::Date::fromSecondsSince1970(now))
                                                  : ns::DateFormatter::parse(dayText, "yyyy-MM-dd");
    if (!day) {
        answer(response, "3", ns::Value::emptyDictionary());
        return;
    }
    const ns::Date dayStart = ns::Calendar::startOfDay(*day);
    // For a day other than today this is -1, which equals no slot below, so the whole bill goes
    // out with isplay "0".
    const int onAir = slotOnAir(dayStart, now);
    ns::Value items = ns::Value::emptyArray();
    for (int slot = 0; slot < 24 * 60 / LiveRoutes::kProgrammeMinutes; ++slot) {
        items.append(programmeItem(channel, slot, slot == onAir));
    }
    answer(response, "1",
           ns::Value::dictionaryOf(
               {{"data", items},
                {"epginfo", ns::Value::dictionaryOf({{"date", ns::DateFormatter::format(dayStart, "yyyy-MM-dd")},
                                                     {"week_day", weekdayOf(dayStart)}})},
                {"bookinfo", ns::Value::dictionaryOf({{"total", std::to_string(100 + channel)}})}}));
}

// Answers with a newly issued record, so a client whose address has grown too old can get one with
// a current tm. The record and the current programme use the same now and cannot disagree about
// the slot.
void answerChannelInfo(const std::string& base, const Request& request, Response& response) {
    const int channel = indexOfCode(requestField(request, "c"));
    if (channel < 0) {
        answer(response, "3", ns::Value::emptyDictionary());
        return;
    }
    const double now = serviceNow();
    const ns::Date dayStart = ns::Calendar::startOfDay(ns::Date::fromSecondsSince1970(now));
    answer(
        response, "1",
        ns::Value::dictionaryOf(
            {{"channel", channelRecord(base, channel, now)},
             {"program", ns::Value::dictionaryOf(
                             {{"currentProgram", programmeItem(channel, std::max(0, slotOnAir(dayStart, now)), true)},
                              {"date", ns::DateFormatter::format(dayStart, "yyyy-MM-dd")},
                              {"week_day", weekdayOf(dayStart)}})}}));
}

void answerDispatch(const std::string& base, const std::string& salt, const Request& request, Response& response) {
    const std::string stream = request.captures.at(0);
    const std::string tm = request.param("tm");
    // The key covers the text "stream,tm,salt", for example "zj01,1700000000," followed by the
    // salt. Checking it before the age means a changed tm is answered 403, and 424 is kept for a
    // correctly signed address that has expired.
    if (tm.empty() || ns::md5Hex(stream + "," + tm + "," + salt) != request.param("key")) {
        response.setJSON("{\"error\": \"bad key\"}", 403);
        return;
    }
    // The limit is 10800 seconds; a tm exactly that old still passes, as the comparison is strict.
    if (serviceNow() - std::atof(tm.c_str()) > LiveRoutes::kKeyValidity) {
        response.setJSON("{\"error\": \"expired\"}", 424);
        return;
    }
    // Both nodes name the same playlist and differ only in the query, so a client sees two
    // separate addresses that lead to the same segments.
    const std::string playlist = base + "/live/stream/" + stream + "/index.m3u8";
    ns::Value nodes = ns::Value::arrayOf({ns::Value::dictionaryOf({{"location", playlist}}),
                                          ns::Value::dictionaryOf({{"location", playlist + "?node=2"}})});
    response.setJSON(ns::JSONSerialization::write(ns::Value::dictionaryOf({{"nodelist", nodes}})).value_or("{}"));
}

void answerPlaylist(const std::string& base, const Request& request, Response& response) {
    const std::string stream = request.captures.at(0);
    const std::string dead = LiveRoutes::streamIdOf(LiveRoutes::kDeadChannelCode);
    const bool known = [&] {
        for (const Channel& channel : kChannels) {
            const std::string id = LiveRoutes::streamIdOf(channel.code);
            // The "-350" form is accepted for each channel in the table, not just for the one
            // whose record offers it.
            if (stream == id || stream == id + "-350") {
                return true;
            }
        }
        return false;
    }();
    if (!known || stream == dead) {
        response.status = 404;
        response.body = "off the air";
        return;
    }
    // Two looks, so neighbouring channels differ on screen.
    const char loop = (stream.back() - '0') % 2 == 0 ? 'b' : 'a';
    const double wallNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    response.body = LiveRoutes::playlistAt(wallNow, base + "/media/liveloop_" + loop + "/");
    response.contentType = "application/vnd.apple.mpegurl";
    // The text changes every two seconds as the window moves on, so a cached copy would leave a
    // player without new segments.
    response.setHeader("Cache-Control", "no-cache");
}

} // namespace

std::string LiveRoutes::streamIdOf(const std::string& code) {
    const int index = indexOfCode(code);
    if (index < 0) {
        return {};
    }
    char id[16];
    // The number is the index plus one, padded to two digits: "ZJTV3" has index 2 and gives
    // "zj03".
    std::snprintf(id, sizeof id, "zj%02d", index + 1);
    return id;
}

std::string LiveRoutes::programmeName(int channelIndex, int slot) {
    // Each channel runs the same rota shifted by one slot: channel 2 at slot 25 gives 27 % 12 = 3,
    // the fourth title. Neither argument may be negative, since the remainder would be negative
    // too and the cast would turn it into a huge index.
    return kProgrammes[static_cast<std::size_t>((channelIndex + slot) % static_cast<int>(kProgrammes.size()))];
}

// Derives the window from the time alone, so requests within the same two seconds get the same
// text and no counter has to be kept. At now = 1003 the newest segment is 501 and the first 497;
// the files listed are segments 7, 8, 9, 0 and 1, with a discontinuity before the 0.
std::string LiveRoutes::playlistAt(double now, const std::string& mediaBase) {
    // Segment n is loop segment n mod kLoopSegments; the newest is the one being "broadcast" now.
    const long long newest = static_cast<long long>(std::floor(now / kSegmentSeconds));
    // The plus one makes the window hold exactly kPlaylistSegments entries, counting both ends.
    const long long first = newest - kPlaylistSegments + 1;
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + std::to_string(static_cast<int>(kSegmentSeconds)) +
        "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) +
        "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(first / kLoopSegments) + "\n";
    for (long long n = first; n <= newest; ++n) {
        // The loop's jump back to segment 0 breaks the timestamps, which the tag announces. When
        // that segment is the first in the window the tag is left out, because the sequence number
        // in the head already counts it: first = 499 gives 49 with a tag, first = 500 gives 50
        // without one.
        if (n != first && n % kLoopSegments == 0) {
            text += "#EXT-X-DISCONTINUITY\n";
        }
        text += "#EXTINF:" + std::to_string(kSegmentSeconds) + ",\n" + mediaBase + "segment" +
                std::to_string(n % kLoopSegments) + ".ts\n";
    }
    return text;
}

// The handlers hold a plain pointer to the service and ask for baseURL at each request, so
// addresses follow the value it has at that time.
void LiveRoutes::install(DemoService& service, std::string liveSalt) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [owner](const Request& request, Response& response) {
                         const std::string mod = requestField(request, "mod"), ctl = requestField(request, "ctl");
                         const std::string act = requestField(request, "act");
                         if (mod == "minfo" && ctl == "livechannel" && act == "index") {
                             ns::Value channels = ns::Value::emptyArray();
                             // Taken once before the loop, so the records of one list share the
                             // same tm.
                             const double now = serviceNow();
                             for (int i = 0; i < kChannelCount; ++i) {
                                 channels.append(channelRecord(owner->baseURL(), i, now));
                             }
                             answer(response, "1", ns::Value::dictionaryOf({{"data", channels}}));
                         } else if (mod == "minfo" && ctl == "livechannel" && act == "channelInfo") {
                             answerChannelInfo(owner->baseURL(), request, response);
                         } else if (mod == "minfo" && ctl == "liveepg") {
                             answerBill(request, response);
                         } else if (mod == "mob" && ctl == "booklive" && (act == "open" || act == "close")) {
                             // Booking is acknowledged but not stored; bills go on giving isbooked
                             // "0".
                             answer(response, "1", ns::Value::emptyDictionary());
                         } else {
                             // The pattern also matches requests meant for other modules, so
                             // whatever is not handled here must be passed on or their routes
                             // would never see it.
                             response.passOn = true;
                         }
                     });
    service.addRoute("GET", "/live/dispatch/([A-Za-z0-9-]+)",
                     [owner, salt = std::move(liveSalt)](const Request& request, Response& response) {
                         answerDispatch(owner->baseURL(), salt, request, response);
                     });
    service.addRoute(
        "GET", "/live/stream/([A-Za-z0-9-]+)/index\\.m3u8",
        [owner](const Request& request, Response& response) { answerPlaylist(owner->baseURL(), request, response); });
}

} // namespace demo
