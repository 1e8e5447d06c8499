/*
 * Builds list and detail-item models from JSON and checks what they derive from it: page numbers,
 * merged video order, one code type for a whole list, episode progress and information lines.
 * Short JSON texts go through build or pageOf and larger answers come from fixture files; a null
 * model means the JSON was refused. Strictness differs by model: a video list drops an element
 * that does not build, while a channel or sub-channel page is refused as a whole. Each test has
 * its own settings store, which the code type cases write to.
 */
#include "Player/code/Detail/Cells/RecommendItem.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQChannelListModel.h"
#include "service/NQSubChannelMode.h"
#include "service/OldMovieDetailModel.h"
#include "service/VideoListModel.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Text that does not parse is not reported here; it reaches the model as a default ns::Value, so a
// typo in a test's JSON looks like a refused answer.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

// A file that cannot be opened is not reported either: the text is then empty, and the caller's
// assertion on the model has to catch it.
ns::Value fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(QIRO_TEST_SOURCE_DIR) / "tests" / "service" / "fixtures" / name);
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

template <class M> std::shared_ptr<M> build(const std::string& json) {
    return NQJSONModel::modelWithJSON<M>(parse(json));
}

// Reduces a list to its ids so that order can be compared in one assertion. A list without
// videoInfo gives an empty vector and a video without an id gives "?", so neither case reads an
// empty optional.
std::vector<std::string> idsOf(const VideoListModel& list) {
    std::vector<std::string> ids;
    for (const auto& v : list.videoInfo().value_or(VideoListModel::Videos::value_type{})) {
        ids.push_back(v->id().value_or("?"));
    }
    return ids;
}

// A page of videos with the given ids, each offering the given stream names.
std::shared_ptr<VideoListModel> pageOf(std::vector<std::pair<std::string, std::string>> videos) {
    // The second text of each pair is raw JSON pasted in as the brList array, so "[]" means a
    // video without streams. The remaining fields are fixed values that let each video build,
    // since one that did not would be dropped and shift the expected ids.
    ns::Value list = ns::Value::emptyArray();
    for (const auto& [id, streams] : videos) {
        list.append(parse(R"({"id":")" + id + R"(","cid":"2","nameCn":"n","type":"3","mid":"m","play":"1",
                              "jump":"0","pay":"0","download":"1","picAll":{},"brList":)" +
                          streams + "}"));
    }
    return NQJSONModel::modelWithJSON<VideoListModel>(ns::Value::dictionaryOf({{"videoInfo", list}}));
}

// A line without a value comes out as its label alone, which the sparse cases rely on.
std::string specText(const ns::Value& line) {
    return line.text("name") + line.text("value");
}

class ListModelsTest : public ::testing::Test {
protected:
    servicetest::CatalogueEnvironment env; // a settings store of the test's own
};

// --- VideoListModel ---

TEST_F(ListModelsTest, VideoPageFixtureDropsOnlyTheVideoThatDoesNotBuild) {
    auto page = NQJSONModel::modelWithJSON<VideoListModel>(fixture("video_list_page.json"));
    ASSERT_TRUE(page);
    EXPECT_EQ(idsOf(*page), (std::vector<std::string>{"2031457", "2031458"}));
    // The raw text keeps the service's count from one, "2", while pagenum() gives the index from
    // zero, 1.
    EXPECT_EQ(page->__pagenum(), "2");
    EXPECT_EQ(page->pagenum(), 1);
    EXPECT_EQ(page->videoPosition(), 4);
    EXPECT_EQ(page->videoWithVid("2031458")->episode(), 2);
}

TEST_F(ListModelsTest, VideoPageRefusesAnswersWithoutAVideoList) {
    // videoInfo must be an array: absent, null, text and a single object are all refused. So are a
    // pagenum that is an array and a root that is not an object.
    for (const char* json : {R"({"pagenum":"1"})", R"({"videoInfo":null})", R"({"videoInfo":"x"})",
                             R"({"videoInfo":{"id":"1"}})", R"({"videoInfo":[],"pagenum":[1]})", R"([1,2])"}) {
        EXPECT_FALSE(build<VideoListModel>(json)) << json;
    }
    // An empty array is a valid page, and lookups in it answer -1 and null.
    auto empty = build<VideoListModel>(R"({"videoInfo":[]})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->indexOfVideoWithVid("1"), -1);
    EXPECT_EQ(empty->videoWithVid("1"), nullptr);
}

TEST_F(ListModelsTest, PageNumberAndPositionCountFromZero) {
    // The getters subtract one from the service's number, so "3" gives 2. Absent, blank, zero and
    // negative values all give -1, which therefore means no page or position. Leading digits are
    // enough: "7abc" reads as 7 and gives 6.
    struct Case {
        const char* raw; // nullptr: absent
        int expected;
    } cases[] = {{"1", 0}, {"3", 2}, {"0", -1}, {"-4", -1}, {" ", -1}, {"(null)", -1}, {"7abc", 6}, {nullptr, -1}};
    for (const auto& c : cases) {
        VideoListModel page;
        page.set__pagenum(c.raw ? OptionalText(c.raw) : std::nullopt);
        page.set__videoPosition(c.raw ? OptionalText(c.raw) : std::nullopt);
        EXPECT_EQ(page.pagenum(), c.expected) << (c.raw ? c.raw : "absent");
        EXPECT_EQ(page.videoPosition(), c.expected) << (c.raw ? c.raw : "absent");
    }
    auto numeric = build<VideoListModel>(R"({"videoInfo":[],"pagenum":3})");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->pagenum(), 2);
}

TEST_F(ListModelsTest, MergingPagesKeepsEachPagesOrder) {
    auto page = pageOf({{"a", "[]"}, {"b", "[]"}});
    // The inserted page goes in front as a block. Inserting its videos at the front one by one
    // would give d, c, a, b.
    page->insertAtFrontWithVideoList(pageOf({{"c", "[]"}, {"d", "[]"}}));
    EXPECT_EQ(idsOf(*page), (std::vector<std::string>{"c", "d", "a", "b"}));
    page->appendWithVideoList(pageOf({{"e", "[]"}}));
    // Null and empty arguments must leave the list unchanged, so e is the only id added by the
    // time the order is compared.
    page->insertAtFrontWithVideoList(nullptr);
    page->appendWithVideoList(nullptr);
    page->appendWithVideoList(pageOf({}));
    page->appendWithVideo(nullptr);
    EXPECT_EQ(idsOf(*page), (std::vector<std::string>{"c", "d", "a", "b", "e"}));
    EXPECT_EQ(page->indexOfVideoWithVid("a"), 2);

    // Source and destination are the same list here, so inserting directly from its own iterators
    // would read through invalidated ones. Five ids must become ten.
    page->insertAtFrontWithVideoList(page); // itself: doubled, not corrupted
    EXPECT_EQ(idsOf(*page).size(), 10u);

    VideoListModel fresh; // no list yet: made on first merge
    fresh.appendWithVideo(pageOf({{"x", "[]"}})->videoWithVid("x"));
    fresh.insertAtFrontWithVideoList(pageOf({{"w", "[]"}}));
    EXPECT_EQ(idsOf(fresh), (std::vector<std::string>{"w", "x"}));
}

TEST_F(ListModelsTest, CodeTypeForTheWholeList) {
    // The stored preference is kept when a video in the list offers it; otherwise another offered
    // type is used, so preference 2 with only mp4_350 gives 1. The replacement need not be the
    // nearest: preference 1 with mp4_1000 and mp4_1300 gives 3. A list without streams, or a
    // preference of 7, returns the preference unchanged.
    struct Case {
        int preferred;
        std::vector<std::pair<std::string, std::string>> videos;
        int expected;
    } cases[] = {
        {2, {{"a", R"(["mp4_350"])"}}, 1},
        {2, {{"a", "[]"}}, 2},
        {2, {{"a", R"(["mp4_350"])"}, {"b", R"(["mp4_1000"])"}}, 2},
        {1, {{"a", R"(["mp4_1000","mp4_1300"])"}}, 3},
        {3, {{"a", R"(["mp4_350","mp4_1000"])"}}, 2},
        {7, {{"a", R"(["mp4_350"])"}}, 7},
    };
    for (const auto& c : cases) {
        // getSupportedCodeType takes no argument and reads the preference from the settings, so
        // the row must store it before asking.
        SettingManager::setDefaultBitrateOfDownload(c.preferred);
        auto page = pageOf(c.videos);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->getSupportedCodeType(), c.expected) << "default " << c.preferred;
    }
    // One video is enough to support a type: a brings mp4_350 for type 1 and b brings mp4_1300 for
    // type 3. Neither has mp4_1000, so type 2 is unsupported.
    auto page = pageOf({{"a", R"(["mp4_350"])"}, {"b", R"(["mp4_1300"])"}});
    EXPECT_TRUE(page->isSupportedCodeType(1));
    EXPECT_FALSE(page->isSupportedCodeType(2));
    EXPECT_TRUE(page->isSupportedCodeType(3));
}

// --- NQChannelListModel ---

TEST_F(ListModelsTest, ChannelPageFixtureMaps) {
    auto page = NQJSONModel::modelWithJSON<NQChannelListModel>(fixture("channel_list.json"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->album_count(), "1262");
    EXPECT_EQ(page->video_count(), "58");
    ASSERT_EQ(page->album_list()->size(), 3u);
    ASSERT_EQ(page->video_list()->size(), 1u);

    const auto& series = *page->album_list()->at(0);
    EXPECT_EQ(series.aid(), "88017");
    EXPECT_EQ(series.name(), "山河故人");
    EXPECT_EQ(series.categoryName(), "电视剧");
    EXPECT_EQ(series.actor(), "赵涛 张译");
    EXPECT_EQ(series.episode(), 40);
    EXPECT_EQ(series.nowEpisodes(), 32);
    EXPECT_FALSE(series.isEnd());
    EXPECT_TRUE(series.play());
    EXPECT_FALSE(series.jump());
    EXPECT_EQ(series.getIcon(), "http://img.qiro.test/a/88017/400_300.jpg");
    // The channel decides the wording: with cid 2 the 32 published episodes of 40 give an update
    // text, while the call without a cid gives the empty text for this element.
    EXPECT_EQ(series.getUpdateInfoWithCid(2), "更新至32集");
    EXPECT_EQ(series.getUpdateInfo(), "");

    const auto& show = *page->album_list()->at(1);
    EXPECT_TRUE(show.jump());
    EXPECT_TRUE(show.pay());
    EXPECT_EQ(show.getIcon(), "http://img.qiro.test/a/90311/200_150.jpg"); // blank 400*300 passed over
    EXPECT_EQ(show.getUpdateInfoWithCid(11), "更新至11-09期");

    // An element without an aid stays in the list; its getters answer absent or empty.
    const auto& empty = *page->album_list()->at(2);
    EXPECT_FALSE(empty.aid());
    EXPECT_FALSE(empty.getIcon());
    EXPECT_TRUE(empty.isEnd()); // blank counts as complete
    EXPECT_EQ(empty.getUpdateInfoWithCid(2), "");

    const auto& video = *page->video_list()->at(0);
    EXPECT_EQ(video.vid(), "2031457");
    EXPECT_TRUE(video.play()); // a number is its decimal text
}

TEST_F(ListModelsTest, ChannelPageRefusesMalformedLists) {
    // One bad element refuses the whole page here: an aid that is an array, or the number 1 in
    // place of a video, is enough.
    for (const char* json : {R"({"album_list":[{"aid":["x"]}]})", R"({"album_list":"x"})", R"({"video_list":[1]})",
                             R"({"album_count":{}})"}) {
        EXPECT_FALSE(build<NQChannelListModel>(json)) << json;
    }
    // Pictures are optional: a picture set that does not build leaves the element without one.
    auto odd = build<NQChannelListModel>(R"({"album_list":[{"aid":"1","images":"x"}]})");
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->album_list()->at(0)->images());
    // The album list and its count are optional, so an empty object builds, and callers must check
    // for the list before using it.
    auto bare = build<NQChannelListModel>("{}");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->album_list());
    EXPECT_FALSE(bare->album_count());
}

TEST_F(ListModelsTest, ChannelItemEpisodeProgress) {
    // Channels 2 and 5 count episodes: a complete series, or one whose published number reaches
    // the total, gives 40集全, and a running one gives 更新至12集. Channel 11 counts issues; its total
    // needs a non-blank aid, and otherwise nowEpisodes is read as an eight-digit date. So 20241109
    // gives 11-09, while the seven digits of 2024110 give nothing. Channels 1 and -1 have no
    // progress text.
    struct Case {
        int cid;
        const char* json;
        const char* expected;
    } cases[] = {
        {2, R"({"episodes":"40"})", "40集全"},
        {5, R"({"episodes":"40","nowEpisodes":"40","isEnd":"0"})", "40集全"},
        {2, R"({"episodes":"40","nowEpisodes":"12","isEnd":"0"})", "更新至12集"},
        {2, R"({"episodes":"0","isEnd":"1"})", ""},
        {2, R"({"episodes":"40","nowEpisodes":"0","isEnd":"0"})", ""},
        {2, R"({"episodes":"40","isEnd":"2"})", ""}, // not complete, nothing published
        {11, R"({"aid":"9","episodes":"52","isEnd":"1"})", "52期全"},
        {11, R"({"aid":" ","episodes":"52","isEnd":"1"})", ""},
        {11, R"({"aid":"9","episodes":"0","nowEpisodes":"20241109"})", "更新至11-09期"},
        {11, R"({"aid":"9","episodes":"52","isEnd":"0","nowEpisodes":"2024110"})", ""},
        {1, R"({"episodes":"40"})", ""},
        {-1, R"({"episodes":"40"})", ""},
    };
    for (const auto& c : cases) {
        auto item = build<NQChannelAlbumListModel>(c.json);
        ASSERT_TRUE(item) << c.json;
        EXPECT_EQ(item->getUpdateInfoWithCid(c.cid), c.expected) << c.cid << " " << c.json;
    }
}

// --- NQSubChannelMode and the older detail items ---

TEST_F(ListModelsTest, SubChannelPageFixtureMapsRenamedKeys) {
    auto page = NQJSONModel::modelWithJSON<NQSubChannelMode>(fixture("sub_channel_page.json"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total(), 128);
    ASSERT_EQ(page->data()->size(), 3u);
    const auto& item = *page->data()->at(0);
    EXPECT_EQ(item.isEnd(), "0");
    EXPECT_EQ(item.directory(), "贾明");
    EXPECT_EQ(item.starring(), "赵涛 张译");
    EXPECT_EQ(item.subCategory(), "剧情");
    EXPECT_EQ(item.duration(), "2703");
    EXPECT_EQ(item.school(), "");
    ASSERT_TRUE(item.vl());
    EXPECT_EQ(item.vl()->at(0)->mmsid(), "5520931");
    EXPECT_EQ(item.vl()->at(0)->allownDownload(), "1");
    EXPECT_FALSE(item.l_list());

    // A mapped property is read only from its mapped key.
    auto plain = build<OldMovieDetailModel>(R"({"title":"t","cid":"2","type":"1","isEnd":"0","directory":"d"})");
    // isEnd and directory are the property names; the keys read for them are isend and director,
    // which the cases further down use.
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isEnd());
    EXPECT_FALSE(plain->directory());
}

TEST_F(ListModelsTest, SubChannelPageRefusesItemsThatDoNotBuild) {
    // The first three rows each leave out one required key: title, cid, then type. In the fourth
    // the failure climbs from the vl element through its item to the page, so one incomplete video
    // refuses the whole answer.
    for (const char* json : {R"({"data":[{"cid":"2","type":"1"}]})", R"({"data":[{"title":"t","type":"1"}]})",
                             R"({"data":[{"title":"t","cid":"2"}]})", R"({"data":[{"title":"t","cid":"2","type":"1",
                                 "vl":[{"vid":"1"}]}]})",
                             R"({"data":"x"})", R"({"total":[]})"}) {
        EXPECT_FALSE(build<NQSubChannelMode>(json)) << json;
    }
    auto bare = build<NQSubChannelMode>("{}");
    ASSERT_TRUE(bare);
    // An absent total cannot be told from 0, whereas an absent data list stays distinct from an
    // empty one.
    EXPECT_EQ(bare->total(), 0);
    EXPECT_FALSE(bare->data());
}

TEST_F(ListModelsTest, OlderItemEpisodeText) {
    // Only items of type 1 and style 1 get a text, and both are compared as numbers, so " 1" and
    // "01" pass. With isend "0" the text is the update wording. With "1" or no isend the item is
    // complete, and its total is shown only when needEnd is set. A count of 0 gives nothing.
    struct Case {
        const char* item;
        bool needEnd;
        const char* expected;
    } cases[] = {
        {R"("type":"1","style":"1","count":"32","isend":"0")", false, "更新至32集"},
        {R"("type":"1","style":"1","count":"32","isend":"1")", true, "32集全"},
        {R"("type":"1","style":"1","count":"32")", true, "32集全"},
        {R"("type":"1","style":"1","count":"32","isend":"1")", false, ""},
        {R"("type":"1","style":"1","count":"0","isend":"0")", true, ""},
        {R"("type":"1","style":"2","count":"32","isend":"0")", true, ""},
        {R"("type":"3","style":"1","count":"32","isend":"0")", true, ""},
        {R"("type":" 1","style":"01","count":"5","isend":"0")", true, "更新至5集"},
    };
    for (const auto& c : cases) {
        auto item = build<OldMovieDetailModel>(std::string(R"({"title":"t","cid":"2",)") + c.item + "}");
        ASSERT_TRUE(item) << c.item;
        const NQSubChannelMode::Items items{item};
        EXPECT_EQ(NQSubChannelMode::getUpdateInfoAtIndexIsNeedEndInfoDataArray(0, c.needEnd, items), c.expected)
            << c.item;
    }
    // Indexes are checked against the list, so 0 and 3 in an empty one answer false and the empty
    // text.
    const NQSubChannelMode::Items none;
    EXPECT_FALSE(NQSubChannelMode::isJujiAtIndexDataArray(0, none));
    EXPECT_EQ(NQSubChannelMode::getUpdateInfoAtIndexIsNeedEndInfoDataArray(3, true, none), "");
}

TEST_F(ListModelsTest, OlderItemInformationLinesByLocalChannel) {
    auto item = build<OldMovieDetailModel>(R"({"title":"t","cid":"2","type":"1","director":"导演甲","actor":"演员乙",
        "area":"内地","subcate":"剧情","year":"2015","time_length":"2703","ctime":"2024-11-09 20:15:00",
        "count":"32","isend":"0","rcompany":"清北大学","albumtype":"正片"})");
    ASSERT_TRUE(item);
    const NQSubChannelMode::Items items{item};
    // The channel argument chooses the lines, not the item's own cid, which is 2 in every row. For
    // some channels the source matters too: channel 3 shows year and area with source 1, but
    // duration and update date with source 0. The 2703 seconds become 45:03, since 45 minutes are
    // 2700, and ctime is cut to its date.
    struct Case {
        int channel;
        int source;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, {"导演: 导演甲", "主演: 演员乙"}},
        {20, 0, {"导演: 导演甲", "主演: 演员乙"}},
        {2, 0, {"地区: 内地", "类型: 剧情"}},
        {7, 1, {"地区: 内地", "类型: 剧情"}},
        {3, 1, {"上映时间: 2015", "地区: 内地"}},
        {3, 0, {"时长: 45:03", "更新时间: 2024-11-09"}},
        {12, 0, {"时长: 45:03", "更新时间: 2024-11-09"}},
        {4, 0, {"期数: 更新至32期", "类型: 剧情"}},
        {8, 0, {"学校: 清北大学", "讲师: 导演甲"}},
        {14, 1, {"地区: 内地", "32"}},
        {14, 0, {"歌手: 演员乙", "风格: 剧情"}},
        {19, 0, {"节目类型: 剧情", "专辑类型: 正片"}},
        {13, 0, {}},
        {-1, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        for (const auto& line :
             NQSubChannelMode::getSpecAtIndexChannelIDVideoSourceDataArray(0, c.channel, c.source, items)) {
            shown.push_back(specText(line));
        }
        EXPECT_EQ(shown, c.lines) << "channel " << c.channel << " source " << c.source;
    }

    // Missing values: the label alone; a line with neither label nor value is left out; a finished variety show.
    auto sparse = build<OldMovieDetailModel>(R"({"title":"t","cid":"2","type":"1","count":"12","isend":"1"})");
    const NQSubChannelMode::Items sparseItems{sparse};
    auto linesOf = [&](int channel, int source) {
        std::vector<std::string> shown;
        for (const auto& line :
             NQSubChannelMode::getSpecAtIndexChannelIDVideoSourceDataArray(0, channel, source, sparseItems)) {
            shown.push_back(specText(line));
        }
        return shown;
    };
    EXPECT_EQ(linesOf(0, 0), (std::vector<std::string>{"导演: ", "主演: "}));
    EXPECT_EQ(linesOf(4, 0), (std::vector<std::string>{"期数: 12期全", "类型: "}));
    EXPECT_EQ(linesOf(5, 0), (std::vector<std::string>{"时长: --:--", "更新时间: "}));
    // The list holds one item, so 1 is just past its end and -1 just before its start; both give
    // no lines.
    EXPECT_TRUE(NQSubChannelMode::getSpecAtIndexChannelIDVideoSourceDataArray(1, 0, 0, sparseItems).empty());
    EXPECT_TRUE(NQSubChannelMode::getSpecAtIndexChannelIDVideoSourceDataArray(-1, 0, 0, sparseItems).empty());
}

// --- The related-video record ---

TEST_F(ListModelsTest, RelatedVideoRecord) {
    const std::string full = R"("id":"88017","title":"山河故人","subname":"s","type":"1","pidname":"p")";
    auto item = build<RecommendItem>("{" + full + R"(,"jump":"1","picHT":"http://img.qiro.test/h.jpg"})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "山河故人");
    EXPECT_EQ(item->picHT(), "http://img.qiro.test/h.jpg");
    EXPECT_FALSE(item->picST());
    EXPECT_TRUE(item->jump());
    // These values still build an item, but the flag reads as false: other text, the word true and
    // the number 0 do not count as 1.
    for (const char* jump : {R"("2")", R"("")", R"("true")", "0"}) {
        EXPECT_FALSE(build<RecommendItem>("{" + full + R"(,"jump":)" + jump + "}")->jump()) << jump;
    }
    EXPECT_FALSE(build<RecommendItem>("{" + full + "}")); // the flag is required
    // jump is present here, so the refusal comes from the missing title.
    EXPECT_FALSE(build<RecommendItem>(R"({"id":"1","subname":"s","type":"1","pidname":"p","jump":1})"));
}

} // namespace
