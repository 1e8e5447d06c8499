/*
 * Checks how JSON text becomes typed models through NQJSONModel, and which malformed input makes a
 * build fail. Text goes through parse() to modelWithJSON, which fills the model by its readJSON
 * and yields a null pointer when a read fails. SampleModel takes the reader kinds through good and
 * bad input, while NQHeaderModel and PicCollectionModel show the same rules on models of the
 * service. MovieInfo is a plain record and is checked apart from the JSON path.
 */
#include "service/NQJSONModel.h"

#include "Utility/MovieInfo.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQHeaderModel.h"
#include "service/PicCollectionModel.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes a default Value, so an empty result is not dereferenced and the
// caller still has a value to hand to modelWithJSON.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

// A model exercising every reader: "id" a required text, "name" an optional text, "play" a flag with a "1" rule
// converter, "count" a number with an integer converter, "pics" an optional picture set, "items" a required
// list of picture sets, "episode" kept raw under its double-underscore name with a typed reading.
class SampleModel : public NQJSONModel {
public:
    OptionalText id, name, rawEpisode;
    bool play = false;
    std::int64_t count = 0;
    std::shared_ptr<PicCollectionModel> pics;
    std::vector<std::shared_ptr<PicCollectionModel>> items;
    std::int64_t episode() const { return integerOfText(rawEpisode); }

protected:
    // The readers are chained with &&, so the first one that fails ends the read and the later
    // fields keep their defaults. The last argument of text, model and models tells whether the
    // key may be absent: true for name, pics and episode, false for id and items. The converters
    // of play and count are for string values: the number 2 makes play true, but the string "2"
    // goes through isOne and makes it false.
    bool readJSON(Reader& r) override {
        return r.text("id", id, false) && r.text("name", name, true) &&
               r.flag("play", play, [](const std::string& s) { return isOne(s); }) &&
               r.number("count", count, [](const std::string& s) { return integerOfText(s); }) &&
               r.model("pics", pics, true) && r.models("items", items, false) && r.text("episode", rawEpisode, true);
    }
};

constexpr const char* kBase = R"("id":"a","play":1,"count":2,"items":[])";

// A non-empty extra must start with a comma. It follows kBase, so a key given again relies on the
// parser keeping the last value: "count" is 2 in kBase and a later " 42x" gives 42.
std::shared_ptr<SampleModel> build(const std::string& extra) {
    return NQJSONModel::modelWithJSON<SampleModel>(parse(std::string("{") + kBase + extra + "}"));
}

// The leading integer of the text is compared with 1, not the text itself: "01" and "1abc" pass,
// while "11" reads as 11 and "true" has no digits to read.
TEST(NQJSONModel, OneRuleReadsIntegerValueOfText) {
    struct Case {
        OptionalText text;
        bool one;
    } cases[] = {{"1", true}, {" 1", true},          {"1abc", true}, {"+1", true},  {"2", false}, {"true", false},
                 {"", false}, {std::nullopt, false}, {"01", true},   {"-1", false}, {"11", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NQJSONModel::isOne(c.text), c.one) << (c.text ? *c.text : "nil");
    }
}

TEST(NQJSONModel, FlagAndNumberValues) {
    struct Case {
        const char* play;
        bool built;
        // Looked at only when built is true. The number 0.5 counts as true because it is not zero,
        // so the flag must not be cut to an integer first.
        bool value;
    } cases[] = {{"1", true, true},    {"\"1\"", true, true},  {"\"true\"", true, false}, {"2", true, true},
                 {"0", true, false},   {"\"2\"", true, false}, {"null", false, false},    {"[1]", false, false},
                 {"{}", false, false}, {"0.5", true, true}};
    for (const auto& c : cases) {
        auto m = NQJSONModel::modelWithJSON<SampleModel>(
            parse(std::string(R"({"id":"a","count":2,"items":[],"play":)") + c.play + "}"));
        ASSERT_EQ(m != nullptr, c.built) << c.play;
        if (m) {
            EXPECT_EQ(m->play, c.value) << c.play;
        }
    }
    auto m = build(R"(,"count":" 42x")");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->count, 42);
}

// A number no integer can hold is a malformed answer, never a conversion out of range.
TEST(NQJSONModel, NumbersBeyondAnIntegerFailTheBuild) {
    // The largest 64-bit integer is about 9.223e18, so 9.3e18 lies just outside the range and
    // 9.2e18 in the next loop just inside it.
    for (const char* count : {"1e300", "-1e300", "9.3e18", "-9.3e18"}) {
        EXPECT_FALSE(build(std::string(R"(,"count":)") + count)) << count;
    }
    // Fractions are cut toward zero, so -2.9 gives -2 and not -3.
    for (const auto& [count, value] : std::vector<std::pair<const char*, std::int64_t>>{
             {"2.9", 2}, {"-2.9", -2}, {"1e15", 1000000000000000}, {"9.2e18", 9200000000000000000}}) {
        auto m = build(std::string(R"(,"count":)") + count);
        ASSERT_TRUE(m) << count;
        EXPECT_EQ(m->count, value) << count;
    }
    EXPECT_FALSE(NQJSONModel::modelWithJSON<NQHeaderModel>(parse(R"({"status":1e300})")));
    auto header = NQJSONModel::modelWithJSON<NQHeaderModel>(parse(R"({"status":1})"));
    ASSERT_TRUE(header);
}

TEST(NQJSONModel, RequiredOptionalAndTypeMismatch) {
    struct Case {
        const char* json;
        bool built;
    } cases[] = {
        {R"({"play":1,"count":2,"items":[]})", false},                    // required text missing
        {R"({"id":null,"play":1,"count":2,"items":[]})", false},          // required text null
        {R"({"id":"a","count":2,"items":[]})", false},                    // flag missing
        {R"({"id":"a","play":1,"items":[]})", false},                     // number missing
        {R"({"id":"a","play":1,"count":2})", false},                      // required list missing
        {R"({"id":["a"],"play":1,"count":2,"items":[]})", false},         // array for a text
        {R"({"id":"a","name":{},"play":1,"count":2,"items":[]})", false}, // object for an optional text
        {R"({"id":"a","play":1,"count":2,"items":"x"})", false},          // string for a list without converter
        {R"({"id":"a","play":1,"count":2,"items":[1]})", false},          // an element that is no object
        {R"({"id":"a","play":1,"count":2,"items":[{}],"name":null,"pics":null})", true},
        {R"({"id":"a","play":1,"count":2,"items":[],"pics":"text"})", true}, // optional nested model fails: stays empty
        {R"({"id":"a","play":1,"count":2,"items":[],"unknown":[1,2]})", true},
        {R"([1,2])", false},
        {R"("text")", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NQJSONModel::modelWithJSON<SampleModel>(parse(c.json)) != nullptr, c.built) << c.json;
    }
}

TEST(NQJSONModel, TextsNestedModelsAndRawReadings) {
    // Scalars cross over here: the number 12345 is read as text for id, and the string "7" as a
    // number for count. The empty second item still takes its place in the list.
    auto m = NQJSONModel::modelWithJSON<SampleModel>(parse(
        R"({"id":12345,"play":"1","count":"7","items":[{"120*90":"u1"},{}],"pics":{"300*300":"p"},"episode":" 12"})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, "12345");
    EXPECT_FALSE(m->name);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_EQ(m->items[0]->pic120_90(), "u1");
    ASSERT_TRUE(m->pics);
    EXPECT_EQ(m->pics->pic300_300(), "p");
    // The raw text keeps its leading blank; episode() parses it when called and gets 12.
    EXPECT_EQ(m->rawEpisode, " 12");
    EXPECT_EQ(m->episode(), 12);

    auto blank = build(R"(,"episode":"")");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->episode(), 0);
}

TEST(PicCollectionModel, EveryKeyOptional) {
    // An unknown key and a null value both leave the texts unset without failing the build.
    auto empty = NQJSONModel::modelWithJSON<PicCollectionModel>(parse(R"({"other":1,"300*300":null})"));
    ASSERT_TRUE(empty);
    for (const OptionalText* t :
         {&empty->pic1024_387(), &empty->pic800_407(), &empty->pic214_161(), &empty->pic120_90(), &empty->pic150_200(),
          &empty->pic200_150(), &empty->pic400_300(), &empty->pic300_300()}) {
        EXPECT_FALSE(*t);
    }

    // Each key has its own letter, so two swapped sizes would show. The underscore key resembles
    // the accessor's name and must not be taken for "1024*387".
    auto full = NQJSONModel::modelWithJSON<PicCollectionModel>(
        parse(R"({"1024*387":"a","800*407":"b","214*161":"c","120*90":"d","150*200":"e","200*150":"f",)"
              R"("400*300":"g","300*300":"h","1024_387":"wrong"})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->pic1024_387(), "a");
    EXPECT_EQ(full->pic800_407(), "b");
    EXPECT_EQ(full->pic214_161(), "c");
    EXPECT_EQ(full->pic120_90(), "d");
    EXPECT_EQ(full->pic150_200(), "e");
    EXPECT_EQ(full->pic200_150(), "f");
    EXPECT_EQ(full->pic400_300(), "g");
    EXPECT_EQ(full->pic300_300(), "h");
}

TEST(MovieInfo, NewRecordIsEmptyAndTextsAreCopies) {
    MovieInfo info;
    EXPECT_EQ(info.offset(), 0);
    EXPECT_EQ(info.ID(), 0);
    EXPECT_FALSE(info.title());
    EXPECT_EQ(info.bUpdating(), 0);
    EXPECT_EQ(info.needpay(), 0);
    std::string title = "Title";
    info.setTitle(title);
    // Changing the caller's string after the call would show up in a record that merely referred
    // to it.
    title += " changed";
    EXPECT_EQ(info.title(), "Title");
    info.setVType(3);
    info.setMovie_ID("m1");
    EXPECT_EQ(info.vType(), 3);
    EXPECT_EQ(info.movie_ID(), "m1");
}

} // namespace
