/*
 * Checks how values are read out of loosely typed dictionaries, as parsed service answers tend to
 * be. The typed getters fall back to the caller's default when a key is missing or null, or when
 * the container is no dictionary. The safe readers have no default: one gives an empty text, the
 * chain walker an absent value.
 */
#include "Utility/Additions/DictionaryAdditions.h"

#include <gtest/gtest.h>

namespace {

// Shared by the getter tests. Some numbers are held as texts on purpose, so the getters have to
// convert them.
const ns::Value kDict = ns::Value::dictionaryOf({
    {"yes", true},
    {"null", ns::Value::null()},
    {"int", "42"},
    {"long", "9000000000"},
    {"number", 5},
    {"twitter", "Tue Mar 05 14:03:09 +0800 2013"},
    {"rfc", "Tue, 05 Mar 2013 06:03:09 +0000"},
    {"bad", "nope"},
});

TEST(DictionaryAdditionsTest, TypedReadingsWithDefaults) {
    EXPECT_TRUE(getBoolValueForKeyDefaultValue(kDict, "missing", true));
    EXPECT_TRUE(getBoolValueForKeyDefaultValue(kDict, "null", true));
    EXPECT_TRUE(getBoolValueForKeyDefaultValue(kDict, "yes", false));
    EXPECT_EQ(getIntValueForKeyDefaultValue(kDict, "int", 0), 42);
    EXPECT_EQ(getIntValueForKeyDefaultValue(kDict, "null", 7), 7);
    // 9000000000 is above 2147483647, the largest 32-bit signed value, so a reading that went
    // through int would not survive.
    EXPECT_EQ(getLongLongValueValueForKeyDefaultValue(kDict, "long", 0), 9000000000LL);
    EXPECT_EQ(getStringValueForKeyDefaultValue(kDict, "number", "x"), ns::Value(5)); // not turned into text
    EXPECT_EQ(getStringValueForKeyDefaultValue(kDict, "null", "x"), ns::Value("x"));
    EXPECT_EQ(getIntValueForKeyDefaultValue(ns::Value("not a dictionary"), "int", 3), 3);
}

TEST(DictionaryAdditionsTest, DateTextsInBothForms) {
    // Both texts name the same instant: 14:03:09 at +0800 is 06:03:09 UTC. An offset that was
    // ignored would shift the first result by 28800 seconds.
    EXPECT_EQ(getTimeValueForKeyDefaultValue(kDict, "twitter", 0), 1362463389);
    EXPECT_EQ(getTimeValueForKeyDefaultValue(kDict, "rfc", 0), 1362463389);
    EXPECT_EQ(getTimeValueForKeyDefaultValue(kDict, "bad", 7), 7);
    EXPECT_EQ(getTimeValueForKeyDefaultValue(kDict, "null", 7), 7);
    EXPECT_EQ(getTimeValueForKeyDefaultValue(kDict, "missing", 7), 7);
}

TEST(DictionaryAdditionsTest, SafeValueForKey) {
    EXPECT_EQ(safeValueForKey(ns::Value::emptyDictionary(), "a"), "");
    EXPECT_EQ(safeValueForKey(kDict, "null"), "");
    // A text of blanks counts as nothing, like a null or a missing key. Numbers do become text
    // here, unlike in the string getter above.
    EXPECT_EQ(safeValueForKey(ns::Value::dictionaryOf({{"a", "  "}}), "a"), "");
    EXPECT_EQ(safeValueForKey(kDict, "number"), "5");
    EXPECT_EQ(safeValueForKey(kDict, "int"), "42");
}

// Builds one step of a chain: the key to follow and the kind of value expected under it.
ns::Value step(const char* type, const char* key) {
    return ns::Value::dictionaryOf({{"type", type}, {"value", key}});
}

// Each step's result is the place where the next step looks. An array step in the middle goes on
// into the list's element, so data, list, name reaches 剧; as the last step it returns the whole
// list. A text step turns the number 3 into "3". A wrong kind, a missing key or an empty result
// ends the walk with an absent value.
TEST(DictionaryAdditionsTest, KeyChainWalksNestedValues) {
    const ns::Value root = ns::Value::dictionaryOf({
        {"data", ns::Value::dictionaryOf({
                     {"list", ns::Value::arrayOf({ns::Value::dictionaryOf({{"name", "剧"}, {"n", 3}})})},
                     {"none", ns::Value::emptyArray()},
                     {"text", "x"},
                 })},
    });
    struct Case {
        ns::Value steps;
        ns::Value expected;
    };
    const Case cases[] = {
        {ns::Value::arrayOf({step("dictionary", "data"), step("array", "list"), step("text", "name")}), "剧"},
        {ns::Value::arrayOf({step("dictionary", "data"), step("array", "list"), step("text", "n")}), "3"},
        {ns::Value::arrayOf({step("dictionary", "data"), step("text", "text")}), "x"},
        {ns::Value::arrayOf({step("dictionary", "data"), step("array", "list")}),
         ns::Value::arrayOf({ns::Value::dictionaryOf({{"name", "剧"}, {"n", 3}})})},
        {ns::Value::arrayOf({step("dictionary", "data"), step("array", "none"), step("text", "name")}), {}},
        {ns::Value::arrayOf({step("array", "data")}), {}},         // wrong kind
        {ns::Value::arrayOf({step("dictionary", "missing")}), {}}, // absent
        {ns::Value::arrayOf({step(" ", "data")}), {}},             // blank type
        {ns::Value::arrayOf({step("dictionary", "data"), step("dictionary", "text")}), {}},
        {ns::Value::arrayOf({step("dictionary", "data"), step("array", "none")}), {}}, // empty result
        {ns::Value::emptyArray(), {}},
        {ns::Value(), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safeValueForKeyChain(root, c.steps), c.expected) << c.steps.description();
    }
    // A chain that works on the full root must give an absent value on an empty one, not an empty
    // text.
    EXPECT_TRUE(safeValueForKeyChain(ns::Value::emptyDictionary(), cases[0].steps).isAbsent());
}

} // namespace
