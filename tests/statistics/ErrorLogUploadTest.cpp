/*
 * Sends the error log through the data centre's upload to a demo service on loopback and compares
 * what arrived with what was written. The upload takes its host and salt from the overridden
 * configuration and its session id from the settings, and puts the phone, the text and a key into
 * the path. The service's routes keep the accepted reports for the tests to read. Callbacks arrive
 * through the main run loop, so upload() has to turn it before a result can be checked.
 */
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/SettingManager.h"
#include "demo/src/DemoService.h"
#include "demo/src/LogUploadRoutes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/Value.h"
#include "service/ServiceConfiguration.h"
#include "statistics/NQDataCenter.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

// Upper limit for the wait in upload(); it is used up only when no callback comes.
constexpr double kIoCap = 20.0;

// Binary mode keeps the carriage returns of the log entries, so the text can be compared byte for
// byte with the uploaded one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ErrorLogUploadTest : public ::testing::Test {
protected:
    // The order matters: the base address is known once the service has started, the configuration
    // is built from it, and the routes take their salt from that configuration so that both sides
    // compute the same key.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        config.emplace(ServiceConfiguration::forDemoService(service.baseURL()));
        routes = demo::LogUploadRoutes::install(service, (*config)->salt("logUpload"));
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("dev-1_1400000000"),
                                                            SettingManager::kVirtualLoginUUIDKey);
    }

    // Both callbacks raise the same counter, so a second call of either kind is noticed.
    struct Outcome {
        std::optional<ns::Value> answer;
        bool failed = false;
        int calls = 0;
    };

    // Uploads and waits for the one callback.
    Outcome upload(const std::string& phone, const std::string& text) {
        Outcome outcome;
        NQDataCenter::uploadErrorLogFileWithPhoneNumWithFeedBackContent(
            phone, text,
            [&](const ns::Value& answer) {
                outcome.answer = answer;
                ++outcome.calls;
            },
            [&] {
                outcome.failed = true;
                ++outcome.calls;
            });
        // The first wait ends with the first callback. Running the loop until idle then lets a
        // surplus callback arrive while the outcome it writes to by reference still exists, and
        // the count must stay at 1.
        EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return outcome.calls > 0; }, kIoCap));
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(outcome.calls, 1);
        return outcome;
    }

    // Members are destroyed from last to first, so the configuration override is lifted before the
    // service it points at goes away, and the sandbox goes last.
    ns::testing::TempSandbox sandbox;
    demo::DemoService service;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config;
    std::shared_ptr<demo::LogUploadRoutes> routes;
};

TEST_F(ErrorLogUploadTest, TheWholeLogArrivesWithThePhoneAndTheText) {
    // The value after /tk/ must already be gone from the file: the upload equals the file and may
    // not contain it.
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("url:http://h/a/tk/SECRET/b errorDict:{}"));
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("second"));
    const std::string log = readFile(NQDataCenter::errorLogFilePath());

    const Outcome outcome = upload("13912345678", "播放时卡住 a&b=c");
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->value("header").value("status").text(), "1");
    const auto reports = routes->reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].sessionId, "dev-1_1400000000");
    EXPECT_EQ(reports[0].mobile, "13912345678");
    EXPECT_EQ(reports[0].feedback, "播放时卡住 a&b=c");
    EXPECT_EQ(reports[0].productCode, (*config)->productCode());
    EXPECT_EQ(reports[0].log, log);
    EXPECT_EQ(reports[0].log.find("SECRET"), std::string::npos);
    EXPECT_EQ(readFile(NQDataCenter::errorLogFilePath()), log) << "the log stays after an upload";
}

TEST_F(ErrorLogUploadTest, WithoutALogOneEmptyEntryIsWrittenAndSent) {
    const Outcome outcome = upload("13912345678", "没有日志");
    ASSERT_TRUE(outcome.answer);
    const auto reports = routes->reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& log = reports[0].log;
    // The ending checked next is six bytes long; without this guard the unsigned subtraction would
    // wrap on a shorter log.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log.substr(log.size() - 6), "## \r\n\n");
    // The first "##" is also the one in the ending, which rules out an earlier entry.
    EXPECT_EQ(log.find("##"), log.size() - 6) << "one entry";
}

TEST_F(ErrorLogUploadTest, SlashesQuestionMarksHashesAndPercentsStayInTheirSegment) {
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("x"));
    // Unescaped, these characters would end the path, start a query or add segments, and the last
    // text would even climb to another key.
    const std::pair<const char*, const char*> cases[] = {
        {"139/1234", "a/b?c#d"},
        {"13912345678", "100% 好"},
        {"13912345678", "../../key/0/pcode"},
    };
    for (const auto& [phone, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(upload(phone, text).answer);
        // Reports pile up over the loop, so the newest one belongs to this case.
        const auto reports = routes->reports();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().mobile, phone);
        EXPECT_EQ(reports.back().feedback, text);
    }
    // Any other text goes in as given (the transport escapes what a URL cannot hold).
    EXPECT_NE(NQDataCenter::errorLogUploadPath("1", "plain 文字&=").find("/mobile/1/feedback/plain 文字&=/key/"),
              std::string::npos);
}

TEST_F(ErrorLogUploadTest, TheKeyIsTheSessionIdAndTheUploadSalt) {
    const std::string path = NQDataCenter::errorLogUploadPath("1", "t");
    EXPECT_NE(path.find("/key/" + md5("dev-1_1400000000" + (*config)->salt("logUpload")) + "/"), std::string::npos);
    // Before the first session the id is empty, and so is its segment.
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(""), SettingManager::kVirtualLoginUUIDKey);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The empty id leaves two slashes in a row.
    EXPECT_EQ(NQDataCenter::errorLogUploadPath("1", "t").rfind(
                  "android/mod/mob/ctl/uploader/act/uploadedfile/uuid//mobile/1/", 0),
              0u);
}

TEST_F(ErrorLogUploadTest, EveryOtherOutcomeEndsInTheErrorCallback) {
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("x"));
    // A wrong key: the service answers its refusal as JSON, which the completion receives.
    (*config)->setSalt("logUpload", "AnotherKey00000000021");
    // The routes still hold the salt given to them in SetUp, so the key sent now no longer matches
    // theirs.
    const Outcome refused = upload("13912345678", "t");
    ASSERT_TRUE(refused.answer);
    EXPECT_EQ(refused.answer->value("header").value("status").text(), "0");
    (*config)->setSalt("logUpload", ServiceConfiguration::forDemoService("")->salt("logUpload"));

    // A JSON text value, a body that is no JSON, a server error, a dead host.
    service.addRoute("POST", "/android/mod/mob/ctl/uploader/.*",
                     [](const demo::Request&, demo::Response& response) { response.setJSON("\"ok\""); });
    // The answer is valid JSON but a bare text, and that alone is enough for the error callback.
    EXPECT_TRUE(upload("13912345678", "t").failed);
    const demo::Fault faults[] = {{.malformedJSON = true}, {.status = 500}, {.dropConnection = true}};
    // A fault is tied to one exact path, so the phone and text of the upload must be the same as
    // those used to build it.
    for (const demo::Fault& fault : faults) {
        service.setFault("/" + NQDataCenter::errorLogUploadPath("1", "t"), fault);
        EXPECT_TRUE(upload("1", "t").failed);
    }
    service.stop();
    EXPECT_TRUE(upload("1", "t").failed);
    // The refused upload left no report either.
    EXPECT_TRUE(routes->reports().empty());
}

} // namespace
