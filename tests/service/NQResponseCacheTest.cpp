/*
 * Follows a service answer from JSON text to a file and back: values are parsed, written through
 * NQDataModelEngine under a file name derived from the request URL, then read whole or as a body.
 * The model cases pin down which envelopes map at all, and the name cases which URLs share one
 * file. Tests that touch the disk open a TempSandbox before their first engine call, and later
 * steps in a test build on the file that earlier steps left behind.
 */
#include "service/NQResponseCache.h"

#include "platform/foundation/JSONSerialization.h"
#include "service/NQDataModel.h"
#include "service/NQDataModelEngine.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Text that fails to parse becomes a default-constructed value and the test goes on, so a case's
// text has to be valid JSON for an expected refusal to mean anything.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

// The body is spliced in as raw JSON while the status gets its quotes here: answer("1") gives
// {"header":{"status":"1","markid":"m"},"body":{"k":"v"}}.
ns::Value answer(const std::string& status, const std::string& bodyJSON = R"({"k":"v"})") {
    return parse(R"({"header":{"status":")" + status + R"(","markid":"m"},"body":)" + bodyJSON + "}");
}

// A status given as text counts only as "1" to "5", and the other texts tried here read as 3; a
// number is taken by value. So "7" gives 3 but 7 gives 7, and 1.0 gives 1.
TEST(NQHeaderModel, StatusText) {
    struct Case {
        const char* json;
        int status;
    } cases[] = {{R"("1")", 1}, {R"("2")", 2},  {R"("3")", 3}, {R"("4")", 4}, {R"("5")", 5}, {R"("7")", 3},
                 {R"("")", 3},  {R"("ok")", 3}, {R"(" ")", 3}, {"4", 4},      {"7", 7},      {"1.0", 1}};
    for (const auto& c : cases) {
        auto h = NQJSONModel::modelWithJSON<NQHeaderModel>(parse(std::string(R"({"status":)") + c.json + "}"));
        ASSERT_TRUE(h) << c.json;
        EXPECT_EQ(h->status(), c.status) << c.json;
        EXPECT_FALSE(h->markid());
    }
    // A missing or null status yields no model, unlike an empty text, which maps to 3.
    EXPECT_FALSE(NQJSONModel::modelWithJSON<NQHeaderModel>(parse(R"({"markid":"m"})")));
    EXPECT_FALSE(NQJSONModel::modelWithJSON<NQHeaderModel>(parse(R"({"status":null})")));
}

// The body must be an object, though an empty one is enough; an array, text or null is refused.
// The header must itself map, so {} fails for want of a status.
TEST(NQDataModel, Envelope) {
    struct Case {
        const char* json;
        bool valid;
    } cases[] = {{R"({"header":{"status":"1"},"body":{}})", true},
                 {R"({"header":{"status":"1","markid":"x"},"body":{"a":[1]}})", true},
                 {R"({"header":{"status":"1"}})", false},
                 {R"({"body":{}})", false},
                 {R"({"header":{"status":"1"},"body":[]})", false},
                 {R"({"header":{"status":"1"},"body":"text"})", false},
                 {R"({"header":{"status":"1"},"body":null})", false},
                 {R"({"header":"1","body":{}})", false},
                 {R"({"header":{},"body":{}})", false},
                 {R"([])", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NQJSONModel::modelWithJSON<NQDataModel>(parse(c.json)) != nullptr, c.valid) << c.json;
    }
}

TEST(NQResponseCache, FileNames) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://h.test/a?x=1&markid=5", "http://h.test/a?x=1&markid=6", true},
        {"http://h.test/a/markid/5/x/1", "http://h.test/a/markid/7/x/1", true},
        {"http://h.test/a?x=1&pcode=p&version=1", "http://h.test/a?x=1", true},
        {"http://h.test/a/b", "http://h.test/a.b", true},
        {"http://h.test/a?x=1", "http://h.test/a?x=2", false},
    };
    // Only equality of the two names is compared. markid drops out both as a query parameter and
    // as a path pair, pcode and version drop out too, and "/" and "." become the same character,
    // so a/b and a.b share a file.
    for (const auto& c : cases) {
        EXPECT_EQ(NQResponseCache::fileNameForUrl(c.a) == NQResponseCache::fileNameForUrl(c.b), c.same)
            << c.a << " " << c.b;
    }

    // Each ASCII punctuation mark turns into one underscore, so "://" gives three, while the
    // Chinese letters stay. The incomplete escape "%2" is not decoded: it becomes "_2".
    EXPECT_EQ(NQResponseCache::fileNameForUrl("http://h.test/a?q=中文&b=1%2"), "http___h_test_a_q_中文_b_1_2");

    // A long key (an escaped Chinese keyword) gets a bounded, still distinct name.
    std::string keyword;
    // Sixty escaped characters of nine bytes each make 540 bytes, well over the 243 allowed below.
    for (int i = 0; i < 60; ++i) {
        keyword += "%E4%B8%AD";
    }
    // The two keys differ only after the long keyword, so cutting the name at the limit would not
    // be enough to keep them apart.
    const std::string longA = "http://h.test/search?wd=" + keyword + "&pn=1";
    const std::string longB = "http://h.test/search?wd=" + keyword + "&pn=2";
    const std::string nameA = NQResponseCache::fileNameForUrl(longA);
    EXPECT_LE(nameA.size(), 243u);
    EXPECT_NE(nameA, NQResponseCache::fileNameForUrl(longB));
    // markid has to be dropped before the name is shortened, or this longer URL would get a name
    // of its own.
    EXPECT_EQ(nameA, NQResponseCache::fileNameForUrl(longA + "&markid=9"));
    std::string longChinese = "http://h.test/a?q=";
    // Unescaped, each of these characters takes three bytes in UTF-8, 360 in all, so the limit is
    // also tried on letters that are kept as they are.
    for (int i = 0; i < 120; ++i) {
        longChinese += "中";
    }
    const std::string nameC = NQResponseCache::fileNameForUrl(longChinese);
    EXPECT_LE(nameC.size(), 243u);
    EXPECT_EQ(nameC.substr(0, 18), "http___h_test_a_q_");
}

TEST(NQResponseCache, WriteReadAndBody) {
    ns::testing::TempSandbox sandbox;
    const std::string url = "http://h.test/android/dynamic.php?mod=mob&markid=1";
    EXPECT_FALSE(NQDataModelEngine::isLocalDataExisted(url));
    EXPECT_FALSE(NQDataModelEngine::getLocalData(url));

    // An address that is empty or only white space is refused, and so is an answer with a null
    // inside its body. The check after these shows that the refused write left no file.
    EXPECT_FALSE(NQDataModelEngine::writeToFileAndUrlPath(answer("1"), ""));
    EXPECT_FALSE(NQDataModelEngine::writeToFileAndUrlPath(answer("1"), " \n"));
    EXPECT_FALSE(NQDataModelEngine::writeToFileAndUrlPath(answer("1", R"({"k":null})"), url));
    EXPECT_FALSE(NQDataModelEngine::isLocalDataExisted(url));

    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(answer("1"), url));
    EXPECT_TRUE(NQDataModelEngine::isLocalDataExisted(url));
    // Written under markid=1 and found under markid=2, because the file name leaves markid out.
    EXPECT_TRUE(NQDataModelEngine::isLocalDataExisted("http://h.test/android/dynamic.php?mod=mob&markid=2"));
    EXPECT_EQ(NQDataModelEngine::getLocalData(url), answer("1"));
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(url), parse(R"({"k":"v"})"));

    // The second write replaces the first. The file still exists, but a status of "2" gives no
    // body.
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(answer("2"), url));
    EXPECT_TRUE(NQDataModelEngine::isLocalDataExisted(url));
    EXPECT_FALSE(NQDataModelEngine::getLocalDataBody(url));

    // A key too long for a file name is stored under its bounded name.
    std::string longUrl = "http://h.test/search?wd=";
    for (int i = 0; i < 100; ++i) {
        longUrl += "%E4%B8%AD";
    }
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(answer("1"), longUrl));
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(longUrl), parse(R"({"k":"v"})"));

    // An answer without a header is stored as well; its empty body is not handed out.
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(parse(R"({"body":{}})"), url));
    EXPECT_FALSE(NQDataModelEngine::getLocalDataBody(url));
    // An empty dictionary makes a file but reads back as nothing, so isLocalDataExisted does not
    // promise that getLocalData returns a value.
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(ns::Value::emptyDictionary(), url));
    EXPECT_TRUE(NQDataModelEngine::isLocalDataExisted(url));
    EXPECT_FALSE(NQDataModelEngine::getLocalData(url));
}

// A stored answer comes back exactly as it was, so an unchanged answer is recognised as unchanged.
TEST(NQResponseCache, StoredAnswersRoundTripExactly) {
    ns::testing::TempSandbox sandbox;
    const std::string url = "http://h.test/android/dynamic.php?mod=mob&markid=3";
    // "$data" is an ordinary member here: the key and its text must return unchanged, whatever
    // form the file uses.
    const ns::Value stored = parse(R"({"header":{"status":"1","markid":"3"},"body":{"$data":"aGVsbG8="}})");
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(stored, url));
    EXPECT_EQ(NQDataModelEngine::getLocalData(url), stored);
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(url), parse(R"({"$data":"aGVsbG8="})"));
}

TEST(NQResponseCache, DamagedFileReadsAsNoAnswer) {
    ns::testing::TempSandbox sandbox;
    const std::string url = "http://h.test/x?id=1";
    for (const char* content : {"", "{\"header\":", "\x01\x02garbage", "[1,2"}) {
        // Goes round the engine to plant bytes it would not write itself. The temporary stream
        // closes at the end of this statement, so the content is on disk before the reads.
        std::ofstream(NQResponseCache::filePathForUrl(url), std::ios::binary) << content;
        // Existence depends on the file alone, not on whether its content can be read.
        EXPECT_TRUE(NQDataModelEngine::isLocalDataExisted(url));
        EXPECT_FALSE(NQDataModelEngine::getLocalData(url)) << content;
        EXPECT_FALSE(NQDataModelEngine::getLocalDataBody(url)) << content;
    }
}

} // namespace
