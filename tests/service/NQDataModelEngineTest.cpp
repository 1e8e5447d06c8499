/*
 * Checks what the data model engine delivers from its store, what it fetches from the demo
 * service, and which callback, store entry and log line each answer leads to. The fixture's
 * start() sends the full request with a counter behind each callback, and request() also waits for
 * the engine's answer observer, since some answers call nothing. A stored body arrives inside
 * start() and the fresh answer during waitFor(), so tests can look at the state in between.
 * Further tests cover plain requests, requests by URL, statistics, the merge request and
 * cancelling.
 */
#include "service/NQDataModelEngine.h"

#include "app/InstallHooks.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/network/FakeReachability.h"
#include "service/NQResponseCache.h"
#include "service/URLModule.h"
#include "statistics/NQDataCenter.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

using servicetest::DemoServiceTest;

// Fixture modules of the demo service: 19 a status-1 answer, 5 status 2, 6 status 4, 7 status 5, 8 an unknown
// status, 11 an answer that is no envelope.
constexpr int kDetail = 19;

// Text that does not parse gives an empty Value instead of ending the test.
ns::Value parse(const std::string& text) {
    auto v = ns::JSONSerialization::parse(text, true);
    return v ? *v : ns::Value();
}

// An atomic write replaces the file, so a rewrite shows as a new inode.
struct FileId {
    // 0 stands for a file that could not be examined, so a test has to rule it out before
    // comparing two ids.
    ino_t ino = 0;
};
FileId fileIdOf(const std::string& path) {
    // The struct keyword is needed because the function stat has the same name and hides the type.
    struct ::stat st {};
    return ::stat(path.c_str(), &st) == 0 ? FileId{st.st_ino} : FileId{};
}

// Records which callbacks of a full request ran and with what. The callbacks hold a reference to
// it, so it must outlive the request.
struct Calls {
    std::vector<ns::Value> bodies;
    std::vector<OptionalText> markids;
    int nochange = 0, empty = 0, tokenExpired = 0, error = 0;
    // Empty both when error was never called and when it was called without an error, so read it
    // together with the error count.
    std::optional<net::Error> lastError;
    // Comparing this with the expected number shows that no other callback ran as well. markids is
    // left out because it grows together with bodies.
    int total() const { return static_cast<int>(bodies.size()) + nochange + empty + tokenExpired + error; }
};

class NQDataModelEngineTest : public DemoServiceTest {
protected:
    void SetUp() override {
        DemoServiceTest::SetUp();
        // Both hooks are set on the engine itself and capture this fixture, so TearDown() must
        // clear them before the fixture is destroyed.
        NQDataModelEngine::setErrorLogWriter([this](const std::string& entry) { log.push_back(entry); });
        NQDataModelEngine::setAnswerObserverForTesting([this] { ++answered; });
    }
    void TearDown() override {
        NQDataModelEngine::setErrorLogWriter({});
        NQDataModelEngine::setAnswerObserverForTesting({});
        DemoServiceTest::TearDown();
    }

    // Stored answers are filed under the full request URL. The default value 42 is the one start()
    // sends, so key(module) names the entry that start(module) reads and writes.
    std::string key(int module, const NQDataModelEngine::DynamicValues& values = {"42"}) {
        return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, values);
    }

    // Sends the full request and waits until its fresh answer (or failure) has been handled.
    void request(int module, Calls& calls, bool needCache = true, bool completion = true) {
        // The counter runs on through the whole test, so the wait compares with its value from
        // before this request instead of with zero.
        const int before = answered;
        start(module, calls, needCache, completion);
        // An ASSERT in a helper ends the helper and not the calling test, so callers still check
        // calls themselves.
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
    }
    // Sends the full request without waiting. What calls holds on return came from the store or
    // from a check made before sending.
    void start(int module, Calls& calls, bool needCache = true, bool completion = true) {
        NQDataModelEngine::BodyHandler onBody;
        // Without a completion the engine receives an empty function, which is the case where it
        // neither delivers nor stores a body.
        if (completion) {
            onBody = [&calls](const ns::Value& body, const OptionalText& markid) {
                calls.bodies.push_back(body);
                calls.markids.push_back(markid);
            };
        }
        NQDataModelEngine::refreshTaskWithUrlModule(
            module, {"42"}, needCache, "GET", ns::Value(), onBody, [&calls] { ++calls.nochange; },
            [&calls] { ++calls.empty; }, [&calls] { ++calls.tokenExpired; },
            [&calls](const std::optional<net::Error>& e) {
                ++calls.error;
                calls.lastError = e;
            });
    }

    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    // Declared after reachability because it is built from it. The override lasts as long as the
    // fixture, and tests change the network state through the object above.
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::vector<std::string> log;
    int answered = 0;
};

TEST_F(NQDataModelEngineTest, FreshAnswerIsDeliveredAndStored) {
    Calls calls;
    request(kDetail, calls);
    // Nothing was stored beforehand, so the fresh answer is the one delivery.
    ASSERT_EQ(calls.total(), 1);
    ASSERT_EQ(calls.bodies.size(), 1u);
    EXPECT_EQ(calls.bodies[0].text("id"), "12345");
    EXPECT_TRUE(calls.markids[0]);
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(key(kDetail)), calls.bodies[0]);
    EXPECT_TRUE(NQDataModelEngine::isDataCachedAndDynamicValues(kDetail, {"42"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(NQDataModelEngineTest, UnchangedFreshAnswerCallsNothing) {
    Calls first;
    request(kDetail, first);
    ASSERT_EQ(first.bodies.size(), 1u);
    const FileId storedFile = fileIdOf(NQResponseCache::filePathForUrl(key(kDetail)));
    ASSERT_NE(storedFile.ino, 0u);

    Calls second;
    // start() instead of request(), because the cached delivery has to be seen before the fresh
    // answer is handled.
    start(kDetail, second);
    ASSERT_EQ(second.bodies.size(), 1u); // from the cache, before anything was sent
    EXPECT_EQ(second.bodies[0], first.bodies[0]);
    EXPECT_EQ(second.markids[0], first.markids[0]);
    const int before = answered;
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    // The fresh answer equals the stored one, so it adds no second body and does not count as
    // nochange either.
    EXPECT_EQ(second.total(), 1);
    EXPECT_EQ(fileIdOf(NQResponseCache::filePathForUrl(key(kDetail))).ino, storedFile.ino); // not rewritten
    // One request per call: a stored answer does not spare the second one its trip to the service.
    EXPECT_EQ(service.requestCount(), 2u);
}

TEST_F(NQDataModelEngineTest, ChangedAnswerIsDeliveredAfterTheCachedOneAndStored) {
    // Both markid and body differ from what the service sends, so the fresh answer counts as
    // changed. The caller first gets id old, then 12345, and the store ends up with the latter.
    const ns::Value stored = parse(R"({"header":{"status":"1","markid":"old"},"body":{"id":"old"}})");
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(stored, key(kDetail)));

    Calls calls;
    start(kDetail, calls);
    ASSERT_EQ(calls.bodies.size(), 1u);
    EXPECT_EQ(calls.bodies[0].text("id"), "old");
    EXPECT_EQ(calls.markids[0], "old");
    const int before = answered;
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    ASSERT_EQ(calls.bodies.size(), 2u);
    EXPECT_EQ(calls.total(), 2);
    EXPECT_EQ(calls.bodies[1].text("id"), "12345");
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(key(kDetail)), calls.bodies[1]);
}

TEST_F(NQDataModelEngineTest, StoredAnswerOfAnotherStatusIsNotDelivered) {
    // The entry is readable but has status 2. From the store that leads to no callback at all, not
    // even empty, and the request simply goes on to the fresh answer.
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(parse(R"({"header":{"status":"2"},"body":{"id":"old"}})"),
                                                         key(kDetail)));
    Calls calls;
    start(kDetail, calls);
    EXPECT_EQ(calls.total(), 0);
    const int before = answered;
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    ASSERT_EQ(calls.bodies.size(), 1u);
    EXPECT_EQ(calls.bodies[0].text("id"), "12345");
}

TEST_F(NQDataModelEngineTest, WithoutCompletionOrCacheNothingIsStored) {
    Calls noCompletion;
    // With caching asked for but no completion, the answer is still fetched and handled, which the
    // observer in request() shows, yet nothing is kept.
    request(kDetail, noCompletion, true, false);
    EXPECT_EQ(noCompletion.total(), 0);
    EXPECT_FALSE(NQDataModelEngine::isLocalDataExisted(key(kDetail)));

    Calls noCache;
    // The other way round: the body is delivered but not stored.
    request(kDetail, noCache, false, true);
    EXPECT_EQ(noCache.bodies.size(), 1u);
    EXPECT_FALSE(NQDataModelEngine::isLocalDataExisted(key(kDetail)));
}

TEST_F(NQDataModelEngineTest, StatusesReachTheirCallbacksAndTheErrorLog) {
    struct Case {
        int module;
        int empty, nochange, tokenExpired, error;
        bool logged;
    } cases[] = {
        {5, 1, 0, 0, 0, true},   // empty
        {6, 0, 1, 0, 0, false},  // not changed
        {7, 0, 0, 1, 0, true},   // token expired
        {8, 0, 0, 0, 1, true},   // unknown status: error
        {4, 0, 0, 0, 1, true},   // status 3 (the demo has no fixture for this module)
        {11, 0, 0, 0, 1, false}, // no envelope
    };
    for (const auto& c : cases) {
        // The log belongs to the fixture and would carry entries over from the previous case,
        // while calls is new in each turn.
        log.clear();
        Calls calls;
        request(c.module, calls);
        EXPECT_TRUE(calls.bodies.empty()) << c.module;
        EXPECT_EQ(calls.empty, c.empty) << c.module;
        EXPECT_EQ(calls.nochange, c.nochange) << c.module;
        EXPECT_EQ(calls.tokenExpired, c.tokenExpired) << c.module;
        EXPECT_EQ(calls.error, c.error) << c.module;
        // These transfers succeeded, so where error is called it receives no network error. That
        // is how a caller tells a bad answer from a failed transfer.
        EXPECT_FALSE(calls.lastError) << c.module;
        EXPECT_FALSE(NQDataModelEngine::isLocalDataExisted(key(c.module))) << c.module;
        // Must stop on a mismatch, because log[0] is read next.
        ASSERT_EQ(log.size(), c.logged ? 1u : 0u) << c.module;
        if (c.logged) {
            EXPECT_TRUE(log[0].starts_with("url:" + key(c.module) + " errorDict:{")) << log[0];
        }
    }
}

TEST_F(NQDataModelEngineTest, TransferFailureReachesErrorWithTheLayersErrorAndIsNotLogged) {
    // Stored first so that the test sees both effects of one request: the cached body, then the
    // error of the transfer.
    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(
        parse(R"({"header":{"status":"1","markid":"m1"},"body":{"id":"old"}})"), key(kDetail)));
    service.stop();
    Calls calls;
    request(kDetail, calls);
    ASSERT_EQ(calls.bodies.size(), 1u); // the cached answer came first
    EXPECT_EQ(calls.error, 1);
    EXPECT_TRUE(calls.lastError);
    EXPECT_EQ(calls.total(), 2);
    EXPECT_TRUE(log.empty());
    // A failed transfer leaves the stored answer as it was.
    EXPECT_EQ(NQDataModelEngine::getLocalDataBody(key(kDetail)), calls.bodies[0]);
}

TEST_F(NQDataModelEngineTest, OfflineAnswersFromTheCacheOnly) {
    // No flags means no network. It must be set before start(), which looks at it before sending.
    reachability->setFlags(0);
    Calls nothingStored;
    start(kDetail, nothingStored);
    // The error is counted without any wait: offline, the request is settled inside start(). No
    // transfer took place, so there is no network error to pass on.
    EXPECT_EQ(nothingStored.error, 1);
    EXPECT_EQ(nothingStored.total(), 1);
    EXPECT_FALSE(nothingStored.lastError);

    ASSERT_TRUE(NQDataModelEngine::writeToFileAndUrlPath(
        parse(R"({"header":{"status":"1","markid":"m1"},"body":{"id":"old"}})"), key(kDetail)));
    Calls stored;
    start(kDetail, stored);
    ASSERT_EQ(stored.bodies.size(), 1u);
    EXPECT_EQ(stored.markids[0], "m1");
    EXPECT_EQ(stored.total(), 1);

    // Status 1 with an empty body sits between the two cases above: the body is delivered and
    // error is called too.
    ASSERT_TRUE(
        NQDataModelEngine::writeToFileAndUrlPath(parse(R"({"header":{"status":"1"},"body":{}})"), key(kDetail)));
    Calls emptyBody;
    start(kDetail, emptyBody);
    EXPECT_EQ(emptyBody.bodies.size(), 1u);
    EXPECT_EQ(emptyBody.error, 1);
    // The service was running all along, so the zero shows that nothing was sent while offline.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(NQDataModelEngineTest, PlainRequestFailures) {
    // URL type 3 and unknown modules have no client: error with none at once.
    for (int module : {24, 9999}) {
        bool failed = false, completed = false;
        NQDataModelEngine::refreshTaskWithUrlModule(
            module, {"42"}, "GET", ns::Value(), [&](const ns::Value&) { completed = true; },
            [&](const std::optional<net::Error>& e) { failed = !e; });
        EXPECT_TRUE(failed) << module;
        EXPECT_FALSE(completed) << module;
    }

    // A transfer failure: the layer's error for a GET, none for a POST.
    service.stop();
    for (const char* method : {"GET", "POST"}) {
        bool done = false;
        std::optional<net::Error> error;
        // The completion is an empty function here, as only the failure is of interest.
        NQDataModelEngine::refreshTaskWithUrlModule(kDetail, {"42"}, method, ns::Value::emptyDictionary(), {},
                                                    [&](const std::optional<net::Error>& e) {
                                                        error = e;
                                                        done = true;
                                                    });
        ASSERT_TRUE(waitFor([&] { return done; })) << method;
        EXPECT_EQ(error.has_value(), std::string(method) == "GET") << method;
    }
}

TEST_F(NQDataModelEngineTest, PlainRequestAnswersTheJSONObject) {
    ns::Value answer;
    bool failed = false;
    // Unlike the full request, this form passes on the answer as a whole, which is why status is
    // read from its top level below.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kFilter, {}, "GET", ns::Value::dictionaryOf({{"secret", "x"}}),
        [&](const ns::Value& a) { answer = a; }, [&](const std::optional<net::Error>&) { failed = true; });
    // A default Value does not exist, so answer itself tells whether the completion has run.
    ASSERT_TRUE(waitFor([&] { return answer.exists() || failed; }));
    EXPECT_EQ(answer.text("status"), "1");
    EXPECT_FALSE(failed);
    auto logged = service.requestLog();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].params.count("secret"), 0u); // a GET sends no parameters
}

TEST_F(NQDataModelEngineTest, UrlRequestTakesOnlyJSONObjects) {
    service.addRoute("GET", "/raw/(.*)", [](const demo::Request& request, demo::Response& response) {
        // All three answers claim to be HTML, so the content type cannot be what decides. The
        // object is accepted; 42 is valid JSON but no object and fails like the real markup.
        response.contentType = "text/html";
        response.body = request.captures.at(0) == "object"   ? R"({"a":1})"
                        : request.captures.at(0) == "number" ? "42"
                                                             : "<html>";
    });
    struct Case {
        const char* path;
        bool completed;
    } cases[] = {{"/raw/object", true}, {"/raw/number", false}, {"/raw/html", false}};
    for (const auto& c : cases) {
        bool completed = false, failed = false;
        NQDataModelEngine::requestWithUrl(
            service.url(c.path), [&](const ns::Value&) { completed = true; },
            [&](const std::optional<net::Error>&) { failed = true; });
        ASSERT_TRUE(waitFor([&] { return completed || failed; })) << c.path;
        EXPECT_EQ(completed, c.completed) << c.path;
    }
}

} // namespace

namespace {

TEST_F(NQDataModelEngineTest, FailedAnswersGoToTheStatisticsErrorLog) {
    // Replaces the writer set in SetUp(), so the entry goes to the file and not to log. TearDown()
    // clears this writer as well.
    installAppHooks(); // the app's writer: the statistics centre's error log
    Calls calls;
    // Module 5 answers with status 2, one of the statuses that write to the error log.
    request(5, calls);
    EXPECT_EQ(calls.empty, 1);
    std::ifstream file(NQDataCenter::errorLogFilePath());
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("url:" + key(5) + " errorDict:"), std::string::npos) << text;
}

TEST_F(NQDataModelEngineTest, StatisticsSendRefusesBadRecordsWithoutSending) {
    struct Case {
        int type;
        const char* record;
    } cases[] = {{13, "a=1"}, {1, ""}, {7, "  "}};
    for (const auto& c : cases) {
        int failed = 0;
        // The refusal comes before the call returns, so no wait is needed. Adding !e counts only
        // failures without an error, and 1 also rules out a second call.
        NQDataModelEngine::sendStatisticsWithUrlPath(
            c.type, c.record, [] { FAIL() << "completed"; }, [&](const std::optional<net::Error>& e) { failed += !e; });
        EXPECT_EQ(failed, 1) << c.type;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

} // namespace

namespace {

TEST_F(NQDataModelEngineTest, MergeRequestSendsTheAdListsAsFormFields) {
    service.addRoute("POST", "/m3u8api/?", [](const demo::Request&, demo::Response& response) {
        response.contentType = "application/json";
        response.body = R"({"url":"merged"})";
    });
    ns::Value answer;
    bool failed = false;
    NQDataModelEngine::playUrlMergeWithAhlAndVlAndAts(
        ns::Value::arrayOf({ns::Value("http://ad.test/a"), ns::Value("http://ad.test/b?x=1")}), "http://v.test/s",
        ns::Value(), [&](const ns::Value& a) { answer = a; }, [&](const std::optional<net::Error>&) { failed = true; });
    ASSERT_TRUE(waitFor([&] { return answer.exists() || failed; }));
    ASSERT_FALSE(failed);
    EXPECT_EQ(answer.text("url"), "merged");
    auto logged = service.requestLog();
    ASSERT_EQ(logged.size(), 1u);
    // A missing field gives a text of its own, so it cannot be mistaken for a field that was sent
    // empty.
    auto field = [&](const std::string& name) {
        auto it = logged[0].params.find(name);
        return it == logged[0].params.end() ? std::string("<none>") : it->second;
    };
    // Each address gets &tss=ios added, whether or not it already has a query, and the results are
    // joined with |.
    EXPECT_EQ(field("ahl"), "http://ad.test/a&tss=ios|http://ad.test/b?x=1&tss=ios");
    EXPECT_EQ(field("vl"), "http://v.test/s");
    // A list that was not given is still sent, as an empty field.
    EXPECT_EQ(field("atl"), "");

    int blank = 0;
    // A blank video address is refused at once, without an error, although the other arguments are
    // left out too.
    NQDataModelEngine::playUrlMergeWithAhlAndVlAndAts(ns::Value(), " ", ns::Value(), {},
                                                      [&](const std::optional<net::Error>& e) { blank += !e; });
    EXPECT_EQ(blank, 1);
}

TEST_F(NQDataModelEngineTest, CancelledModuleRequestReachesError) {
    // Hold the answer back so the request is still running when it is cancelled.
    std::string path = NQRequestURLManager::getRequestPathByModuleAndDynamicValues(kDetail, {"42"});
    // The catalogue path has a query and lacks the leading folder, while faults are matched by the
    // bare path the service sees.
    path = "/android/" + path.substr(0, path.find('?'));
    service.setFault(path, demo::Fault{.delay = 30});
    Calls calls;
    // Caching is off, so no stored body can be delivered and the cancelled request accounts for
    // the single call expected below.
    start(kDetail, calls, false);
    NQDataModelEngine::cancelAllHttpOperationWithUrlModule(kDetail);
    const int before = answered;
    ASSERT_TRUE(waitFor([&] { return answered > before; }));
    EXPECT_EQ(calls.error, 1);
    // Cancelling counts as a failed transfer: error is called with the network layer's error,
    // unlike for an answer with a bad status.
    EXPECT_TRUE(calls.lastError);
    EXPECT_EQ(calls.total(), 1);
}

} // namespace
