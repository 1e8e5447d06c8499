/*
 * Checks which API client a module gets, how clients build requests, and how their operations
 * finish, fail or get cancelled. The shared-client tests need just a CatalogueEnvironment and look
 * at base URLs, headers and escaped paths without sending anything. The loopback tests run
 * operations against the demo service: send() looks up the client and path of a module, the
 * callbacks write into an Outcome, and waitFor() runs until its done flag is set. Assertions on
 * the answer must therefore come after the wait, and each Outcome must outlive its operation.
 */
#include "service/NQApiClient.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/network/JSONRequestOperation.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

using servicetest::CatalogueEnvironment;

// What one operation's callbacks saw on the main thread.
struct Outcome {
    // Set by both callbacks, so a test can wait on this one flag and then see whether object or
    // error was filled.
    bool done = false;
    std::optional<ns::Value> object;
    std::optional<net::Error> error;

    // The callback keeps a bare this, so the Outcome must neither move nor leave scope before the
    // operation has finished.
    NQHttpClient::Success success() {
        return [this](const std::shared_ptr<net::HTTPRequestOperation>&, const ns::Value& v) {
            done = true;
            object = v;
        };
    }
    NQHttpClient::Failure failure() {
        return [this](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error& e) {
            done = true;
            error = e;
        };
    }
};

// Modules are looked up twice, first with the test switch off and then with it on, within one
// environment, so the second pass meets clients that already exist.
TEST(NQApiClientSharedTest, ModulesGetTheClientOfTheirHostAndDomain) {
    CatalogueEnvironment env;
    struct Case {
        int module;
        std::string base; // "" for no client
    } off[] = {
        {19, "http://static2.test/android/"},
        {27, "http://dynamic1.test/android/"},
        {100, "http://dynamic0.test/android/"},
        {88, "http://dynamic3.test/android/"},
        {58, "http://dynamic0.test/android/"},
        {107, "http://static5.test/android/"},
        {39, "http://dynamic6.test/android/"},
        {24, ""},
        {0, ""},
        {90, "http://dynamic3.test/android/"},
        {91, "http://testapi.test/android/"}, // the order number outside review, test switch or not
        {89, ""},
    };
    for (const Case& c : off) {
        SCOPED_TRACE(c.module);
        auto client = NQApiClient::sharedClientWithUrlModule(c.module);
        if (c.base.empty()) {
            EXPECT_FALSE(client);
        } else {
            // ASSERT rather than EXPECT, because the next lines dereference the client.
            ASSERT_TRUE(client);
            EXPECT_EQ(client->baseURL(), c.base);
            // Compares the client objects, not their addresses' text: a second client with the
            // same base URL would fail here.
            EXPECT_EQ(client, NQApiClient::sharedClientWithUrlModule(c.module)) << "made once";
        }
    }
    auto static2 = NQApiClient::sharedClientWithUrlModule(19);
    EXPECT_EQ(static2, NQApiClient::sharedClientWithUrlModule(18)) << "one client per URL type and domain";

    // Clients for these modules were already handed out above, so this also shows that the switch
    // is honoured at lookup time and does not need a fresh start.
    env.defaults->setBool(true, "kApiTestStatusKey");
    for (int module : {19, 27, 100, 88, 107}) {
        auto client = NQApiClient::sharedClientWithUrlModule(module);
        ASSERT_TRUE(client);
        EXPECT_EQ(client->baseURL(), "http://testapi.test/android/") << module;
    }
    // Modules 100 and 58 shared the dynamic0 base while the switch was off. With it on, 100 moves
    // to the test host and 58 stays, so the host alone does not decide who follows the switch.
    EXPECT_EQ(NQApiClient::sharedClientWithUrlModule(58)->baseURL(), "http://dynamic0.test/android/");
    EXPECT_FALSE(NQApiClient::sharedClientWithUrlModule(24));
}

TEST(NQApiClientSharedTest, FixedClientsAndUrlClients) {
    CatalogueEnvironment env;
    EXPECT_EQ(NQApiClient::sharedDataCenterClient()->baseURL(), "http://dc.test/m/");
    EXPECT_EQ(NQApiClient::sharedDataCenterKVClient()->baseURL(), "http://dc.test/");
    EXPECT_EQ(NQApiClient::sharedDataCenterClientTest()->baseURL(), "http://dctest.test/m/");
    EXPECT_EQ(NQApiClient::sharedDataCenterKVClientTest()->baseURL(), "http://dctest.test/");
    EXPECT_EQ(NQApiClient::sharedPlayUrlMergeClient()->baseURL(), "http://merge.test/m3u8api/");
    EXPECT_EQ(NQApiClient::sharedDataCenterClient(), NQApiClient::sharedDataCenterClient());

    // Unlike the module clients, a client made from a URL is new on each call, even for the same
    // text.
    auto a = NQApiClient::sharedClientWithUrl("http://abs.test/x");
    auto b = NQApiClient::sharedClientWithUrl("http://abs.test/x");
    EXPECT_NE(a, b);
    // A base URL with a path gains a closing slash, so relative paths are added below x instead of
    // replacing it.
    EXPECT_EQ(a->baseURL(), "http://abs.test/x/");
    EXPECT_EQ(NQApiClient("http://abs.test").baseURL(), "http://abs.test") << "an empty path stays empty";
}

TEST(NQApiClientSharedTest, RequestsCarryTimeOutHeadersAndEscapedPaths) {
    CatalogueEnvironment env;
    auto client = NQApiClient::sharedClientWithUrlModule(27);
    // The path mixes raw and escaped text on purpose. The two Chinese characters become
    // %E7%94%B5%E5%BD%B1 and the blank becomes %20, while %41 goes out unchanged: neither decoded
    // to A nor escaped again to %2541.
    net::URLRequest request = client->requestWithMethodPathParameters("GET", "dynamic.php?wd=电影 a&x=%41", {});
    EXPECT_EQ(request.url(), "http://dynamic1.test/android/dynamic.php?wd=%E7%94%B5%E5%BD%B1%20a&x=%41");
    EXPECT_EQ(request.timeoutInterval(), 15);
    EXPECT_EQ(request.cachePolicy(), net::URLRequest::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(request.valueForHTTPHeaderField("Accept"), "application/json");
    EXPECT_EQ(request.valueForHTTPHeaderField("Accept-Language"), "zh-Hans;q=1, en;q=0.9");
    EXPECT_EQ(request.valueForHTTPHeaderField("User-Agent"),
              ns::Bundle::shared()->executableName() + "/3.1.4 (zAze; iOS 7.0; Scale/2.00)");
    EXPECT_TRUE(net::JSONRequestOperation::canProcessRequest(request));

    // The path already has a query, so the parameter is joined with &. The plain path below has
    // none and gets a ? first.
    net::URLRequest withQuery =
        client->requestWithMethodPathParameters("GET", "dynamic.php?a=1", ns::Value::dictionaryOf({{"b", "2"}}));
    EXPECT_EQ(withQuery.url(), "http://dynamic1.test/android/dynamic.php?a=1&b=2");
    net::URLRequest plain =
        client->requestWithMethodPathParameters("GET", "list", ns::Value::dictionaryOf({{"b", "2"}}));
    EXPECT_EQ(plain.url(), "http://dynamic1.test/android/list?b=2");

    // Statistics records arrive escaped already: what a URL may hold goes out as given, the rest is escaped.
    auto root = NQApiClient::sharedDataCenterKVClient();
    net::URLRequest record = root->requestWithMethodPathParameters("GET", "kv?x=%E4%B8%AD&p=a/b&q=1 2&n=中", {});
    EXPECT_EQ(record.url(), "http://dc.test/kv?x=%E4%B8%AD&p=a/b&q=1%202&n=%E4%B8%AD");
}

TEST(NQApiClientSharedTest, LanguagesStopAfterTheHalfWeight) {
    CatalogueEnvironment env;
    // Weights fall by 0.1 for each place: 1, 0.9, 0.8, 0.7, 0.6, 0.5. The sixth language, ko,
    // reaches 0.5 and ends the list, so it and es are left out.
    ns::DeviceFacts::shared()->setPreferredLanguages({"zh-Hans", "en", "fr", "de", "ja", "ko", "it", "es"});
    NQApiClient client("http://x.test/");
    EXPECT_EQ(client.defaultValueForHeader("Accept-Language"),
              "zh-Hans;q=1, en;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5");
}

// Runs module requests against the demo service. Module addresses start with the service's base
// URL here, which pathOf() relies on when it cuts that prefix off.
class NQApiClientLoopbackTest : public servicetest::DemoServiceTest {
protected:
    // Sends a module's GET the way the app's catalogue describes it. The values are already worked
    // into the path, hence the empty parameters. The module number goes along as the last argument
    // and is recorded on the operation, which is what cancelling by module later goes by.
    std::shared_ptr<net::HTTPRequestOperation> send(int module, const std::vector<std::string>& values,
                                                    Outcome& outcome) {
        auto client = NQApiClient::sharedClientWithUrlModule(module);
        EXPECT_TRUE(client);
        std::string path = NQRequestURLManager::getRequestPathByModuleAndDynamicValues(module, values);
        return client->getPathParametersSuccessFailure(path, {}, outcome.success(), outcome.failure(), module);
    }
    // Gives the path under which the service knows a module's request, for setting faults. The
    // base URL is cut off the front and the query off the end: base + "/android/x?a=1" gives
    // "/android/x". Without a ? the find yields npos and the whole path is kept.
    std::string pathOf(int module, const std::vector<std::string>& values) {
        std::string url = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(module, values);
        std::string path = url.substr(service.baseURL().size());
        return path.substr(0, path.find('?'));
    }
};

TEST_F(NQApiClientLoopbackTest, ModuleRequestsReachTheirFixturesInTheEnvelope) {
    Outcome detail, suggest, missing;
    send(19, {"12345"}, detail);
    send(27, {"演示 a&b", "10"}, suggest);
    send(26, {}, missing);
    // The three operations run side by side and may finish in any order, so one wait covers them
    // together.
    ASSERT_TRUE(waitFor([&] { return detail.done && suggest.done && missing.done; }));

    // The streamed text is evaluated only when the assertion fails. By then done is set without an
    // object, so error holds a value and may be dereferenced.
    ASSERT_TRUE(detail.object) << detail.error->description();
    EXPECT_EQ(detail.object->dict("header").text("status"), "1");
    EXPECT_EQ(detail.object->dict("header").text("markid").size(), 32u);
    EXPECT_EQ(detail.object->dict("body").text("id"), "12345");
    EXPECT_EQ(detail.object->dict("body").text("pic"), service.baseURL() + "/fixtures/hello.json");
    ASSERT_TRUE(suggest.object) << suggest.error->description();
    // The answer's keyword is not the one that was sent, so it proves nothing about escaping. That
    // is checked on the request log below.
    EXPECT_EQ(suggest.object->dict("body").text("keyword"), "演示");
    // Status 3 still arrives through the success callback: the client hands over the envelope and
    // leaves its status to the caller.
    ASSERT_TRUE(missing.object) << missing.error->description();
    EXPECT_EQ(missing.object->dict("header").text("status"), "3");

    // Without this flag the checks inside the if would pass unnoticed when no logged request had
    // that path.
    bool sawSuggest = false;
    for (const auto& r : service.requestLog()) {
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_TRUE(ns::hasPrefix(r.header("User-Agent"), ns::Bundle::shared()->executableName() + "/3.1.4"));
        if (r.path == "/android/dynamic.php") {
            sawSuggest = true;
            // The escaped search word arrives whole: it added no pair.
            EXPECT_EQ(r.params.find("keyword")->second, "演示 a&b");
            EXPECT_EQ(r.params.count("num"), 1u);
            EXPECT_EQ(r.params.find("pcode")->second, servicetest::kProductCode);
        }
    }
    EXPECT_TRUE(sawSuggest);
}

TEST_F(NQApiClientLoopbackTest, CancellingAModuleLeavesTheOthersAlone) {
    // Hold every answer until the test lets it go, so the operations are in flight when cancelled.
    demo::Fault hold;
    hold.delay = 60;
    // The faults have to be in place before the sends, or an answer could arrive before its
    // operation is cancelled.
    service.setFault(pathOf(19, {"1"}), hold);
    service.setFault(pathOf(21, {"1", "2", "3", "4", "5"}), hold);
    service.setFault(pathOf(22, {"1", "2", "3"}), hold);
    service.setFault("/android/dynamic.php", hold);

    Outcome o19, o21, o22, o46, o58, o64;
    auto op19 = send(19, {"1"}, o19);
    auto op21 = send(21, {"1", "2", "3", "4", "5"}, o21);
    auto op22 = send(22, {"1", "2", "3"}, o22);
    auto op46 = send(46, {}, o46);
    auto op58 = send(58, {"7.0", "wifi", "1024*768", "x", "y", "dev"}, o58);
    auto op64 = send(64, {}, o64);
    // Cancelling starts once the service has received all six requests, so it meets operations
    // that are really running.
    ASSERT_TRUE(service.waitForRequests("", 6, servicetest::kIoCap));

    auto static2 = NQApiClient::sharedClientWithUrlModule(19);
    // Module 0 must match none of the running operations. If it meant every module, the checks
    // below that 21 and 22 are still running would fail.
    static2->cancelAllHTTPOperationsByUrlModule(0);
    static2->cancelAllHTTPOperationsByUrlModule(19);
    ASSERT_TRUE(waitFor([&] { return o19.done; }));
    ASSERT_TRUE(o19.error);
    // A cancelled operation still reports, through its failure callback and with an error marked
    // as cancelled.
    EXPECT_TRUE(o19.error->isCancelled());
    EXPECT_FALSE(op21->isCancelled()) << "21 shares its fixed pairs' text with 19";
    EXPECT_FALSE(op22->isCancelled());

    static2->cancelAllHTTPOperationsByUrlModule(22);
    ASSERT_TRUE(waitFor([&] { return o22.done; }));
    EXPECT_TRUE(o22.error && o22.error->isCancelled());
    EXPECT_FALSE(op21->isCancelled());

    auto dynamic0 = NQApiClient::sharedClientWithUrlModule(46);
    dynamic0->cancelAllHTTPOperationsByUrlModule(64);
    ASSERT_TRUE(waitFor([&] { return o64.done; }));
    EXPECT_TRUE(o64.error && o64.error->isCancelled());
    EXPECT_FALSE(op58->isCancelled()) << "58 and 64 carry the same fixed pairs; the recorded module tells them apart";
    EXPECT_FALSE(op46->isCancelled());
    EXPECT_EQ(NQHttpClient::urlModuleOfOperation(*op58), 58);

    // The remaining operations are cancelled through their own clients and waited for, because
    // their callbacks write into the Outcomes of this function and must not run after it returns.
    dynamic0->cancelAllHTTPOperationsByUrlModule(46);
    dynamic0->cancelAllHTTPOperationsByUrlModule(58);
    static2->cancelAllHTTPOperationsByUrlModule(21);
    ASSERT_TRUE(waitFor([&] { return o21.done && o46.done && o58.done; }));
    EXPECT_TRUE(o21.error && o21.error->isCancelled());
    EXPECT_TRUE(o46.error && o46.error->isCancelled());
}

TEST_F(NQApiClientLoopbackTest, UploadSendsOneFilePartAndAbsoluteGetsSkipDefaultHeaders) {
    servicetest::TempDir dir;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the upload reads it.
    std::ofstream(dir.file("log.txt"), std::ios::binary) << "line one\n";
    // The echo route answers with a description of the request it received, which lets the test
    // read back method, path and parts.
    auto client = NQApiClient::sharedClientWithUrl(service.url("/echo/"));
    Outcome upload, absolute;
    client->uploadFileWithUrlPathWithFilePathSuccessFailure("up", dir.file("log.txt"), upload.success(),
                                                            upload.failure());
    // An absolute address is fetched as it stands, not below the client's /echo/ base. It keeps
    // the 15 second time-out but not the User-Agent, and uses the protocol's cache policy where
    // module requests ignore the local cache.
    auto op = client->getUrlSuccessFailure(service.url("/fixtures/hello.json"), absolute.success(), absolute.failure());
    EXPECT_EQ(op->request().timeoutInterval(), 15);
    EXPECT_EQ(op->request().cachePolicy(), net::URLRequest::UseProtocolCachePolicy);
    EXPECT_EQ(op->request().valueForHTTPHeaderField("User-Agent"), "");
    ASSERT_TRUE(waitFor([&] { return upload.done && absolute.done; }));

    ASSERT_TRUE(upload.object) << upload.error->description();
    EXPECT_EQ(upload.object->text("method"), "POST");
    EXPECT_EQ(upload.object->text("path"), "/echo/up");
    ns::Value parts = upload.object->array("parts");
    ASSERT_EQ(parts.count(), 1u);
    EXPECT_EQ(parts.at(0).text("name"), "file");
    EXPECT_EQ(parts.at(0).text("filename"), "log.txt");
    EXPECT_EQ(parts.at(0).text("content"), "line one\n");
    EXPECT_TRUE(absolute.object) << absolute.error->description();
}

TEST_F(NQApiClientLoopbackTest, OnlyHttpAddressesAreFetched) {
    Outcome outcome;
    // The client's own base is http, so it is the scheme of the address passed in that gets
    // refused. The refusal comes through the failure callback like other errors, and the test
    // keeps no reference to the client while waiting for it.
    NQApiClient::sharedClientWithUrl(service.url("/"))
        ->getUrlSuccessFailure("file:///etc/hostname", outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, net::ErrorUnsupportedURL);
}

} // namespace
