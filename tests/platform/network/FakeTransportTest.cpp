/*
 * Drives the scripted transport on a manual clock, once through URLConnection with the fake
 * installed as the current transport and once by calling start and cancel directly. A request is
 * matched to a stub by method and URL, and its answer falls due on the clock, so the tests decide
 * when it lands. The checks cover which callbacks ran, what they carried and whether anything is
 * still pending.
 */
#include "platform/network/FakeTransport.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/URLConnection.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

TEST(FakeTransportTest, AnswersByMethodAndURLAfterTheDelayAndLogsRequests) {
    ns::ManualClockScope clock;
    auto fake = std::make_shared<FakeTransport>();
    ns::ScopedOverride<Transport> over(fake);
    FakeTransport::Answer posted;
    posted.status = 201;
    posted.body = "created";
    posted.delay = 5;
    // Both stubs share one URL. The POST takes the one naming its method, and the GET takes the
    // one given without a method.
    fake->stub("POST", "http://h/items", posted);
    fake->stubBody("http://h/items", "[1,2]");

    // The done flag tells a callback that never came from one that came without a response, which
    // also leaves status at 0.
    struct Got {
        bool done = false;
        int status = 0;
        std::string data;
        std::optional<Error> error;
    };
    Got post, get, unknown;
    auto into = [](Got& g) {
        // The callback holds a reference, so the Got it fills must outlive the request.
        return [&g](const std::optional<HTTPURLResponse>& r, const std::string& d, const std::optional<Error>& e) {
            g = Got{true, r ? r->statusCode() : 0, d, e};
        };
    };
    URLRequest postRequest("http://h/items");
    postRequest.setHTTPMethod("POST");
    postRequest.setHTTPBody("name=a");
    URLConnection::sendAsynchronous(postRequest, nullptr, into(post));
    URLConnection::sendAsynchronous(URLRequest("http://h/items"), nullptr, into(get));
    URLConnection::sendAsynchronous(URLRequest("http://h/other"), nullptr, into(unknown));
    // Runs what is due without moving time: the GET and the unknown URL are answered, while the
    // POST still waits for its 5 seconds.
    clock.runUntilIdle();
    EXPECT_TRUE(get.done);
    EXPECT_EQ(get.data, "[1,2]");
    EXPECT_TRUE(unknown.done);
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, ErrorCannotConnectToHost);
    EXPECT_FALSE(post.done);
    clock.advance(5);
    EXPECT_TRUE(post.done);
    EXPECT_EQ(post.status, 201);
    EXPECT_EQ(post.data, "created");

    auto log = fake->requests();
    // Requests are logged in sending order, including the one that no stub matched.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].httpMethod(), "POST");
    EXPECT_EQ(log[0].httpBody(), "name=a");
    EXPECT_EQ(fake->pendingCount(), 0u);
}

TEST(FakeTransportTest, CancelBeforeTheDelayDeliversNothing) {
    ns::ManualClockScope clock;
    FakeTransport fake;
    FakeTransport::Answer slow;
    slow.delay = 10;
    fake.stub("http://h/slow", slow);
    int calls = 0;
    Transport::Handlers h;
    h.response = [&](const HTTPURLResponse&) { ++calls; };
    h.finish = [&] { ++calls; };
    h.fail = [&](const Error&) { ++calls; };
    auto id = fake.start(URLRequest("http://h/slow"), h);
    // Cancelled at 5 s of 10; the next advance goes to 15 s, past the moment the answer would have
    // come.
    clock.advance(5);
    fake.cancel(id);
    clock.advance(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fake.pendingCount(), 0u);
}

} // namespace
