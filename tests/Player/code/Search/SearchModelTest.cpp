/*
 * Checks how a search answer maps to SearchModel and what the model derives from it: the list to
 * show, the detail lines of an item and the progress text of a series. Each test writes JSON as
 * text, parses it and maps it with NQJSONModel. Tables of cases then compare the derived values.
 * The detail and progress tests use a model of an empty answer and hand it separately mapped
 * items.
 */
#include "Player/code/Search/SearchModel.h"

#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Text that does not
// parse marks the test as failed and yields a default Value.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    EXPECT_TRUE(v) << text;
    return v ? *v : ns::Value();
}

// Gives null when the JSON does not map, which the tests use to check refused answers.
std::shared_ptr<SearchModel> answer(const std::string& json) {
    return NQJSONModel::modelWithJSON<SearchModel>(parse(json));
}

// An item of channel `cid` with the given extra keys.
std::string item(const std::string& title, const std::string& cid, const std::string& more = "") {
    // The type is fixed at "1", so cases that need another type write out the whole object. The
    // texts go in unescaped and must not contain quotes.
    return R"({"title":")" + title + R"(","cid":")" + cid + R"(","type":"1")" + (more.empty() ? "" : "," + more) + "}";
}

std::vector<std::string> titles(const SearchModel::Items& items) {
    std::vector<std::string> out;
    // An absent list gives the same empty result as an empty one, so callers that care must check
    // has_value() themselves.
    for (const auto& i : items.value_or(SearchModel::ItemList{})) {
        out.push_back(i->title().value_or("?"));
    }
    return out;
}

std::vector<std::string> lines(const ns::Value& spec) {
    std::vector<std::string> out;
    for (const auto& line : spec) {
        out.push_back(getMovieSpecFromFormatDict(line));
    }
    return out;
}

// Numbers are read as text, so num 12 becomes "12". An entry without "c" still maps and just has
// no cid, while an index outside the list, 2 or -1 here, gives null.
TEST(SearchModel, MapsTheAnswerAndItsSubNavigation) {
    auto model = answer(R"({"data":[)" + item("a", "2") + R"(],"total":"41",
        "subNav":[{"c":"2","cname":"电视剧","num":12,"show":"1"},{"cname":"电影"}]})");
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->totalValueExist());
    EXPECT_FALSE(model->isEmptyResult());
    auto nav = model->subNavModel(0);
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->cid(), "2");
    EXPECT_EQ(nav->cname(), "电视剧");
    EXPECT_EQ(nav->num(), "12");
    EXPECT_FALSE(model->subNavModel(1)->cid());
    EXPECT_FALSE(model->subNavModel(2));
    EXPECT_FALSE(model->subNavModel(-1));
    EXPECT_FALSE(model->dataModel(1));
    EXPECT_EQ(model->dataModel(0)->title(), "a");

    // One bad element refuses the whole answer: the result is null, not a model with a shorter
    // list.
    EXPECT_FALSE(answer(R"({"data":[{"title":"no channel"}]})")) << "an item without its required keys";
    EXPECT_FALSE(answer(R"({"subNav":[{"c":{}}]})"));
    // A total made only of spaces counts as no value.
    auto empty = answer(R"({"total":"  "})");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->totalValueExist());
    EXPECT_TRUE(empty->isEmptyResult());
    EXPECT_FALSE(empty->dataModel(0));
}

TEST(SearchModel, DataArrayFallsBackToSeriesThenFilms) {
    struct Case {
        const char* what;
        std::string json;
        std::optional<std::vector<std::string>> titles;
    };
    const std::string tv = R"("tv":[)" + item("t1", "2") + "," + item("t2", "2") + "]";
    const std::string film = R"("film":[)" + item("f1", "1") + "]";
    // An empty data list counts like a missing one. Films decide whether the fallback gives
    // anything: with films, the series come first, as in t1, t2, f1; with an empty film list the
    // result is absent even though two series are there.
    const std::vector<Case> cases = {
        {"data wins", R"({"data":[)" + item("d", "1") + "]," + tv + "," + film + "}", std::vector<std::string>{"d"}},
        {"series before films", R"({"data":[],)" + tv + "," + film + "}", std::vector<std::string>{"t1", "t2", "f1"}},
        {"films alone", "{" + film + "}", std::vector<std::string>{"f1"}},
        {"series alone give none", "{" + tv + R"(,"film":[]})", std::nullopt},
        {"nothing", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        auto model = answer(c.json);
        ASSERT_TRUE(model) << c.what;
        auto items = model->dataArray();
        // Compared before the titles, because titles() would turn an absent list into an empty
        // one.
        EXPECT_EQ(items.has_value(), c.titles.has_value()) << c.what;
        if (c.titles) {
            EXPECT_EQ(titles(items), *c.titles) << c.what;
        }
    }
}

TEST(SearchModel, DetailLinesByChannel) {
    struct Case {
        std::string item;
        std::vector<std::string> lines;
    };
    const std::string people = R"("director":"导","actor":"演")";
    const std::string place = R"("area":"内地","subcate":"剧情")";
    // The channel picks the pair of lines, and for 86 and 9 the type matters too. A length of 125
    // seconds reads 02:05, a missing one --:--, and a time of day after the date is cut off. A
    // missing actor keeps its label with nothing after it, whereas channel 9 without a count drops
    // the second line altogether.
    const std::vector<Case> cases = {
        {item("", "4", people), {"导演: 导", "主演: 演"}},
        {item("", "202", R"("director":"导")"), {"导演: 导", "主演: "}},
        {item("", "111", place), {"地区: 内地", "类型: 剧情"}},
        {item("", "86", R"("year":"2013","subcate":"纪实")"), {"上映时间: 2013", "类型: 纪实"}},
        {R"({"title":"","cid":"86","type":"3","time_length":"125","ctime":"2013-05-02 10:00:00"})",
         {"时长: 02:05", "更新时间: 2013-05-02"}},
        {item("", "221", R"("ctime":"2013-05-02")"), {"时长: --:--", "更新时间: 2013-05-02"}},
        {item("", "78", R"("isend":"0","count":"12","subcate":"访谈")"), {"期数: 更新至12期", "类型: 访谈"}},
        {item("", "78", R"("isend":"1","count":12)"), {"期数: 12期全", "类型: "}},
        {item("", "164", R"("subcate":"访谈","albumtype":"正片")"), {"节目类型: 访谈", "专辑类型: 正片"}},
        {item("", "9", R"("area":"港台","count":"20")"), {"地区: 港台", "20"}},
        {item("", "9", R"("area":"港台")"), {"地区: 港台"}},
        {R"({"title":"","cid":"9","type":"2","actor":"歌","subcate":"流行"})", {"歌手: 歌", "风格: 流行"}},
        {item("", "92", R"("rcompany":"大学","director":"师")"), {"学校: 大学", "讲师: 师"}},
        {item("", "1", people), {}},
    };
    auto model = answer("{}");
    for (const Case& c : cases) {
        auto detail = NQJSONModel::modelWithJSON<OldMovieDetailModel>(parse(c.item));
        ASSERT_TRUE(detail) << c.item;
        EXPECT_EQ(lines(model->getSpec(*detail)), c.lines) << c.item;
    }
}

TEST(SearchModel, EpisodeProgressOfSeries) {
    struct Case {
        std::string item;
        bool juji;
        std::string withEnd;
        std::string withoutEnd;
    };
    // An item counts as a series here only with type 1 and style 1. A missing isend reads as
    // finished: 30 episodes give "30集全" if end information is wanted and nothing otherwise. A
    // running series gives its progress in both cases, and a count of 0 gives no text though the
    // item is still a series.
    const std::vector<Case> cases = {
        {item("", "2", R"("style":"1","count":"30","isend":"1")"), true, "30集全", ""},
        {item("", "2", R"("style":"1","count":"30","isend":"0")"), true, "更新至30集", "更新至30集"},
        {item("", "2", R"("style":"1","count":"30")"), true, "30集全", ""},
        {item("", "2", R"("style":"1","count":"0","isend":"0")"), true, "", ""},
        {item("", "2", R"("style":"2","count":"30","isend":"0")"), false, "", ""},
        {R"({"title":"","cid":"2","type":" ","style":"1","count":"30"})", false, "", ""},
        {R"({"title":"","cid":"2","type":"3","style":"1","count":"30"})", false, "", ""},
    };
    auto model = answer("{}");
    for (const Case& c : cases) {
        SearchModel::ItemList list = {NQJSONModel::modelWithJSON<OldMovieDetailModel>(parse(c.item))};
        ASSERT_TRUE(list[0]) << c.item;
        EXPECT_EQ(model->isJujiAtIndexDataArray(0, list), c.juji) << c.item;
        EXPECT_EQ(model->getUpdateInfoAtIndexIsNeedEndInfoDataArray(0, true, list), c.withEnd) << c.item;
        EXPECT_EQ(model->getUpdateInfoAtIndexIsNeedEndInfoDataArray(0, false, list), c.withoutEnd) << c.item;
        // The list holds one item, so 1 and -1 are both outside it; they must answer false and
        // empty text instead of reading past the list.
        EXPECT_FALSE(model->isJujiAtIndexDataArray(1, list)) << "past the end";
        EXPECT_EQ(model->getUpdateInfoAtIndexIsNeedEndInfoDataArray(-1, true, list), "");
    }
}

} // namespace
