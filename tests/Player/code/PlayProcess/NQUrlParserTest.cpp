// The dispatch resolver over loopback: how each kind of answer reaches its delegate.

#include "service/NQUrlParser.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One answer as the delegate was told it. A call fills either url or liveUrls, and the other keeps
// its empty default.
struct Answer {
    bool success = false, expired = false;
    std::string url;
    std::vector<std::string> liveUrls;
    // Raised once per delegate call. resolve() waits for it to leave 0, and OnDemandAnswers then
    // expects exactly 1, so a second call that came in by then would show.
    int count = 0;
};

class AnswerRecorder : public NQUrlParserDelegate {
public:
    // Both overrides write to the same answer and raise count last, after the fields a waiting
    // test will read.
    void NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser*, bool success, bool expired, const std::string& url) override {
        answer.success = success, answer.expired = expired, answer.url = url;
        ++answer.count;
    }
    void NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser*, bool success, bool expired,
                                               const std::vector<std::string>& urls) override {
        answer.success = success, answer.expired = expired, answer.liveUrls = urls;
        ++answer.count;
    }
    Answer answer;
};

class UrlParserTest : public servicetest::DemoServiceTest {
protected:
    void SetUp() override {
        servicetest::DemoServiceTest::SetUp();
        // status and body are captured by value because the handler runs long after this helper's
        // arguments are gone.
        auto json = [this](const std::string& path, int status, std::string body) {
            service.addRoute("GET", path, [status, body](const demo::Request&, demo::Response& response) {
                response.status = status;
                response.contentType = "application/json";
                response.body = body;
            });
        };
        json("/t/location", 200, R"({"location": "http://cdn.test/a.mp4"})");
        json("/t/notjson", 200, "<html>no</html>");
        json("/t/nolocation", 200, R"({"status": "ok"})");
        json("/t/array", 200, R"([{"location": "http://cdn.test/a.mp4"}])");
        // With status 200 an empty body still counts as a failure, whereas the non-JSON body above
        // counts as a success with an empty URL.
        json("/t/empty", 200, "");
        // Status 424 is the one reported as expired; the 500 below is a failure without that flag.
        json("/t/expired", 424, R"({"error": "expired"})");
        json("/t/error", 500, R"({"error": "failed"})");
        // Three entries of which only the first has a location, to show that the other two keep
        // their places in the result as empty strings.
        json("/t/nodes", 200, R"({"nodelist": [{"location": "http://n1.test/l.m3u8"}, {"x": 1}, "text"]})");
        json("/t/nonodes", 200, R"({"nodelist": []})");
        json("/t/file", 200, R"({"location": "file:///etc/passwd"})");
        // The body contains a closing bracket followed by a quote, which would end a plain raw
        // string early, hence the j delimiter.
        json("/t/script", 200, R"j({"location": "javascript:alert(1)"})j");
        json("/t/relative", 200, R"({"location": "/media/a.mp4"})");
        json("/t/nohost", 200, R"({"location": "http:///a.mp4"})");
        json("/t/number", 200, R"({"location": 42})");
        json(
            "/t/hostilenodes", 200,
            R"({"nodelist": [{"location": "file:///x.m3u8"}, {"location": "data:,x"}, {"location": "https://n.test/l"}]})");
        // Registered by hand because the json helper has no way to set a response header.
        service.addRoute("GET", "/t/tofile", [](const demo::Request&, demo::Response& response) {
            response.status = 302;
            response.setHeader("Location", "file:///etc/passwd");
        });
        parser->setDelegate(recorder);
    }
    // Asks for one path, as a live or an on-demand address, and runs until the delegate is called.
    // If the wait runs out, the test is marked failed and the returned answer has count 0.
    Answer resolve(const std::string& path, bool live) {
        // Cleared before asking: a count left from the previous call would end the wait at once
        // with the old answer.
        recorder->answer = Answer();
        const std::string url = service.url(path) + "?format=1";
        // True only means that the request was accepted; the outcome comes later through the
        // delegate.
        EXPECT_TRUE(live ? parser->parserLiveUrl(url) : parser->parserUrl(url)) << path;
        EXPECT_TRUE(waitFor([&] { return recorder->answer.count > 0; })) << path;
        return recorder->answer;
    }

    // The order of these members matters. The override is built from reachability, and the parser
    // is built while the override is in force; on destruction the recorder and parser go first and
    // the override ends after them.
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<NQUrlParser> parser = std::make_shared<NQUrlParser>();
    std::shared_ptr<AnswerRecorder> recorder = std::make_shared<AnswerRecorder>();
};

TEST_F(UrlParserTest, OnDemandAnswers) {
    const struct {
        const char* path;
        bool success, expired;
        const char* url; // "=" for the requested URL
    } cases[] = {
        {"/t/location", true, false, "http://cdn.test/a.mp4"},
        {"/t/notjson", true, false, ""},
        {"/t/nolocation", true, false, ""},
        {"/t/array", true, false, ""},
        // Only web addresses are play addresses.
        {"/t/file", true, false, ""},
        {"/t/script", true, false, ""},
        {"/t/relative", true, false, ""},
        {"/t/nohost", true, false, ""},
        {"/t/number", true, false, ""},
        {"/t/empty", false, false, "="},
        {"/t/expired", false, true, "="},
        {"/t/tofile", false, false, "="}, // a redirect off the web is not followed
        {"/t/error", false, false, "="},
    };
    // One parser and one recorder serve all rows in turn, so this also shows that a failed or
    // expired answer does not spoil the next request.
    for (const auto& c : cases) {
        Answer answer = resolve(c.path, false);
        EXPECT_EQ(answer.success, c.success) << c.path;
        EXPECT_EQ(answer.expired, c.expired) << c.path;
        // A failure gives back the address that was asked for, query included: for /t/expired that
        // is the service's URL for the path followed by ?format=1. The std::string is needed to
        // compare the text of "=" and not two pointers.
        EXPECT_EQ(answer.url, std::string(c.url) == "=" ? service.url(c.path) + "?format=1" : c.url) << c.path;
        EXPECT_EQ(answer.count, 1) << c.path;
    }
}

TEST_F(UrlParserTest, LiveAnswers) {
    Answer nodes = resolve("/t/nodes", true);
    EXPECT_TRUE(nodes.success);
    EXPECT_EQ(nodes.liveUrls, std::vector<std::string>({"http://n1.test/l.m3u8", "", ""}));
    // An empty node list is a success with no URLs, which differs from a failure, where the list
    // holds the requested URL.
    Answer none = resolve("/t/nonodes", true);
    EXPECT_TRUE(none.success);
    EXPECT_TRUE(none.liveUrls.empty());
    // Entries that are not web addresses become empty strings in place, so the usable one stays at
    // index 2.
    EXPECT_EQ(resolve("/t/hostilenodes", true).liveUrls, std::vector<std::string>({"", "", "https://n.test/l"}));
    Answer failed = resolve("/t/expired", true);
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.expired);
    EXPECT_EQ(failed.liveUrls, std::vector<std::string>({service.url("/t/expired") + "?format=1"}));
}

// A refusal is a false return from the call itself. The first half checks input that is refused,
// the second what happens when parser and delegate are let go during an accepted request.
TEST_F(UrlParserTest, RefusalsAndAGoneDelegate) {
    EXPECT_FALSE(parser->parserUrl(""));
    EXPECT_FALSE(parser->parserUrl("  "));
    EXPECT_FALSE(parser->parserLiveUrl("(null)"));
    EXPECT_FALSE(parser->parserUrl("not a url"));
    // The last of these is a bare path without scheme and host.
    for (const char* url : {"file:///etc/passwd?format=1", "javascript:alert(1)", "/play/dispatch/ok?file=a.mp4"}) {
        EXPECT_FALSE(parser->parserUrl(url)) << url;
    }
    // The same address is accepted further down once the flags are back, so the refusal here comes
    // from the network state alone.
    reachability->setFlags(net::FakeReachability::kNone);
    EXPECT_FALSE(parser->parserUrl(service.url("/t/location")));
    reachability->setFlags(net::FakeReachability::kWifi);

    // The pending request keeps the resolver; an answer for a delegate that is gone is dropped.
    std::weak_ptr<NQUrlParser> weakParser = parser;
    EXPECT_TRUE(parser->parserUrl(service.url("/t/location")));
    // From here the test holds no strong reference to either object, so weakParser expires only
    // when the request lets go of the parser.
    parser.reset();
    recorder.reset();
    // Released on the request's own queue, which does not wake the main loop: poll.
    for (int i = 0; i < 2000 && !weakParser.expired(); ++i) {
        // Short turns of the main loop, so that the weak pointer is looked at again even if
        // nothing wakes the loop; the 2000 turns bound the wait.
        ns::RunLoop::main().runUntil([&] { return weakParser.expired(); }, 0.01);
    }
    EXPECT_TRUE(weakParser.expired());
}

// The delegate (the play process) may be let go while its answer is under way: its last owner is always the main
// thread, never the request's queue, however the release and the answer meet.
TEST_F(UrlParserTest, TheDelegateIsReleasedOnTheMainThreadOnly) {
    // Atomic because the deleter below may run on whichever thread drops the last reference.
    std::atomic<int> releasedOffMain{0};
    // The release and the answer meet at a slightly different moment each time, so several rounds
    // are tried.
    for (int round = 0; round < 10; ++round) {
        auto resolver = std::make_shared<NQUrlParser>();
        // A custom deleter runs on the thread that gives up the last reference, which makes that
        // thread visible. It replaces the default one and so must delete the object itself.
        std::shared_ptr<AnswerRecorder> delegate(new AnswerRecorder, [&releasedOffMain](AnswerRecorder* gone) {
            if (!ns::RunLoop::isMainThread()) {
                ++releasedOffMain;
            }
            delete gone;
        });
        std::weak_ptr<AnswerRecorder> watched = delegate;
        resolver->setDelegate(delegate);
        // The service's count goes on across rounds, so the wait is for one more than before and
        // not for a fixed number.
        const std::size_t asked = service.requestCount("/t/location");
        ASSERT_TRUE(resolver->parserUrl(service.url("/t/location")));
        // Let go the moment another thread holds the delegate too, or a little after the service was asked.
        ASSERT_TRUE(waitForServiceRequests("/t/location", asked + 1));
        // A count of 1 is the test's own reference, and 2 means that someone else has locked the
        // delegate. That moment can be too short to be seen, so the loop gives up after 5 ms and
        // releases anyway.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (watched.use_count() < 2 && std::chrono::steady_clock::now() < until) {
        }
        delegate.reset();
        std::weak_ptr<NQUrlParser> weakResolver = resolver;
        resolver.reset();
        // Both must be gone: the resolver may outlive the test's reference while its request is
        // pending, and the delegate while its answer is under way.
        for (int i = 0; i < 2000 && (!weakResolver.expired() || !watched.expired()); ++i) {
            ns::RunLoop::main().runUntil([&] { return weakResolver.expired() && watched.expired(); }, 0.01);
        }
        // Stops the test here, since a delegate still alive could be released after the counter
        // its deleter refers to is gone.
        ASSERT_TRUE(watched.expired());
    }
    EXPECT_EQ(releasedOffMain.load(), 0);
}

} // namespace
