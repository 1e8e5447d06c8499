/*
 * Pins the exact results of the text helpers: blank and empty tests, cuts and trims, escapes,
 * address rewriting, digests, versions and share texts. Most tests run a table of rows through one
 * function and print the input, so that a failure names its row. Functions that look alike are set
 * side by side to show where they differ. Two tests rely on state outside the call: the share
 * address needs its base set first, and text measuring needs a fixed measurer in place.
 */
#include "Utility/ExtensionNSString/StringExtensions.h"

#include "Utility/ExtensionNSString/Common.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ExtensionNSString/Share.h"
#include "Utility/ExtensionNSString/Version.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/uikit/TextMeasurer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(StringExtensionsTest, BlankAndEmptyTests) {
    // The two answers differ for values that are not texts. isBlankString is true for each of
    // them, whatever they hold, while isEmpty asks whether anything is held: data with one zero
    // byte is blank but not empty. For texts both agree, and "(null)" counts as nothing only in
    // that exact case.
    struct Case {
        ns::Value value;
        bool blank;
        bool empty;
    };
    const Case cases[] = {
        {ns::Value(), true, true},
        {ns::Value::null(), true, true},
        {ns::Value(0), true, false}, // a number is never a text, and never empty
        {ns::Value(""), true, true},
        {ns::Value(" \n\t"), true, true},
        {ns::Value("\u3000"), true, true}, // ideographic space
        {ns::Value("(null)"), true, true},
        {ns::Value("(NULL)"), false, false},
        {ns::Value("0"), false, false},
        {ns::Value("中"), false, false},
        {ns::Value("😀"), false, false},
        {ns::Value::data({}), true, true},
        {ns::Value::data({0}), true, false},
        {ns::Value::emptyArray(), true, true},
        {ns::Value::arrayOf({1}), true, false},
        {ns::Value::emptyDictionary(), true, true},
        {ns::Value::dictionaryOf({{"a", 1}}), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isBlankString(c.value), c.blank) << c.value.description();
        EXPECT_EQ(isEmpty(c.value), c.empty) << c.value.description();
    }
    // The cast gives the null pointer a C string type; a null one counts as blank.
    EXPECT_TRUE(isBlankString(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(isBlankString(" x "s));
}

TEST(StringExtensionsTest, SafeStringOfValues) {
    EXPECT_EQ(safeString(ns::Value::null()), "");
    EXPECT_EQ(safeString(ns::Value()), "");
    // isBlankString calls a number blank, yet safeString must still return its digits, so the
    // blank rule may be applied here to texts only.
    EXPECT_EQ(safeString(ns::Value(42)), "42");
    EXPECT_EQ(safeString(ns::Value(" ")), "");
    EXPECT_EQ(safeString(ns::Value("中文")), "中文");
}

TEST(StringExtensionsTest, MarkerCuts) {
    // Markers match in either case, and the text between them is trimmed. A marker that is not
    // found gives nullopt, which callers can tell from an empty text.
    EXPECT_EQ(subStringBeginEnd("<B>  粗体 </b>!", "<b>", "</B>"), "粗体");
    EXPECT_EQ(subStringBeginEnd("abc", "x", "c"), std::nullopt);
    EXPECT_EQ(subStringBeginEnd("abc", "a", "x"), std::nullopt);
    EXPECT_EQ(subStringBeginEnd("x]y[z", "[", "]"), std::nullopt); // end before begin
    EXPECT_EQ(subStringTrimEnd(" 名字 :张三", ":"), "名字");
    EXPECT_EQ(subStringTrimEnd("abc", ":"), std::nullopt);
    // Unlike the two cuts above, this one keeps the white space next to the marker.
    EXPECT_EQ(substringFromString("Name: 😀三", "NAME:"), " 😀三");
    EXPECT_EQ(substringToString("a😀bXc", "x"), "a😀b");
    EXPECT_EQ(substringToString("abc", "x"), std::nullopt);
    EXPECT_EQ(trim(" \n 中 文 \t"), "中 文");
}

TEST(StringExtensionsTest, SidedTrims) {
    // The test receives whole code points, so 中 is judged once and not byte by byte.
    const auto digits = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    // Trimming ends at the first character outside the set, so the 3 beyond 中 stays.
    EXPECT_EQ(stringByTrimmingLeadingCharactersInSet("12中3", digits), "中3");
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet("12中3", digits), "12中");
    EXPECT_EQ(stringByTrimmingLeadingCharactersInSet("123", digits), "");
    EXPECT_EQ(stringByTrimmingTrailingCharactersInSet("123", digits), "");
    EXPECT_EQ(stringByTrimmingLeadingWhitespaceAndNewlineCharacters("\u3000\n 文 "), "文 ");
    // U+2028, the line separator, is trimmed as a newline; the space on the other side stays.
    EXPECT_EQ(stringByTrimmingTrailingWhitespaceAndNewlineCharacters(" 文 \u2028"), " 文");
    EXPECT_EQ(stringByTrimmingLeadingAndTrailingWhitespaceAndNewlineCharacters(" \t😀 \n"), "😀");
}

TEST(StringExtensionsTest, NumbersAndContentTypes) {
    EXPECT_TRUE(isNumber("12"));
    EXPECT_TRUE(isNumber("3.50"));
    // A dot needs digits on both sides, and surrounding white space is not trimmed away.
    EXPECT_FALSE(isNumber("3."));
    EXPECT_FALSE(isNumber(".5"));
    EXPECT_FALSE(isNumber(" 12"));
    EXPECT_FALSE(isNumber("1a"));
    EXPECT_FALSE(isNumber(""));

    // The type has to match from the start in any case, and then the value must end or go on with
    // a semicolon, space, tab or slash. That is why text/htmlx and a trailing quote fail.
    struct Case {
        const char* value;
        const char* type;
        bool is;
    };
    const Case cases[] = {
        {"text/html", "text/html", true},
        {"TEXT/HTML; charset=utf-8", "text/html", true},
        {"text/html charset", "text/html", true},
        {"text/html\tx", "text/html", true},
        {"text/html/x", "text/html", true},
        {"text/htmlx", "text/html", false},
        {"text/html\"", "text/html", false},
        {"text/plain", "text/html", false},
        {"text", "text/html", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isHTTPContentType(c.value, c.type), c.is) << c.value;
    }
}

TEST(StringExtensionsTest, PercentEscapes) {
    // These escapers are not interchangeable. The slash shows it: this one,
    // encodedURLParameterString and the last call turn it into %2F, while the other three leave it
    // alone.
    EXPECT_EQ(URLEncodedString("a b&c=中/%"), "a%20b%26c%3D%E4%B8%AD%2F%25");
    EXPECT_EQ(encodedURLString("a?b=c&d+e/f"), "a%3Fb%3Dc%26d%2Be/f");
    EXPECT_EQ(encodedURLParameterString("a:/b,c"), "a%3A%2Fb%2Cc");
    EXPECT_EQ(URLEncodedStringWithCFStringEncoding("a b:c/d\n\"#"), "a%20b%3Ac%2Fd%0A%22%23");
    EXPECT_EQ(prp_URLEncodedFormStringUsingEncoding("a&b=c+d/e"), "a%26b%3Dc%2Bd/e");
    // The second argument adds characters to escape and the third exempts some. The colon is in
    // both lists and stays, so the exemption wins.
    EXPECT_EQ(prp_percentEscapedStringWithEncodingAdditionalCharactersIgnoredCharacters("a/b:c", "/:", ":"), "a%2Fb:c");
}

TEST(StringExtensionsTest, CacheKeyDropsChangingParameters) {
    // markid, pcode and version are removed together with their values, in any order, either as
    // /name/value in the path or as &name=value in the query. Other parameters keep their place.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/1/markid/55/pcode/9/version/2.1/b/2", "http://h/a/1/b/2"},
        {"http://h/d.php?mod=x&pcode=9&version=2.1&markid=7", "http://h/d.php?mod=x"},
        {"http://h/d.php?mod=x&version=2.1", "http://h/d.php?mod=x"},
        {"http://h/d.php?markid=7&a=1", "http://h/d.php?markid=7&a=1"}, // only the "&" form matches
        {"http://h/d.php?mod=x&id=中", "http://h/d.php?mod=x&id=中"},
        {"http://h/a/version/3", "http://h/a"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(subStringByRemoveMutableParams(in), out) << in;
    }
}

TEST(StringExtensionsTest, TimeParameterIsTheExactKey) {
    // Only the first key that is exactly tm gets the new value; a second one stays as it was, and
    // a bare tm gains its equals sign. Without such a key the pair is appended, after & if the
    // address already has ? or & pairs, otherwise after ?. A blank address gives an empty text.
    struct Case {
        const char* address;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/v.m3u8?a=1&tm=100&b=2", "200", "http://h/v.m3u8?a=1&tm=200&b=2"},
        {"http://h/v.m3u8?tm=1", "9", "http://h/v.m3u8?tm=9"},
        {"http://h/v.m3u8?tm=1&tm=2", "9", "http://h/v.m3u8?tm=9&tm=2"},
        {"http://h/v.m3u8?a=1&tm", "3", "http://h/v.m3u8?a=1&tm=3"},
        {"http://h/v.m3u8?a=1", "5", "http://h/v.m3u8?a=1&tm=5"},
        {"http://h/v.m3u8", "5", "http://h/v.m3u8?tm=5"},
        // A live address without "?" carries its pairs after "&": the time is one more of them.
        {"http://h/live/c1&format=1&expect=3", "5", "http://h/live/c1&format=1&expect=3&tm=5"},
        {"http://h/live/c1&tm=1&format=1", "5", "http://h/live/c1&tm=5&format=1"},
        // Neither the path nor a key merely holding "tm" is touched.
        {"http://h/utm.html?utm_source=x&atm=2&b=1", "5", "http://h/utm.html?utm_source=x&atm=2&b=1&tm=5"},
        {"http://h/tm/v?a=1&tm=7", "8", "http://h/tm/v?a=1&tm=8"},
        {"", "5", ""},
        {" \n", "5", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceTmStringTmValue(c.address, c.value), c.expected) << c.address;
    }
}

TEST(StringExtensionsTest, Md5StopsAtTheFirstZeroByte) {
    EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The digest covers only ab, although the string holds five bytes.
    EXPECT_EQ(md5("ab\0cd"s), md5("ab"));
}

TEST(StringExtensionsTest, Versions) {
    // Parts compare as numbers, so 10 is above 9; a comparison as texts would reverse this.
    EXPECT_EQ(versionCompareWith("5.10", "5.9"), 1);
    EXPECT_EQ(versionCompareWith("5.9", "5.10"), -1);
    EXPECT_EQ(versionCompareWith("2.1", "2.1"), 0);
    // The dots are dropped, then the digits are padded with zeros on the right or cut to the given
    // length: 5.2.2 becomes 522, then 52200.
    EXPECT_EQ(formatAdVersion("5.2.2", 5), "52200");
    EXPECT_EQ(formatAdVersion("1.2.3.4.5.6", 5), "12345");
    EXPECT_EQ(formatAdVersion("5", 3), "500");
    EXPECT_EQ(formatAdVersion("5.2", 0), "");
}

TEST(StringExtensionsTest, ShareMeasureCountsBytesOfUtf16) {
    EXPECT_EQ(charNumber("abc"), 3);
    EXPECT_EQ(charNumber("中文"), 4);
    EXPECT_EQ(charNumber("a中"), 3);
    EXPECT_EQ(charNumber("😀"), 3); // D83D DE00: one of its four bytes is zero
    EXPECT_EQ(charNumber(""), 0);

    // The limit uses the measure above, and a character that would exceed it is left out whole. In
    // "a😀b" the letter counts 1 and the emoji 3, so limit 3 keeps only "a" and limit 4 keeps both.
    // Zero or a negative limit means no cut.
    struct Case {
        const char* text;
        int limit;
        const char* expected;
    };
    const Case cases[] = {
        {"中文", 3, "中"},
        {"中文", 2, "中"},
        {"中文", 1, ""},
        {"中文", 4, "中文"},
        {"中文", 0, "中文"},
        {"中文", -1, "中文"},
        {"abc", 2, "ab"},
        {"a中b", 2, "a"},
        {"a中b", 3, "a中"},
        {"a中b", 4, "a中b"},
        // A character with a zero byte measures less: the prefix still stays within the limit, whole characters.
        {"一中", 1, "一"},
        {"一中", 2, "一"},
        {"一中", 3, "一中"},
        {"a😀b", 3, "a"},
        {"a😀b", 4, "a😀"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(subStringToCharNumNum(c.text, c.limit), c.expected) << c.text << " " << c.limit;
    }
}

TEST(StringExtensionsTest, ShareUrlUsesTheConfiguredBase) {
    setShareSiteBase("http://m.example.test");
    // The first argument becomes type and the second id, the reverse of their order in the
    // address.
    EXPECT_EQ(getShareUrlShareid("2", "99"), "http://m.example.test/share.php?id=99&type=2");
    setShareSiteBase("");
}

TEST(StringExtensionsTest, WrappedTextSize) {
    // The override lasts for this scope and makes the sizes independent of installed fonts.
    ns::ScopedOverride<ui::TextMeasurer> measurer(std::make_shared<ui::FixedTextMeasurer>());
    // ASCII is half the font size wide, a line 1.2 of it tall.
    EXPECT_EQ(getAutoSizeSizeWithFontWithWidth("abcd", 10, 100), (ui::Size{20, 12}));
    // Thirty CJK characters wrap into three full lines of 100.
    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += "中";
    }
    // Each character is 10 wide, so ten fit in a line, and three lines of 12 give 36.
    EXPECT_EQ(getAutoSizeSizeWithFontWithWidth(thirty, 10, 100), (ui::Size{100, 36}));
}

} // namespace
