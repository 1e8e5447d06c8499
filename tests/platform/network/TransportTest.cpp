/*
 * Runs the curl transport against the loopback service and checks the order of handler calls, the
 * codes of failures, timeouts, cancelling, stopping, cookies, and the share of connections a host
 * gets. A Recorder supplies the handlers of one transfer and stores what they receive on the
 * network thread; its end() wakes the main loop in which the test waits. The tests then read its
 * plain fields without the lock, which is sound only once the transfer is done, cancelled or
 * stopped. Faults set on the service produce the slow, cut and dropped answers.
 */
#include "platform/foundation/Dispatch.h"
#include "platform/network/CurlTransport.h"
#include "platform/network/HTTPCookieStorage.h"
#include "tests/platform/network/NetTestSupport.h"
#include "tests/support/TlsServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using namespace net;

namespace {

// What one transfer delivered, filled on the network thread and read on the main thread.
struct Recorder {
    // Guards events, response, body and error; the flags and the counter are atomic and are used
    // without it.
    std::mutex mutex;
    std::vector<std::string> events; // "response", "data", "finish", "fail"
    std::optional<HTTPURLResponse> response;
    std::string body;
    std::optional<Error> error;
    std::atomic<bool> done{false};
    std::atomic<int> callsAfterCancel{0};
    std::atomic<bool> cancelReturned{false};
    std::function<void(std::string_view)> onData; // extra hook, network thread

    // The handlers point to this Recorder, so it must outlive the transfer. They are returned by
    // value, so a test can replace one or set a limit before the start.
    Transport::Handlers handlers() {
        Transport::Handlers h;
        h.response = [this](const HTTPURLResponse& r) {
            // note() takes the same mutex, which is not recursive, so it has to be called before
            // the lock below.
            note("response");
            std::lock_guard lock(mutex);
            response = r;
        };
        h.data = [this](std::string_view d) {
            note("data");
            {
                std::lock_guard lock(mutex);
                body.append(d);
            }
            // Called after the lock is released, so a hook that takes the mutex itself does not
            // deadlock.
            if (onData) {
                onData(d);
            }
        };
        h.finish = [this] {
            note("finish");
            end();
        };
        h.fail = [this](const Error& e) {
            note("fail");
            {
                std::lock_guard lock(mutex);
                error = e;
            }
            end();
        };
        return h;
    }
    void note(const char* what) {
        // A test sets cancelReturned once cancel or stop has returned; any handler call that
        // starts after that is counted as late.
        if (cancelReturned) {
            ++callsAfterCancel;
        }
        std::lock_guard lock(mutex);
        // Repeats in a row are noted once: however many chunks a body comes in, the list shows a
        // single "data", and the expected lists need not know how curl cuts it.
        if (events.empty() || events.back() != what) {
            events.push_back(what);
        }
    }
    void end() {
        // Set before the task is posted, so the loop woken by it finds done true. A failure stores
        // its error before coming here.
        done = true;
        ns::dispatchAsyncMain([] {}); // wakes the main loop that waits on us
    }
};

bool allDone(const std::vector<std::unique_ptr<Recorder>>& recorders) {
    return std::all_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->done.load(); });
}

class TransportTest : public testsupport::LoopbackTest {
protected:
    URLRequest request(const std::string& path, double timeout = 60) {
        return URLRequest(service.url(path), URLRequest::UseProtocolCachePolicy, timeout);
    }
    // Waits on rec while the transfer uses h, so h's finish and fail must still end in rec.end(),
    // or this waits in vain.
    void run(Recorder& rec, const URLRequest& r, Transport::Handlers h) {
        transport.start(r, std::move(h));
        ASSERT_TRUE(waitFor([&] { return rec.done.load(); }));
    }
    void run(Recorder& rec, const URLRequest& r) { run(rec, r, rec.handlers()); }

    // Recorders are locals of a test and are destroyed before this member, so a test should leave
    // no transfer running when it returns.
    CurlTransport transport;
};

TEST_F(TransportTest, StreamsStatusHeadersThenBodyThenFinish) {
    Recorder rec;
    run(rec, request("/bytes/300000"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"response", "data", "finish"}));
    ASSERT_TRUE(rec.response);
    EXPECT_EQ(rec.response->statusCode(), 200);
    EXPECT_EQ(rec.response->expectedContentLength(), 300000);
    EXPECT_EQ(rec.body, demo::DemoService::generatedBytes(0, 300000));
    EXPECT_EQ(transport.activeTaskCount(), 0u);
}

TEST_F(TransportTest, AnErrorStatusIsAnAnswerNotAFailure) {
    Recorder rec;
    run(rec, request("/status/500"));
    // A 500 comes through the response and finish handlers; fail is for transfers that brought no
    // complete answer.
    EXPECT_FALSE(rec.error);
    ASSERT_TRUE(rec.response);
    EXPECT_EQ(rec.response->statusCode(), 500);
}

TEST_F(TransportTest, FailuresMapToPlatformCodes) {
    demo::Fault drop;
    drop.dropConnection = true;
    service.setFault("/drop", drop);
    demo::Fault truncated;
    truncated.truncateBody = true;
    service.setFault("/bytes/100000", truncated);
    service.addRoute("GET", "/to-file", [](const demo::Request&, demo::Response& r) {
        r.status = 302;
        r.setHeader("Location", "file:///etc/passwd");
    });

    struct Case {
        std::string url;
        int code;
    };
    // A redirect to a file address ends with the same code as a direct request for one. The
    // .invalid domain is reserved and does not resolve, so that row needs no outside name.
    std::vector<Case> cases{
        {service.url("/drop"), ErrorNetworkConnectionLost}, {service.url("/bytes/100000"), ErrorNetworkConnectionLost},
        {service.url("/to-file"), ErrorUnsupportedURL},     {"file:///etc/passwd", ErrorUnsupportedURL},
        {"ftp://127.0.0.1/x", ErrorUnsupportedURL},         {"not a url", ErrorBadURL},
        {"http://127.0.0.1:1/", ErrorCannotConnectToHost},  {"http://no-such-host.invalid/", ErrorCannotFindHost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Recorder rec;
        run(rec, URLRequest(c.url));
        ASSERT_TRUE(rec.error);
        EXPECT_EQ(rec.error->code, c.code) << rec.error->description();
        EXPECT_EQ(rec.error->domain, URLErrorDomain);
    }
}

TEST_F(TransportTest, StallTimesOutOnTheLoopClock) {
    demo::Fault stall;
    stall.delay = 30;
    service.setFault("/slow", stall);
    Recorder rec;
    transport.start(request("/slow", 15), rec.handlers());
    // The clock may move only once the request has reached the service, so that the timeout
    // measures the stalled answer.
    ASSERT_TRUE(service.waitForRequests("/slow", 1, nettest::kIoCap));
    // The limit is 15: at 14 the transfer must still be open, and at 14 + 1.5 = 15.5 it has to
    // time out, well before the service's delay of 30.
    clock.advance(14);
    EXPECT_FALSE(rec.done.load());
    clock.advance(1.5);
    ASSERT_TRUE(waitFor([&] { return rec.done.load(); }));
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->code, ErrorTimedOut);
    service.stop(); // ends the stalled answer at once
}

TEST_F(TransportTest, BodyLimitFailsWithTooLarge) {
    Recorder rec;
    auto h = rec.handlers();
    h.bodyLimit = 1000;
    run(rec, request("/bytes/5000"), h);
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->code, ErrorDataLengthExceedsMaximum);
    // The headers came before the limit was hit, so the error also carries the answer's status.
    EXPECT_EQ(rec.error->httpStatus, 200);
    EXPECT_LE(rec.body.size(), 1000u);
}

TEST_F(TransportTest, CancelInTheMiddleOfABodyIsSynchronous) {
    service.setRateLimit(200 * 1024);
    Recorder rec;
    std::atomic<bool> gotData{false};
    rec.onData = [&](std::string_view) {
        if (!gotData.exchange(true)) {
            ns::dispatchAsyncMain([] {});
        }
    };
    auto id = transport.start(request("/bytes/2000000"), rec.handlers());
    ASSERT_TRUE(waitFor([&] { return gotData.load(); }));
    // Must not return while a handler is running, since the body's size is read right below
    // without the lock.
    transport.cancel(id);
    rec.cancelReturned = true;
    size_t bodyAtCancel = rec.body.size();
    // A later transfer ends after the network thread has dropped the cancelled one.
    Recorder later;
    run(later, request("/status/204"));
    EXPECT_EQ(transport.activeTaskCount(), 0u);
    EXPECT_EQ(rec.callsAfterCancel.load(), 0);
    // Cancelling calls neither finish nor fail, so a caller that waits for an end must stop
    // waiting by itself.
    EXPECT_FALSE(rec.done.load());
    EXPECT_EQ(rec.body.size(), bodyAtCancel);
    EXPECT_LT(bodyAtCancel, 2000000u);
}

TEST_F(TransportTest, HandlerMayCancelItsOwnTask) {
    Recorder rec;
    Transport::TaskId id = 0;
    std::atomic<bool> cancelled{false};
    auto h = rec.handlers();
    h.response = [&](const HTTPURLResponse&) {
        // Runs on the network thread inside a handler, so cancel must not wait here for the
        // running handler to end: it would wait for itself.
        transport.cancel(id);
        cancelled = true;
        ns::dispatchAsyncMain([] {});
    };
    id = transport.start(request("/bytes/500000"), h);
    ASSERT_TRUE(waitFor([&] { return cancelled.load() && transport.activeTaskCount() == 0; }));
    // The replaced response handler notes nothing, so an empty list means that no data, finish or
    // fail followed the cancel.
    EXPECT_TRUE(rec.events.empty());
}

// A server whose certificate no authority of the system signed is refused; named in SSL_CERT_FILE (a deployment
// with an authority of its own), its authority is trusted.
TEST_F(TransportTest, TrustsTheAuthoritySslCertFileNames) {
    testsupport::TlsServer tls;
    ASSERT_TRUE(tls.server());
    tls.server()->Get("/hello",
                      [](const httplib::Request&, httplib::Response& r) { r.set_content("hi", "text/plain"); });
    ASSERT_TRUE(tls.start());

    Recorder untrusted;
    run(untrusted, URLRequest(tls.url("/hello")));
    ASSERT_TRUE(untrusted.error);
    EXPECT_EQ(untrusted.error->code, ErrorServerCertificateUntrusted) << untrusted.error->description();

    // Set after the refused request and used with the same transport, so the authority file has to
    // be looked up for a transfer and not once when the transport is made.
    const testsupport::TrustStoreVariable trust(tls.authorityFile());
    Recorder trusted;
    run(trusted, URLRequest(tls.url("/hello")));
    // The description is evaluated only if the check fails, that is, when there is an error to
    // describe.
    EXPECT_FALSE(trusted.error) << trusted.error->description();
    ASSERT_TRUE(trusted.response);
    EXPECT_EQ(trusted.response->statusCode(), 200);
    EXPECT_EQ(trusted.body, "hi");
}

// The end of the process: stop cancels what runs (a body under way, a handshake that hangs) without a handler
// call, joins the thread, and drops what starts later.
TEST_F(TransportTest, StopEndsEveryTransferAndDropsLaterStarts) {
    const testsupport::SilentPort hanging; // every handshake with it hangs
    ASSERT_NE(hanging.port(), 0);
    const std::string tls = "https://127.0.0.1:" + std::to_string(hanging.port()) + "/";

    service.setRateLimit(100 * 1024);
    Recorder body, handshake, later;
    std::atomic<bool> gotData{false};
    body.onData = [&](std::string_view) {
        if (!gotData.exchange(true)) {
            ns::dispatchAsyncMain([] {});
        }
    };
    transport.start(request("/bytes/2000000"), body.handlers());
    transport.start(URLRequest(tls, URLRequest::UseProtocolCachePolicy, 60), handshake.handlers());
    // Waits for the body alone; the handshake cannot get any further, so both transfers are open
    // when stop is called.
    ASSERT_TRUE(waitFor([&] { return gotData.load(); }));
    transport.stop();
    body.cancelReturned = true;
    handshake.cancelReturned = true;
    transport.start(request("/status/204"), later.handlers());
    transport.stop(); // a second stop does nothing
    // The condition is never true, so the loop runs for the whole 0.3 and gives a stray handler
    // call time to show itself.
    ns::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(body.callsAfterCancel.load() + handshake.callsAfterCancel.load(), 0);
    EXPECT_FALSE(body.done.load());
    EXPECT_TRUE(handshake.events.empty());
    // A start after stop is dropped silently: the caller gets no fail call either.
    EXPECT_TRUE(later.events.empty());
    EXPECT_EQ(transport.activeTaskCount(), 0u);
}

// A redirect never lowers the scheme: an https request follows only https addresses.
TEST(RedirectSchemes, AnHttpsRequestIsRedirectedOnlyToHttps) {
    // The scheme is compared without regard to case. Only http may go to both schemes; anything
    // else, even text without a scheme, gets the narrower https.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a", "http,https"}, {"HTTP://h/a", "http,https"}, {"https://h/a", "https"},
        {"HTTPS://h/a", "https"},     {"ftp://h/a", "https"},       {"no scheme", "https"},
    };
    for (const auto& [url, schemes] : cases) {
        EXPECT_STREQ(redirectSchemes(url), schemes) << url;
    }
}

TEST_F(TransportTest, DecodesCompressedBodies) {
    std::string text(200000, 'x');
    service.addRoute("GET", "/text", [text](const demo::Request&, demo::Response& r) {
        r.contentType = "text/plain";
        r.body = text;
    });
    Recorder rec;
    run(rec, request("/text"));
    EXPECT_EQ(rec.body, text);
}

TEST_F(TransportTest, SendsMethodHeadersAndStreamedBody) {
    nettest::TempDir dir;
    nettest::writeFile(dir.file("part.bin"), "FILE-CONTENT");
    URLRequest r = request("/echo/x");
    r.setHTTPMethod("PUT");
    r.setValueForHTTPHeaderField("yes", "X-Test");
    // A piece holds either bytes or the path of a file, and the pieces are sent in order as one
    // body: 5 + 12 + 5 = 22 bytes here.
    r.setHTTPBodyStream({BodyPiece{"head-", {}}, BodyPiece{{}, dir.file("part.bin")}, BodyPiece{"-tail", {}}});
    Recorder rec;
    run(rec, r);
    auto log = service.requestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "PUT");
    // Sent as X-Test and looked up in lower case, as header names do not depend on case.
    EXPECT_EQ(log[0].header("x-test"), "yes");
    EXPECT_EQ(log[0].body, "head-FILE-CONTENT-tail");
}

TEST_F(TransportTest, CookieJarIsSharedAndCanBeEmptied) {
    service.addRoute("GET", "/set-cookie",
                     [](const demo::Request&, demo::Response& r) { r.setHeader("Set-Cookie", "session=abc; Path=/"); });
    // The jar is shared by the whole process, so cookies left by an earlier test have to go first.
    HTTPCookieStorage::shared()->deleteAllCookies();
    Recorder first, second, third;
    run(first, request("/set-cookie"));
    run(second, request("/echo"));
    HTTPCookieStorage::shared()->deleteAllCookies();
    run(third, request("/echo"));
    auto log = service.requestLog();
    ASSERT_EQ(log.size(), 3u);
    // The requests ran one after another, so the log's index is their order: 1 follows the cookie
    // being set, 2 follows the jar being emptied.
    EXPECT_EQ(log[1].header("Cookie"), "session=abc");
    EXPECT_EQ(log[2].header("Cookie"), "");
}

} // namespace

// A handler may hold the last reference to its transport (a queue's handler, a swapped shared transport):
// letting it go there must not join the network thread from itself.
TEST_F(TransportTest, TheLastReferenceMayGoInAHandler) {
    Recorder rec;
    auto own = std::make_shared<CurlTransport>();
    auto h = rec.handlers();
    auto finish = h.finish;
    h.finish = [&own, finish] {
        own.reset();
        // Read from this closure after the transport has been let go, so a running handler must be
        // kept alive until it returns.
        finish();
    };
    own->start(request("/bytes/1000"), h);
    ASSERT_TRUE(waitFor([&] { return rec.done.load(); }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_FALSE(own);
}

namespace {

// How many answers of a route were being made at once, at most (the route's handler calls hold).
struct Overlap {
    std::atomic<int> open{0};
    std::atomic<int> most{0};
    void hold(int milliseconds) {
        const int now = ++open;
        // Raises most to now unless it is already as high. A failed exchange loads the current
        // value into seen: with now 3 and another thread having just stored 4, the test 3 > 4 ends
        // the loop.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Keeps the answer open long enough for requests sent side by side to overlap and be
        // counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        --open;
    }
};

TEST_F(TransportTest, OneHostGetsAFewConnectionsAtOnceAndTheRestWait) {
    Overlap overlap;
    service.addRoute("GET", "/slow", [&](const demo::Request&, demo::Response& response) {
        overlap.hold(150);
        response.body = "ok";
    });
    // Held by pointer, because the handlers keep each Recorder's address while the vector grows.
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 14; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        transport.start(request("/slow"), recorders.back()->handlers());
    }
    ASSERT_TRUE(waitFor([&] { return allDone(recorders); }));
    for (const auto& r : recorders) {
        EXPECT_EQ(r->body, "ok");
    }
    EXPECT_LE(overlap.most.load(), CurlTransport::kMaxConnectionsPerHost);
    // The upper bound alone would also pass for a transport that sends one request at a time; this
    // shows that some did overlap.
    EXPECT_GE(overlap.most.load(), 2);
}

// Pictures take only part of a host's connections: a request the user waits for, started behind a page's worth of
// them, is answered while most of them still wait.
TEST_F(TransportTest, BackgroundRequestsLeaveConnectionsForOthers) {
    Overlap overlap;
    std::atomic<int> answered{0};
    service.addRoute("GET", "/picture", [&](const demo::Request&, demo::Response& response) {
        overlap.hold(200);
        ++answered;
        response.body = "picture";
    });
    std::vector<std::unique_ptr<Recorder>> pictures;
    for (int i = 0; i < 16; ++i) {
        pictures.push_back(std::make_unique<Recorder>());
        URLRequest picture = request("/picture");
        // This mark is what sets the pictures apart: the request started below goes to the same
        // host without it.
        picture.setNetworkServiceType(URLRequest::NetworkServiceTypeBackground);
        transport.start(picture, pictures.back()->handlers());
    }
    Recorder play;
    transport.start(request("/bytes/100"), play.handlers());
    ASSERT_TRUE(waitFor([&] { return play.done.load(); }));
    EXPECT_EQ(play.body.size(), 100u);
    // At most half of the 16 pictures may be answered by now. Had they taken the host's
    // connections in plain order of arrival, the later request would have had to wait behind them.
    EXPECT_LE(answered.load(), 8);
    // The pictures are held back, not dropped: each one still gets its full answer.
    ASSERT_TRUE(waitFor([&] { return allDone(pictures); }));
    for (const auto& r : pictures) {
        EXPECT_EQ(r->body, "picture");
    }
    EXPECT_LE(overlap.most.load(), CurlTransport::kMaxBackgroundPerHost);
    EXPECT_GE(overlap.most.load(), 2);
}

} // namespace
