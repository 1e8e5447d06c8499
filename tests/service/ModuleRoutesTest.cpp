/*
 * Starts the demo service over a temporary fixture folder and checks what its module routes answer
 * to HTTP requests. The test writes files named by module number, builds each URL with
 * NQRequestURLManager and fetches it through NQApiClient. The service must be running before its
 * base URL goes into the configuration, and that configuration is dropped before the service
 * stops. Replies arrive on the main run loop, so get runs that loop until a callback has filled in
 * the answer.
 */
#include "demo/src/ModuleRoutes.h"

#include "platform/foundation/JSONSerialization.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// The demo's module routes over fixtures of the test's own folder.
class ModuleRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before a test writes a fixture, because std::ofstream does not
        // create directories.
        std::filesystem::create_directories(fixtures.file("modules"));
        ASSERT_TRUE(service.start());
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        env = std::make_unique<servicetest::CatalogueEnvironment>(
            ServiceConfiguration::forDemoService(service.baseURL()));
    }
    void TearDown() override {
        env.reset();
        service.stop();
    }
    void fixture(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next request.
        std::ofstream(fixtures.file("modules/" + name), std::ios::binary) << text;
    }

    struct Answer {
        int status = 0;
        std::optional<ns::Value> json;
    };
    // A GET of the URL, answered on the main loop.
    Answer get(const std::string& url) {
        Answer answer;
        bool done = false;
        auto client = NQApiClient::sharedClientWithUrl(service.url("/"));
        client->getUrlSuccessFailure(
            url,
            [&](const std::shared_ptr<net::HTTPRequestOperation>& op, const ns::Value&) {
                answer.status = op->response()->statusCode();
                answer.json = ns::JSONSerialization::parse(op->responseData());
                done = true;
            },
            [&](const std::shared_ptr<net::HTTPRequestOperation>& op, const net::Error& error) {
                // An error status can carry a JSON body as well, so the failure path parses the
                // response too; the 404 case needs this.
                answer.status = error.httpStatus;
                answer.json = ns::JSONSerialization::parse(op->responseData());
                done = true;
            });
        EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return done; }, servicetest::kIoCap));
        return answer;
    }
    std::string url(int module, const std::vector<std::string>& values) {
        return NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, values);
    }

    ns::ManualClockScope clock;
    servicetest::TempDir fixtures;
    // Built from the path of fixtures, so it must be declared after it. Destruction runs in
    // reverse, and the folder outlives the service.
    demo::DemoService service{demo::DemoService::defaultMediaDirectory(), fixtures.path()};
    std::unique_ptr<servicetest::CatalogueEnvironment> env;
};

TEST_F(ModuleRoutesTest, FixturesAnswerInTheEnvelopeByModuleNumber) {
    // The file's form decides the answer: 19.json is wrapped in a header and body, 27.json already
    // has a header and is passed on, and 24.raw.json is served without an envelope. {{BASE}}
    // becomes the service's address in wrapped and raw files alike.
    fixture("19.json", R"({"id": "1", "pic": "{{BASE}}/p.png"})");
    fixture("27.json", R"({"header": {"status": "2", "markid": "m"}, "body": {}})");
    fixture("24.raw.json", R"({"location": "{{BASE}}/media/clip_320x180.mp4"})");
    fixture("26.json", "{ not json");

    Answer detail = get(url(19, {"1"}));
    ASSERT_TRUE(detail.json);
    EXPECT_EQ(detail.status, 200);
    EXPECT_EQ(detail.json->dict("header").text("status"), "1");
    EXPECT_EQ(detail.json->dict("body").text("pic"), service.baseURL() + "/p.png");

    Answer own = get(url(27, {"x", "1"}));
    ASSERT_TRUE(own.json);
    EXPECT_EQ(own.json->dict("header").text("status"), "2") << "an envelope fixture is served as it is";

    Answer dispatch = get(url(24, {service.url("/dispatch/v1?stream=a"), "0", ""}));
    ASSERT_TRUE(dispatch.json);
    EXPECT_EQ(dispatch.json->text("location"), service.baseURL() + "/media/clip_320x180.mp4");

    // Both failures keep HTTP status 200 and report status 3 in the header, with a dictionary as
    // body. Only the unknown route below answers 404.
    for (int module : {26, 3}) { // a broken fixture and a missing one
        Answer broken = get(url(module, {}));
        ASSERT_TRUE(broken.json) << module;
        EXPECT_EQ(broken.status, 200);
        EXPECT_EQ(broken.json->dict("header").text("status"), "3");
        EXPECT_TRUE(broken.json->value("body").isDictionary());
    }

    Answer unknown = get(service.url("/android/dynamic.php?mod=none&ctl=none"));
    EXPECT_EQ(unknown.status, 404);
    ASSERT_TRUE(unknown.json);
    EXPECT_EQ(unknown.json->dict("header").text("status"), "3");
}

} // namespace
