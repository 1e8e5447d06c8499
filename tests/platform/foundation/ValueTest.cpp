/*
 * Checks the value type that carries settings and loosely typed data: how it converts to numbers
 * and texts, compares, nests and chooses its kind. Conversions and descriptions are tested with
 * tables of a value and its expected answers; the other tests build containers and then read or
 * change them. Running through all of it is one rule: a question that does not fit the value's
 * kind gets a harmless empty answer, so that lookups can be chained without checks.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>

using ns::Value;
using ns::ValueKind;

namespace {

// One value and what each numeric reading must give. longLongValue also serves for integerValue,
// as the two must agree.
struct Reading {
    Value value;
    int intValue;
    long long longLongValue;
    double doubleValue;
    // Stated separately because it does not follow from the numbers: the texts "true" and "YES"
    // are true though they read as 0, and the text ".5" is false though the number 0.5 is true.
    bool boolValue;
};

TEST(ValueTest, ReadingsFollowThePlatformRules) {
    // A text is read from the front: leading spaces are skipped and reading stops at the first
    // character that does not fit, so "  -17abc" gives -17 and "x1" gives 0. The integer and
    // double readings can stop at different places: " 1e3x" is 1 as an integer but 1000 as a
    // double. Results out of range are held at the limit, so "99999999999" gives INT_MAX as an int
    // and its full value as a long long.
    const Reading cases[] = {
        {Value("01"), 1, 1, 1.0, true},
        {Value("4 "), 4, 4, 4.0, true},
        {Value("  -17abc"), -17, -17, -17.0, true},
        {Value("12.5"), 12, 12, 12.5, true},
        {Value(""), 0, 0, 0.0, false},
        {Value("x1"), 0, 0, 0.0, false},
        {Value("2"), 2, 2, 2.0, true},
        {Value("true"), 0, 0, 0.0, true},
        {Value("YES"), 0, 0, 0.0, true},
        {Value("0"), 0, 0, 0.0, false},
        {Value("no"), 0, 0, 0.0, false},
        {Value("000"), 0, 0, 0.0, false},
        {Value("-0003"), -3, -3, -3.0, true},
        {Value("99999999999"), INT_MAX, 99999999999LL, 99999999999.0, true},
        {Value("-99999999999"), INT_MIN, -99999999999LL, -99999999999.0, true},
        {Value("99999999999999999999"), INT_MAX, LLONG_MAX, 1e20, true},
        {Value("6.1.3"), 6, 6, 6.1, true},
        {Value("5.0.2"), 5, 5, 5.0, true},
        {Value(" 1e3x"), 1, 1, 1000.0, true},
        {Value(".5"), 0, 0, 0.5, false},
        {Value(12.7), 12, 12, 12.7, true},
        {Value(-12.7), -12, -12, -12.7, true},
        {Value(0.5), 0, 0, 0.5, true},
        {Value(1e300), INT_MAX, LLONG_MAX, 1e300, true},
        {Value(true), 1, 1, 1.0, true},
        {Value(false), 0, 0, 0.0, false},
        {Value(42), 42, 42, 42.0, true},
        {Value(std::int64_t{5000000000}), INT_MAX, 5000000000LL, 5000000000.0, true},
        {Value(), 0, 0, 0.0, false},
        {Value::null(), 0, 0, 0.0, false},
        {Value::arrayOf({1, 2}), 0, 0, 0.0, false},
        {Value::dictionaryOf({{"a", 1}}), 0, 0, 0.0, false},
    };
    for (const auto& c : cases) {
        // The rows have no names, so a failure is labelled with the value's description.
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.longLongValue(), c.longLongValue);
        EXPECT_EQ(c.value.integerValue(), c.longLongValue);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.doubleValue);
        EXPECT_EQ(c.value.boolValue(), c.boolValue);
    }
    EXPECT_FLOAT_EQ(Value("3.14159").floatValue(), 3.14159f);
}

TEST(ValueTest, DescriptionsFollowThePlatformForms) {
    // A value on its own is written bare, but inside a container a text that is not plain gets
    // quotes: 12.7 alone is 12.7, while 1.5 and -1 in a dictionary become "1.5" and "-1" because
    // of the dot and the minus sign. Data is grouped by four bytes, so six bytes give <0a1b2c3d
    // 4e5f>. Each level of nesting is indented by four more spaces.
    const std::pair<Value, std::string> cases[] = {
        {Value("text as is"), "text as is"},
        {Value(12), "12"},
        {Value(-7), "-7"},
        {Value(12.7), "12.7"},
        {Value(0.1), "0.1"},
        {Value(3.0), "3"},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(), "(null)"},
        {Value::null(), "<null>"},
        {Value::data({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}), "<0a1b2c3d 4e5f>"},
        {Value::data({}), "<>"},
        {Value::emptyArray(), "(\n)"},
        {Value::arrayOf({1, "a b"}), "(\n    1,\n    \"a b\"\n)"},
        {Value::dictionaryOf({{"name", "中文"}, {"n", 2}, {"d", 1.5}, {"neg", -1}, {"b", Value::data({1})}}),
         "{\n    name = \"中文\";\n    n = 2;\n    d = \"1.5\";\n    neg = \"-1\";\n    b = <01>;\n}"},
        {Value::dictionaryOf({{"list", Value::arrayOf({Value::null()})}}),
         "{\n    list = (\n        \"<null>\"\n    );\n}"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(value.description(), expected);
    }
}

// Bool, Integer and Double compare as numbers, but a number never equals a text. The large integer
// below is 2 to the 53rd plus 1, which a double cannot hold: converted, it would become
// 9007199254740992 and wrongly match.
TEST(ValueTest, EqualityIsDeepAndNumbersCompareByValue) {
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1.0));
    EXPECT_NE(Value(1), Value(1.5));
    EXPECT_NE(Value(1), Value("1"));
    // Absent means that there is no value, while null is a value that can be stored in a
    // container.
    EXPECT_NE(Value(), Value::null());
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value::null(), Value::null());
    // Large integers are not rounded through double.
    EXPECT_NE(Value(std::int64_t{9007199254740993}), Value(9007199254740992.0));
    EXPECT_EQ(Value::data({1, 2}), Value::data({1, 2}));
    EXPECT_NE(Value::data({1, 2}), Value::data({2, 1}));

    const Value a = Value::dictionaryOf({{"x", 1}, {"y", Value::arrayOf({"a", 2.0})}});
    // Differs from a in key order and in number kinds, 2 for 2.0 and true for 1, and must still be
    // equal.
    const Value b = Value::dictionaryOf({{"y", Value::arrayOf({"a", 2})}, {"x", true}});
    EXPECT_EQ(a, b);                                           // order of keys does not matter
    EXPECT_NE(Value::arrayOf({1, 2}), Value::arrayOf({2, 1})); // order of items does
    EXPECT_NE(a, Value::dictionaryOf({{"x", 1}}));
    // Same number of keys and same contents, but "z" in place of "y": comparing counts and values
    // alone would not be enough.
    EXPECT_NE(a, Value::dictionaryOf({{"x", 1}, {"z", Value::arrayOf({"a", 2})}}));
}

TEST(ValueTest, KindCheckedAccessorsAnswerEmptyOnMismatch) {
    const Value v = Value::dictionaryOf({
        {"pid", "not a dictionary"},
        {"name", "n"},
        {"count", 3},
        {"info", Value::dictionaryOf({{"k", "v"}})},
        {"list", Value::arrayOf({1, 2, 3})},
    });
    // "pid" exists but holds a text. The answer is absent and not an error, which is why the
    // chained text() on the next line gives an empty string.
    EXPECT_TRUE(v.dict("pid").isAbsent());
    EXPECT_EQ(v.dict("pid").text("anything"), "");
    EXPECT_EQ(v.text("count"), ""); // a number is not a text
    EXPECT_EQ(v.text("name"), "n");
    EXPECT_EQ(v.dict("info").text("k"), "v");
    EXPECT_TRUE(v.array("info").isAbsent());
    EXPECT_EQ(v.array("list").count(), 3u);
    EXPECT_TRUE(v.value("missing").isAbsent());
    EXPECT_TRUE(v.at(0).isAbsent()); // not an array
    EXPECT_EQ(v.array("list").at(2).intValue(), 3);
    // Three items have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_TRUE(v.array("list").at(3).isAbsent());
    EXPECT_TRUE(Value("text").value("k").isAbsent());
    EXPECT_TRUE(Value().items().empty());
    EXPECT_TRUE(Value(5).entries().empty());
    EXPECT_TRUE(Value(5).bytes().empty());

    int sum = 0;
    for (const auto& item : v.array("list")) { // iterating a temporary is safe
        sum += item.intValue();
    }
    EXPECT_EQ(sum, 6);
    // "name" holds a text, so array() answers absent and the loop body must not run even once.
    for (const auto& item : v.array("name")) {
        ADD_FAILURE() << item.description();
    }
}

TEST(ValueTest, DictionariesKeepInsertionOrderAndCopiesAreIndependent) {
    // Starts absent and becomes a dictionary with the first set.
    Value d;
    EXPECT_TRUE(d.set("z", 1));
    EXPECT_TRUE(d.set("a", 2));
    EXPECT_TRUE(d.set("m", 3));
    EXPECT_TRUE(d.set("a", 20)); // replaces in place
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(d.value("a").intValue(), 20);

    Value copy = d;
    // Changes made to the copy must not reach d, which is checked right after.
    copy.set("new", "x");
    copy.remove("z");
    EXPECT_EQ(d.count(), 3u);
    EXPECT_TRUE(d.hasKey("z"));
    EXPECT_EQ(copy.keys(), (std::vector<std::string>{"a", "m", "new"}));

    EXPECT_TRUE(d.set("m", Value())); // setting absent removes
    EXPECT_FALSE(d.hasKey("m"));

    Value text("t");
    // A value that already has another kind refuses set and append and keeps its contents. Only an
    // absent one turns into a container.
    EXPECT_FALSE(text.set("k", 1));
    EXPECT_FALSE(text.append(1));
    EXPECT_EQ(text.text(), "t");

    Value list;
    list.append(1);
    list.append("two");
    list.insert(0, 0.5);
    // An index past the end appends. The list is now 0.5, 1, "two", null, so the null is found at
    // index 3.
    list.insert(99, Value::null());
    EXPECT_EQ(list.count(), 4u);
    EXPECT_EQ(list.at(0).doubleValue(), 0.5);
    EXPECT_TRUE(list.at(3).isNull());
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_FALSE(list.removeAt(10));
    EXPECT_EQ(list.at(0).intValue(), 1);

    // A repeated key keeps its first place but takes the last value: k stays in front and holds 3.
    const Value dup = Value::dictionaryOf({{"k", 1}, {"j", 2}, {"k", 3}});
    EXPECT_EQ(dup.count(), 2u);
    EXPECT_EQ(dup.value("k").intValue(), 3);
    EXPECT_EQ(dup.keys().front(), "k");
    // An absent value for a repeated key removes the earlier entry, just as set does.
    EXPECT_EQ(Value::dictionaryOf({{"k", 1}, {"j", 2}, {"k", Value()}}).keys(), std::vector<std::string>{"j"});
}

// A type of the test's own, to be carried as an opaque object.
struct View {
    int tag = 7;
};

TEST(ValueTest, ObjectHandlesRoundTripByTypeAndNeverMixWithData) {
    auto view = std::make_shared<View>();
    Value info = Value::dictionaryOf({{"adView", Value::object(view)}});
    auto back = info.value("adView").as<View>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back.get(), view.get());
    // Asking for a type other than the stored one gives an empty pointer, not a reinterpreted one.
    EXPECT_FALSE(info.value("adView").as<std::string>());
    EXPECT_FALSE(Value("x").as<View>());
    EXPECT_TRUE(Value::object(std::shared_ptr<View>()).isAbsent());
    EXPECT_EQ(Value::object(view), Value::object(view));
    // Handles are equal when they point to the same object. These two views have the same contents
    // and still differ.
    EXPECT_NE(Value::object(view), Value::object(std::make_shared<View>()));
    EXPECT_EQ(info.value("adView").intValue(), 0);
}

TEST(ValueTest, ConstructorsPickTheRightKind) {
    EXPECT_EQ(Value(1).kind(), ValueKind::Integer);
    EXPECT_EQ(Value(1u).kind(), ValueKind::Integer);
    // The largest unsigned 64-bit number does not fit in a signed one, so it is kept as a Double
    // and does not wrap around to -1.
    EXPECT_EQ(Value(std::uint64_t{UINT64_MAX}).kind(), ValueKind::Double);
    EXPECT_EQ(Value(1.5f).kind(), ValueKind::Double);
    EXPECT_EQ(Value(true).kind(), ValueKind::Bool);
    EXPECT_EQ(Value("s").kind(), ValueKind::Text);
    EXPECT_EQ(Value(std::string("s")).kind(), ValueKind::Text);
    EXPECT_EQ(Value(std::string_view("s")).kind(), ValueKind::Text);
    // A null C string becomes absent, where building a std::string from it would be undefined.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).kind(), ValueKind::Absent);
    EXPECT_TRUE(Value(1).isNumber());
    EXPECT_TRUE(Value(false).isNumber());
    EXPECT_FALSE(Value("1").isNumber());
}

} // namespace
