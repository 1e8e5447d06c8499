/*
 * Pins down percent-escaping, URL parsing, reference resolution and query strings in ns. The
 * escaping tests send the same sample, kMixed, through functions that differ in which characters
 * they escape, so their expected texts can be compared side by side. The parsing tests expect an
 * empty optional, not a partly filled URL, for text that is refused. Round trips tie unescape to
 * escapeUnreserved and parseQuery to buildQuery.
 */
#include "platform/foundation/URL.h"

#include "platform/foundation/Strings.h"

#include <gtest/gtest.h>

namespace {

// Mixes delimiters, unreserved marks, a space, a "%" that starts no valid escape and a three-byte
// character, so each escaping rule has something to act on or to leave alone.
const std::string kMixed = "a b/c?d=e&f+g#h:i@j!k'l(m)n*o;p$q,r[s]t~u-v_w.x%y中";

struct EscapeCase {
    std::string input;
    std::string expected;
};

// Takes a plain function pointer, so the function must have exactly this signature; one with a
// further defaulted parameter would not convert.
void walk(std::string (*escape)(std::string_view), const std::vector<EscapeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(escape(c.input), c.expected);
    }
}

// A "%" passes through unchanged, so escapes already in the text are not escaped a second time.
TEST(URLTest, WholeURLEscapingKeepsReservedCharacters) {
    walk(ns::escapeURL, {
                            {kMixed, "a%20b/c?d=e&f+g#h:i@j!k'l(m)n*o;p$q,r[s]t~u-v_w.x%y%E4%B8%AD"},
                            {"/list?name=电影&page=1", "/list?name=%E7%94%B5%E5%BD%B1&page=1"},
                            {"<>\"{}|\\^`", "%3C%3E%22%7B%7D%7C%5C%5E%60"},
                            {"\t\n\x7f", "%09%0A%7F"},
                            {"", ""},
                        });
}

// Meant for a single value: "offline=0&pay=1" comes out without a bare "=" or "&", so it cannot
// split the query it is put into.
TEST(URLTest, ParameterEscapingAlsoEscapesDelimiters) {
    walk(ns::encodedURLParameterString,
         {
             {kMixed,
              "a%20b%2Fc%3Fd%3De%26f%2Bg%23h%3Ai%40j%21k%27l%28m%29n%2Ao%3Bp%24q%2Cr%5Bs%5Dt~u-v_w.x%25y%E4%B8%AD"},
             {"offline=0&pay=1", "offline%3D0%26pay%3D1"},
             {"50%&x", "50%25%26x"}, // a value's own "%" cannot read as an escape
             {"http://h/p?x=1", "http%3A%2F%2Fh%2Fp%3Fx%3D1"},
         });
}

// Stands between the two above: "?", "=", "&", "+" and "%" are escaped, while "/", "#", ":" and
// "@" stay.
TEST(URLTest, URLStringEscapingAlsoEscapesQueryDelimiters) {
    walk(ns::encodedURLString, {
                                   {kMixed, "a%20b/c%3Fd%3De%26f%2Bg#h:i@j!k'l(m)n*o;p$q,r[s]t~u-v_w.x%25y%E4%B8%AD"},
                                   {"a+b=c", "a%2Bb%3Dc"},
                                   {"50%&x", "50%25%26x"},
                               });
}

// Escaping twice changes the text again, since the "%" of "%20" becomes "%25" and gives "%2520".
TEST(URLTest, FullSetEscapingEscapesPercentToo) {
    walk(ns::urlEncodedString,
         {
             {kMixed,
              "a%20b%2Fc%3Fd%3De%26f%2Bg%23h%3Ai%40j%21k%27l%28m%29n%2Ao%3Bp%24q%2Cr%5Bs%5Dt~u-v_w.x%25y%E4%B8%AD"},
             {"100%", "100%25"},
         });
}

TEST(URLTest, FormAndUnreservedEscaping) {
    // Differs from encodedURLString on this sample in leaving "?" and "%" as they are.
    walk(ns::formEncodedString, {
                                    {kMixed, "a%20b/c?d%3De%26f%2Bg#h:i@j!k'l(m)n*o;p$q,r[s]t~u-v_w.x%y%E4%B8%AD"},
                                });
    walk(ns::escapeUnreserved, {
                                   {kMixed, "a%20b%2Fc%3Fd%3De%26f%2Bg%23h%3Ai%40j%21k%27l%28m%29n%2Ao%3Bp%24q%2Cr%5Bs%"
                                            "5Dt~u-v_w.x%25y%E4%B8%AD"},
                                   {"AZaz09-._~", "AZaz09-._~"},
                               });
    // Characters to leave alone win over the extra set.
    EXPECT_EQ(ns::percentEscape("a&b=c", "&=", "="), "a%26b=c");
    // A multi-byte character in the extra set becomes one escape per byte.
    EXPECT_EQ(ns::percentEscape("\xEF\xBF\xBC", "\xEF\xBF\xBC"), "%EF%BF%BC");
}

// One bad escape fails the whole text, and so do bytes that are not UTF-8: "%E4" is well formed
// but decodes to a lone lead byte. The optional keeps such a failure apart from the valid empty
// result of "".
TEST(URLTest, Unescape) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"a%20b", "a b"},      {"%E4%B8%AD%e6%96%87", "中文"},
        {"a+b", "a+b"},        {"%zz", std::nullopt},
        {"%E4", std::nullopt}, {"%", std::nullopt},
        {"%2", std::nullopt},  {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ns::unescape(text), expected) << text;
    }
    // With the flag set a literal "+" becomes a space, but the "+" decoded from "%2B" must stay a
    // plus.
    EXPECT_EQ(ns::unescape("a+b%2B", true), "a b+");
    for (const auto& input : {kMixed, std::string("\x01\xff x")}) {
        // The second sample holds the byte FF, which UTF-8 never contains. It can be escaped, but
        // unescape refuses the result, hence the "?".
        EXPECT_EQ(ns::unescape(ns::escapeUnreserved(input)).value_or("?"), ns::isValidUtf8(input) ? input : "?");
    }
}

// Scheme and host are lowercased, while the user keeps its case. path() and query() return the
// text still escaped; decodedPath(), lastPathComponent() and queryValue() decode it. For the
// repeated key "q" the first value wins.
TEST(URLTest, ParsesComponents) {
    const auto url = ns::URL::parse("HTTP://User:pw@Example.COM:8080/p/a%20th?q=1&x=%E4%B8%AD&q=2#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->user(), "User");
    EXPECT_EQ(url->password(), "pw");
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/p/a%20th");
    EXPECT_EQ(url->decodedPath(), "/p/a th");
    EXPECT_EQ(url->lastPathComponent(), "a th");
    EXPECT_EQ(url->query(), "q=1&x=%E4%B8%AD&q=2");
    EXPECT_EQ(url->queryValue("x"), "中");
    EXPECT_EQ(url->queryValue("q"), "1");
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_TRUE(url->isHTTP());

    const auto v6 = ns::URL::parse("https://[::1]:443/a.m3u8");
    ASSERT_TRUE(v6);
    // The brackets belong to the URL syntax and are not part of the host.
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 443);
    EXPECT_EQ(v6->pathExtension(), "m3u8");

    const auto relative = ns::URL::parse("list/item?id=3");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->path(), "list/item");
    EXPECT_FALSE(relative->hasAuthority());

    const auto mail = ns::URL::parse("mailto:a@b.c");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->path(), "a@b.c");
    EXPECT_FALSE(mail->port());
}

// parse does not escape for its caller: a raw space or 中 is refused, though both are accepted in
// escaped form in the test above.
TEST(URLTest, RefusesTextsAURLCannotHold) {
    for (const char* text :
         {"", "http://a b/", "http://a/中", "http://a/%zz", "http://a/%4", "http://a/#x#y", "http://a:port/",
          "http://a:99999/", "http://a/\"q\"", "http://a/{x}", "http://[::1/", "http://a/\x01"}) {
        EXPECT_FALSE(ns::URL::parse(text)) << text;
    }
}

TEST(URLTest, SplitsTheAuthority) {
    // An empty port means the URL parsed without one; a row that must be refused has no Parts at
    // all.
    struct Parts {
        std::string user, password, host;
        std::optional<int> port;
    };
    // The user ends at the first colon, so "u:p:q" has the password "p:q". Escapes in the user and
    // password stay as written, but a named host is decoded and lowercased: "a%41" becomes "aA"
    // and then "aa".
    const std::pair<const char*, std::optional<Parts>> cases[] = {
        {"http://h", Parts{"", "", "h", std::nullopt}},
        {"http://h:", Parts{"", "", "h", std::nullopt}}, // an empty port is no port
        {"http://h:00080/", Parts{"", "", "h", 80}},
        {"http://H.Example.COM:65535/x", Parts{"", "", "h.example.com", 65535}},
        {"http://u:p:q@h/", Parts{"u", "p:q", "h", std::nullopt}},
        {"http://@h/", Parts{"", "", "h", std::nullopt}},
        {"http://U%40x:p%3A@h/", Parts{"U%40x", "p%3A", "h", std::nullopt}}, // user and password as written
        {"http://[::1]/", Parts{"", "", "::1", std::nullopt}},
        {"http://[::FFFF:1.2.3.4]:8/", Parts{"", "", "::ffff:1.2.3.4", 8}},
        {"http://[fe80::1%25eth0]/", Parts{"", "", "fe80::1%25eth0", std::nullopt}},
        {"//cdn.example.com:81/a.png", Parts{"", "", "cdn.example.com", 81}}, // network-path reference
        {"file:///tmp/x", Parts{"", "", "", std::nullopt}},
        {"http://a%41/", Parts{"", "", "aa", std::nullopt}},
        {"http://h:65536/", std::nullopt},
        {"http://h:-1/", std::nullopt},
        {"http://h:+80/", std::nullopt},
        {"http://[::1]x/", std::nullopt},
        {"http://[zz]/", std::nullopt},
        {"http://[::1/", std::nullopt},
        {"http://::1/", std::nullopt},
        {"http://u@v@h/", std::nullopt},  // an '@' in the user must be escaped
        {"http://user@/x", std::nullopt}, // user or port without a host
        {"http://:80/", std::nullopt},
        {"http://h!x/", std::nullopt},
        {"http://h=x/", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto url = ns::URL::parse(text);
        // Stops the test on a mismatch, so the checks below never read an empty optional.
        ASSERT_EQ(url.has_value(), expected.has_value()) << text;
        if (!expected) {
            continue;
        }
        EXPECT_TRUE(url->hasAuthority()) << text;
        EXPECT_EQ(url->user(), expected->user) << text;
        EXPECT_EQ(url->password(), expected->password) << text;
        EXPECT_EQ(url->host(), expected->host) << text;
        EXPECT_EQ(url->port(), expected->port) << text;
    }
}

TEST(URLTest, ResolvesReferencesAsRFC3986) {
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"./g/.", "http://a/b/c/g/"},
        {"g/../h", "http://a/b/c/h"},
    };
    // What follows the last slash of the base path, here "d;p", gives way to the reference: "g"
    // leads to /b/c/g. "?y" has no path of its own and keeps "d;p", and surplus ".." steps stop at
    // the root.
    const auto base = ns::URL::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    for (const auto& [relative, expected] : cases) {
        const auto resolved = ns::URL::resolve(relative, *base);
        ASSERT_TRUE(resolved) << relative;
        EXPECT_EQ(resolved->absoluteString(), expected) << relative;
    }
    // The slash after "v1" matters: without it "v1" would be the last segment and would be
    // replaced.
    EXPECT_EQ(ns::URL::resolve("api/list", "http://h:8080/v1/")->absoluteString(), "http://h:8080/v1/api/list");
    // The base has a host but an empty path, so a slash is put in before "x".
    EXPECT_EQ(ns::URL::resolve("x", "http://h")->absoluteString(), "http://h/x");
    EXPECT_FALSE(ns::URL::resolve("a b", "http://h/"));
    EXPECT_FALSE(ns::URL::resolve("x", "not a url"));
}

TEST(URLTest, FileURLsAndQueries) {
    // Takes a plain path, not an escaped one, and leaves the slashes alone.
    const auto file = ns::URL::fileURL("/tmp/a b/中.mp4");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/a%20b/%E4%B8%AD.mp4");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.decodedPath(), "/tmp/a b/中.mp4");

    EXPECT_EQ(ns::buildQuery({{"a", "1"}, {"b", "x y&z"}, {"中", "="}, {"empty", ""}}),
              "a=1&b=x%20y%26z&%E4%B8%AD=%3D&empty=");
    EXPECT_EQ(ns::buildQuery({}), "");
    const ns::QueryItems expected = {{"a", "1"}, {"b", "x y&z"}, {"flag", ""}, {"中", "="}, {"bad", "%zz"}};
    // Reads more loosely than unescape: "+" is a space, the empty piece in "&&" is skipped, "flag"
    // gets an empty value, and the undecodable "%zz" is kept as written instead of failing the
    // whole query.
    EXPECT_EQ(ns::parseQuery("a=1&b=x+y%26z&&flag&%E4%B8%AD=%3D&bad=%zz"), expected);
    EXPECT_TRUE(ns::parseQuery("").empty());
    // The names are out of alphabetical order, so a container that sorts its keys would fail here.
    const ns::QueryItems ordered = {{"z", "1"}, {"a", "2"}, {"m", "3 4"}};
    EXPECT_EQ(ns::parseQuery(ns::buildQuery(ordered)), ordered);
}

} // namespace
