#include "service/MovieDetailModel.h"

#include "Utility/DeviceManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/DemoService.h"
#include "demo/src/PushRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/network/FakeReachability.h"
#include "platform/sqlite/Database.h"
#include "service/NQOrderInfo.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/JSONFixtures.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using Texts = std::vector<std::string>;

using servicetest::fixture;
using servicetest::parse;

// Changes exactly one key of a fixture that otherwise builds, so a refusal can be pinned on that
// key. An empty json text removes the key, whereas the text null leaves it present with a JSON
// null; the two can be treated differently.
std::shared_ptr<MovieDetailModel> albumWith(const std::string& key, const std::string& json) {
    ns::Value object = fixture("movie_detail_album.json");
    object.set(key, json.empty() ? ns::Value() : parse(json));
    return NQJSONModel::modelWithJSON<MovieDetailModel>(object);
}

// An item of channel `cid` and type `type` with nothing else set.
MovieDetailModel item(const std::string& cid, int type = 1) {
    MovieDetailModel m;
    m.setCid(cid);
    m.setType(type);
    return m;
}

class MovieDetailModelTest : public ::testing::Test {
protected:
    void TearDown() override { MovieDetailModel::setCountryLookup({}); }
    servicetest::CatalogueEnvironment env; // settings store of the test's own
};

TEST_F(MovieDetailModelTest, AlbumFixtureMaps) {
    auto m = NQJSONModel::modelWithJSON<MovieDetailModel>(fixture("movie_detail_album.json"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id(), "88017");
    EXPECT_EQ(m->nameCn(), "山河故人");
    EXPECT_EQ(m->subTitle(), "三代人的小镇往事");
    EXPECT_EQ(m->score(), "8.6");
    EXPECT_EQ(m->cid(), "2");
    EXPECT_EQ(m->type(), 1);
    EXPECT_EQ(m->at(), 6);
    ASSERT_TRUE(m->atList() && m->atList()->atLiving());
    EXPECT_EQ(m->atList()->atLiving()->streamCode(), "cctv1");
    // at is 6, so the URL comes from the live target, and from its high stream.
    EXPECT_EQ(m->getAtUrl(), "http://live.qiro.test/88017/high.m3u8");
    EXPECT_EQ(m->releaseDate(), "2013");
    EXPECT_EQ(m->episode(), 30);
    EXPECT_EQ(m->nowEpisodes(), 12);
    EXPECT_EQ(m->platformVideoNum(), 14);
    EXPECT_FALSE(m->isEnd());
    EXPECT_TRUE(m->play());
    EXPECT_EQ(m->duration(), "45");
    EXPECT_EQ(m->directory(), (Texts{"王一", "李二"}));
    EXPECT_EQ(m->starring(), (Texts{"张三", "李四", "赵五"}));
    EXPECT_EQ(m->desc(), "一座小镇，三代人的悲欢离合。");
    EXPECT_EQ(m->area(), (Texts{"内地"}));
    EXPECT_EQ(m->subCategory(), (Texts{"剧情", "家庭"}));
    EXPECT_EQ(m->style(), "1");
    EXPECT_EQ(m->language(), "普通话");
    EXPECT_EQ(m->controlAreas(), (Texts{"CN"}));
    EXPECT_EQ(m->tag(), "年代 家庭");
    EXPECT_FALSE(m->jump());
    EXPECT_FALSE(m->pay());
    EXPECT_TRUE(m->download());
    EXPECT_EQ(m->pid(), "0");
    EXPECT_EQ(m->stamp(), 2);
    EXPECT_FALSE(m->playTv());
    EXPECT_FALSE(m->school());
    // Derived values of a TV series still being updated, shown by episode numbers.
    EXPECT_EQ(m->getAlbumId(), "88017");
    EXPECT_TRUE(m->isTVUpdating());
    EXPECT_EQ(m->getMovieShowStyle(), 0);
    EXPECT_FALSE(m->isNeedMergeVideoList());
    // The total is the 12 published episodes, not the 30 planned or the 14 on the platform.
    EXPECT_EQ(m->getTotalCountOfVideoInfo(), 12);
    EXPECT_EQ(m->getUpdateInfo(), "更新至12集");
    EXPECT_TRUE(m->isDownloadSupported());
    EXPECT_EQ(m->icon(), "http://img.qiro.test/a/88017/400_300.jpg");
    EXPECT_EQ(m->getDownloadIcon(), "http://img.qiro.test/a/88017/200_150.jpg");
    EXPECT_EQ(m->showDirectorInfo(), "王一 李二");
}

TEST_F(MovieDetailModelTest, VideoFixtureTakesNumbersAndArrays) {
    auto m = NQJSONModel::modelWithJSON<MovieDetailModel>(fixture("movie_detail_video.json"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cid(), "2");
    EXPECT_EQ(m->type(), 3);
    EXPECT_EQ(m->at(), 2);
    EXPECT_TRUE(m->pay());
    EXPECT_EQ(m->pid(), "88017");
    EXPECT_EQ(m->directory(), (Texts{"王一", "李二"}));
    EXPECT_EQ(m->controlAreas(), (Texts{"CN", "HK"}));
    EXPECT_FALSE(m->atList());
    EXPECT_TRUE(m->isEnd()); // absent counts as complete
    EXPECT_FALSE(m->download());
    // A video's album is its parent, named by pid; the album fixture answers with its own id.
    EXPECT_EQ(m->getAlbumId(), "88017");
    EXPECT_TRUE(m->isShortVideoSeries());
    EXPECT_EQ(m->getMovieShowStyle(), 2);
    EXPECT_EQ(m->getUpdateInfo(), "");
    EXPECT_EQ(m->icon(), "http://img.qiro.test/v/2031457/120_90.jpg");
}

TEST_F(MovieDetailModelTest, MalformedObjectsAreRefused) {
    // Keys such as id and at are refused both when absent and when null, while isEnd and download
    // may be missing. Numbers that do not fit are refused and not cut down: -2147483649 is one
    // below the smallest 32-bit integer, and 9223372036854775807 is the largest 64-bit one. A
    // nested atList or picCollections of the wrong kind does not refuse the album.
    struct Case {
        const char* key;
        const char* json; // "" removes the key
        bool built;
    } cases[] = {
        {"id", "", false},
        {"id", "null", false},
        {"nameCn", "[\"a\"]", false},
        {"cid", "", false},
        {"type", "", false},
        {"type", "1e40", false},
        {"type", "-2147483649", false},
        {"at", "", false},
        {"at", "null", false},
        {"at", "9223372036854775807", false},
        {"play", "", false},
        {"jump", "{}", false},
        {"pay", "", false},
        {"directory", "{\"a\":1}", false},
        {"starring", "[[\"x\"]]", false},
        {"area", "12", false},
        {"subCategory", "[true]", true}, // a truth value reads as its number's text
        {"description", "[]", false},
        {"picCollections", "\"x\"", true}, // optional nested model: stays nil
        {"atList", "[]", true},
        {"atList", "null", true},
        {"style", "null", true},
        {"isEnd", "", true},
        {"download", "", true},
        {"travelType", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(albumWith(c.key, c.json) != nullptr, c.built) << c.key << " = " << c.json;
    }

    // The failure stops at the inner target: at_6 has only one of its four keys, so atLiving is
    // null while the list remains. With at still 6, getAtUrl finds no target and answers nullopt.
    auto broken = albumWith("atList", R"({"at_6":{"url_low":"l"}})");
    ASSERT_TRUE(broken);
    ASSERT_TRUE(broken->atList());
    EXPECT_FALSE(broken->atList()->atLiving());
    EXPECT_EQ(broken->getAtUrl(), std::nullopt);
}

TEST_F(MovieDetailModelTest, ConvertersTable) {
    // Text and numbers are converted differently. Text is checked against known values: type "4"
    // gives 0, and so do at "13", "-1" and blank, while at "12" is accepted. A JSON number is
    // taken as it is, so type 4 and at 99 come through unchanged.
    struct Case {
        const char* key;
        const char* json;
        int type, at;
    } cases[] = {
        {"type", "\"4\"", 0, 6}, {"type", "4", 4, 6},    {"type", "\"2\"", 2, 6}, {"at", "\"12\"", 1, 12},
        {"at", "\"13\"", 1, 0},  {"at", "\"-1\"", 1, 0}, {"at", "\" \"", 1, 0},   {"at", "99", 1, 99},
    };
    for (const auto& c : cases) {
        auto m = albumWith(c.key, c.json);
        ASSERT_TRUE(m) << c.key << c.json;
        EXPECT_EQ(m->type(), c.type) << c.key << c.json;
        EXPECT_EQ(m->at(), c.at) << c.key << c.json;
    }
    // The text is split at every single space, so two spaces in a row leave an empty entry between
    // the names.
    auto spaces = albumWith("directory", "\"王一  李二\"");
    ASSERT_TRUE(spaces);
    EXPECT_EQ(spaces->directory(), (Texts{"王一", "", "李二"}));
    // The text HOT gives 0, and the model still builds: a stamp without a number of its own does
    // not refuse the album.
    auto stamp = albumWith("stamp", "\"HOT\"");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->stamp(), 0);
}

TEST_F(MovieDetailModelTest, UpdateInfoAndShowStyleTable) {
    // For channels 2 and 5, 12 of 30 episodes with isEnd "0" gives 更新至12集. The same counts without
    // isEnd count as complete and give 30集全, as do 30 or 31 published episodes. A count of zero,
    // style 2, type 3 and a blank channel each give the empty text.
    struct Case {
        const char* cid;
        int type;
        OptionalText style, episode, nowEpisodes, isEnd, pid, platformVideoNum;
        std::string update;
        int showStyle;
    } cases[] = {
        {"2", 1, "1", "30", "12", "0", {}, {}, "更新至12集", 0},
        {"2", 1, "1", "30", "12", {}, {}, {}, "30集全", 0},
        {"5", 1, "1", "30", "30", "0", {}, {}, "30集全", 0},
        {"5", 1, {}, "30", "31", "0", {}, {}, "30集全", 2},
        {"2", 1, "1", "0", "0", "1", {}, {}, "", 0},
        {"2", 1, "1", "30", "0", "0", {}, {}, "", 0},
        {"2", 1, "2", "30", "12", "0", {}, "14", "", 1},
        {"2", 1, "2", "30", "12", "0", {}, "1", "", 2},
        {"11", 1, "1", "0", "20131015", "0", {}, {}, "10-15期", 0},
        {"11", 1, "1", "0", "2013101", "0", {}, {}, "", 0},
        {"11", 1, "1", "8", "20131015", "1", "12", {}, "8期全", 0},
        {"11", 1, "1", "8", "20131015", "1", {}, {}, "", 0},
        {"11", 1, "1", "0", "20131015", "1", {}, {}, "10-15期", 0},
        {"1", 1, "1", "1", "1", "1", {}, {}, "", 0},
        {"2", 3, "1", "30", "12", "0", {}, {}, "", 2},
        {"11", 3, {}, "30", "20131015", "0", {}, {}, "", 2},
        {" ", 1, "1", "30", "12", "0", {}, {}, "", 0},
    };
    for (const auto& c : cases) {
        MovieDetailModel m = item(c.cid, c.type);
        m.setStyle(c.style);
        m.set__episode(c.episode);
        m.set__nowEpisodes(c.nowEpisodes);
        m.set__isEnd(c.isEnd);
        m.setPid(c.pid);
        m.set__platformVideoNum(c.platformVideoNum);
        SCOPED_TRACE(testing::Message() << c.cid << "/" << c.type << "/" << c.style.value_or("nil") << "/"
                                        << c.nowEpisodes.value_or("nil"));
        // Channel 11 reads nowEpisodes as an eight-digit date, so 20131015 gives 10-15期 and the
        // seven digits of 2013101 give nothing. A complete show with a total of 8 gives 8期全, but
        // only when pid is set; with a total of 0 it falls back to the date.
        EXPECT_EQ(m.getUpdateInfo(), c.update);
        // An album of style 1 is shown in style 0. Style 2 gives 1 when the platform has 14 videos
        // but 2 when it has one, and a missing style or a video of type 3 gives 2 as well.
        EXPECT_EQ(m.getMovieShowStyle(), c.showStyle);
    }
}

TEST_F(MovieDetailModelTest, DetailLinesByChannel) {
    // Every row gets the same values, so differences between the expected lines come from the
    // channel alone.
    auto fill = [](MovieDetailModel& m) {
        m.setArea(Texts{"美国", "英国"});
        m.setSubCategory(Texts{"剧情", "科幻"});
        m.setDirectory(Texts{"甲", "乙"});
        m.setStarring(Texts{"丙", "丁"});
        m.setReleaseDate("2013");
        m.setTag("经典");
        m.set__episode("24");
        m.set__nowEpisodes("10");
        m.set__isEnd("0");
        m.setInstructor("王老师");
        m.setSchool("某大学");
        m.setLanguage("英语");
        m.setTravelType("自驾");
    };
    // The channel decides which lines appear, their order and how values are joined: categories
    // take a comma for channel 1 but a space for 4, 14, 20 and 22. Episode lines differ as well.
    // Channel 2 shows progress, 更新至10集, 16 and 19 show the plain total of 24, and 7 words that
    // total as 24集全. Channel 23 fills its type line from travelType and not from the categories.
    struct Case {
        const char* cid;
        Texts lines;
    } cases[] = {
        {"1", {"地区: 美国 英国", "类型: 剧情,科幻", "导演: 甲 乙", "年份: 2013", "主演: 丙 丁"}},
        {"6", {"地区: 美国 英国", "类型: 剧情,科幻", "导演: 甲 乙", "年份: 2013", "主演: 丙 丁"}},
        {"2", {"集数: 更新至10集", "类型: 剧情,科幻", "导演: 甲 乙", "年份: 2013", "主演: 丙 丁"}},
        {"3", {"标签: 经典", "类型: 剧情,科幻", "地区: 美国 英国"}},
        {"4", {"标签: 经典", "类型: 剧情 科幻"}},
        {"14", {"标签: 经典", "类型: 剧情 科幻"}},
        {"22", {"标签: 经典", "类型: 剧情 科幻"}},
        {"5", {"集数: 更新至10集", "类型: 剧情,科幻", "地区: 美国 英国", "年份: 2013", "标签: 经典"}},
        {"11", {"标签: 经典", "总期数: 24期", "地区: 美国 英国", "类型: 剧情,科幻"}},
        {"16", {"集数: 24集", "标签: 经典", "类型: 剧情,科幻"}},
        {"17", {"讲师: 王老师", "学校: 某大学", "学科: 剧情,科幻", "地区: 美国 英国", "语言: 英语"}},
        {"19", {"类型: 剧情,科幻", "标签: 经典", "集数: 24集"}},
        {"20", {"标签: 经典", "类型: 剧情 科幻", "地区: 美国 英国"}},
        {"23", {"标签: 经典", "类型: 自驾"}},
        {"7", {"导演: 甲 乙", "主演: 丙 丁", "集数: 24集全", "地区: 美国 英国", "类型: 剧情,科幻", "上映: 2013"}},
    };
    for (const auto& c : cases) {
        MovieDetailModel m = item(c.cid);
        fill(m);
        EXPECT_EQ(m.getSpecByMovieDetail(), c.lines) << "channel " << c.cid;
    }
    // Missing values keep their lines, filled with the empty text.
    EXPECT_EQ(item("1").getSpecByMovieDetail(), (Texts{"地区: ", "类型: ", "导演: ", "年份: ", "主演: "}));
    EXPECT_EQ(item("23").getSpecByMovieDetail(), (Texts{"标签: ", "类型: "}));
}

TEST_F(MovieDetailModelTest, ShortSpecLines) {
    MovieDetailModel film = item("1");
    film.setDirectory(Texts{"甲", "乙"});
    film.setReleaseDate("2013");
    // Unlike getSpecByMovieDetail, this gives dictionaries with a name and a value. A missing
    // value leaves out the value key but keeps the line, as the second line shows for a film
    // without actors.
    auto lines = film.getSpec();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text("name"), "导演: ");
    EXPECT_EQ(lines[0].text("value"), "甲 乙");
    EXPECT_EQ(lines[1].text("name"), "主演: ");
    EXPECT_FALSE(lines[1].hasKey("value"));
    EXPECT_EQ(lines[2].text("value"), "2013");

    MovieDetailModel anime = item("5");
    // The first line of channel 5 is the progress text, and 26 published episodes of 26 make it
    // 26集全.
    anime.setStyle("1");
    anime.set__episode("26");
    anime.set__nowEpisodes("26");
    anime.setArea(Texts{"日本"});
    lines = anime.getSpec();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text("name"), "剧集: ");
    EXPECT_EQ(lines[0].text("value"), "26集全");
    EXPECT_EQ(lines[1].text("value"), "日本");

    // The items are bare, so only the cid varies and the labels can be compared without values.
    // Channels 6 and 7 have no short lines, although getSpecByMovieDetail does give them lines.
    struct Case {
        const char* cid;
        std::vector<std::string> names;
    } cases[] = {
        {"2", {"导演: ", "主演: ", "年份: "}},
        {"19", {"导演: ", "主演: ", "年份: "}},
        {"3", {"类型: ", "地区: ", "年份: "}},
        {"4", {"赛事类型: ", "时间: "}},
        {"11", {"电视台: ", "主持人: ", "地区: "}},
        {"16", {"地区: ", "类型: "}},
        {"17", {"学校: ", "讲师: ", "年份: "}},
        {"20", {"节目类型: ", "地区: "}},
        {"7", {}},
        {"6", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& line : item(c.cid).getSpec()) {
            names.push_back(line.text("name"));
        }
        EXPECT_EQ(names, c.names) << "channel " << c.cid;
    }
}

TEST_F(MovieDetailModelTest, JumpUrlTable) {
    auto list = NQJSONModel::modelWithJSON<AtListModel>(fixture("at_list.json"));
    ASSERT_TRUE(list);
    auto noHigh = NQJSONModel::modelWithJSON<AtListModel>(
        parse(R"({"at_6":{"url_low":"low","url_high":" ","tm":"1","streamCode":"c"}})"));
    ASSERT_TRUE(noHigh);
    // at selects the target: 3 the web page, 5 the inner page and 6 the live stream, which prefers
    // the high URL and falls back to the low one when the high is blank. A target that should be
    // there but is missing, or a null list, gives nullopt. The values 0, 4, 7 and 8 have no URL of
    // this kind and give the empty text, so a caller can tell the two apart.
    struct Case {
        int at;
        std::shared_ptr<AtListModel> list;
        OptionalText url;
    } cases[] = {
        {6, list, "http://live.qiro.test/s1/high.m3u8"},
        {6, noHigh, "low"},
        {5, list, "http://m.qiro.test/activity/inner.html"},
        {3, list, "http://www.qiro.test/topic/2013/autumn.html"},
        {3, noHigh, std::nullopt},
        {6, nullptr, std::nullopt},
        {7, list, ""},
        {0, nullptr, ""},
        {4, list, ""},
        {8, list, ""},
    };
    for (const auto& c : cases) {
        MovieDetailModel m = item("1");
        m.setAt(c.at);
        m.setAtList(c.list);
        EXPECT_EQ(m.getAtUrl(), c.url) << c.at;
    }
}

TEST_F(MovieDetailModelTest, CopyrightRuleTable) {
    int lookups = 0;
    // The hook only counts calls and supplies no country, so a row with an unknown country is
    // still decided without one.
    MovieDetailModel::setCountryLookup([&] { ++lookups; });
    // Type 1 permits everywhere, 2 permits only the listed areas and 4 permits all but the listed
    // ones; an absent type or a 3 permits nowhere. The type is read by its leading digits, so "1x"
    // acts as 1. With an empty country, types 2 and 4 both refuse, and the lookup is started once,
    // even for type 1, which does not need it.
    struct Case {
        const char* country;
        OptionalText disableType;
        std::optional<Texts> areas;
        bool permitted;
        int lookups;
    } cases[] = {
        {"", "1", Texts{"CN"}, true, 1},
        {"", "2", Texts{"CN"}, false, 1},
        {"", "4", Texts{"CN"}, false, 1},
        {"CN", "2", Texts{"CN", "HK"}, true, 0},
        {"US", "2", Texts{"CN", "HK"}, false, 0},
        {"US", "4", Texts{"CN", "HK"}, true, 0},
        {"CN", "4", Texts{"CN", "HK"}, false, 0},
        {"HK", "2", Texts{"CN", " HK"}, false, 0},
        {"US", "4", std::nullopt, true, 0},
        {"CN", "2", std::nullopt, false, 0},
        {"CN", std::nullopt, Texts{"CN"}, false, 0},
        {"CN", "3", Texts{"CN"}, false, 0},
        {"CN", "1x", Texts{}, true, 0},
    };
    for (const auto& c : cases) {
        SettingManager::setUserCountry(c.country);
        // Reset after the country is stored, so that only lookups started by the question itself
        // are counted.
        lookups = 0;
        MovieDetailModel m = item("1");
        m.setDisableType(c.disableType);
        // Areas are compared as exact text: " HK" with its leading space does not match HK. An
        // absent list matches no country, so with a known country type 2 refuses and type 4
        // permits.
        m.setControlAreas(c.areas);
        SCOPED_TRACE(testing::Message() << c.country << "/" << c.disableType.value_or("nil"));
        EXPECT_EQ(m.isCopyrighPermitted(), c.permitted);
        EXPECT_EQ(lookups, c.lookups);
    }
}

// What a paid item may do, against a free one.
TEST_F(MovieDetailModelTest, PaidItemsTable) {
    // Download needs the raw flag "1" and no jump; payment does not affect it, so the second row
    // is paid and still downloadable. Payment alone decides the tag and sharing, and an item that
    // may not be shared gives an empty album info text.
    struct Case {
        bool pay, jump;
        OptionalText download;
        bool downloadSupported;
        std::string vipTag;
        bool shareable;
    } cases[] = {
        {false, false, "1", true, "", true},
        {true, false, "1", true, "VIP", false},
        {false, true, "1", false, "", true},
        {false, false, "0", false, "", true},
        {true, true, std::nullopt, false, "VIP", false},
    };
    for (const auto& c : cases) {
        MovieDetailModel m = item("1");
        m.setId("88017");
        m.setNameCn("山河故人");
        m.setPay(c.pay);
        m.setJump(c.jump);
        m.set__download(c.download);
        SCOPED_TRACE(testing::Message() << c.pay << c.jump << c.download.value_or("nil"));
        EXPECT_EQ(m.isDownloadSupported(), c.downloadSupported);
        EXPECT_EQ(m.getVipTag(), c.vipTag);
        EXPECT_EQ(m.isShareToVelbrookSupported(), c.shareable);
        EXPECT_EQ(m.getVelbrookAlbumInfo().empty(), !c.shareable);
    }

    auto m = NQJSONModel::modelWithJSON<MovieDetailModel>(fixture("movie_detail_video.json"));
    ASSERT_TRUE(m);
    // The order joins two ids: pid is the parent album, 88017, and movieId is the video's own id,
    // 2031457. Price and validity start at 0 and the order starts unpaid.
    auto order = m->getOrderInfo();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->productName(), "山河故人 第1集");
    EXPECT_EQ(order->movieTitle(), "山河故人 第1集");
    EXPECT_EQ(order->singlePrice(), 0);
    EXPECT_EQ(order->periodOfValidity(), 0);
    EXPECT_FALSE(order->isExpired());
    EXPECT_EQ(order->ptype(), "1");
    EXPECT_EQ(order->pid(), "88017");
    EXPECT_EQ(order->movieType(), "3");
    EXPECT_EQ(order->movieId(), "2031457");
    EXPECT_FALSE(order->isPaySuccess());
    EXPECT_NE(m->getOrderInfo(), order); // a new record each time
}

TEST_F(MovieDetailModelTest, ShareParametersByChannel) {
    // Parsing the text first makes the comparison one of keys and values, not of formatting. An
    // item that may not be shared gives an empty text, so the items used here are all unpaid.
    auto share = [](MovieDetailModel& m) {
        auto v = ns::JSONSerialization::parse(m.getVelbrookAlbumInfo());
        return v ? *v : ns::Value();
    };
    auto m = NQJSONModel::modelWithJSON<MovieDetailModel>(fixture("movie_detail_album.json"));
    ASSERT_TRUE(m);
    ns::Value tv = share(*m);
    EXPECT_EQ(tv, parse(R"({"id":"88017","isalbum":"1","cid":"2","pic":"http://img.qiro.test/a/88017/400_300.jpg",)"
                        R"("name":"山河故人","year":"2013","director":"王一 李二","stars":"张三 李四 赵五",)"
                        R"("duration":"45"})"));

    // The keys stay the same while the channel changes what fills them: for 16 the director key
    // carries the area and stars carries the categories as an array. Year and duration read as
    // empty, although the album has both.
    m->setCid("16");
    ns::Value documentary = share(*m);
    EXPECT_EQ(documentary.text("cid"), "16");
    EXPECT_EQ(documentary.text("year"), "");
    EXPECT_EQ(documentary.text("duration"), "");
    EXPECT_EQ(documentary.text("director"), "内地");
    EXPECT_EQ(documentary.value("stars"), parse(R"(["剧情","家庭"])"));

    m->setCid("20");
    ns::Value fashion = share(*m);
    EXPECT_EQ(fashion.text("cid"), "20");
    EXPECT_EQ(fashion.text("stars"), "");
    EXPECT_EQ(fashion.text("year"), "");
    EXPECT_EQ(fashion.text("director"), "内地");

    // Unknown channels send an empty category; nil values leave their keys out.
    MovieDetailModel bare = item("14", 3);
    bare.setId("9");
    // Type 3 gives isalbum "0". Without pictures pic is still sent as empty text, unlike the name
    // and the other nil values.
    ns::Value car = share(bare);
    EXPECT_EQ(car, parse(R"({"id":"9","isalbum":"0","cid":"","pic":""})"));
    // The shared category is translated, not copied: cid 3 becomes 4, 4 becomes 12 and 5 becomes
    // 3, while 1, 2, 11, 16, 17 and 20 keep their number. Channels without a code, such as 6 and
    // 19, and a cid that is no number give the empty text.
    struct Category {
        const char* cid;
        const char* code;
    } categories[] = {{"1", "1"},   {"2", "2"},   {"3", "4"},   {"4", "12"}, {"5", "3"}, {"11", "11"},
                      {"16", "16"}, {"17", "17"}, {"20", "20"}, {"6", ""},   {"19", ""}, {"abc", ""}};
    for (const auto& c : categories) {
        MovieDetailModel x = item(c.cid);
        EXPECT_EQ(share(x).text("cid"), c.code) << c.cid;
    }
}

TEST_F(MovieDetailModelTest, PicturesAndSmallQuestions) {
    // Each getter tries sizes in its own order and passes over empty, blank and "(null)" entries.
    // The icon prefers 400*300 and the download icon 200*150. With both unusable in the second
    // row, the icon takes 150*200 but the download icon takes 120*90. When no known size is
    // usable, the icon is the empty text and the download icon is nullopt.
    struct Case {
        const char* pics;
        std::string icon;
        OptionalText downloadIcon;
    } cases[] = {
        {R"({"400*300":"a","200*150":"b","150*200":"c","120*90":"d"})", "a", "b"},
        {R"({"400*300":"","200*150":" ","150*200":"c","120*90":"d"})", "c", "d"},
        {R"j({"400*300":"(null)","150*200":"c"})j", "c", "c"},
        {R"({"1024*387":"x"})", "", std::nullopt},
    };
    for (const auto& c : cases) {
        auto m = albumWith("picCollections", c.pics);
        ASSERT_TRUE(m) << c.pics;
        EXPECT_EQ(m->icon(), c.icon) << c.pics;
        EXPECT_EQ(m->getDownloadIcon(), c.downloadIcon) << c.pics;
    }
    EXPECT_EQ(item("1").icon(), "");

    // Every item is marked as incomplete, so the answers depend on the channel: of these, only 2
    // and 5 count as updating TV series, and 11, 3 and 4 want their video list in descending
    // order.
    struct Small {
        const char* cid;
        bool updating, orderDesc;
    } smalls[] = {{"2", true, false},  {"5", true, false}, {"1", false, false},
                  {"11", false, true}, {"3", false, true}, {"4", false, true}};
    for (const auto& s : smalls) {
        MovieDetailModel m = item(s.cid);
        m.set__isEnd("0");
        EXPECT_EQ(m.isTVUpdating(), s.updating) << s.cid;
        EXPECT_EQ(m.isNeedOrderVideoListDesc(), s.orderDesc) << s.cid;
    }

    // What stands in the director's place depends on the channel: 17 gives the school even though
    // a director is set, and 11 gives playTv. A film without directors gives nullopt and not an
    // empty text.
    MovieDetailModel course = item("17");
    course.setSchool("某大学");
    course.setDirectory(Texts{"甲"});
    EXPECT_EQ(course.showDirectorInfo(), "某大学");
    MovieDetailModel show = item("11");
    show.setPlayTv("湖南卫视");
    EXPECT_EQ(show.showDirectorInfo(), "湖南卫视");
    EXPECT_EQ(item("1").showDirectorInfo(), std::nullopt);

    MovieDetailModel film = item("1");
    film.setFilmstyle("43");
    EXPECT_TRUE(film.isMiniFilm());
    // The style has to match as a whole; sharing its first digit with 43 is not enough.
    film.setFilmstyle("4");
    EXPECT_FALSE(film.isMiniFilm());

    // For a video without a usable pid the album id is empty and never its own id, 1; the text
    // "(null)" counts as unusable. A short-video series needs two more things, at equal to 2 and a
    // pid other than "0", so each is changed on its own below.
    MovieDetailModel video = item("1", 3);
    video.setId("1");
    EXPECT_EQ(video.getAlbumId(), "");
    video.setPid("(null)");
    EXPECT_EQ(video.getAlbumId(), "");
    video.setPid("77");
    EXPECT_EQ(video.getAlbumId(), "77");
    EXPECT_FALSE(video.isShortVideoSeries()); // at is not 2
    video.setAt(2);
    EXPECT_TRUE(video.isShortVideoSeries());
    video.setPid("0");
    EXPECT_FALSE(video.isShortVideoSeries());
}

// The favourite state comes from the history table, which turns a favourite into a follow (registering the
// album's update push) while the series is being updated, and back when it is complete.
class MovieDetailFavouriteTest : public ::testing::Test {
protected:
    // The service must be running before its address goes into the configuration, and the push
    // routes must be in place before a question registers an album.
    void SetUp() override {
        ASSERT_TRUE(service_.start());
        configuration_ = std::make_unique<ns::ScopedOverride<ServiceConfiguration>>(
            ServiceConfiguration::forDemoService(service_.baseURL()));
        routes_ = demo::PushRoutes::install(service_);
        ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    }
    // Runs before the members are destroyed, so the database is closed while the sandbox still
    // exists.
    void TearDown() override { SqlDBHelper::close(); }

    // Inserts straight into the table instead of going through HistoryCommand, so the test alone
    // decides the stored state.
    static void addRow(const std::string& album, const std::string& type) {
        ASSERT_TRUE(
            SqlDBHelper::setUp()->executeUpdate("INSERT INTO history(movie_ID, data_type) VALUES (?, ?)", album, type));
    }
    // The push registration blocks, so the question is asked off the main thread, as the pages ask it.
    static bool favourited(const MovieDetailModel& m) {
        // The task holds the model by reference, which is sound because get() below waits for it
        // to finish before this function returns. The 30 seconds turn a slow answer into a test
        // failure.
        auto answer = std::async(std::launch::async, [&m] { return m.isAlreadyFavorited(); });
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return answer.get();
    }
    static MovieDetailModel series(const std::string& id, const char* isEnd) {
        // Channel 2 is one whose series can be updating, so isEnd alone decides: "0" is still
        // updating and "1" is complete.
        MovieDetailModel m = item("2");
        m.setId(id);
        m.set__isEnd(isEnd);
        return m;
    }

    // Members are destroyed in reverse order: the sandbox, declared first, goes last, and the
    // configuration override is dropped before the service whose address it holds.
    ns::testing::TempSandbox sandbox_;
    ns::ScopedOverride<net::ReachabilitySource> reachability_{std::make_shared<net::FakeReachability>()};
    demo::DemoService service_;
    std::unique_ptr<ns::ScopedOverride<ServiceConfiguration>> configuration_;
    std::shared_ptr<demo::PushRoutes> routes_;
};

TEST_F(MovieDetailFavouriteTest, AnswersAndConvertsTheStoredState) {
    const std::string device = DeviceManager::getDeviceUUID();
    EXPECT_FALSE(favourited(series("1", "0")));

    addRow("88017", HistoryCommand::kFavourite);
    // The question also writes: asking about an updating series replaces the stored favourite with
    // a follow and registers the album for this device. It must therefore come before the checks
    // of the table and the routes.
    EXPECT_TRUE(favourited(series("88017", "0")));
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("88017", HistoryCommand::kFollow));
    EXPECT_EQ(routes_->albums(device), std::set<std::string>{"88017"});

    // Relies on the follow left by the step above. The same album, now complete, goes back to a
    // favourite and its registration is removed, while the answer is true both times.
    EXPECT_TRUE(favourited(series("88017", "1")));
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("88017", HistoryCommand::kFavourite));
    EXPECT_TRUE(routes_->albums(device).empty());

    // A film is never updating: its favourite stays one.
    addRow("5", HistoryCommand::kFavourite);
    MovieDetailModel film = item("1");
    film.setId("5");
    EXPECT_TRUE(favourited(film));
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("5", HistoryCommand::kFavourite));
}

} // namespace
