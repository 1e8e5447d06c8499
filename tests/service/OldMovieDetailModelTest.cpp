// The listing item of the topics and charts lists (and of the older channel and search lists): the demo service's
// real items map whole, and a table of records with missing, renamed and wrong-typed keys goes through the model
// and every one of its readings.
#include "service/OldMovieDetailModel.h"

#include "demo/src/CatalogueRoutes.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Supplies the three required keys and appends the caller's fields after them. A field may repeat
// one of the three, and the later one then has to win, as the channel test relies on for "cid".
// The result is null when the text does not parse or the model refuses it.
std::shared_ptr<OldMovieDetailModel> item(const std::string& fields) {
    auto json = ns::JSONSerialization::parse(R"({"title":"长河岁月","cid":"2","type":"1")" +
                                             (fields.empty() ? "" : "," + fields) + "}");
    return json ? NQJSONModel::modelWithJSON<OldMovieDetailModel>(*json) : nullptr;
}

// Flattens the detail lines to "name|value" so that they compare as plain texts. A trailing "-"
// marks a value that is absent or null, which would otherwise look the same as an empty text: a
// missing director gives "导演: |-".
std::vector<std::string> lines(const OldMovieDetailModel& model) {
    std::vector<std::string> out;
    const ns::Value spec = model.getSpecArray();
    for (const auto& line : spec.items()) {
        out.push_back(line.text("name") + "|" + line.text("value") + (line.value("value").isAbsentOrNull() ? "-" : ""));
    }
    return out;
}

TEST(OldMovieDetailModel, TheDemoTopicsAndChartsItemsMapWhole) {
    for (const std::string& body : {demo::CatalogueRoutes::topicBody("http://127.0.0.1:9", ""),
                                    demo::CatalogueRoutes::chartBody("http://127.0.0.1:9", "")}) {
        auto json = ns::JSONSerialization::parse(body);
        ASSERT_TRUE(json);
        const auto videos = json->value("block").value("video").items();
        const auto toplist = json->value("block").value("toplist").items();
        // The two bodies keep their entries under different keys, and the key a body lacks is
        // expected to read as an empty list.
        const auto& items = videos.empty() ? toplist : videos;
        // Without this an empty list would pass, since the loop below would check nothing.
        ASSERT_FALSE(items.empty());
        for (const auto& entry : items) {
            auto model = NQJSONModel::modelWithJSON<OldMovieDetailModel>(entry);
            ASSERT_TRUE(model) << ns::JSONSerialization::write(entry).value_or("");
            EXPECT_EQ(model->title(), entry.text("title"));
            EXPECT_EQ(model->getSpecArray().count(), 2u);
            // getVideoAt turns 13 and -1 into 0, as the flags table further down shows, so this
            // equality holds only while the demo items keep to values it accepts.
            EXPECT_EQ(model->getVideoAt(), ns::intValue(entry.text("at")));
        }
    }
}

TEST(OldMovieDetailModel, RequiredRenamedAndWrongTypedKeys) {
    struct Case {
        const char* json;
        bool maps;
    };
    const Case cases[] = {
        {R"({"title":"t","cid":"2","type":"1"})", true},
        {R"({"cid":"2","type":"1"})", false},                         // no title
        {R"({"title":"t","type":"1"})", false},                       // no cid
        {R"({"title":"t","cid":"2"})", false},                        // no type
        {R"({"title":"t","cid":2,"type":1})", true},                  // numbers read as their text
        {R"({"title":"t","cid":"2","type":"1","atList":"x"})", true}, // an optional object that is not one: none
        {R"({"title":"t","cid":"2","type":"1","vl":{}})", false},     // a list that is not one
        {R"({"title":"t","cid":"2","type":"1","atList":{}})", true},
    };
    for (const Case& c : cases) {
        auto json = ns::JSONSerialization::parse(c.json);
        // Stops on a case text that does not parse, which could otherwise be mistaken for an item
        // the model refused.
        ASSERT_TRUE(json) << c.json;
        EXPECT_EQ(NQJSONModel::modelWithJSON<OldMovieDetailModel>(*json) != nullptr, c.maps) << c.json;
    }
    // The wrong-typed object is dropped while the item itself still maps, which is what makes this
    // dereference possible.
    EXPECT_FALSE(item(R"("atList":"x")")->atList());
    // The readings are named differently from their keys: intro is read by desc, tv by playTv,
    // director by directory and actor by starring. With "needJump" at "2" and "jump" at "1",
    // needJump decides.
    auto renamed = item(R"("needJump":"2","intro":"简介","tv":"卫视","jump":"1","director":"导","actor":"演")");
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->IsNeedJump());
    EXPECT_EQ(renamed->desc(), "简介");
    EXPECT_EQ(renamed->playTv(), "卫视");
    EXPECT_EQ(renamed->directory(), "导");
    EXPECT_EQ(renamed->starring(), "演");
    // Only the exact text "2" under needJump counts. It is neither trimmed nor read as a number,
    // so " 2" and "02" fail, and "jump" is not a substitute for it.
    for (const char* jump : {R"("jump":"2")", R"("needJump":"02")", R"("needJump":" 2")", R"("needJump":"1")"}) {
        EXPECT_FALSE(item(jump)->IsNeedJump()) << jump;
    }
}

TEST(OldMovieDetailModel, DetailLinesByChannel) {
    struct Case {
        const char* cid;
        const char* fields;
        std::vector<std::string> lines;
    };
    // Channels 4 and 5 show director and leads, 6 shows area and kind, and the other ids here fall
    // to tags and play count. The id is matched as exact text, so "4 " and "04" take that last
    // pair even with a director given. The text "(null)" counts as no value. Its row needs the
    // R"x( delimiter because the closing bracket and quote in the data would end a plain raw
    // string.
    const Case cases[] = {
        {"5", R"("actor":"林间雪")", {"导演: |-", "主演: |林间雪"}},
        {"4", R"("director":"吴川","actor":"江一帆 沈青禾")", {"导演: |吴川", "主演: |江一帆 沈青禾"}},
        {"6", R"("area":"内地","subcate":"纪实 人文")", {"地区: |内地", "类型: |纪实 人文"}},
        {"4 ", R"("tags":"热播","playcount":"12万","director":"吴川")", {"标签: |热播", "播放数: |12万"}},
        {"04", R"x("tags":"(null)")x", {"标签: |-", "播放数: |-"}},
    };
    for (const Case& c : cases) {
        // This "cid" comes after the one item() already wrote and has to replace it.
        auto model = item(std::string(R"("cid":")") + c.cid + "\"," + c.fields);
        ASSERT_TRUE(model) << c.cid;
        EXPECT_EQ(lines(*model), c.lines) << c.cid;
    }
}

TEST(OldMovieDetailModel, FurtherReadings) {
    auto facts = std::make_shared<ns::DeviceFacts>();
    // The override lasts for the whole test, and the pointer is kept so that each icon case can
    // change the screen through it.
    ns::ScopedOverride<ns::DeviceFacts> device{facts};
    struct Icons {
        double scale;
        const char* fields;
        const char* icon;
    };
    // Scale 2 takes icon_300x400 and scale 1 takes icon_400x300 or icon_200x150, each ahead of the
    // plain icon. At scale 1 icon_300x400 is passed over even when it is the only sized one, and
    // an icon of one space still counts as given.
    const Icons icons[] = {
        {2, R"("icon":"i","icon_300x400":"p","icon_400x300":"l")", "p"},
        {1, R"("icon":"i","icon_300x400":"p","icon_400x300":"l")", "l"},
        {2, R"("icon":"i")", "i"},
        {1, R"("icon":" ","icon_300x400":"p")", " "},
        {1, R"("icon_200x150":"s","icon":"i")", "s"},
    };
    for (const Icons& c : icons) {
        // The scale has to be set before getIcon is called, since the same fields give "p" at 2
        // and "l" at 1.
        facts->setScreen(768, 1024, c.scale);
        EXPECT_EQ(item(c.fields)->getIcon(), c.icon) << c.fields;
    }

    struct Update {
        const char* fields;
        std::string partial;
        std::string complete;
    };
    // A text appears only for style 1 with a count above zero. An unfinished run reads the same
    // either way; a finished one gives "12集全" when the argument is true and nothing when it is
    // false.
    const Update updates[] = {
        {R"("style":"1","count":"12","isend":"0")", "更新至12集", "更新至12集"},
        {R"("style":"1","count":"12","isend":"1")", "", "12集全"},
        {R"("style":"1","count":"0","isend":"0")", "", ""},
        {R"("style":"2","count":"12","isend":"0")", "", ""},
    };
    for (const Update& c : updates) {
        auto model = item(c.fields);
        // Holds for style 2 as well, as item() gives each row type "1".
        EXPECT_TRUE(model->isAlbum());
        EXPECT_EQ(model->getUpdateInfo(false), c.partial) << c.fields;
        EXPECT_EQ(model->getUpdateInfo(true), c.complete) << c.fields;
    }
    // Style 1 alone does not make an isJuji item: with type 3 the answer is no.
    EXPECT_FALSE(NQJSONModel::modelWithJSON<OldMovieDetailModel>(
                     *ns::JSONSerialization::parse(R"({"title":"t","cid":"2","type":"3","style":"1"})"))
                     ->isJuji());

    struct Flags {
        const char* fields;
        std::string vip;
        std::string price;
        int month;
        int at;
        bool prevue;
        bool mini;
    };
    // Values outside the accepted set fall back: allowMonth 3 and -2 give -1, and at 13 and -1
    // give 0, while 12 is kept. A leading space does no harm in "at", so " 7" reads as 7. A
    // missing price shows as ￥0.00, and 0.295 shows as ￥0.29, not ￥0.30.
    const Flags flags[] = {
        {R"("pay":"2","singlePrice":"5","allowMonth":"2","at":"12","albumtype_stamp":"2","filmstyle":"43")", "VIP",
         "￥5.00", 2, 12, true, true},
        {R"("pay":"1","singlePrice":"0.295","allowMonth":"3","at":"13","albumtype_stamp":" ","filmstyle":"42")", "",
         "￥0.29", -1, 0, false, false},
        {R"("allowMonth":"-2","at":"-1")", "", "￥0.00", -1, 0, false, false},
        {R"("allowMonth":"-1","at":" 7")", "", "￥0.00", -1, 7, false, false},
    };
    for (const Flags& c : flags) {
        auto model = item(c.fields);
        EXPECT_EQ(model->getVipTag(), c.vip) << c.fields;
        // The expected value is derived from the tag column, so isNeedPay and getVipTag must agree
        // in each row.
        EXPECT_EQ(model->isNeedPay(), !c.vip.empty()) << c.fields;
        EXPECT_EQ(model->getSinglePrice(), c.price) << c.fields;
        EXPECT_EQ(model->getAllowMonth(), c.month) << c.fields;
        EXPECT_EQ(model->getVideoAt(), c.at) << c.fields;
        EXPECT_EQ(model->isPrevue(), c.prevue) << c.fields;
        EXPECT_EQ(model->isMiniFilm(), c.mini) << c.fields;
    }
}

} // namespace
