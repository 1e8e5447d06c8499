/*
 * Checks free string helpers against literal inputs and exact results, from identifiers and query
 * strings to digests and date labels. HTML escaping is also checked as a round trip. The tests do
 * not depend on each other, but the date test changes the default time zone and must put it back.
 */
#include "Utility/Additions/StringAdditions.h"

#include "Utility/Additions/DataAdditions.h"
#include "Utility/Additions/DateUtilities.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/TimeZone.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(StringAdditionsTest, GuidsAndWhiteSpace) {
    const std::string a = generateGuid();
    // The whole text has to match, so lower-case digits or surrounding braces would fail.
    EXPECT_TRUE(ns::RegularExpression::matchesWhole(a, "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))
        << a;
    EXPECT_NE(a, generateGuid());

    EXPECT_TRUE(isWhitespaceAndNewlines(""));
    EXPECT_TRUE(isWhitespaceAndNewlines(" \n\u3000"));
    EXPECT_FALSE(isWhitespaceAndNewlines(" a"));
    EXPECT_TRUE(isEmptyOrWhitespace(""));
    EXPECT_TRUE(isEmptyOrWhitespace(" \t"));
    EXPECT_FALSE(isEmptyOrWhitespace(" \n")); // newlines are not white space here
}

TEST(StringAdditionsTest, QueryStringToDictionary) {
    // Pairs split at both & and ;. Empty pieces vanish, as do d, which has no equals sign, and
    // e=1=2, which has two. White space before f is trimmed, and the later a=9 replaces a=1.
    const ns::Value d = queryDictionaryUsingEncoding("a=1&b=%E4%B8%AD;c=x%20y&&;d&e=1=2& \nf=3&a=9");
    EXPECT_EQ(d, ns::Value::dictionaryOf({{"a", "9"}, {"b", "中"}, {"c", "x y"}, {"f", "3"}}));
    // A value that cannot be unescaped removes the earlier entry of its key.
    EXPECT_EQ(queryDictionaryUsingEncoding("a=1&a=%ZZ&b=2"), ns::Value::dictionaryOf({{"b", "2"}}));
    EXPECT_EQ(queryDictionaryUsingEncoding(""), ns::Value::emptyDictionary());
}

TEST(StringAdditionsTest, DictionaryToQueryString) {
    const ns::Value d = ns::Value::dictionaryOf({{"a", 1}, {"b", "x=y?z&中"}});
    // The first pair is joined with ? if the address has none, otherwise with &. An empty
    // dictionary still adds the ?.
    EXPECT_EQ(stringByAddingQueryDictionary("http://h/p", d), "http://h/p?a=1&b=x%3Dy%3Fz&中");
    EXPECT_EQ(stringByAddingQueryDictionary("http://h/p?z=0", ns::Value::dictionaryOf({{"a", "1"}})),
              "http://h/p?z=0&a=1");
    EXPECT_EQ(stringByAddingQueryDictionary("http://h/p", ns::Value::emptyDictionary()), "http://h/p?");
}

TEST(StringAdditionsTest, AlphaVersions) {
    // A release ranks above its own alphas, and the numbers after the a compare as integers, so
    // a10 follows a9.
    EXPECT_EQ(versionStringCompare("1.0", "1.0a2"), 1);
    EXPECT_EQ(versionStringCompare("1.0a2", "1.0"), -1);
    EXPECT_EQ(versionStringCompare("1.0a2", "1.0a3"), -1);
    EXPECT_EQ(versionStringCompare("1.0a10", "1.0a9"), 1);
    EXPECT_EQ(versionStringCompare("1.0", "1.0"), 0);
    EXPECT_EQ(versionStringCompare("1.10", "1.9"), -1); // the heads compare as texts
}

TEST(StringAdditionsTest, UriComponentsBase64AndDigests) {
    EXPECT_EQ(encodeAsURIComponent("a-b_c.d~e 中"), "a-b_c%2Ed%7Ee%20%E4%B8%AD");
    EXPECT_EQ(base64encode("中文"), "5Lit5paH");
    EXPECT_EQ(base64encode(""), "");
    // The s suffix keeps the zero byte inside the string. base64encode stops there and encodes
    // only ab, whereas md5Hash below reads past it.
    EXPECT_EQ(base64encode("ab\0cd"s), "YWI=");
    EXPECT_EQ(md5Hash("abc"), md5("abc"));
    EXPECT_EQ(md5Hash("ab\0cd"s), "5d622b3d4d8cc07754fd386e7f29326e");
    const std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(md5Hash(std::span<const std::uint8_t>(bytes)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(StringAdditionsTest, HtmlEntities) {
    const char* texts[] = {"<a href=\"x\">Tom & 'Jerry'</a>", "&amp;lt;", "中文 & 😀", ""};
    for (const char* text : texts) {
        EXPECT_EQ(unescapeHTML(escapeHTML(text)), text);
    }
    EXPECT_EQ(escapeHTML("<'\"&>"), "&lt;'&quot;&amp;&gt;");
    // Decoding is a single pass: the < that a second pass would produce must not appear.
    EXPECT_EQ(unescapeHTML("&amp;lt; &unknown; &"), "&lt; &unknown; &");
    EXPECT_EQ(unescapeHTML("&lt;&gt;&quot;&apos;"), "<>\"&apos;");
}

TEST(StringAdditionsTest, LocalizedInformationValue) {
    EXPECT_EQ(localizedString("CFBundleVersion"), ns::Value(ns::Bundle::shared()->version()));
    EXPECT_TRUE(localizedString("NoSuchKey").isAbsent());
}

TEST(StringAdditionsTest, DateLabelWithWeekday) {
    // The default zone outlives this test. A failed EXPECT does not return, so the reset below is
    // still reached.
    ns::TimeZone::setDefault(*ns::TimeZone::named("Asia/Shanghai"));
    // 2013-03-05 06:03:09 UTC is a Tuesday in Shanghai; 2013-03-09 20:00 UTC is Sunday there.
    EXPECT_EQ(getFormatWithDate(ns::Date::fromSecondsSince1970(1362463389)), "03月05日(周二)");
    EXPECT_EQ(getFormatWithDate(ns::Date::fromSecondsSince1970(1362859200)), "03月10日(周日)");
    ns::TimeZone::resetDefault();
}

} // namespace
