/*
 * Runs the regular expression wrapper over tables of texts and patterns: searching, whole
 * matching, replacing, and reading ranges and groups. Text goes in as UTF-8, while ranges count
 * UTF-16 units. An invalid pattern raises nothing: it fails to match, leaves the text unchanged,
 * or yields no compiled expression.
 */
#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

using ns::RegularExpression;

namespace {

TEST(RegularExpressionTest, MatchAnywhereAndWhole) {
    struct Case {
        const char* text;
        const char* pattern;
        bool anywhere;
        bool whole;
    };
    // Each row is tried both ways. "138001380001" has 12 digits and the pattern takes 11, so only
    // the anchors make the search fail too; "^https?://" is found in the address but covers just
    // its start, so the whole match fails.
    const Case cases[] = {
        {"abc123", "\\d+", true, false},
        {"13800138000", "1[3-9]\\d{9}", true, true},
        {"138001380001", "^1[3-9]\\d{9}$", false, false},
        {"http://a.com/x", "^https?://", true, false},
        {"ftp://a.com", "^https?://", false, false},
        {"中文abc", "\\w+", true, true}, // ICU's \w covers CJK
        {"", "a*", true, true},
        {"", "a+", false, false},
        {"12.5", "^\\d+(\\.\\d+)?$", true, true},
        {"12.", "^\\d+(\\.\\d+)?$", false, false},
        {"abc", "(", false, false}, // an invalid pattern never matches
        {"\xff\xfe", "x", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " ~ " << c.pattern);
        EXPECT_EQ(RegularExpression::isMatchedBy(c.text, c.pattern), c.anywhere);
        EXPECT_EQ(RegularExpression::matchesWhole(c.text, c.pattern), c.whole);
    }
}

TEST(RegularExpressionTest, ReplaceAllWithUnicodeWordClasses) {
    // In a replacement, $1 inserts a group and a backslash makes the next character literal, so
    // \$$1 turns "5" into "$5". $9 names a group the pattern lacks.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"中文 a-b.c", "\\W", "_", "中文_a_b_c"},
        {"电影·2013", "\\W", "_", "电影_2013"},
        {"2013-05-01", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1", "01/05/2013"},
        {"a1b22c", "\\d", "", "abc"},
        {"price 5", "(\\d)", "\\$$1", "price $5"},
        {"keep", "(", "x", "keep"},  // invalid pattern: text unchanged
        {"keep", "e", "$9", "keep"}, // invalid replacement: text unchanged
        {"😀x😀", "x", "y", "😀y😀"},
    };
    for (const auto& [text, pattern, replacement, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RegularExpression::replaceAll(text, pattern, replacement), expected);
    }
}

TEST(RegularExpressionTest, MatchesReportUtf16RangesAndGroups) {
    // The emoji takes two UTF-16 units and the Chinese character one, so "abc" starts at 3,
    // although seven UTF-8 bytes precede it.
    EXPECT_EQ(RegularExpression::rangeOfFirstMatch("😀中abc", "abc"), (ns::Range{3, 3}));
    EXPECT_EQ(RegularExpression::rangeOfFirstMatch("abc", "z").location, ns::NotFound);
    EXPECT_EQ(RegularExpression::firstMatch("v=12&w=34", "\\d+"), "12");
    EXPECT_FALSE(RegularExpression::firstMatch("none", "\\d+"));
    // Entry 0 is the whole match and the groups follow it; without a match the list is empty.
    EXPECT_EQ(RegularExpression::captures("id=42&name=片名", "id=(\\d+)&name=(\\w+)"),
              (std::vector<std::string>{"id=42&name=片名", "42", "片名"}));
    EXPECT_TRUE(RegularExpression::captures("x", "(\\d)").empty());

    const auto re = RegularExpression::compile("(a)|(b)");
    ASSERT_TRUE(re);
    const auto m = re->firstMatch("中b");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->range, (ns::Range{1, 1}));
    EXPECT_EQ(m->groups, (std::vector<std::string>{"b", "", "b"}));
    // Group 1 took no part in the match. The missing range tells that apart from a group that
    // matched no characters.
    EXPECT_EQ(m->groupRanges[1].location, ns::NotFound);
    EXPECT_EQ(re->allMatches("abba").size(), 4u);
    EXPECT_FALSE(RegularExpression::compile("[unclosed"));
}

TEST(RegularExpressionTest, CaseInsensitiveCompile) {
    const auto re = RegularExpression::compile("^m3u8$", true);
    ASSERT_TRUE(re);
    EXPECT_TRUE(re->matchesWhole("M3U8"));
    // The static form takes no flag here and distinguishes case, so the same pattern rejects the
    // upper-case text.
    EXPECT_FALSE(RegularExpression::matchesWhole("M3U8", "^m3u8$"));
    EXPECT_EQ(re->pattern(), "^m3u8$");
}

} // namespace
