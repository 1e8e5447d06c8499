/*
 * Turns codes, ids and lengths into display texts and back, mostly by searching small constant
 * tables from the top. Input that fits nothing gives a neutral result (0, -1, "", nullopt or
 * dashes) instead of an error. Stamps and channels each have one table that serves both
 * directions, so a changed row affects every lookup on it. Clock texts are checked against one
 * shared pattern, both when shown and when turned back into seconds. Play and download definition
 * names ask SettingManager first and fall back to the fixed names.
 */
#include "Utility/ExtensionNSString/MovieInfoFormats.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view kNoLength = "--:--";
constexpr std::string_view kNoLongLength = "--:--:--";
// The hour is optional, 0 to 23 in one or two digits; minutes and seconds need two digits, 00 to
// 59. "07:05" and "1:02:03" match, "7:05" and "24:00:00" do not.
constexpr std::string_view kClockPattern = R"(^((([0-1]?[0-9])|(2[0-3])):)?([0-5][0-9]):([0-5][0-9])$)";

// A text matches when the first match of the pattern in it is not blank.
bool matches(const std::string& text, std::string_view pattern) {
    const auto found = ns::RegularExpression::firstMatch(text, pattern);
    return found && !isBlankString(*found);
}

// A value outside the range becomes 0 rather than the nearest limit: with `highest` 12, "13" gives
// 0. A number that is not a text is blank here and gives 0 as well.
int atValueInRange(const ns::Value& at, int highest) {
    if (isBlankString(at)) {
        return 0;
    }
    const int value = at.intValue();
    return value >= 0 && value <= highest ? value : 0;
}

// One stamp: `keyword` is matched against the service's text, `label` and `image` are what the
// lookups by code return. The views point at literals, which live as long as the program.
struct Stamp {
    int code;
    std::string_view keyword;
    std::string_view label;
    std::string_view image;
};

// Rows are found by code or keyword, not by index, so their order is free as long as both stay
// unique.
constexpr std::array<Stamp, 8> kStamps{{
    {1, "new", "NEW", "index_new"},
    {2, "hot", "HOT", "index_hot"},
    {3, "exclusive", "独播", "index_exclusive"},
    {4, "final", "完结", "index_final"},
    {5, "titbits", "花絮", "index_titbits"},
    {6, "prevue", "预告", "index_prevue"},
    {7, "clear", "高清", "index_clear"},
    {8, "classic", "经典", "index_classic"},
}};

// Points into the constant table, so the result stays valid and nobody frees it. It is null for an
// unknown code, which callers must test.
const Stamp* stampOf(int code) {
    for (const Stamp& s : kStamps) {
        if (s.code == code) {
            return &s;
        }
    }
    return nullptr;
}

std::string fixedBitrateName(int code) {
    switch (code) {
    case 1:
        return "流畅";
    case 2:
        return "高清";
    case 3:
        return "超清";
    default:
        return {};
    }
}

// One channel, searched by position to get the id and by id to get the position or name. The first
// hit wins, so ids and the positions in use must stay unique.
struct Channel {
    int position; // -1: no local page
    int cid;
    std::string_view name;
};

constexpr std::array<Channel, 18> kChannels{{
    {0, 2, "电视剧"},
    {1, 1, "电影"},
    {2, 5, "动漫"},
    {3, 3, "娱乐"},
    {4, 11, "综艺"},
    {5, 4, "体育"},
    {6, 1000, "会员"},
    {7, 16, "记录片"},
    {8, 17, "公开课"},
    {9, 20, "风尚"},
    {10, 22, "财经"},
    {11, 14, "汽车"},
    {12, 23, "旅游"},
    {13, 1005, "亲子"},
    {14, 9, "音乐"},
    {15, 1004, "NBA"},
    {20, 19, "悦映出品"},
    {-1, 0, "精选"},
}};

// Position 19 still names its channel by the service's older id.
constexpr int kOldNumberedPosition = 19;
// This id is not in kChannels, so getChannelIDByNewCid gives -1 for it. convertOldCidToNewCid
// turns it into 19, which the table holds at position 20.
constexpr std::string_view kOldNumberedCid = "164";

// `text` is compared as a whole, so "04" does not match the row "4".
struct OldCid {
    std::string_view text;
    int cid;
};

// Compared in this order; between the two lists, any text whose integer value is 1000 is the members' channel.
constexpr std::array<OldCid, 14> kOldCidsBefore1000{{
    {"4", 1},
    {"5", 2},
    {"6", 5},
    {"78", 11},
    {"86", 3},
    {"164", 19},
    {"202", 19},
    {"92", 17},
    {"111", 16},
    {"221", 4},
    {"186", 20},
    {"169", 14},
    {"298", 22},
    {"307", 23},
}};

// These ids are the same in both numberings; listing them keeps them from ending as -1.
constexpr std::array<OldCid, 3> kOldCidsAfter1000{{
    {"9", 9},
    {"1005", 1005},
    {"1004", 1004},
}};

} // namespace

// --- Lengths and episodes ---

std::string formateTimeLenInfoFromSeconds(int seconds) {
    // With negatives raised to 0, the divisions and remainders below cannot give negative parts.
    const int s = seconds < 0 ? 0 : seconds;
    std::string text;
    const bool hours = s >= 3600;
    if (hours) {
        text += ns::format("%d小时", s / 3600);
    }
    // The remainder drops the full hours first: 3725 leaves 125, which is 2 minutes and 5 seconds,
    // so the text is "1小时2分钟5秒".
    const bool minutes = s % 3600 >= 60;
    if (minutes) {
        text += ns::format("%d分钟", s % 3600 / 60);
    }
    // The filler for missing minutes is added only when seconds follow, so 7200 stays "2小时".
    if (s % 60 != 0) {
        if (hours && !minutes) {
            text += "0分钟";
        }
        text += ns::format("%d秒", s % 60);
    }
    return text;
}

std::string formateTimeLength(const ns::Value& text) {
    if (isBlankString(text)) {
        return std::string(kNoLength);
    }
    const std::string& t = text.text();
    if (matches(t, R"(^\d+$)")) {
        const int s = ns::intValue(t);
        // The hour form starts exactly at 3600: 3599 gives "59:59" and 3600 gives "01:00:00".
        if (s < 3600) {
            return ns::format("%02d:%02d", s / 60, s % 60);
        }
        return ns::format("%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
    }
    if (matches(t, kClockPattern)) {
        return t;
    }
    return std::string(kNoLength);
}

std::string getLengthFromFormateTime(const ns::Value& text) {
    // What is blank, does not match or is not 8 characters long (5 with the missing hour added) reads as
    // "--:--:--", whose parts are each 0.
    std::string t =
        isBlankString(text) || !matches(text.text(), kClockPattern) ? std::string(kNoLongLength) : text.text();
    // The added "--:" moves "mm:ss" to the offsets 0, 3 and 6 read below: "05:30" becomes
    // "--:05:30" and gives "330".
    if (ns::utf16Length(t) == 5) {
        t = ns::format("--:%@", t);
    }
    // "1:02:03" matches the pattern but has 7 characters, so the fixed offsets would cut it in the
    // wrong places.
    if (ns::utf16Length(t) != 8) {
        t = std::string(kNoLongLength);
    }
    // Every character is ASCII here (the pattern allows digits and colons, "--" was added by us).
    const int hours = ns::intValue(t.substr(0, 2));
    const int minutes = ns::intValue(t.substr(3, 2));
    const int secs = ns::intValue(t.substr(6, 2));
    return ns::format("%d", hours * 3600 + minutes * 60 + secs);
}

std::string formateJuji(int episode) {
    return ns::format("%d", episode);
}

std::string formateJujiAndJuji(int first, int last) {
    return ns::format("%@-%@", ns::format("%d", first), ns::format("%d", last));
}

std::string formatFileSize(std::int64_t bytes) {
    // The division is done in floating point to keep the fraction: 1572864 bytes give "1.50MB".
    const float megabytes = static_cast<float>(bytes) / 1024 / 1024;
    if (megabytes < 1024) {
        return ns::format("%.2fMB", megabytes);
    }
    return ns::format("%.2fGB", megabytes / 1024);
}

// --- Detail lines ---

ns::Value formatMovieSpecWithNameAndValue(const ns::Value& name, const ns::Value& value) {
    const bool hasName = !isBlankString(name);
    const bool hasValue = !isBlankString(value);
    if (!hasName && !hasValue) {
        return {};
    }
    ns::Value spec = ns::Value::emptyDictionary();
    if (hasName) {
        // The separator is stored with the name, so getMovieSpecFromFormatDict only has to join
        // the parts: "Year" and "2012" become "Year: 2012".
        spec.set("name", ns::format("%@: ", name));
    }
    if (hasValue) {
        spec.set("value", value);
    }
    return spec;
}

std::string getMovieSpecFromFormatDict(const ns::Value& spec) {
    const ns::Value name = spec.value("name");
    const ns::Value value = spec.value("value");
    return ns::format("%@%@", isBlankString(name) ? std::string() : name.text(),
                      isBlankString(value) ? std::string() : value.text());
}

// --- Jump codes and poster stamps ---

int formateVideoAtValue(const ns::Value& at) {
    return atValueInRange(at, 12);
}

int formate5VideoAtValue(const ns::Value& at) {
    return atValueInRange(at, 8);
}

int formatVideoStampType(const ns::Value& keyword) {
    if (isBlankString(keyword)) {
        return 0;
    }
    for (const Stamp& s : kStamps) {
        if (keyword.text() == s.keyword) {
            return s.code;
        }
    }
    return 0;
}

std::string formatVideoStampText(int code) {
    const Stamp* s = stampOf(code);
    return s ? std::string(s->label) : std::string();
}

std::string formatVideoStampTextforPhone(int code) {
    const Stamp* s = stampOf(code);
    return s ? std::string(s->image) : std::string();
}

// --- Definitions ---

std::string formatBitrateName(int code) {
    // Other codes return before the settings are asked, so SettingManager is called with 1 to 3
    // only.
    if (code < 1 || code > 3) {
        return {};
    }
    const std::string configured = SettingManager::getBitrateNameForPlay(code);
    return isBlankString(configured) ? fixedBitrateName(code) : configured;
}

std::string formatBitrateNameForDownload(int code) {
    if (code < 1 || code > 3) {
        return {};
    }
    const std::string configured = SettingManager::getBitrateNameForDownload(code);
    return isBlankString(configured) ? fixedBitrateName(code) : configured;
}

std::optional<std::string> formatLiveBitrateName(int code) {
    // 4 has to be handled ahead of the range check, which would turn it into nullopt.
    if (code == 4) {
        return "720P";
    }
    if (code < 1 || code > 3) {
        return std::nullopt;
    }
    return fixedBitrateName(code);
}

int formatBitrateValue(int code) {
    switch (code) {
    case 1:
        return 350;
    case 2:
        return 1000;
    case 3:
        return 1300;
    default:
        return 0;
    }
}

// --- Channels ---

std::string getNewCidByChannelID(int position) {
    // Position 19 has no row in the table, so without this branch the loop would end in "".
    if (position == kOldNumberedPosition) {
        return std::string(kOldNumberedCid);
    }
    for (const Channel& c : kChannels) {
        // The test for 0 or above keeps a `position` of -1 from matching the row without a local
        // page and returning "0".
        if (c.position >= 0 && c.position == position) {
            return std::to_string(c.cid);
        }
    }
    return {};
}

// -1 has two sources: an id that is not in the table, and id 0, whose row has no local page.
int getChannelIDByNewCid(const ns::Value& cid) {
    const int id = cid.intValue();
    for (const Channel& c : kChannels) {
        if (c.cid == id) {
            return c.position;
        }
    }
    return -1;
}

std::string convertCidToString(const ns::Value& cid) {
    const int id = cid.intValue();
    for (const Channel& c : kChannels) {
        if (c.cid == id) {
            return std::string(c.name);
        }
    }
    return "其他";
}

// Convert an id once only, as the numberings overlap: "221" becomes 4, but "4" read as an old id
// becomes 1.
int convertOldCidToNewCid(const std::string& oldCid) {
    for (const OldCid& o : kOldCidsBefore1000) {
        if (oldCid == o.text) {
            return o.cid;
        }
    }
    if (ns::intValue(oldCid) == 1000) {
        return 1000;
    }
    for (const OldCid& o : kOldCidsAfter1000) {
        if (oldCid == o.text) {
            return o.cid;
        }
    }
    return -1;
}

// --- Imported movies ---

std::string getThumbnailPathOfItunesMovie(const std::string& path) {
    const std::string name = ns::lastPathComponent(path);
    // The name is checked before the folder is asked for, so a rejected path does not cause the
    // folder to be made.
    if (!ns::FileManager::isSafeFileName(name)) {
        return {};
    }
    const std::string folder = FileManager::appMovieThumbnailCachePath();
    if (folder.empty()) {
        return {};
    }
    // The extension goes into the name so that a.mp4 and a.mov get a_mp4.png and a_mov.png instead
    // of sharing a.png.
    const std::string thumbnail = ns::deletingPathExtension(name) + "_" + ns::pathExtension(name) + ".png";
    return ns::appendPathComponent(folder, thumbnail);
}
