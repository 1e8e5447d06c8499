/*
 * Runs the demo HTTP service inside the test process and checks it over real loopback connections.
 * The fixture gives each of its tests a newly started service on a free port and a keep-alive
 * client for it; a test then adds routes, folders, faults or rate limits to the running service,
 * sends requests and compares the answers. The expected bodies come from generatedBytes, from
 * files on disk or from the fixtures. The service's request log is the shared record that tells
 * what arrived, and tests also wait on it to order their steps against requests on other threads.
 */
#include "demo/src/DemoService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

// What a raw connection received: the header block and every body byte until the server closed.
struct RawAnswer {
    // Tells a refused connection apart from one that was accepted and then closed without a byte;
    // both leave the texts empty.
    bool connected = false;
    // Without a blank line in the answer this holds everything that arrived and the body stays
    // empty.
    std::string head;
    std::string body;
};

// Sends one request on a fresh socket and reads until the server closes it; shows exactly what went over the
// wire, which a client library would hide behind an error.
RawAnswer rawGet(int port, const std::string& path) {
    RawAnswer answer;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Ten seconds without data end the read loop, so a server that never closes makes a test fail
    // instead of hang.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return answer;
    }
    answer.connected = true;
    // The request asks for the connection to be closed because the loop below has no other sign of
    // the end: it does not look at Content-Length, and a kept connection would cost the whole
    // timeout.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string all;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        // Zero is an orderly close, a negative value a timeout or a reset. Both end the loop and
        // keep what was read so far, which is what the tests of cut-off answers need.
        if (n <= 0) {
            break;
        }
        all.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Splits at the first blank line only, so later ones stay in the body. For "HTTP/1.1 200
    // OK\r\n\r\nabc" the position is 15 and the body starts at 19, behind the four separator
    // characters.
    std::size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos) {
        answer.head = all;
    } else {
        answer.head = all.substr(0, end);
        answer.body = all.substr(end + 4);
    }
    return answer;
}

// Reads in binary so that the bytes can be compared with a served body; a file that cannot be
// opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so tests may use the client
        // without checking it.
        ASSERT_TRUE(service.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
        // The limits turn a service that hangs into a failed request.
        client->set_read_timeout(10, 0);
        client->set_connection_timeout(5, 0);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
    }

    // Members are destroyed in reverse order, so the client and its open connection go before the
    // service does.
    demo::DemoService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoServiceTest, StartsOnAFreePortAndRestartsAfterStop) {
    EXPECT_TRUE(service.isRunning());
    EXPECT_GT(service.port(), 0);
    EXPECT_EQ(service.baseURL(), "http://127.0.0.1:" + std::to_string(service.port()));
    // The second start must leave the running service as it is, since the requests further down
    // still rely on it.
    EXPECT_FALSE(service.start()) << "already running";

    // A taken port is refused, not thrown over.
    demo::DemoService other;
    EXPECT_FALSE(other.start(service.port()));
    EXPECT_FALSE(other.isRunning());

    // Makes the client open its connection, which then stays open. Without this request stop()
    // would have no idle connection to deal with and the time check would prove nothing.
    ASSERT_TRUE(client->Get("/status/204"));
    // An idle keep-alive connection must not hold stop() up.
    auto began = std::chrono::steady_clock::now();
    service.stop();
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - began).count(), 3.0);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(service.port(), 0);

    ASSERT_TRUE(service.start());
    // The restarted service may have another port, while the fixture's client remains tied to the
    // old one, so a new client is needed.
    httplib::Client again("127.0.0.1", service.port());
    auto answer = again.Get("/status/200");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// On a loopback address of its own: it answers there, names it in its addresses, and not on 127.0.0.1.
TEST(DemoServiceAddress, ListensOnTheAddressItIsGiven) {
    demo::DemoService service;
    service.setAddress("127.0.0.23");
    ASSERT_TRUE(service.start());
    EXPECT_EQ(service.baseURL(), "http://127.0.0.23:" + std::to_string(service.port()));
    httplib::Client there("127.0.0.23", service.port());
    auto answer = there.Get("/status/200");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Same port number on the other address: an answer here would mean the service listens more
    // widely than it was told to.
    httplib::Client elsewhere("127.0.0.1", service.port());
    EXPECT_FALSE(elsewhere.Get("/status/200"));
}

// A media folder without the clips made at build time is said once, by name; the built one has them.
TEST(DemoServiceMedia, MissingMediaIsNamed) {
    // The service is not started here; the folders alone decide the result.
    EXPECT_EQ(demo::DemoService().mediaProblem(), "");
    const std::string problem =
        demo::DemoService("/nonexistent/media", demo::DemoService::defaultFixturesDirectory()).mediaProblem();
    EXPECT_NE(problem.find("/nonexistent/media"), std::string::npos) << problem;
}

TEST_F(DemoServiceTest, ServesFixturesByNameAndRefusesUnsafeNames) {
    auto named = client->Get("/fixtures/hello");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->status, 200);
    EXPECT_EQ(named->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // With these arguments the parser returns a discarded value on bad input instead of throwing,
    // so the next check can report it.
    auto json = nlohmann::json::parse(named->body, nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    EXPECT_EQ(json["message"], "你好，演示服务");
    EXPECT_EQ(json["items"].size(), 2u);

    auto withExtension = client->Get("/fixtures/hello.json");
    ASSERT_TRUE(withExtension);
    EXPECT_EQ(withExtension->body, named->body);

    // The route is added while the service runs and must take effect at once. The request carries
    // a query, which plays no part in the match.
    service.addFixtureRoute("GET", "/api/home.json", "hello");
    auto mapped = client->Get("/api/home.json?page=1");
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->status, 200);
    EXPECT_EQ(mapped->body, named->body);

    // %2E decodes to a dot and %2F to a slash, so these names climb out of the folder only after
    // decoding. They get the same 404 as a name that does not exist.
    for (const char* path : {"/fixtures/missing", "/fixtures/%2E%2E/CMakeLists.txt", "/fixtures/..%2FCMakeLists.txt",
                             "/fixtures/.", "/media/%2E%2E/media.stamp"}) {
        auto answer = client->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
}

TEST_F(DemoServiceTest, GeneratedBytesAreStableAndDoNotRepeat) {
    // A byte depends only on its absolute offset: bytes 37 to 1036 of the long run equal a run of
    // 1000 started at 37. The range tests build their expected bodies on this rule.
    std::string whole = demo::DemoService::generatedBytes(0, 4096);
    EXPECT_EQ(whole.substr(37, 1000), demo::DemoService::generatedBytes(37, 1000));
    // Neighbouring blocks of 256 and of 8 bytes must differ, because with a short repeating
    // pattern a body served from the wrong offset could still compare equal.
    EXPECT_NE(whole.substr(0, 256), whole.substr(256, 256));
    EXPECT_NE(whole.substr(0, 8), whole.substr(8, 8));

    auto answer = client->Get("/bytes/4096");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(answer->body, whole);

    auto empty = client->Get("/bytes/0");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());
}

TEST_F(DemoServiceTest, AnswersRangesWith206Or416) {
    struct Case {
        const char* range;
        int status;
        const char* contentRange; // "" = none
        uint64_t first;
        std::size_t length;
    };
    // An end beyond the body is cut to the last byte, so 990-5000 of 1000 bytes gives 990-999, ten
    // bytes. A suffix longer than the body gives all of it, still as 206. A start at or past 1000,
    // or a suffix of zero, selects nothing and gives 416 with only the total size.
    const Case cases[] = {
        {"bytes=0-99", 206, "bytes 0-99/1000", 0, 100},
        {"bytes=900-", 206, "bytes 900-999/1000", 900, 100},
        {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=990-5000", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=999-999", 206, "bytes 999-999/1000", 999, 1},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=1000-1001", 416, "bytes */1000", 0, 0},
        {"bytes=-0", 416, "bytes */1000", 0, 0},
        {"bytes=0-1,5-6", 200, "", 0, 1000}, // lists are not supported: the whole body, as HTTP allows
    };
    for (const auto& c : cases) {
        auto answer = client->Get("/bytes/1000", {{"Range", c.range}});
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        // A missing header reads as an empty string, so the row without Content-Range needs no
        // branch of its own.
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange) << c.range;
        // The 416 rows ask for zero generated bytes, which requires their bodies to be empty.
        EXPECT_EQ(answer->body, demo::DemoService::generatedBytes(c.first, c.length)) << c.range;
    }
}

TEST_F(DemoServiceTest, ServesStaticFilesWithRangesAndRefusesUnsafePaths) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("qiro-demo-static-" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    // Twenty characters, with the digits at 0 to 9, so bytes 10 to 14 are "abcde".
    std::string content = "0123456789abcdefghij";
    std::ofstream(folder / "sub" / "file.txt", std::ios::binary) << content;
    std::ofstream(folder / "empty.bin", std::ios::binary).flush();
    service.addStaticDirectory("/files/", folder.string());

    auto whole = client->Get("/files/sub/file.txt");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, content);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "text/plain; charset=utf-8");

    auto part = client->Get("/files/sub/file.txt", {{"Range", "bytes=10-14"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "abcde");
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 10-14/20");

    auto empty = client->Get("/files/empty.bin");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_TRUE(empty->body.empty());
    // An empty file has no byte 0, so even the widest range cannot be satisfied, although the
    // plain request just before it succeeds.
    auto emptyRange = client->Get("/files/empty.bin", {{"Range", "bytes=0-"}});
    ASSERT_TRUE(emptyRange);
    EXPECT_EQ(emptyRange->status, 416);

    // A folder is not listed, and paths with an empty or ".." segment are refused even where they
    // would lead back to an existing file, as "sub/../sub/file.txt" does.
    for (const char* path : {"/files/missing.txt", "/files/sub", "/files/sub//file.txt", "/files/sub/../sub/file.txt",
                             "/files/%2E%2E/etc/passwd"}) {
        auto answer = client->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
    fs::remove_all(folder);
}

TEST_F(DemoServiceTest, RoutesMatchWholePathsNewestFirstAndSurviveThrowingHandlers) {
    // captures holds the groups of the pattern without the whole match, so index 0 is the number
    // in the path.
    EXPECT_TRUE(service.addRoute("GET", "/items/([0-9]+)", [](const demo::Request& request, demo::Response& response) {
        response.setJSON(nlohmann::json{{"id", request.captures.at(0)}, {"q", request.param("q")}}.dump());
    }));
    // This path matches the earlier pattern too; the route added last has to get it. The unusual
    // status shows that a handler's own value is passed on unchanged.
    EXPECT_TRUE(service.addRoute("GET", "/items/7", [](const demo::Request&, demo::Response& response) {
        response.status = 299;
        response.body = "newest wins";
        response.setHeader("X-Demo", "yes");
    }));
    EXPECT_TRUE(service.addRoute(
        "POST", "/boom", [](const demo::Request&, demo::Response&) { throw std::runtime_error("handler failed"); }));
    // A pattern that does not compile is reported by the return value and must not throw.
    EXPECT_FALSE(service.addRoute("GET", "([unclosed", [](const demo::Request&, demo::Response&) {}));

    // The query decodes to one Chinese character, a space and an x, so the handler receives
    // decoded text.
    auto item = client->Get("/items/42?q=%E4%BD%A0%20x");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, 200);
    EXPECT_EQ(nlohmann::json::parse(item->body), (nlohmann::json{{"id", "42"}, {"q", "你 x"}}));

    auto newest = client->Get("/items/7");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->status, 299);
    EXPECT_EQ(newest->body, "newest wins");
    EXPECT_EQ(newest->get_header_value("X-Demo"), "yes");

    // No HEAD route was added: the GET route answers, and only its headers are sent.
    auto head = client->Head("/items/42");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());

    // The pattern fits the start of this path but not all of it, so it does not count as a match.
    // The wrong method below gives 404 as well, not 405.
    auto partial = client->Get("/items/42/more");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->status, 404);
    auto wrongMethod = client->Delete("/items/42");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 404);

    auto boom = client->Post("/boom", "x", "text/plain");
    ASSERT_TRUE(boom);
    EXPECT_EQ(boom->status, 500);
    // The worker survived: the same service still answers.
    auto after = client->Get("/items/1");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_F(DemoServiceTest, EchoesFormsMultipartAndHeadersAndLogsRequests) {
    // The tag is given twice and must come back as an array, while a name given once stays a plain
    // string. The ampersand inside a value must survive form encoding without splitting it.
    httplib::Params form{{"name", "张三"}, {"tag", "a"}, {"tag", "b&c"}};
    auto posted = client->Post("/echo/form?from=query", {{"X-Token", "t1"}}, form);
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 200);
    auto echo = nlohmann::json::parse(posted->body);
    EXPECT_EQ(echo["method"], "POST");
    // The path is reported without its query; the query's value is merged into the same params as
    // the form fields.
    EXPECT_EQ(echo["path"], "/echo/form");
    EXPECT_EQ(echo["params"]["name"], "张三");
    EXPECT_EQ(echo["params"]["tag"], (nlohmann::json{"a", "b&c"}));
    EXPECT_EQ(echo["params"]["from"], "query");
    EXPECT_EQ(echo["headers"]["X-Token"], "t1");

    // The length is given explicitly because the content starts with a zero byte, at which a plain
    // literal would end. The six bytes are three control bytes and "png".
    httplib::MultipartFormDataItems items{{"title", "片名", "", ""},
                                          {"file", std::string("\0\x01\x02png", 6), "a.png", "image/png"}};
    auto multipart = client->Post("/echo", items);
    ASSERT_TRUE(multipart);
    auto parts = nlohmann::json::parse(multipart->body)["parts"];
    ASSERT_EQ(parts.size(), 2u);
    // The order of the parts is not relied on, so the file is looked up by its name.
    nlohmann::json file = parts[0]["name"] == "file" ? parts[0] : parts[1];
    EXPECT_EQ(file["filename"], "a.png");
    EXPECT_EQ(file["contentType"], "image/png");
    EXPECT_EQ(file["size"], 6);

    auto json = client->Put("/echo", R"({"a":1})", "application/json");
    ASSERT_TRUE(json);
    EXPECT_EQ(nlohmann::json::parse(json->body)["body"], R"({"a":1})");

    // The requests were sent one after another, so their places in the log are fixed: form,
    // multipart, then PUT.
    auto log = service.requestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/echo/form");
    // The header was sent as X-Token: lookup in the log ignores case.
    EXPECT_EQ(log[0].header("x-token"), "t1");
    EXPECT_EQ(log[0].status, 200);
    EXPECT_EQ(log[2].method, "PUT");
    EXPECT_EQ(log[2].body, R"({"a":1})");
    // One keep-alive connection carried all three.
    EXPECT_EQ(log[0].remotePort, log[2].remotePort);
    // Counting by path is exact and covers every method: the POST and the PUT to /echo count, the
    // one to /echo/form does not.
    EXPECT_EQ(service.requestCount("/echo"), 2u);
    EXPECT_EQ(service.requestCount(), 3u);
    // A condition already met returns true even with no time to wait; one that is not met returns
    // false when the time runs out.
    EXPECT_TRUE(service.waitForRequests("/echo", 2, 0.0));
    EXPECT_FALSE(service.waitForRequests("/echo", 3, 0.01));
    service.clearRequestLog();
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(DemoServiceTest, FaultsChangeTheAnswerOfOnePath) {
    service.setFault("/fixtures/hello", {.status = 500});
    auto failed = client->Get("/fixtures/hello");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    auto neighbour = client->Get("/fixtures/hello.json");
    ASSERT_TRUE(neighbour);
    EXPECT_EQ(neighbour->status, 200) << "faults match the exact path";

    // Setting a fault again replaces the earlier one for that path, so the status is back to 200
    // and only the JSON is broken.
    service.setFault("/fixtures/hello", {.malformedJSON = true});
    auto malformed = client->Get("/fixtures/hello");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 200);
    EXPECT_EQ(malformed->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(nlohmann::json::parse(malformed->body, nullptr, false).is_discarded());

    // With this fault the Range header has no effect and the client gets the whole body, as from a
    // server without range support.
    service.setFault("/bytes/1000", {.ignoreRange = true});
    auto ignored = client->Get("/bytes/1000", {{"Range", "bytes=0-9"}});
    ASSERT_TRUE(ignored);
    EXPECT_EQ(ignored->status, 200);
    EXPECT_EQ(ignored->body.size(), 1000u);

    // Applies to the given number of requests, then the path answers normally again.
    service.setFault("/status/200", {.status = 503, .count = 2});
    EXPECT_EQ(client->Get("/status/200")->status, 503);
    EXPECT_EQ(client->Get("/status/200")->status, 503);
    EXPECT_EQ(client->Get("/status/200")->status, 200);

    // Two faults without a count are still set at this point, the broken JSON and the ignored
    // range; the requests below show that both are gone.
    service.clearFaults();
    EXPECT_EQ(client->Get("/fixtures/hello")->status, 200);
    auto ranged = client->Get("/bytes/1000", {{"Range", "bytes=0-9"}});
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->status, 206);
}

TEST_F(DemoServiceTest, TruncatedBodyDeclaresTheFullLengthThenCloses) {
    service.setFault("/bytes/100000", {.truncateBody = true});
    RawAnswer answer = rawGet(service.port(), "/bytes/100000");
    ASSERT_TRUE(answer.connected);
    EXPECT_NE(answer.head.find("HTTP/1.1 200"), std::string::npos) << answer.head;
    EXPECT_NE(answer.head.find("Content-Length: 100000"), std::string::npos) << answer.head;
    // Exactly half of the declared 100000 bytes arrive, and they are the right ones from the start
    // of the body.
    EXPECT_EQ(answer.body, demo::DemoService::generatedBytes(0, 50000));

    // A client library sees a failed read, not a short success.
    auto viaClient = client->Get("/bytes/100000");
    EXPECT_FALSE(viaClient);
}

TEST_F(DemoServiceTest, DroppedConnectionAnswersNothing) {
    service.setFault("/fixtures/hello", {.dropConnection = true});
    RawAnswer answer = rawGet(service.port(), "/fixtures/hello");
    ASSERT_TRUE(answer.connected);
    EXPECT_TRUE(answer.head.empty());
    EXPECT_TRUE(answer.body.empty());
    EXPECT_FALSE(client->Get("/fixtures/hello"));
    auto log = service.requestLog();
    // One entry is from the raw request and one from the client. Dropped requests are logged too,
    // with status 0 because no answer was sent.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, 0);

    service.clearFault("/fixtures/hello");
    auto recovered = client->Get("/fixtures/hello");
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, 200);
}

TEST_F(DemoServiceTest, DelayAnswersLaterAndStopCutsItShort) {
    service.setFault("/status/201", {.delay = 0.05});
    auto delayed = client->Get("/status/201");
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->status, 201);

    // The delay is far longer than the client's 30 seconds of patience and the 10 seconds allowed
    // below, so the test can only pass in time if stop() ends the wait.
    service.setFault("/fixtures/hello", {.delay = 60});
    auto began = std::chrono::steady_clock::now();
    // The request needs a thread of its own because this one has to call stop() meanwhile. The
    // port is copied into the lambda, as port() turns 0 once the service has stopped.
    auto pending = std::async(std::launch::async, [port = service.port()] {
        httplib::Client slow("127.0.0.1", port);
        slow.set_read_timeout(30, 0);
        return static_cast<bool>(slow.Get("/fixtures/hello"));
    });
    // Stopping before the request has arrived would give the same failed result without testing
    // the delay. A request is therefore logged on arrival, before its delay is over.
    ASSERT_TRUE(service.waitForRequests("/fixtures/hello", 1, 10));
    service.stop();
    EXPECT_FALSE(pending.get());
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - began).count(), 10.0);
}

TEST_F(DemoServiceTest, RateCapSlowsEachConnectionButKeepsTheContent) {
    // 60,000 bytes at 200,000 bytes per second cannot arrive in less than about 0.3 s.
    service.setRateLimit(200'000);
    auto began = std::chrono::steady_clock::now();
    auto capped = client->Get("/bytes/60000");
    double elapsed = Seconds(std::chrono::steady_clock::now() - began).count();
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->body, demo::DemoService::generatedBytes(0, 60000));
    // The limit is set below the calculated time to leave room for data sent ahead and for timer
    // error.
    EXPECT_GE(elapsed, 0.2);

    // Zero lifts the general cap, so the next measurement shows the fault's own rate alone: 30,000
    // bytes at 100,000 per second take about 0.3 s.
    service.setRateLimit(0);
    service.setFault("/bytes/30000", {.bytesPerSecond = 100'000});
    began = std::chrono::steady_clock::now();
    auto perPath = client->Get("/bytes/30000");
    elapsed = Seconds(std::chrono::steady_clock::now() - began).count();
    ASSERT_TRUE(perPath);
    EXPECT_EQ(perPath->body.size(), 30000u);
    EXPECT_GE(elapsed, 0.2);
}

TEST_F(DemoServiceTest, ServesManyClientsAtOnce) {
    std::vector<std::future<int>> results;
    for (int i = 0; i < 12; ++i) {
        results.push_back(std::async(std::launch::async, [port = service.port(), i] {
            httplib::Client each("127.0.0.1", port);
            each.set_read_timeout(10, 0);
            int good = 0;
            for (int j = 0; j < 5; ++j) {
                // Each request has a length of its own, from 1000 to 1114, so an answer delivered
                // to the wrong client would be noticed. Client 3 asks for 1032 bytes in its round
                // 2.
                std::string path = "/bytes/" + std::to_string(1000 + i * 10 + j);
                auto answer = each.Get(path);
                // A failed request adds 0, since the body is looked at only when there is an
                // answer.
                good += answer && answer->body == demo::DemoService::generatedBytes(0, 1000 + i * 10 + j);
            }
            return good;
        }));
    }
    // get() waits for the thread to finish, so all 12 times 5 requests are done when the log is
    // counted below.
    for (auto& result : results) {
        EXPECT_EQ(result.get(), 5);
    }
    EXPECT_EQ(service.requestCount(), 60u);
}

// The media made at build time: three definitions of one H.264/AAC clip and an HLS variant.
class DemoMediaTest : public DemoServiceTest {};

// Returns one line per stream, such as "h264,640,360" for video. Error output is merged in, so
// when the tool fails its message appears in the failed check.
std::string probe(const fs::path& file) {
    std::string command =
        "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

TEST_F(DemoMediaTest, ClipsHaveTheirDefinitionsAndAreServedWithRanges) {
    fs::path media = demo::DemoService::defaultMediaDirectory();
    EXPECT_EQ(service.mediaDirectory(), media.string());
    for (const char* size : {"320x180", "640x360", "1280x720"}) {
        std::string name = std::string("clip_") + size;
        fs::path file = media / (name + ".mp4");
        ASSERT_TRUE(fs::exists(file)) << file;
        // Turns "320x180" into "320,180", the form in which the probe prints width and height.
        std::string dimensions = size;
        dimensions.replace(dimensions.find('x'), 1, ",");
        std::string streams = probe(file);
        EXPECT_NE(streams.find("h264," + dimensions), std::string::npos) << streams;
        EXPECT_NE(streams.find("aac"), std::string::npos) << streams;

        auto served = client->Get("/media/" + name + ".mp4");
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        EXPECT_EQ(served->get_header_value("Content-Type"), "video/mp4");
        EXPECT_EQ(served->body, readFile(file));
        // An MP4 file starts with a four-byte box size followed by the box type, so the name is at
        // offset 4.
        EXPECT_EQ(served->body.substr(4, 4), "ftyp");
    }
    std::string whole = readFile(media / "clip_640x360.mp4");
    auto tail = client->Get("/media/clip_640x360.mp4", {{"Range", "bytes=1000-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, whole.substr(1000));
    // The last valid offset is the size minus one, so a range that starts at the size is just
    // outside the file.
    auto beyond = client->Get("/media/clip_640x360.mp4", {{"Range", "bytes=" + std::to_string(whole.size()) + "-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);
}

TEST_F(DemoMediaTest, HLSPlaylistNamesSegmentsThatAreServed) {
    auto playlist = client->Get("/media/hls/index.m3u8");
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->status, 200);
    EXPECT_EQ(playlist->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
    ASSERT_EQ(playlist->body.rfind("#EXTM3U", 0), 0u);
    // The end tag marks the playlist as complete; without it a player would keep reloading it as a
    // live stream.
    EXPECT_NE(playlist->body.find("#EXT-X-ENDLIST"), std::string::npos);
    int segments = 0;
    std::size_t start = 0;
    while (start < playlist->body.size()) {
        std::size_t end = playlist->body.find('\n', start);
        std::string line = playlist->body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a line break moves the start to the end of the text, which ends the
        // loop.
        start = end == std::string::npos ? playlist->body.size() : end + 1;
        // Lines starting with # are tags or comments. The rest are segment names relative to the
        // playlist, hence the folder put in front of them.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        auto segment = client->Get("/media/hls/" + line);
        ASSERT_TRUE(segment) << line;
        EXPECT_EQ(segment->status, 200) << line;
        EXPECT_EQ(segment->get_header_value("Content-Type"), "video/mp2t");
        // Must come before the look at the first byte, which needs a body that is not empty.
        ASSERT_FALSE(segment->body.empty());
        EXPECT_EQ(segment->body[0], 0x47) << "MPEG-TS sync byte";
        ++segments;
    }
    // A playlist without segments would pass the loop without a single check, so a minimum is
    // required.
    EXPECT_GE(segments, 3);
}

} // namespace
