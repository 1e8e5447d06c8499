/*
 * Tests the HTTP client from building a request to delivering its outcome. Most tests send real
 * requests to a loopback service, where routes and faults decide the answer, and turn the main
 * loop until a callback has filled an Outcome. Others build requests and operations without
 * sending them, or replace the network with a scripted transport. The client's settings, such as
 * headers, encoding, timeout and registered operation types, shape the requests and operations
 * made after they are set, so the order of those calls matters.
 */
#include "platform/network/HttpClient.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeTransport.h"
#include "platform/network/JSONRequestOperation.h"
#include "tests/platform/network/NetTestSupport.h"

#include <optional>

using namespace net;

namespace {

// The outcome of one operation, as its callbacks saw it on the main thread.
struct Outcome {
    bool done = false;
    bool onMain = false;
    // Holds a value whenever success ran, even if that value is itself absent, so it tells the
    // outcome and not whether there was content.
    std::optional<ns::Value> object;
    std::optional<Error> error;

    // The callback captures this object by address, so an Outcome must stay in place and alive
    // until its operation has reported.
    HttpClient::Success success() {
        return [this](const std::shared_ptr<HTTPRequestOperation>&, const ns::Value& v) {
            done = true;
            // The thread is noted inside the callback, since the test could not tell it
            // afterwards.
            onMain = ns::RunLoop::isMainThread();
            object = v;
        };
    }
    HttpClient::Failure failure() {
        return [this](const std::shared_ptr<HTTPRequestOperation>&, const Error& e) {
            done = true;
            onMain = ns::RunLoop::isMainThread();
            error = e;
        };
    }
};

class HttpClientTest : public testsupport::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        client = std::make_shared<HttpClient>(service.baseURL() + "/api");
        // Registering the type is not enough to have it chosen: the request must also ask for
        // JSON, which the Accept default below does for paths without a .json ending.
        client->registerHTTPOperationClass(HttpClient::operationType<JSONRequestOperation>("JSONRequestOperation"));
        client->setDefaultHeader("Accept", "application/json");
    }
    // A failed assertion here returns from this helper alone and the test goes on, so a test has
    // to check the outcome again before it reads the value or error.
    void wait(Outcome& o) {
        ASSERT_TRUE(waitFor([&] { return o.done; }));
    }

    std::shared_ptr<HttpClient> client;
};

TEST_F(HttpClientTest, JSONAnswerReachesSuccessOnMainParsed) {
    // The route sends back the query parameter as the service decoded it, so the test covers both
    // encoding and decoding. An unescaped & in the text would split the parameter and leave q as
    // "电影 a".
    service.addRoute("GET", "/api/list", [](const demo::Request& r, demo::Response& res) {
        res.setJSON(R"({"status":1,"q":")" + r.param("q") + R"(","items":[1,2]})");
    });
    Outcome o;
    auto op = client->getPath("list", ns::Value::dictionaryOf({{"q", "电影 a&b"}}), o.success(), o.failure());
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(op));
    wait(o);
    // The streamed message is evaluated just when the assertion fails, so the missing error is not
    // touched on success.
    ASSERT_TRUE(o.object) << o.error->description();
    EXPECT_TRUE(o.onMain);
    EXPECT_EQ(o.object->value("status").intValue(), 1);
    EXPECT_EQ(o.object->text("q"), "电影 a&b");
    EXPECT_EQ(o.object->array("items").count(), 2u);
}

TEST_F(HttpClientTest, FailuresCarryCodeAndStatus) {
    demo::Fault malformed;
    malformed.malformedJSON = true;
    service.setFault("/api/bad-json", malformed);
    demo::Fault drop;
    drop.dropConnection = true;
    service.setFault("/api/drop", drop);
    service.addRoute("GET", "/api/html", [](const demo::Request&, demo::Response& r) {
        r.contentType = "text/html";
        r.body = "<html></html>";
    });

    struct Case {
        std::string path;
        std::string domain;
        int code;
        int status;
    };
    // The domain shows which stage failed: the parser reports a Cocoa error, while a bad status, a
    // wrong content type or a lost connection is a URL error. The HTTP status is kept even when
    // the trouble lies in the body, hence 200 for bad-json and html. It is 0 for drop, where no
    // response arrived.
    std::vector<Case> cases{
        {"status/500", URLErrorDomain, ErrorBadServerResponse, 500},
        {"status/404", URLErrorDomain, ErrorBadServerResponse, 404},
        {"bad-json", CocoaErrorDomain, ErrorJSONReading, 200},
        {"html", URLErrorDomain, ErrorCannotDecodeContentData, 200},
        {"drop", URLErrorDomain, ErrorNetworkConnectionLost, 0},
    };
    // The number in the path becomes the status, so status/404 is answered with 404 by a route
    // that exists. The body is valid JSON, so the failure can come from the status alone.
    service.addRoute("GET", "/api/status/([0-9]+)", [](const demo::Request& r, demo::Response& res) {
        res.status = std::stoi(r.captures.at(0));
        res.setJSON(R"({"status":0})", res.status);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome o;
        client->getPath(c.path, {}, o.success(), o.failure());
        wait(o);
        ASSERT_TRUE(o.error);
        EXPECT_TRUE(o.onMain);
        EXPECT_EQ(o.error->domain, c.domain);
        EXPECT_EQ(o.error->code, c.code) << o.error->description();
        EXPECT_EQ(o.error->httpStatus, c.status);
    }
}

TEST_F(HttpClientTest, ContentTypeTable) {
    struct Case {
        std::string contentType;
        std::string body;
        bool succeeds;
    };
    // Parameters after the type do not count, so the charset in the first row is accepted. The
    // text/html and image/gif rows carry valid JSON and still fail, which shows that the type
    // decides before the body is parsed.
    std::vector<Case> cases{
        {"application/json; charset=utf-8", "{\"a\":1}", true},
        {"text/json", "[1]", true},
        {"text/javascript", "{}", true},
        {"text/html", "{}", false},
        {"text/html", "", true}, // an empty body of any type is fine: success gets an absent value
        {"image/gif", "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType + " / " + c.body);
        // Each pass registers the same path again and the newest route has to answer, or later
        // rows would get the first row's type. The row is captured by value because the route
        // stays registered after the pass.
        service.addRoute("GET", "/api/typed", [c](const demo::Request&, demo::Response& r) {
            r.contentType = c.contentType;
            r.body = c.body;
        });
        Outcome o;
        client->getPath("typed", {}, o.success(), o.failure());
        wait(o);
        EXPECT_EQ(o.object.has_value(), c.succeeds);
        if (c.succeeds && c.body.empty()) {
            EXPECT_TRUE(o.object->isAbsent());
        }
        if (!c.succeeds) {
            EXPECT_EQ(o.error->code, ErrorCannotDecodeContentData);
        }
    }
    // The type-wide set can be extended. It is process-wide, so each run adds a type of its own and the test
    // can be repeated.
    static int runs = 0;
    const std::string added = "image/x-added-" + std::to_string(++runs);
    service.addRoute("GET", "/api/typed", [added](const demo::Request&, demo::Response& r) {
        r.contentType = added;
        r.body = "{}";
    });
    // The first request proves that the new type is refused, so the later success can come only
    // from extending the set. Client and route stay the same in between.
    Outcome refused;
    client->getPath("typed", {}, refused.success(), refused.failure());
    wait(refused);
    EXPECT_FALSE(refused.object);
    JSONRequestOperation::addAcceptableContentTypes({added});
    Outcome o;
    client->getPath("typed", {}, o.success(), o.failure());
    wait(o);
    EXPECT_TRUE(o.object);
}

TEST_F(HttpClientTest, TimeoutOnTheLoopClock) {
    demo::Fault stall;
    stall.delay = 60;
    service.setFault("/api/slow", stall);
    client->setTimeoutInterval(15);
    Outcome o;
    client->getPath("slow", {}, o.success(), o.failure());
    // The request must have reached the service before the clock jumps, so that the timeout is
    // already running. Advancing 16 s then passes the limit of 15 while the answer is held back
    // for 60.
    ASSERT_TRUE(service.waitForRequests("/api/slow", 1, nettest::kIoCap));
    clock.advance(16);
    wait(o);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, ErrorTimedOut);
    service.stop();
}

TEST_F(HttpClientTest, CancelOneAllAndByTagFailWithCancelledOnMain) {
    demo::Fault stall;
    stall.delay = 60;
    for (const char* p : {"/api/a", "/api/b", "/api/c", "/api/d"}) {
        service.setFault(p, stall);
    }
    // The four requests differ in what can select them: a by its operation, b and c by different
    // tags, d by its method and path.
    Outcome a, b, c, d;
    auto opA = client->getPath("a", {}, a.success(), a.failure());
    client->getPath("b", {}, b.success(), b.failure(), "page-1");
    client->getPath("c", {}, c.success(), c.failure(), "page-2");
    client->postPath("d", {}, d.success(), d.failure());
    // Waits until all four are at the service, so the cancels below hit running operations and not
    // ones still queued.
    ASSERT_TRUE(service.waitForRequests("", 4, nettest::kIoCap));

    opA->cancel();
    wait(a);
    client->cancelOperationsWithTag("page-1");
    wait(b);
    // Request c carries another tag, so it has to survive this cancel and the next one. It ends
    // only when everything is cancelled.
    EXPECT_FALSE(c.done);
    client->cancelAllHTTPOperationsWithMethodPath("POST", "d");
    wait(d);
    EXPECT_FALSE(c.done);
    client->cancelAllOperations();
    wait(c);
    // A cancel is reported through the failure callback like other errors, so a caller waiting for
    // an outcome gets one.
    for (Outcome* o : {&a, &b, &c, &d}) {
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->code, ErrorCancelled);
        EXPECT_TRUE(o->onMain);
    }
    service.stop();
}

TEST_F(HttpClientTest, BodiesInEachEncodingAndMultipartUpload) {
    Outcome form, json;
    // The number 3 is given as a number and goes out as form text like the name. The service
    // decodes the fields, so the Chinese text is checked both ways.
    client->postPath("/echo", ns::Value::dictionaryOf({{"name", "张三"}, {"n", 3}}), form.success(), form.failure());
    wait(form);
    ASSERT_TRUE(form.object);
    EXPECT_EQ(form.object->text("method"), "POST");
    EXPECT_EQ(form.object->dict("params").text("name"), "张三");
    EXPECT_EQ(form.object->dict("headers").text("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

    // The encoding belongs to the client and holds for the requests after this. The upload below
    // is still sent as multipart, so it does not follow this setting.
    client->setParameterEncoding(HttpClient::JSONParameterEncoding);
    client->postPath("/echo", ns::Value::dictionaryOf({{"a", ns::Value::arrayOf({1, 2})}}), json.success(),
                     json.failure());
    wait(json);
    ASSERT_TRUE(json.object);
    EXPECT_EQ(json.object->text("body"), R"({"a":[1,2]})");

    nettest::TempDir dir;
    nettest::writeFile(dir.file("report.txt"), "line one\nline two\n");
    Outcome upload;
    // Only a path is given: the part name is the fixed "file", the file name is the last component
    // of the path, and text/plain follows from the .txt ending.
    client->uploadFile("/echo", dir.file("report.txt"), upload.success(), upload.failure());
    wait(upload);
    ASSERT_TRUE(upload.object) << upload.error->description();
    auto part = upload.object->array("parts").at(0);
    EXPECT_EQ(part.text("name"), "file");
    EXPECT_EQ(part.text("filename"), "report.txt");
    EXPECT_EQ(part.text("contentType"), "text/plain");
    EXPECT_EQ(part.text("content"), "line one\nline two\n");
}

TEST_F(HttpClientTest, PlainAbsoluteGetHandsOverTheBody) {
    Outcome o;
    // The client has a JSON type and an Accept default, yet this call yields the raw bytes, so
    // neither applies to an absolute GET.
    client->getURL(service.url("/bytes/1000"), o.success(), o.failure());
    wait(o);
    ASSERT_TRUE(o.object);
    ASSERT_TRUE(o.object->isData());
    EXPECT_EQ(std::string(o.object->bytes().begin(), o.object->bytes().end()),
              demo::DemoService::generatedBytes(0, 1000));
    // No default headers on an absolute GET.
    EXPECT_EQ(service.requestLog().back().header("Accept"), "*/*");
}

// Request building needs no server.
TEST(HttpClientRequests, BaseURLGetsATrailingSlashOnlyWithAPath) {
    EXPECT_EQ(HttpClient("http://h/android").baseURL(), "http://h/android/");
    EXPECT_EQ(HttpClient("http://h/android/").baseURL(), "http://h/android/");
    EXPECT_EQ(HttpClient("http://h").baseURL(), "http://h");
}

TEST(HttpClientRequests, BuildsURLsQueriesAndHeaders) {
    HttpClient client("http://h/api");
    client.setDefaultHeader("X-A", "1");
    client.setTimeoutInterval(15);
    struct Case {
        std::string method, path;
        ns::Value params;
        std::string url;
    };
    // GET and DELETE carry parameters in the query, in the order they were given, so b stays
    // before a. A path that already has a query is continued with &. Nested values are flattened:
    // a dictionary entry becomes m[k], and each array element repeats l[]. POST leaves the URL
    // alone and puts the parameters in the body.
    std::vector<Case> cases{
        {"GET", "list", ns::Value::dictionaryOf({{"b", 2}, {"a", "x y"}}), "http://h/api/list?b=2&a=x%20y"},
        {"GET", "list?x=1", ns::Value::dictionaryOf({{"a", "1"}}), "http://h/api/list?x=1&a=1"},
        {"GET", "电影 list", {}, "http://h/api/%E7%94%B5%E5%BD%B1%20list"},
        {"DELETE", "item", ns::Value::dictionaryOf({{"k", "a&b=c"}}), "http://h/api/item?k=a%26b%3Dc"},
        {"GET", "n",
         ns::Value::dictionaryOf({{"m", ns::Value::dictionaryOf({{"k", "v"}})}, {"l", ns::Value::arrayOf({1, 2})}}),
         "http://h/api/n?m[k]=v&l[]=1&l[]=2"},
        {"POST", "form", ns::Value::dictionaryOf({{"a", "1"}}), "http://h/api/form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Nothing is sent; the request already carries the client's header and timeout when it is
        // returned.
        URLRequest r = client.requestWithMethod(c.method, c.path, c.params);
        EXPECT_EQ(r.url(), c.url);
        EXPECT_EQ(r.httpMethod(), c.method);
        EXPECT_EQ(r.valueForHTTPHeaderField("x-a"), "1");
        EXPECT_EQ(r.timeoutInterval(), 15);
        // Differs from a plain URLRequest, which starts with the protocol's own cache policy.
        EXPECT_EQ(r.cachePolicy(), URLRequest::ReloadIgnoringLocalCacheData);
    }
    EXPECT_EQ(client.requestWithMethod("POST", "form", ns::Value::dictionaryOf({{"a", "1"}, {"b", "x y"}})).httpBody(),
              "a=1&b=x%20y");
    // Passing no value removes the default instead of setting an empty one.
    client.setDefaultHeader("X-A", std::nullopt);
    EXPECT_FALSE(client.defaultValueForHeader("X-A"));
}

TEST(HttpClientRequests, NewestRegisteredTypeWinsAndJSONTypeIsChosenByAcceptOrPath) {
    HttpClient client("http://h/");
    client.registerHTTPOperationClass(HttpClient::operationType<JSONRequestOperation>("JSONRequestOperation"));
    // With neither a JSON Accept header nor a .json path, the registered type declines and the
    // plain operation is used.
    auto plain = client.HTTPRequestOperationWithRequest(client.requestWithMethod("GET", "a"), {}, {});
    EXPECT_FALSE(std::dynamic_pointer_cast<JSONRequestOperation>(plain));
    auto byPath = client.HTTPRequestOperationWithRequest(client.requestWithMethod("GET", "a.json"), {}, {});
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(byPath));
    client.setDefaultHeader("Accept", "text/json");
    // The request is built again after the header was set, since the choice looks at the request
    // and the earlier one was made without it.
    auto byAccept = client.HTTPRequestOperationWithRequest(client.requestWithMethod("GET", "a"), {}, {});
    EXPECT_TRUE(std::dynamic_pointer_cast<JSONRequestOperation>(byAccept));
    client.registerHTTPOperationClass(HttpClient::operationType<HTTPRequestOperation>("HTTPRequestOperation"));
    // Names are listed newest first, so the type registered last stands before the JSON type.
    EXPECT_EQ(client.registeredHTTPOperationClassNames(),
              (std::vector<std::string>{"HTTPRequestOperation", "JSONRequestOperation"}));
}

TEST(HttpClientFake, CancelBeforeTheAnswerFailsOnMainWithCancelled) {
    ns::ManualClockScope clock;
    auto fake = std::make_shared<FakeTransport>();
    ns::ScopedOverride<Transport> over(fake);
    FakeTransport::Answer slow;
    slow.body = "{}";
    slow.headers.set("Content-Type", "application/json");
    slow.delay = 5;
    fake->stub("http://h/x", slow);
    // The operation is made and queued directly, without a client, so cancelling is tested on the
    // operation itself.
    auto op = std::make_shared<JSONRequestOperation>(URLRequest("http://h/x"));
    Outcome o;
    op->setCompletionBlockWithSuccessFailure(o.success(), o.failure());
    ns::OperationQueue queue;
    queue.addOperation(op);
    // The operation has to have started its request first; otherwise the cancel would hit one
    // still waiting in the queue, which is a different case.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return fake->requestCount() == 1; }, nettest::kIoCap));
    op->cancel();
    // Goes past the 5 s at which the stub would answer, so a late answer would show up as an
    // object beside the error.
    clock.advance(10);
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return o.done; }, nettest::kIoCap));
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, ErrorCancelled);
    EXPECT_TRUE(o.onMain);
    EXPECT_FALSE(o.object);
}

} // namespace

namespace {

TEST_F(HttpClientTest, CallbackQueueAndRedirects) {
    service.addRoute("GET", "/api/moved", [this](const demo::Request&, demo::Response& r) {
        r.status = 302;
        r.setHeader("Location", service.url("/api/target"));
    });
    service.addRoute("GET", "/api/target", [](const demo::Request&, demo::Response& r) { r.setJSON(R"({"ok":1})"); });
    auto callbacks = std::make_shared<ns::OperationQueue>();
    // Created without callbacks so that they and their queue can be set by hand. Both are set
    // before the operation is enqueued, because it may finish at any moment after that.
    auto op = client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "moved"), nullptr, nullptr);
    // These are atomic because the callbacks run off the main thread. onMain starts as true, so
    // the false expected at the end has to come from the success callback; a failure would leave
    // it true.
    std::atomic<bool> done{false}, onMain{true};
    ns::Value object;
    op->setCompletionBlockWithSuccessFailure(
        [&](const std::shared_ptr<HTTPRequestOperation>&, const ns::Value& v) {
            // The value is stored before done is set, so the main thread finds it complete once it
            // sees the flag.
            object = v;
            onMain = ns::RunLoop::isMainThread();
            done = true;
            // An empty task wakes the main loop, so that it looks at done again instead of
            // sleeping on.
            ns::RunLoop::main().post([] {});
        },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const Error&) {
            done = true;
            ns::RunLoop::main().post([] {});
        });
    op->setCallbackQueue(callbacks);
    client->enqueueHTTPRequestOperation(op);
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    // The flag is set before the callback returns, and the callback uses locals of this test by
    // reference, so the queue has to be finished before the test goes on.
    callbacks->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(onMain.load());
    EXPECT_EQ(object.value("ok").intValue(), 1);
    ASSERT_TRUE(op->response());
    // The response names the address the redirect led to, not the one first asked for.
    EXPECT_EQ(op->response()->url(), service.url("/api/target"));
    EXPECT_EQ(op->response()->statusCode(), 200);
}

} // namespace

namespace {

TEST_F(HttpClientTest, BatchReportsEachFinishThenAllAndOperationsKeepTheirCallbacks) {
    service.addRoute("GET", "/api/one", [](const demo::Request&, demo::Response& r) {
        r.contentType = "application/json";
        r.body = "{\"n\":1}";
    });
    Outcome one, missing;
    // The second path has no route, so one operation succeeds and the other fails; the batch has
    // to count both.
    std::vector<std::shared_ptr<HTTPRequestOperation>> ops = {
        client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "one"), one.success(), one.failure()),
        client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "missing"), missing.success(),
                                                missing.failure()),
    };
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    std::vector<std::shared_ptr<HTTPRequestOperation>> completed;
    bool complete = false;
    client->enqueueBatchOfHTTPRequestOperations(
        ops, [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); },
        [&](const std::vector<std::shared_ptr<HTTPRequestOperation>>& all) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            EXPECT_EQ(progress.size(), 2u) << "every progress comes before the completion";
            completed = all;
            complete = true;
        });
    // The operations' own callbacks are awaited too, since nothing here relies on their order
    // relative to the batch's completion.
    ASSERT_TRUE(waitFor([&] { return complete && one.done && missing.done; }));
    // Progress gives finished and total, and the failed operation counts as finished, so it
    // reaches 2 of 2.
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {2, 2}}));
    // The completion gets the same operations in the order they were passed in, whichever finished
    // first.
    EXPECT_EQ(completed, ops);
    EXPECT_TRUE(one.object);
    EXPECT_TRUE(missing.error);

    // From requests, and an empty batch completes at once.
    progress.clear();
    // Both results are reset, or the wait below would end at once on the flag left by the first
    // batch.
    complete = false;
    client->enqueueBatchOfHTTPRequestOperationsWithRequests(
        {client->requestWithMethod("GET", "one")},
        [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); },
        [&](const auto& all) { complete = all.size() == 1; });
    ASSERT_TRUE(waitFor([&] { return complete; }));
    EXPECT_EQ(progress.size(), 1u);
    bool emptyDone = false;
    // With no operations nothing would ever finish to trigger the completion, so the empty batch
    // has to report by itself. No progress callback is given here.
    client->enqueueBatchOfHTTPRequestOperations({}, nullptr, [&](const auto& all) { emptyDone = all.empty(); });
    ASSERT_TRUE(waitFor([&] { return emptyDone; }));
}

TEST_F(HttpClientTest, DefaultCredentialAndCopies) {
    service.addRoute("GET", "/api/who", [](const demo::Request&, demo::Response& r) {
        r.contentType = "application/json";
        r.body = "{}";
    });
    client->setDefaultCredential(HttpClient::Credential{"user", "pass"});
    // The credential is handed to the operation when the client builds it, before anything is
    // sent.
    auto op = client->HTTPRequestOperationWithRequest(client->requestWithMethod("GET", "who"), nullptr, nullptr);
    EXPECT_TRUE(op->hasCredential());

    client->setParameterEncoding(HttpClient::JSONParameterEncoding);
    auto copy = client->copy();
    EXPECT_EQ(copy->baseURL(), client->baseURL());
    EXPECT_EQ(copy->parameterEncoding(), HttpClient::JSONParameterEncoding);
    EXPECT_EQ(copy->defaultValueForHeader("Accept"), std::optional<std::string>("application/json"));
    EXPECT_EQ(copy->registeredHTTPOperationClassNames(), client->registeredHTTPOperationClassNames());
    // The settings are equal but the queue is not shared, so the copy's operations run in a queue
    // of their own.
    EXPECT_NE(copy->operationQueue(), client->operationQueue());
    Outcome o;
    copy->getPath("who", {}, o.success(), o.failure());
    wait(o);
    EXPECT_TRUE(o.object);
    ASSERT_FALSE(service.requestLog().empty());
    // The request went out through the copy, so this header shows that the credential was copied
    // as well.
    EXPECT_EQ(service.requestLog().back().header("Authorization"), "Basic dXNlcjpwYXNz");

    // Changing the copy leaves the original alone.
    copy->setDefaultHeader("Accept", std::nullopt);
    EXPECT_TRUE(client->defaultValueForHeader("Accept"));

    // Archived and unarchived: the base, encodings, headers and the known types come back.
    client->setDefaultHeader("X-Extra", "1");
    const ns::Value archived = client->archive();
    EXPECT_EQ(archived.value("stringEncoding").intValue(), 4);
    // The caller supplies the operation types again when restoring, and the registered names then
    // match the client's.
    auto back =
        HttpClient::unarchive(archived, {HttpClient::operationType<JSONRequestOperation>("JSONRequestOperation")});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->baseURL(), client->baseURL());
    EXPECT_EQ(back->parameterEncoding(), HttpClient::JSONParameterEncoding);
    // Compares the whole field list, so names, values and their order have to survive, including
    // the header added just before archiving.
    EXPECT_EQ(back->defaultHeaders().fields(), client->defaultHeaders().fields());
    EXPECT_EQ(back->registeredHTTPOperationClassNames(), client->registeredHTTPOperationClassNames());
    // An archive without the expected entries gives no client instead of one with defaults.
    EXPECT_FALSE(HttpClient::unarchive(ns::Value::emptyDictionary(), {}));
}

} // namespace
