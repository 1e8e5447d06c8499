/*
 * Checks the functions that turn raw movie data into display text, and some that go the other way:
 * lengths, file sizes, detail lines, stamps, definition names, channel ids and thumbnail paths.
 * Most of them are plain mappings tested by tables, where unusable input gives an empty text, a
 * placeholder, 0 or -1. The preview length and the definition names also depend on stored
 * settings, so those tests run in a sandbox, which the thumbnail test needs for its folder.
 */
#include "Utility/ExtensionNSString/MovieInfoFormats.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MovieInfoFormatsTest, LengthsInChineseUnits) {
    // Parts that are zero at the end are dropped, so 3660 has no seconds. Zero minutes between
    // hours and seconds are written out: 3605 = 3600 + 0 * 60 + 5 gives "1小时0分钟5秒". Zero and
    // negative lengths give an empty text.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {-5, ""},
        {59, "59秒"},
        {60, "1分钟"},
        {65, "1分钟5秒"},
        {3600, "1小时"},
        {3605, "1小时0分钟5秒"},
        {3660, "1小时1分钟"},
        {7200, "2小时"},
        {7201, "2小时0分钟1秒"},
        {7261, "2小时1分钟1秒"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(formateTimeLenInfoFromSeconds(seconds), text) << seconds;
    }
}

TEST(MovieInfoFormatsTest, PreviewLengthOfPaidVideos) {
    ns::testing::TempSandbox sandbox;
    EXPECT_EQ(SettingManager::getVideoTrialPlayTimeLenInfo(), "6分钟"); // 360 s when nothing is configured
    SettingManager::setVideoTrialPlayTime(3605);
    EXPECT_EQ(SettingManager::getVideoTrialPlayTimeLenInfo(), "1小时0分钟5秒");
    // A negative setting counts as not configured, so the 360 seconds apply again.
    SettingManager::setVideoTrialPlayTime(-1);
    EXPECT_EQ(SettingManager::getVideoTrialPlayTimeLenInfo(), "6分钟");
}

TEST(MovieInfoFormatsTest, PlayLengthsAndBack) {
    struct Case {
        ns::Value text;
        const char* shown;
        const char* seconds; // getLengthFromFormateTime: what does not fit reads as "--:--:--", that is 0
    };
    // Text made of digits is taken as seconds and gains an hour part from 3600 on. Text already in
    // clock form is shown unchanged if its parts are in range, so "12:60" and "24:00:00" are
    // refused. The way back works by length, 5 or 8 characters: "12:34" is 12 * 60 + 34 = 754,
    // while the plain "3599" has 4 characters and gives 0.
    const Case cases[] = {
        {"59", "00:59", "0"},
        {"3599", "59:59", "0"},
        {"3600", "01:00:00", "0"},
        {"360000", "100:00:00", "0"},
        {"12:34", "12:34", "754"},
        {"01:02:03", "01:02:03", "3723"},
        {"23:59:59", "23:59:59", "86399"},
        {"1:02:03", "1:02:03", "0"}, // a one-digit hour: neither 5 nor 8 characters, read as "--:--:--"
        {"1:2:3", "--:--", "0"},
        {"24:00:00", "--:--", "0"},
        {"12:60", "--:--", "0"},
        {"1.5", "--:--", "0"},
        {" 59", "--:--", "0"},
        {"", "--:--", "0"},
        {"(null)", "--:--", "0"},
        {ns::Value(59), "--:--", "0"}, // a number is not a text
        {ns::Value(), "--:--", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formateTimeLength(c.text), c.shown) << c.text.description();
        EXPECT_EQ(getLengthFromFormateTime(c.text), c.seconds) << c.text.description();
    }
}

TEST(MovieInfoFormatsTest, EpisodesAndFileSizes) {
    EXPECT_EQ(formateJuji(12), "12");
    EXPECT_EQ(formateJujiAndJuji(61, 120), "61-120");
    // The two numbers are joined as given; a descending range is neither sorted nor refused.
    EXPECT_EQ(formateJujiAndJuji(121, 1), "121-1");
    // The unit changes at 1024 MB, which is 1073741824 bytes: 1023 MB is still shown in MB, and
    // 1572864 / 1048576 gives 1.50.
    const std::pair<std::int64_t, const char*> sizes[] = {
        {0, "0.00MB"},          {1048576, "1.00MB"},
        {1572864, "1.50MB"},    {1023LL * 1048576, "1023.00MB"},
        {1073741824, "1.00GB"}, {5LL * 1073741824 / 2, "2.50GB"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(formatFileSize(bytes), text) << bytes;
    }
}

TEST(MovieInfoFormatsTest, DetailLines) {
    struct Case {
        ns::Value name;
        ns::Value value;
        ns::Value spec;
        const char* line;
    };
    // A blank name or value leaves its key out of the dictionary, and if both are blank there is
    // no dictionary at all. The separator ": " becomes part of the stored name, so the line is
    // formed by simply joining the two parts.
    const Case cases[] = {
        {"导演", "张三", ns::Value::dictionaryOf({{"name", "导演: "}, {"value", "张三"}}), "导演: 张三"},
        {"导演", " ", ns::Value::dictionaryOf({{"name", "导演: "}}), "导演: "},
        {"", "2013", ns::Value::dictionaryOf({{"value", "2013"}}), "2013"},
        {"(null)", ns::Value(2013), ns::Value(), ""}, // a number is blank
        {ns::Value(), ns::Value(), ns::Value(), ""},
    };
    for (const auto& c : cases) {
        // The result is passed straight on to the second function, so the rows also cover its
        // handling of missing keys and of an absent dictionary.
        const ns::Value spec = formatMovieSpecWithNameAndValue(c.name, c.value);
        EXPECT_EQ(spec, c.spec) << c.name.description() << " " << c.value.description();
        EXPECT_EQ(getMovieSpecFromFormatDict(spec), c.line);
    }
    EXPECT_EQ(getMovieSpecFromFormatDict(ns::Value::dictionaryOf({{"name", ns::Value::null()}, {"value", "x"}})), "x");
}

TEST(MovieInfoFormatsTest, JumpCodes) {
    struct Case {
        ns::Value at;
        int upTo12;
        int upTo8;
    };
    // A value beyond the limit becomes 0 and is not clamped to it: "9" stays 9 under the limit of
    // 12 but gives 0 under the limit of 8.
    const Case cases[] = {
        {"0", 0, 0},         {"8", 8, 8}, {"9", 9, 0}, {"12", 12, 0},    {"13", 0, 0},         {"-1", 0, 0},
        {"abc", 0, 0},       {"", 0, 0},  {" ", 0, 0}, {"(null)", 0, 0}, {ns::Value(5), 0, 0}, // a number is not a text
        {ns::Value(), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formateVideoAtValue(c.at), c.upTo12) << c.at.description();
        EXPECT_EQ(formate5VideoAtValue(c.at), c.upTo8) << c.at.description();
    }
}

TEST(MovieInfoFormatsTest, PosterStamps) {
    struct Stamp {
        int code;
        const char* keyword;
        const char* label;
        const char* image;
    };
    const Stamp table[] = {
        {1, "new", "NEW", "index_new"},
        {2, "hot", "HOT", "index_hot"},
        {3, "exclusive", "独播", "index_exclusive"},
        {4, "final", "完结", "index_final"},
        {5, "titbits", "花絮", "index_titbits"},
        {6, "prevue", "预告", "index_prevue"},
        {7, "clear", "高清", "index_clear"},
        {8, "classic", "经典", "index_classic"},
    };
    // The code links the two steps: a keyword gives a code, and the code selects both the label
    // and the image name.
    for (const auto& s : table) {
        EXPECT_EQ(formatVideoStampType(s.keyword), s.code) << s.keyword;
        EXPECT_EQ(formatVideoStampText(s.code), s.label) << s.code;
        EXPECT_EQ(formatVideoStampTextforPhone(s.code), s.image) << s.code;
    }
    // Keywords must match exactly, including case and spaces, and a number is not accepted as a
    // ready-made code.
    for (const ns::Value& keyword : {ns::Value("NEW"), ns::Value(" new"), ns::Value(""), ns::Value(1), ns::Value()}) {
        EXPECT_EQ(formatVideoStampType(keyword), 0) << keyword.description();
    }
    for (int code : {0, 9, -1}) {
        EXPECT_EQ(formatVideoStampText(code), "");
        EXPECT_EQ(formatVideoStampTextforPhone(code), "");
    }
}

TEST(MovieInfoFormatsTest, DefinitionNamesFromTheSettingsOrFixed) {
    ns::testing::TempSandbox sandbox;
    // The empty first entry lets the definition code, which starts at 1, serve directly as the
    // index.
    const char* fixed[] = {"", "流畅", "高清", "超清"};
    for (int code = 1; code <= 3; ++code) {
        EXPECT_EQ(formatBitrateName(code), fixed[code]);
        EXPECT_EQ(formatBitrateNameForDownload(code), fixed[code]);
        EXPECT_EQ(formatLiveBitrateName(code), fixed[code]);
    }
    // Names for playing and for downloading are stored apart: after this, code 2 has a new name
    // for playing but keeps the fixed one for downloading.
    SettingManager::setBitrateNameOfPlayCodeType("标清", 2);
    SettingManager::setBitrateNameOfPlayCodeType("四K", 4);
    SettingManager::setBitrateNameOfDownloadCodeType("下载超清", 3);
    SettingManager::setBitrateNameOfDownloadCodeType(" ", 1);
    EXPECT_EQ(formatBitrateName(2), "标清");
    EXPECT_EQ(formatBitrateName(3), "超清");
    EXPECT_EQ(formatBitrateName(4), ""); // a stored name does not make a code valid
    EXPECT_EQ(formatBitrateNameForDownload(3), "下载超清");
    EXPECT_EQ(formatBitrateNameForDownload(1), "流畅"); // a blank stored name falls back
    EXPECT_EQ(formatBitrateNameForDownload(2), "高清");
    EXPECT_EQ(formatLiveBitrateName(2), "高清"); // live names are fixed
    EXPECT_EQ(formatLiveBitrateName(4), "720P");
    // An unknown live code gives no value at all, whereas formatBitrateName gives an empty text
    // for an unknown code.
    EXPECT_EQ(formatLiveBitrateName(0), std::nullopt);
    EXPECT_EQ(formatLiveBitrateName(5), std::nullopt);
    // Codes outside 1 to 3 have a rate of 0, including 4, although that code does have a live
    // name.
    const std::pair<int, int> rates[] = {{1, 350}, {2, 1000}, {3, 1300}, {0, 0}, {4, 0}};
    for (const auto& [code, rate] : rates) {
        EXPECT_EQ(formatBitrateValue(code), rate) << code;
    }
}

TEST(MovieInfoFormatsTest, ChannelPositionsIdsAndNames) {
    struct Channel {
        int position;
        const char* cid;
        const char* name;
    };
    // Each row must hold in both directions, position to id and id to position, so a changed entry
    // has to be changed in both mappings.
    const Channel table[] = {
        {0, "2", "电视剧"},  {1, "1", "电影"},       {2, "5", "动漫"},    {3, "3", "娱乐"},     {4, "11", "综艺"},
        {5, "4", "体育"},    {6, "1000", "会员"},    {7, "16", "记录片"}, {8, "17", "公开课"},  {9, "20", "风尚"},
        {10, "22", "财经"},  {11, "14", "汽车"},     {12, "23", "旅游"},  {13, "1005", "亲子"}, {14, "9", "音乐"},
        {15, "1004", "NBA"}, {20, "19", "悦映出品"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(getNewCidByChannelID(c.position), c.cid) << c.position;
        EXPECT_EQ(getChannelIDByNewCid(c.cid), c.position) << c.cid;
        EXPECT_EQ(convertCidToString(c.cid), c.name) << c.cid;
    }
    EXPECT_EQ(getNewCidByChannelID(19), "164"); // the old id of that channel
    EXPECT_EQ(getChannelIDByNewCid("164"), -1);
    for (int position : {16, 17, 18, 21, -1}) {
        EXPECT_EQ(getNewCidByChannelID(position), "") << position;
    }
    EXPECT_EQ(convertCidToString("0"), "精选");
    EXPECT_EQ(getChannelIDByNewCid("0"), -1); // a name but no page
    EXPECT_EQ(convertCidToString("7"), "其他");
    EXPECT_EQ(getChannelIDByNewCid("7"), -1);
    // The number is taken as a channel id, not as a position: id 19 belongs to position 20.
    EXPECT_EQ(getChannelIDByNewCid(ns::Value(19)), 20); // the integer value of a number works too
    EXPECT_EQ(convertCidToString(ns::Value()), "精选"); // nil reads 0
}

TEST(MovieInfoFormatsTest, OldChannelIds) {
    // Several old ids can share one new id, as 164 and 202 both give 19, so the mapping cannot be
    // reversed. "01000" and " 1000x" are accepted by their leading integer, but "04" is not taken
    // for "4". An id without an entry, even one valid in the new numbering such as "2", gives -1.
    const std::pair<const char*, int> table[] = {
        {"4", 1},       {"5", 2},       {"6", 5},       {"78", 11},      {"86", 3},        {"164", 19},
        {"202", 19},    {"92", 17},     {"111", 16},    {"221", 4},      {"186", 20},      {"169", 14},
        {"298", 22},    {"307", 23},    {"1000", 1000}, {"01000", 1000}, {" 1000x", 1000}, {"9", 9},
        {"1005", 1005}, {"1004", 1004}, {"2", -1},      {"04", -1},      {"", -1},         {"abc", -1},
    };
    for (const auto& [old, cid] : table) {
        EXPECT_EQ(convertOldCidToNewCid(old), cid) << old;
    }
}

TEST(MovieInfoFormatsTest, ThumbnailOfAnImportedMovie) {
    ns::testing::TempSandbox sandbox;
    const std::string folder = sandbox.path("Library/Caches/cacheMovieThumbnail");
    EXPECT_EQ(getThumbnailPathOfItunesMovie(sandbox.path("Documents/a.mp4")), folder + "/a_mp4.png");
    // The folder exists because the call above created it; asking for a path therefore also
    // touches the disk.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Only the last dot separates the extension, which is joined with an underscore and keeps its
    // case. The movie's own folder plays no part in the result.
    EXPECT_EQ(getThumbnailPathOfItunesMovie("/elsewhere/电影.片.MKV"), folder + "/电影.片_MKV.png");
    // Without an extension the underscore remains, so the name ends in "_.png".
    EXPECT_EQ(getThumbnailPathOfItunesMovie("movie"), folder + "/movie_.png");
    // Anything but a plain file name at the end names no file.
    for (const char* path : {"", "/", "/a/..", "/a/.", ".."}) {
        EXPECT_EQ(getThumbnailPathOfItunesMovie(path), "") << path;
    }
}

} // namespace
