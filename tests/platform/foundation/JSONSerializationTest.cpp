/*
 * Checks reading JSON text into Value trees, writing trees back to text, and converting both ways
 * with nlohmann's ordered_json. A failure shows as an empty result, so ASSERT_TRUE comes before a
 * result is dereferenced. The tests share no state and can run in any order.
 */
#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using ns::JSONSerialization;
using ns::Value;

namespace {

TEST(JSONSerializationTest, ParsesNestedAnswersKeepingOrderAndKinds) {
    const auto v = JSONSerialization::parse(
        R"({"z":1,"a":[true,null,2.5,"中文\u00e9",{"deep":[[]]}],"big":12345678901234,"huge":18446744073709551615,)"
        R"("neg":-3,"exp":1e2,"s":"\ud83d\ude00"})");
    ASSERT_TRUE(v);
    // "z" stands before "a" in the text, so a parser that sorted its keys would fail here.
    EXPECT_EQ(v->keys(), (std::vector<std::string>{"z", "a", "big", "huge", "neg", "exp", "s"}));
    const Value a = v->array("a");
    EXPECT_TRUE(a.at(0).isBool());
    EXPECT_TRUE(a.at(1).isNull());
    EXPECT_TRUE(a.at(2).isDouble());
    EXPECT_EQ(a.at(3).text(), "中文é");
    // The accessors do not convert: "deep" holds an array, so asking for a dictionary gives an
    // absent value, while array() on the same key succeeds.
    EXPECT_TRUE(a.at(4).dict("deep").isAbsent());
    EXPECT_TRUE(a.at(4).array("deep").at(0).isArray());
    EXPECT_TRUE(v->value("big").isInteger());
    EXPECT_EQ(v->value("big").longLongValue(), 12345678901234LL);
    EXPECT_TRUE(v->value("huge").isDouble()); // does not fit in 64 signed bits
    EXPECT_EQ(v->value("neg").intValue(), -3);
    // 1e2 equals the whole number 100, yet the exponent makes it a double: the kind follows the
    // spelling, not the value.
    EXPECT_TRUE(v->value("exp").isDouble());
    // The two escapes form one surrogate pair: d83d and de00 combine to U+1F600, which takes these
    // four bytes in UTF-8.
    EXPECT_EQ(v->text("s"), "\xF0\x9F\x98\x80");
}

TEST(JSONSerializationTest, FragmentsOnlyWhenAllowed) {
    const std::pair<const char*, Value> fragments[] = {{"\"text\"", Value("text")},
                                                       {"12", Value(12)},
                                                       {"true", Value(true)},
                                                       {"null", Value::null()},
                                                       {" 1.5 ", Value(1.5)}};
    for (const auto& [text, expected] : fragments) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(JSONSerialization::parse(text));
        const auto v = JSONSerialization::parse(text, true);
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, expected);
        // Kinds are compared too, so the check does not depend on how equality treats numbers of
        // different kinds.
        EXPECT_EQ(v->kind(), expected.kind());
    }
    EXPECT_TRUE(JSONSerialization::parse("[]"));
    EXPECT_TRUE(JSONSerialization::parse("{}"));
}

TEST(JSONSerializationTest, MalformedInputFailsWithoutCrashing) {
    // The elements are std::string so that the case built with length 4 keeps its final zero byte,
    // which must count as text after the closed array.
    const std::string cases[] = {
        "",
        " ",
        "{",
        "[1,2",
        "{\"a\":}",
        "{'a':1}",
        "[1,]",
        "{\"a\":1}}",
        "[\"\xff\"]",         // invalid UTF-8 inside a string
        "[\"\xed\xa0\x80\"]", // an encoded surrogate
        "\xef\xbb\xbf[1]x",   // trailing garbage
        "[\"\\ud800\"]",      // a lone escaped surrogate
        "[NaN]",
        "[1e999999]",
        "/* c */ [1]",
        std::string("[1]\0", 4),
        std::string(100000, '['), // nesting deeper than any answer
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        // Fragments are allowed here, so a refusal comes from the malformed text and not from a
        // scalar at the top.
        EXPECT_FALSE(JSONSerialization::parse(text, true));
    }
}

TEST(JSONSerializationTest, WritesCompactUtf8AndRoundTrips) {
    Value v = Value::dictionaryOf({
        {"name", "中文"},
        {"n", 3},
        {"d", 0.1},
        {"ok", false},
        {"nil", Value::null()},
        {"list", Value::arrayOf({1, "two", Value::emptyDictionary()})},
    });
    const auto text = JSONSerialization::write(v);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"name":"中文","n":3,"d":0.1,"ok":false,"nil":null,"list":[1,"two",{}]})");
    const auto back = JSONSerialization::parse(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    EXPECT_EQ(back->keys(), v.keys());
    EXPECT_TRUE(JSONSerialization::isValidJSONObject(v));
}

TEST(JSONSerializationTest, RefusesWhatJsonCannotHold) {
    struct Handle {};
    // An absent Value() is refused, although Value::null() is written as null. The nested cases
    // show that one bad element fails the whole tree instead of being dropped.
    const Value refused[] = {
        Value(),
        Value::data({1, 2}),
        Value::object(std::make_shared<Handle>()),
        Value::arrayOf({Value(std::numeric_limits<double>::infinity())}),
        Value::arrayOf({Value(std::nan(""))}),
        Value::dictionaryOf({{"view", Value::object(std::make_shared<Handle>())}}),
        Value::arrayOf({Value(std::string("\xff"))}),
    };
    for (const auto& v : refused) {
        SCOPED_TRACE(v.description());
        EXPECT_FALSE(JSONSerialization::write(v));
        EXPECT_FALSE(JSONSerialization::isValidJSONObject(v));
    }
    // Fragments write but are not JSON objects.
    EXPECT_EQ(JSONSerialization::write(Value("x")), "\"x\"");
    EXPECT_FALSE(JSONSerialization::isValidJSONObject(Value("x")));
}

TEST(JSONSerializationTest, ConvertsFromAndToNlohmann) {
    // ordered_json keeps insertion order. Plain nlohmann::json sorts its keys and would put "a"
    // before "b".
    const auto j = nlohmann::ordered_json::parse(R"({"b":1,"a":[1.5,"x",null]})");
    const Value v = JSONSerialization::fromJSON(j);
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a"}));
    const auto back = JSONSerialization::toJSON(v);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, j);
}

} // namespace
