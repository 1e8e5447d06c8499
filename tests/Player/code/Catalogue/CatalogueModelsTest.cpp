/*
 * Turns small JSON texts into the catalogue's models through NQJSONModel::modelWithJSON and checks
 * what comes out, without a service or a page. The tests pin down how strict the mapping is: a
 * missing required key gives a null model, a bad video item of the home answer is dropped, and an
 * unusable number or date falls back to a default. homeAnswer builds a complete home body that
 * tests then cut or extend, and focus wraps a few fields into one poster. The remaining checks
 * cover what the models derive from their fields, such as button codes, badge texts, icons and
 * links.
 */
#include "Player/code/Catalogue/IndexModel.h"
#include "Player/code/Catalogue/NQChannelIndexModel.h"
#include "Player/code/Catalogue/NQNewChannelModel.h"
#include "platform/foundation/DateFormatter.h"
#include "tests/service/JSONFixtures.h"

#include <gtest/gtest.h>

namespace {

using servicetest::parse;

// Numbers and flags travel as strings here, so mapping this item also exercises the text
// conversions. It serves both as a video of a block and as a focus picture.
const char* kItem = R"({"id":"11","nameCn":"片","cid":"1","type":"1","at":"2","play":"1","jump":"0","pay":"0"})";

// The extra text is pasted in just before the closing brace, so it has to start with a comma
// followed by a complete key and value. The third video is there to fail its mapping, and the
// second boot picture has blank names and dates.
std::string homeAnswer(const std::string& extra = "") {
    return std::string(R"({"block":[{"cname":"热播","cate":"","islink":"1","ismask":"2","stampnum":"3","video":[)") +
           kItem + "," + kItem + R"(,{"nameCn":"no id"}]}],)" +
           R"("bootimg":[{"800*1280":"a","1024*768":"http://x/boot.jpg","640*960":"b","640*1136":"c",)"
           R"("pushpic_starttime":"2026-12-01 08:00:00","pushpic_endtime":"not a date","settop":"1",)"
           R"("type":"1","id":"9"},{"800*1280":"","1024*768":"","640*960":"","640*1136":"",)"
           R"("pushpic_starttime":"","pushpic_endtime":"","settop":"2","type":"","id":""}],)"
           R"("focuspic":[)" +
           kItem + "]" + extra + "}";
}

TEST(IndexModelTest, MapsTheHomeAnswerWithListsOnDemand) {
    auto model = NQJSONModel::modelWithJSON<IndexModel>(parse(homeAnswer()));
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->popinfo());
    ASSERT_EQ(model->block().size(), 1u);
    const auto& block = *model->block()[0];
    EXPECT_EQ(block.cname(), "热播");
    EXPECT_TRUE(block.islink());
    EXPECT_FALSE(block.ismask()); // only 1 is YES
    // A numeric string becomes an int: "3" is read as 3.
    EXPECT_EQ(block.stampnum(), 3);
    EXPECT_EQ(block.video().size(), 2u) << "an item that does not map is left out";
    EXPECT_EQ(model->focuspic().size(), 1u);

    ASSERT_EQ(model->bootimg().size(), 2u);
    const auto& boot = *model->bootimg()[0];
    // Four sizes are sent with four different values, and the name is the one under 1024*768.
    EXPECT_EQ(boot.getPushPicName(), "http://x/boot.jpg");
    EXPECT_EQ(boot.getPushPicPriority(), 1);
    // The priority is not the number sent: settop "1" gives 1, while "2" gives 0.
    EXPECT_EQ(model->bootimg()[1]->getPushPicPriority(), 0); // "2"
    ASSERT_TRUE(boot.pushpic_starttime());
    // Formatting the date back lets the test compare it with the text that was sent instead of a
    // count of seconds.
    EXPECT_EQ(ns::DateFormatter::format(*boot.pushpic_starttime(), "yyyy-MM-dd HH:mm:ss"), "2026-12-01 08:00:00");
    // A date that cannot be parsed leaves this one field empty; the picture and its start time
    // still map.
    EXPECT_FALSE(boot.pushpic_endtime());

    EXPECT_TRUE(model->isPushPicExisted("http://x/boot.jpg"));
    EXPECT_FALSE(model->isPushPicExisted("http://x/other.jpg"));
    EXPECT_FALSE(model->isPushPicExisted("")) << "a blank name never matches, not even a blank picture";
}

TEST(IndexModelTest, RequiredListsAndTheOptionalPopUp) {
    for (const char* key : {"block", "bootimg", "focuspic"}) {
        // Parsed afresh in each round, so exactly one key is missing at a time and a failure can
        // be blamed on it.
        ns::Value json = parse(homeAnswer());
        json.remove(key);
        EXPECT_FALSE(NQJSONModel::modelWithJSON<IndexModel>(json)) << key;
    }
    auto withPop = NQJSONModel::modelWithJSON<IndexModel>(parse(homeAnswer(
        R"(,"popinfo":{"pid":"1","vid":"2","title":"推荐","subTitle":"s","picCollections":{"400*300":"p"},"type":"1"})")));
    ASSERT_TRUE(withPop && withPop->popinfo());
    EXPECT_EQ(withPop->popinfo()->title(), "推荐");
    EXPECT_EQ(withPop->popinfo()->picCollections()->pic400_300(), "p");
    // An array at the top level is no dictionary to map from, so the result is null rather than an
    // empty model.
    EXPECT_FALSE(NQJSONModel::modelWithJSON<IndexModel>(parse("[]")));
}

TEST(NQNewChannelModelTest, ButtonsCodesAndIcons) {
    std::string entries;
    // Ten entries in an order of their own, so a button's code must come from its mzcid and not
    // from its position. The last two, "7" and "x", have no button code.
    for (const char* id : {"2", "1", "5", "3", "11", "20", "22", "19", "7", "x"}) {
        entries += std::string(entries.empty() ? "" : ",") + R"({"cid":"c","mzcid":")" + id +
                   R"(","name":"n","subtitle":[],"pic":"p","type":"1"})";
    }
    auto model = NQJSONModel::modelWithJSON<NQNewChannelModel>(parse(R"({"channel":[)" + entries + "]}"));
    ASSERT_TRUE(model);
    // Ten served entries plus two fixed buttons that follow them.
    EXPECT_EQ(model->getChannelCount(), 12);
    // Position by position: mzcid "2" gives 0, "1" gives 1, "5" gives 2 and so on up to "19",
    // which gives 20. Positions 8 and 9 are the unknown ones, 10 and 11 the fixed buttons 16 and
    // 17, and 12 is past the end.
    const int expected[] = {0, 1, 2, 3, 4, 9, 10, 20, -1, -1, 16, 17, -1};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(model->getChannelIDByIndex(i), expected[i]) << i;
    }
    EXPECT_EQ(model->getChannelIDByIndex(-1), -1);
    EXPECT_EQ(model->getChannelIDByIndexInner(0), 2);
    // The inner lookup returns the served mzcid itself and knows nothing of the fixed buttons:
    // position 10 is -1 here but 16 above.
    EXPECT_EQ(model->getChannelIDByIndexInner(10), -1);
    EXPECT_EQ(model->getChannelIDByIndexInner(-1), -1);

    auto empty = NQJSONModel::modelWithJSON<NQNewChannelModel>(parse(R"({})"));
    ASSERT_TRUE(empty);
    // With no channels the count is 0, not 2, although positions 0 and 1 still answer with the
    // fixed buttons.
    EXPECT_EQ(empty->getChannelCount(), 0);
    EXPECT_EQ(empty->getChannelIDByIndex(0), 16);
    EXPECT_EQ(empty->getChannelIDByIndex(1), 17);

    EXPECT_EQ(NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(0, false), "dianshiju_normal.png");
    EXPECT_EQ(NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(20, true), "yueyichupin_selected.png");
    EXPECT_EQ(NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(19, false), "yueyizhizao_normal.png");
    // 18 and 21 lie right beside 19 and 20, which do have icons; a code without one gives an empty
    // name.
    for (int code : {18, -1, 21}) {
        EXPECT_EQ(NQNewChannelModel::getDefaultIconByChannelIDForSelectedState(code, false), "") << code;
    }
}

TEST(NQNewChannelModelTest, TypesAndRequiredKeys) {
    auto model = NQJSONModel::modelWithJSON<NQNewChannelModel>(parse(
        R"({"channel":[{"cid":"c","name":"a","subtitle":[],"pic":"p","type":"1"},)"
        R"({"cid":"c","name":"b","subtitle":[],"pic":"p","type":"2"},{"cid":"c","name":"c","subtitle":[],"pic":"p","type":"x"}]})"));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->isAlbumByIndex(0));
    EXPECT_FALSE(model->isAlbumByIndex(1));
    EXPECT_FALSE(model->isAlbumByIndex(2));
    // A type that is not a number is read as 0 and does not fail the entry.
    EXPECT_EQ(model->channel()[2]->type(), 0);
    EXPECT_FALSE(model->isAlbumByIndex(3));
    // A missing mzcid is tolerated and costs the entry its button code, whereas a missing name,
    // below, loses the whole list.
    EXPECT_EQ(model->getChannelIDByIndex(0), -1) << "no mzcid";
    EXPECT_FALSE(NQJSONModel::modelWithJSON<NQNewChannelModel>(
        parse(R"({"channel":[{"cid":"c","subtitle":[],"pic":"p","type":"1"}]})")))
        << "an entry without a name fails the list";
}

// Takes the fields without their braces and returns null when the poster does not map, which the
// callers check for.
std::shared_ptr<FocusPicModel> focus(const std::string& fields) {
    return NQJSONModel::modelWithJSON<FocusPicModel>(parse("{" + fields + "}"));
}

TEST(FocusPicModelTest, JumpCodeConverter) {
    // 8 is kept and 9 is not; values out of range or unreadable become 0 while the poster itself
    // still maps. A missing key is a different matter and gives null.
    const std::pair<const char*, int> cases[] = {{R"("at":"9")", 0}, {R"("at":"-1")", 0}, {R"("at":"x")", 0},
                                                 {R"("at":"")", 0},  {R"("at":"5")", 5},  {R"("at":"8")", 8}};
    for (const auto& [json, at] : cases) {
        auto model = focus(json);
        ASSERT_TRUE(model) << json;
        EXPECT_EQ(model->at(), at) << json;
    }
    EXPECT_FALSE(focus(R"("pid":"1")")) << "at is required";
    EXPECT_FALSE(NQJSONModel::modelWithJSON<NQChannelIndexModel>(
        parse(R"({"focuspic":[],"block":[{"name":"b","blockContent":[{"at":"1"},{"pid":"2"}]}]})")))
        << "a poster without at fails the whole answer";
}

TEST(FocusPicModelTest, EpisodeBadgeAndIcon) {
    // The badge depends on cid, type and isEnd together. An unfinished cid 11 entry takes month
    // and day out of an eight-digit date, so 20131215 gives 12-15, while the four digits 1215 give
    // no badge. An episode number of 0 gives none either.
    const std::pair<const char*, const char*> cases[] = {
        {R"("cid":"2","type":"1","episode":"40","nowEpisodes":"12")", "40集全"}, // no isEnd: complete
        {R"("cid":"2","type":"1","isEnd":"0","episode":"40","nowEpisodes":"12")", "更新至12集"},
        {R"("cid":"5","type":"1","isEnd":"0","episode":"40","nowEpisodes":"0")", ""},
        {R"("cid":"11","type":"1","isEnd":"0","nowEpisodes":"20131215")", "12-15期"},
        {R"("cid":"11","type":"1","isEnd":"0","nowEpisodes":"1215")", ""},
        {R"("cid":"11","type":"1","isEnd":"1","episode":"8")", "8期全"},
        {R"("cid":"2","type":"2","episode":"40")", ""},
        {R"("cid":"1","type":"1","episode":"40")", ""},
    };
    for (const auto& [json, text] : cases) {
        auto model = focus(std::string(R"("at":"1",)") + json);
        ASSERT_TRUE(model) << json;
        EXPECT_EQ(model->getUpdateInfo(), text) << json;
    }
    // Three calls establish the order of preference: padPic, then pic, then pic_200_150. They also
    // send the jump code as a plain number, which maps as well as a string does.
    EXPECT_EQ(focus(R"("at":1,"pic_200_150":"s")")->getIcon(), "s");
    EXPECT_EQ(focus(R"("at":1,"pic":"p","pic_200_150":"s")")->getIcon(), "p");
    EXPECT_EQ(focus(R"("at":1,"padPic":"d","pic":"p")")->getIcon(), "d");
}

TEST(NQChannelIndexModelTest, BlocksAndTheirLinks) {
    auto model = NQJSONModel::modelWithJSON<NQChannelIndexModel>(parse(R"({"block":[
        {"name":"a","linkProperty":{"cid":"1","filter":[{"id":"1","key":"or"}]},"linkProperty1":{"cid":"2","filter":[]}},
        {"name":"b","linkProperty":{"cid":"1","filter":[]},"linkProperty1":{"cid":"2","filter":[{"id":"3","key":"y"}]}}]})"));
    ASSERT_TRUE(model);
    // Here a missing focuspic means an empty list, while the home answer fails without it.
    EXPECT_TRUE(model->focuspic().empty());
    ASSERT_EQ(model->block().size(), 2u);
    // The first link wins when its filter has entries; block "b" has an empty one there, so
    // linkProperty1 is used.
    EXPECT_EQ(model->block()[0]->effectiveLink()->cid(), "1");
    EXPECT_EQ(model->block()[1]->effectiveLink()->cid(), "2");
    EXPECT_EQ(model->block()[1]->effectiveLink()->filter()[0]->key(), "y");
}

} // namespace
