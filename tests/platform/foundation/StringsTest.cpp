/*
 * Pins down the text helpers of ns: reading numbers, counting and cutting in UTF-16 units,
 * converting encodings, searching, comparing, handling paths, formatting and blanking values in
 * URLs. Most tests walk a table of inputs and expected results. Texts are stored as UTF-8 bytes
 * while many positions are UTF-16 units, so kMixed, 5 units but 9 bytes long, is the shared sample
 * that makes a mix-up of the two show.
 */
#include "platform/foundation/Strings.h"

#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// "a中😀b": 'a' 1 unit, 中 1 unit, 😀 2 units (a surrogate pair), 'b' 1 unit.
const std::string kMixed = "a中\xF0\x9F\x98\x80"
                           "b";

// Integers come from the longest leading run that reads as a number, after leading whitespace, and
// clamp when out of range: "2147483648" gives INT_MAX as an int but its exact value as a long
// long. The integer readings stop at an exponent, so "1e5" is 1 there and 100000 as a double.
TEST(StringsTest, ReadingsOfTexts) {
    struct Case {
        const char* text;
        int i;
        long long ll;
        double d;
        // Not the same as a nonzero number: "true", "T" and "y" are true although they read as 0,
        // and "0.5" is false although its double is not 0. Leading zeros are passed over, so
        // "00009" is true.
        bool b;
    };
    const Case cases[] = {
        {"01", 1, 1, 1, true},
        {"4 ", 4, 4, 4, true},
        {"12.5", 12, 12, 12.5, true},
        {"", 0, 0, 0, false},
        {"x1", 0, 0, 0, false},
        {"\t\n 42", 42, 42, 42, true},
        {"+7", 7, 7, 7, true},
        {"- 7", 0, 0, 0, false},
        {"2147483648", INT_MAX, 2147483648LL, 2147483648.0, true},
        {"-2147483649", INT_MIN, -2147483649LL, -2147483649.0, true},
        {"9223372036854775808", INT_MAX, LLONG_MAX, 9223372036854775808.0, true},
        {"-9223372036854775808", INT_MIN, LLONG_MIN, -9223372036854775808.0, true},
        {"1e5", 1, 1, 1e5, true},
        {"1e", 1, 1, 1, true},
        {"1e999", 1, 1, HUGE_VAL, true},
        {"true", 0, 0, 0, true},
        {"T", 0, 0, 0, true},
        {"y", 0, 0, 0, true},
        {"no", 0, 0, 0, false},
        {"0", 0, 0, 0, false},
        {"-0", 0, 0, 0, false},
        {"00009", 9, 9, 9, true},
        {"0.5", 0, 0, 0.5, false},
        {"中1", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::intValue(c.text), c.i);
        EXPECT_EQ(ns::longLongValue(c.text), c.ll);
        // "1e999" overflows to infinity, which this comparison accepts as equal to HUGE_VAL.
        EXPECT_DOUBLE_EQ(ns::doubleValue(c.text), c.d);
        EXPECT_EQ(ns::boolValue(c.text), c.b);
        // The value type reads texts with the same rules.
        EXPECT_EQ(ns::Value(c.text).intValue(), c.i);
        EXPECT_EQ(ns::Value(c.text).boolValue(), c.b);
    }
}

TEST(StringsTest, Utf16CountsAndCuts) {
    EXPECT_EQ(ns::utf16Length(""), 0u);
    EXPECT_EQ(ns::utf16Length("abc"), 3u);
    EXPECT_EQ(ns::utf16Length("中文"), 2u);
    EXPECT_EQ(ns::utf16Length(kMixed), 5u);
    EXPECT_EQ(ns::utf16Length("\xFF\xFE"), 2u); // invalid bytes count one each

    // Start and end round down separately. {3, 2} asks for units 3 to 5: the start moves back to 2
    // and the end stays at 5, so three units come back, not two. A location at or past the end
    // gives an empty text, and NotFound as the length takes all that is left.
    struct Cut {
        std::size_t location;
        std::size_t length;
        std::string expected;
    };
    const Cut cuts[] = {
        {0, 2, "a中"},
        {0, 3, "a中"}, // would split the pair: rounds down
        {0, 4, "a中\xF0\x9F\x98\x80"},
        {2, 2, "\xF0\x9F\x98\x80"},
        {3, 2,
         "\xF0\x9F\x98\x80"
         "b"}, // a start inside the pair rounds down too
        {4, 10, "b"},
        {5, 1, ""},
        {99, 1, ""},
        {1, ns::NotFound,
         "中\xF0\x9F\x98\x80"
         "b"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(testing::Message() << c.location << "+" << c.length);
        EXPECT_EQ(ns::utf16Substring(kMixed, c.location, c.length), c.expected);
    }
    // Cutting at any point and joining gives the text back.
    for (std::size_t n = 0; n <= 5; ++n) {
        // At n = 3, inside the emoji, the left part ends at unit 2 and the right part starts
        // there, so nothing is lost or doubled.
        EXPECT_EQ(ns::utf16Substring(kMixed, 0, n) + ns::utf16Substring(kMixed, n), kMixed);
    }
    // Takes a byte offset and a byte length but answers in units: 'a' and 中 fill 1 + 3 bytes, so
    // the emoji starts at byte 4 and unit 2.
    EXPECT_EQ(ns::utf16Range(kMixed, 4, 4), (ns::Range{2, 2})); // the emoji's bytes
    // The way back: unit 4 lies just past the pair, at byte 1 + 3 + 4 = 8.
    EXPECT_EQ(ns::utf8OffsetOfUtf16(kMixed, 4), 8u);
    EXPECT_EQ(ns::utf16OffsetOfUtf8(kMixed, 8), 4u);
    EXPECT_EQ(ns::utf16OffsetOfUtf8(kMixed, 2), 1u); // inside 中: rounds down
}

TEST(StringsTest, EncodingConverters) {
    // 中 is U+4E2D, so its low byte 2D comes first.
    EXPECT_EQ(ns::utf16LEBytes("a中"), (std::vector<std::uint8_t>{0x61, 0x00, 0x2D, 0x4E}));
    // 5 units of 2 bytes each; a byte order mark would make it 12.
    EXPECT_EQ(ns::utf16LEByteCount(kMixed), 10u);
    const auto bytes = ns::utf16LEBytes(kMixed);
    EXPECT_EQ(ns::fromUtf16LEBytes(bytes), kMixed);
    EXPECT_EQ(ns::fromUtf16(ns::toUtf16(kMixed)), kMixed);
    EXPECT_EQ(ns::fromUtf16(u"\xD800x"), "\xEF\xBF\xBDx"); // lone surrogate → U+FFFD
    EXPECT_TRUE(ns::isValidUtf8(kMixed));
    EXPECT_FALSE(ns::isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(ns::isValidUtf8("\xED\xA0\x80")); // encoded surrogate
    EXPECT_FALSE(ns::isValidUtf8("\xE4\xB8"));     // truncated
    EXPECT_EQ(ns::lowercase("ÀBC"), "àbc");
    // Uppercasing can change the number of characters, so offsets into the old text do not carry
    // over.
    EXPECT_EQ(ns::uppercase("straße"), "STRASSE");
}

// The sets differ only over newlines here. The text opens with U+3000, the ideographic space,
// which both remove; at the end trimWhitespace drops the space and stops at "\r". The space inside
// the text stays in both cases.
TEST(StringsTest, TrimsWithTwoSets) {
    const std::string text = "\xE3\x80\x80 \t中 文\n\r ";
    EXPECT_EQ(ns::trimWhitespace(text), "中 文\n\r");
    EXPECT_EQ(ns::trimWhitespaceAndNewlines(text), "中 文");
    EXPECT_EQ(ns::trimWhitespaceAndNewlines(" \n "), "");
    EXPECT_EQ(ns::trimWhitespace(""), "");
    EXPECT_EQ(ns::trimWhitespace("\nx\n"), "\nx\n");
}

// An empty search text matches nothing: find gives NotFound, contains and hasPrefix are false, and
// replaceAll returns the text unchanged. Found ranges are in UTF-16 units, so "b" in kMixed is at
// 4, not at byte 8.
TEST(StringsTest, SearchAndReplace) {
    EXPECT_EQ(ns::find(kMixed, "b"), (ns::Range{4, 1}));
    EXPECT_EQ(ns::find(kMixed, "z").location, ns::NotFound);
    EXPECT_EQ(ns::find(kMixed, "").location, ns::NotFound);
    EXPECT_EQ(ns::findCaseInsensitive("中ABC", "bc"), (ns::Range{2, 2}));
    EXPECT_EQ(ns::findCaseInsensitive("ÉCOLE", "école"), (ns::Range{0, 5}));
    EXPECT_TRUE(ns::hasPrefixCaseInsensitive("HTTP://x", "http://"));
    EXPECT_FALSE(ns::hasPrefixCaseInsensitive("ht", "http"));
    EXPECT_FALSE(ns::hasPrefix("abc", "")); // the platform's answer for an empty prefix
    EXPECT_TRUE(ns::hasSuffix("a.mp4", ".mp4"));
    EXPECT_TRUE(ns::contains("abc", "b"));
    EXPECT_FALSE(ns::contains("abc", ""));
    EXPECT_EQ(ns::replaceAll("a-b-c", "-", "+"), "a+b+c");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third has no partner.
    EXPECT_EQ(ns::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ns::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ns::replaceAllCaseInsensitive("Http://A/http", "HTTP", "x"), "x://A/x");
}

TEST(StringsTest, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    // An empty text gives one empty piece, not an empty list.
    EXPECT_EQ(ns::split("", ","), V{""});
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ns::split("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(ns::split(",a,", ","), (V{"", "a", ""}));
    EXPECT_EQ(ns::split("a||b", "||"), (V{"a", "b"}));
    EXPECT_EQ(ns::split("abc", ""), V{"abc"});
    EXPECT_EQ(ns::join({"a", "", "b"}, ","), "a,,b");
}

TEST(StringsTest, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        // Runs of digits compare by value, so "5.10" is above "5.9" because 10 > 9, while the
        // lexical order sees '1' before '9'. A result of 0 does not mean equal texts: "1.01" and
        // "1.1" tie.
        int numeric;
        int lexical;
    };
    const Case cases[] = {
        {"5.10", "5.9", 1, -1}, {"5.9", "5.10", -1, 1}, {"5.0", "5.0", 0, 0}, {"5.0.1", "5.0", 1, 1},
        {"1.01", "1.1", 0, -1}, {"", "", 0, 0},         {"", "1", -1, -1},    {"a2", "a10", -1, 1},
        {"7.0", "6.1.3", 1, 1}, {"abc", "abd", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(ns::compareNumeric(c.a, c.b), c.numeric);
        EXPECT_EQ(ns::compare(c.a, c.b), c.lexical);
    }
    // By UTF-16 units: an emoji (surrogates D83D..) sorts before U+FF01.
    EXPECT_EQ(ns::compare("\xF0\x9F\x98\x80", "\xEF\xBC\x81"), -1);
    EXPECT_EQ(ns::compareCaseInsensitive("ABC", "abc"), 0);
    EXPECT_TRUE(ns::equalsCaseInsensitive("Token", "TOKEN"));
}

// A trailing slash is ignored, so "/a/b/" has the last component "b". Only a dot inside the last
// component starts an extension, and not when it is the first character: "dir.d/file" and
// ".hidden" have none. Only the last extension counts, so "a.tar.gz" loses just "gz".
TEST(StringsTest, PathFunctions) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"/a/b.txt", "b.txt", "/a", "txt", "/a/b"},
        {"/a/b/", "b", "/a", "", "/a/b"},
        {"a", "a", "", "", "a"},
        {"/", "/", "/", "", "/"},
        {"/a", "a", "/", "", "/a"},
        {"", "", "", "", ""},
        {"dir.d/file", "file", "dir.d", "", "dir.d/file"},
        {"/x/.hidden", ".hidden", "/x", "", "/x/.hidden"},
        {"视频/电影.mp4", "电影.mp4", "视频", "mp4", "视频/电影"},
        {"a.tar.gz", "a.tar.gz", "", "gz", "a.tar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ns::lastPathComponent(c.path), c.last);
        EXPECT_EQ(ns::deletingLastPathComponent(c.path), c.parent);
        EXPECT_EQ(ns::pathExtension(c.path), c.extension);
        EXPECT_EQ(ns::deletingPathExtension(c.path), c.withoutExtension);
    }
    EXPECT_EQ(ns::appendPathComponent("a", "b"), "a/b");
    // Slashes on both sides of the joint collapse into one.
    EXPECT_EQ(ns::appendPathComponent("a/", "/b"), "a/b");
    EXPECT_EQ(ns::appendPathComponent("/", "b"), "/b");
    EXPECT_EQ(ns::appendPathComponent("", "b"), "b");
    EXPECT_EQ(ns::appendPathComponent("/a", ""), "/a");
    EXPECT_EQ(ns::appendPathExtension("/a/b", "png"), "/a/b.png");
}

TEST(StringsTest, FormatWithPrintfConversionsAndValues) {
    const ns::Value v = ns::Value::dictionaryOf({{"k", 1}});
    EXPECT_EQ(ns::format("%d-%i-%u", -3, 4, 5u), "-3-4-5");
    // 2.5 lies exactly between two integers and rounds to the even one, 2.
    EXPECT_EQ(ns::format("%05.2f|%.0f|%g", 3.14159, 2.5, 0.0001), "03.14|2|0.0001");
    EXPECT_EQ(ns::format("%x %X %#o", 255, 255, 8), "ff FF 010");
    EXPECT_EQ(ns::format("%x", -1), "ffffffff");
    EXPECT_EQ(ns::format("%lld %ld %zu %lu", 1LL << 40, -2L, std::size_t{7}, 9ul), "1099511627776 -2 7 9");
    EXPECT_EQ(ns::format("%@ %@ %@ %@", "text", 12.7, true, ns::Value()), "text 12.7 1 (null)");
    EXPECT_EQ(ns::format("%@", v), v.description());
    EXPECT_EQ(ns::format("%s=%@", std::string("a"), ns::Value("b")), "a=b");
    EXPECT_EQ(ns::format("100%% %c", 'x'), "100% x");
    EXPECT_EQ(ns::format("%2$@ %1$@", "a", "b"), "b a");
    // Width counts characters, not bytes: "中文" has 6 bytes yet gets 3 spaces to fill 5 places. The
    // "*" uses up an argument of its own, here 3, before the value 1.
    EXPECT_EQ(ns::format("[%5s][%-4d][%*d]", "中文", 7, 3, 1), "[   中文][7   ][  1]");
    EXPECT_EQ(ns::format("%.2@", "中文字"), "中文");
    EXPECT_EQ(ns::format("%d and %d", 1), "1 and "); // a missing argument formats as nothing
    EXPECT_EQ(ns::format("50%"), "50%");
    // The value is converted to suit the conversion, so 3.9 is cut to 3 rather than having its
    // bits read as an int.
    EXPECT_EQ(ns::format("%d", 3.9), "3");
    EXPECT_EQ(ns::format("no args"), "no args");
    enum class Mode { A = 3 };
    EXPECT_EQ(ns::format("%d", Mode::A), "3");
}

// Unlike format, which prints nothing for a missing argument, a specifier without a value stays in
// the text as written. Surplus values are dropped, and "%%" becomes "%" even when there are no
// values at all.
TEST(StringsTest, FillPlaceholdersLeavesUnfilledSpecifiersAsText) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"恭喜获得%@天会员", {"7"}, "恭喜获得7天会员"},
        {"%@ and %@", {"a"}, "a and %@"},
        {"%d%% off, %s", {}, "%d% off, %s"},
        {"剩余%d次", {"3"}, "剩余3次"},
        {"%2$@-%1$@-%3$@", {"x", "y"}, "y-x-%3$@"},
        {"100% sure", {}, "100% sure"}, // "% s" is a conversion, left as written without arguments
        {"trailing %", {"x"}, "trailing %"},
        {"%@%@%@", {"1", "2", "3", "4"}, "123"},
        // each value fills one conversion at most
        {"%1$@ %1$@ %1$@", {"v"}, "v %1$@ %1$@"},
        {"%2$@%1$@%2$@%@", {"a", "b"}, "ba%2$@%@"},
        {"%@ %1$@", {"a"}, "a %1$@"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The values are strings, so the "%d" row also shows that a text can fill a numeric
        // conversion.
        std::vector<ns::FormatArg> args(c.args.begin(), c.args.end());
        EXPECT_EQ(ns::fillPlaceholders(c.text, args), c.expected);
    }
    EXPECT_EQ(ns::fillPlaceholders("第%d集", {12}), "第12集");

    // A hostile text cannot grow without bound: a wide value repeated fills once; a long text is cut between
    // characters.
    std::string wide;
    std::string rest;
    for (int i = 0; i < 1000; ++i) {
        wide += "%1$1000@";
        // Skips the first round, so rest holds the 999 specifiers that must remain once the first
        // has taken the only value.
        rest += i == 0 ? "" : "%1$1000@";
    }
    EXPECT_EQ(ns::fillPlaceholders(wide, {"x"}), std::string(999, ' ') + "x" + rest);
    // The text already exceeds the limit before the field is filled. The characters around the cut
    // take one byte each, so the result can end exactly on the limit.
    const std::string filled =
        ns::fillPlaceholders("%99999@" + std::string(ns::kMaxFilledTextBytes, 'y') + "中", {"a"});
    EXPECT_EQ(filled.size(), ns::kMaxFilledTextBytes);
    // One byte is left and 中 needs three, so it is dropped whole. The "z" after it would fit, but
    // the text ends at the cut.
    EXPECT_EQ(ns::fillPlaceholders(std::string(ns::kMaxFilledTextBytes - 1, 'y') + "中z", {}).size(),
              ns::kMaxFilledTextBytes - 1);
}

// Keys match as whole names in any letter case, so "TOKEN" is blanked while "monkey" and "tkx" are
// not. Only the value goes; the key and its delimiters stay, so the shape of the URL can still be
// read. In a path the segment after a key is its value: in "/ctl/feedback/act/" the word
// "feedback" is the value of "ctl", so "act" survives.
TEST(StringsTest, RedactURLBlanksSecretValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/p?a=1&tk=SECRET&b=2", "http://h/p?a=1&tk=&b=2"},
        {"http://h/p?token=x&sso_tk=y&key=z", "http://h/p?token=&sso_tk=&key="},
        {"https://h/?oauth_token=o&access_token=a#frag", "https://h/?oauth_token=&access_token=#frag"},
        {"sign=abc&password=p&oldpwd=o&newpwd=n&dev_token=d&devid=i",
         "sign=&password=&oldpwd=&newpwd=&dev_token=&devid="},
        {"http://h/?monkey=1&tkx=2&xtk=3", "http://h/?monkey=1&tkx=2&xtk=3"},
        {"http://h/?TOKEN=abc", "http://h/?TOKEN="},
        {"no query", "no query"},
        {"", ""},
        // Identifiers as path segments, as the service's paths carry them.
        {"http://h/android/mod/minfo/devid/ABC-123/uid/7/", "http://h/android/mod/minfo/devid//uid//"},
        {"http://h/a/dev_id/x1/uuid/u2?b=1", "http://h/a/dev_id//uuid/?b=1"},
        {"http://h/a/sso_tk/T0K3N", "http://h/a/sso_tk/"},
        {"GET http://h/a/DEVID/abc 200", "GET http://h/a/DEVID/ 200"},
        {"http://h/devices/devid", "http://h/devices/devid"}, // a key without a value
        {"http://h/mydevid/abc/", "http://h/mydevid/abc/"},   // another name
        // Who the user is and what a problem report says; a route named like a key keeps its place.
        {"http://h/mod/mob/ctl/cloud/act/get/uid/7002/sso_tk/t/", "http://h/mod/mob/ctl/cloud/act/get/uid//sso_tk//"},
        {"http://h/mod/mob/ctl/feedback/act/index/feedback/%E5%8D%A1/mobile/13800138000/",
         "http://h/mod/mob/ctl/feedback/act/index/feedback//mobile//"},
        {"http://h/?ctl=feedback&feedback=text&mobile=138&uid=7", "http://h/?ctl=feedback&feedback=&mobile=&uid="},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ns::redactURL(in), out);
    }
}

} // namespace
