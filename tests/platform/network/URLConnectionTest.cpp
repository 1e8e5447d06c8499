/*
 * Exercises URLConnection against a loopback HTTP service in its three forms: a completion
 * callback, a blocking call and a delegate. The test bodies run on the main thread, where the
 * completion is expected too, so they wait through waitFor before reading results. Callbacks fill
 * locals or recorder objects, which are then compared with the expected bytes, statuses or errors.
 */
#include "platform/network/URLConnection.h"

#include "platform/foundation/Dispatch.h"
#include "tests/platform/network/NetTestSupport.h"

#include <thread>

using namespace net;

namespace {

class URLConnectionTest : public testsupport::LoopbackTest {};

TEST_F(URLConnectionTest, AsynchronousCompletionOnMainWithWholeAnswer) {
    struct Got {
        bool done = false;
        bool onMain = false;
        std::optional<HTTPURLResponse> response;
        std::string data;
        std::optional<Error> error;
    };
    Got ok, failed;
    // Each completion holds its Got by reference, so ok and failed must outlive the requests. The
    // struct is assigned as a whole, so done turns true together with the other fields.
    auto completion = [](Got& g) {
        return [&g](const std::optional<HTTPURLResponse>& r, const std::string& d, const std::optional<Error>& e) {
            g = Got{true, ns::RunLoop::isMainThread(), r, d, e};
        };
    };
    URLConnection::sendAsynchronous(URLRequest(service.url("/bytes/5000")), nullptr, completion(ok));
    URLConnection::sendAsynchronous(URLRequest("http://127.0.0.1:1/"), nullptr, completion(failed));
    ASSERT_TRUE(waitFor([&] { return ok.done && failed.done; }));
    EXPECT_TRUE(ok.onMain);
    ASSERT_TRUE(ok.response);
    EXPECT_EQ(ok.response->statusCode(), 200);
    EXPECT_EQ(ok.data, demo::DemoService::generatedBytes(0, 5000));
    EXPECT_FALSE(ok.error);
    EXPECT_FALSE(failed.response); // status 0: no HTTP answer
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, ErrorCannotConnectToHost);
}

TEST_F(URLConnectionTest, SynchronousIsRefusedOnMainAndWorksOnAWorker) {
    // Called on the main thread; the zero request count below shows that nothing reached the
    // service.
    auto refused = URLConnection::sendSynchronous(URLRequest(service.url("/bytes/10")));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(service.requestCount(), 0u);

    std::atomic<bool> done{false};
    URLConnection::Result result;
    std::thread worker([&] {
        result = URLConnection::sendSynchronous(URLRequest(service.url("/status/404")));
        done = true;
        // Setting done from the worker puts nothing on the main loop, so an empty task gives the
        // waiting loop something to handle.
        ns::dispatchAsyncMain([] {});
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    worker.join();
    // An HTTP error status is still an answer: 404 arrives in response and error stays empty.
    EXPECT_FALSE(result.error);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode(), 404);
}

struct RecordingDelegate : URLConnectionDelegate {
    std::vector<std::string> events;
    std::string data;
    std::function<void()> onData;
    void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponse& r) override {
        events.push_back("response " + std::to_string(r.statusCode()));
    }
    void connectionDidReceiveData(URLConnection&, const std::string& d) override {
        // Merges consecutive chunks into one entry, since the number of pieces a body arrives in
        // is not fixed. back() needs an earlier event, here the response.
        if (events.back() != "data") {
            events.push_back("data");
        }
        data += d;
        if (onData) {
            onData();
        }
    }
    void connectionDidFailWithError(URLConnection&, const Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
    void connectionDidFinishLoading(URLConnection&) override { events.push_back("finish"); }
};

TEST_F(URLConnectionTest, DelegateSeesEventsInOrderAndNothingAfterCancel) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(URLRequest(service.url("/bytes/100000")), delegate);
    ASSERT_TRUE(waitFor([&] { return !delegate->events.empty() && delegate->events.back() == "finish"; }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response 200", "data", "finish"}));
    EXPECT_EQ(delegate->data.size(), 100000u);

    service.setRateLimit(100 * 1024);
    auto cancelled = std::make_shared<RecordingDelegate>();
    std::shared_ptr<URLConnection> c2;
    // c2 is captured by reference because it is assigned only on the next line; the first data
    // must come after that.
    cancelled->onData = [&] { c2->cancel(); };
    c2 = URLConnection::connectionWithRequest(URLRequest(service.url("/bytes/3000000")), cancelled);
    ASSERT_TRUE(waitFor([&] { return cancelled->events.size() == 2; }));
    // onData runs after the chunk is appended, so this size includes the chunk that triggered the
    // cancel.
    size_t dataAtCancel = cancelled->data.size();
    // Another answer arrives later; the cancelled connection stays silent.
    auto after = std::make_shared<RecordingDelegate>();
    auto c3 = URLConnection::connectionWithRequest(URLRequest(service.url("/status/204")), after);
    ASSERT_TRUE(waitFor([&] { return !after->events.empty() && after->events.back() == "finish"; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelled->events, (std::vector<std::string>{"response 200", "data"}));
    EXPECT_EQ(cancelled->data.size(), dataAtCancel);
}

} // namespace
