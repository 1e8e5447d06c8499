/*
 * Builds configurations from a demo address, from files and from JSON text, and checks the
 * addresses and texts they hand out. Without a "service" object the demo values stand; with one,
 * the servers, salts and page texts must come from the configuration itself, and a flaw gives a
 * null result with the reason in the error string. File tests write their JSON into a temporary
 * directory before loading it. The last test swaps the shared instance for the length of a block.
 */
#include "service/ServiceConfiguration.h"

#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using servicetest::TempDir;

// Has no trailing slash, so the expectations add their own.
const std::string kDemo = "http://127.0.0.1:4567";

// Opening the stream empties an existing file, which lets one name serve many cases. The temporary
// closes at the end of the statement, so the text is complete before a loader opens it.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ServiceConfigurationTest, DemoServicePointsEveryBaseAtIt) {
    // Passed with a trailing slash on purpose: the bases below must still have a single slash
    // before "android".
    auto config = ServiceConfiguration::forDemoService(kDemo + "/");
    for (int d = 0; d < ServiceConfiguration::kDomainCount; ++d) {
        EXPECT_EQ(config->staticBase(d), kDemo + "/android/");
        EXPECT_EQ(config->dynamicBase(d), kDemo + "/android/");
    }
    // The bases run from index 0 to 6. An index on either side of that range gives an empty text
    // instead of reading outside the list.
    EXPECT_EQ(config->staticBase(7), "");
    EXPECT_EQ(config->dynamicBase(-1), "");
    EXPECT_EQ(config->testBase(), kDemo + "/android/");
    EXPECT_EQ(config->dataCollectionBase(), kDemo + "/m/");
    EXPECT_EQ(config->dataCollectionRootBase(), kDemo + "/");
    EXPECT_EQ(config->playUrlMergeBase(), kDemo + "/m3u8api/");
    EXPECT_EQ(config->multiScreenBase(), kDemo + "/");
    // The link host is the bare host, without the scheme or the 4567 of the demo address. The link
    // port is a value of its own and is not taken from that address.
    EXPECT_EQ(config->multiScreenLinkHost(), "127.0.0.1");
    EXPECT_EQ(config->multiScreenLinkPort(), 8080);
    EXPECT_TRUE(config->isDataCollectionBase(kDemo + "/m/"));
    // Same host, different path: the path has to count in the match, or requests to the two bases
    // could not be told apart.
    EXPECT_FALSE(config->isDataCollectionBase(kDemo + "/android/"));
    EXPECT_FALSE(config->productCode().empty());
    // For the demo salts only the lengths are pinned, so their texts may change as long as they
    // keep them. An unknown name gives an empty text, not a failure.
    EXPECT_EQ(config->salt("streamFile").size(), 14u);
    EXPECT_EQ(config->salt("liveStream").size(), 19u);
    EXPECT_EQ(config->salt("nothing"), "");
}

TEST(ServiceConfigurationTest, FileValuesOverTheDemoOnes) {
    TempDir dir;
    // The "device" object beside "service" must not get in the way of loading. Host values come
    // both with and without a final slash, so that the joining of paths is tried both ways.
    write(dir.file("qiro.json"), R"({"device": {"systemVersion": "6.1"},
        "service": {"staticBases": ["https://s0.example/android/", "https://s1.example/android/",
                                    "https://s2.example/android/", "https://s3.example/android/",
                                    "https://s4.example/android/", "https://s5.example/android/",
                                    "https://s6.example/android/"],
                    "dynamicBases": ["https://d0.example/android/", "https://d1.example/android/",
                                     "https://d2.example/android/", "https://d3.example/android/",
                                     "https://d4.example/android/", "https://d5.example/android/",
                                     "https://d6.example/android/"],
                    "testBase": "https://test.example/android/",
                    "recommendationReplacementBase": "https://rec.example/android/",
                    "dataCollectionHost": "https://dc.example:8443/",
                    "dataCollectionTestHost": "https://dct.example/", "playUrlMergeHost": "https://merge.example",
                    "multiScreenHost": "http://tv.example:81/", "multiScreenLinkPort": 9000,
                    "multiScreenServerAddress": "devices.example",
                    "logUploadHost": "https://logs.example/",
                    "accountHost": "https://passport.example/", "accountWebDomain": "www.example",
                    "passwordResetSmsNumber": "1065 1234 5678", "customerServicePhone": "400 123 4567",
                    "productCode": "real-code",
                    "salts": {"streamFile": "Abcdefghij1234", "liveStream": "a", "idfaReport": "b",
                              "scanLogin": "c", "loginSign": "d", "feedback": "e", "voucher": "f",
                              "logUpload": "g"}}})");
    std::string error;
    auto config = ServiceConfiguration::loadFromFile(dir.file("qiro.json"), kDemo, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->staticBase(0), "https://s0.example/android/");
    EXPECT_EQ(config->staticBase(6), "https://s6.example/android/");
    EXPECT_EQ(config->dynamicBase(3), "https://d3.example/android/");
    EXPECT_EQ(config->testBase(), "https://test.example/android/");
    // The host's own slash is not doubled when "m/" is added, and its port 8443 stays in the
    // address.
    EXPECT_EQ(config->dataCollectionBase(), "https://dc.example:8443/m/");
    EXPECT_EQ(config->dataCollectionRootBase(), "https://dc.example:8443/");
    EXPECT_EQ(config->dataCollectionTestBase(), "https://dct.example/m/");
    // This host was given without a final slash, so one has to be put in before the path.
    EXPECT_EQ(config->playUrlMergeBase(), "https://merge.example/m3u8api/");
    EXPECT_EQ(config->productCode(), "real-code");
    EXPECT_EQ(config->multiScreenBase(), "http://tv.example:81/");
    // Host and port come from different keys: the name is cut out of multiScreenHost, whose port
    // 81 is dropped, and 9000 comes from multiScreenLinkPort.
    EXPECT_EQ(config->multiScreenLinkHost(), "tv.example");
    EXPECT_EQ(config->multiScreenLinkPort(), 9000);
    EXPECT_EQ(config->multiScreenServerAddress(), "devices.example");
    EXPECT_EQ(config->salt("streamFile"), "Abcdefghij1234");
    EXPECT_EQ(config->salt("voucher"), "f");
    EXPECT_EQ(config->logUploadBase(), "https://logs.example/");
    // The account host loses the final slash it was given, while the log upload base above keeps
    // its own; code that appends a path has to know which form it gets.
    EXPECT_EQ(config->accountHost(), "https://passport.example");
    EXPECT_EQ(config->accountWebDomain(), "www.example");
    EXPECT_EQ(config->passwordResetSmsNumber(), "1065 1234 5678");
    EXPECT_EQ(config->customerServicePhone(), "400 123 4567");

    // An empty object is a valid configuration: with no "service" in it, the address passed as the
    // second argument fills the bases.
    auto none = ServiceConfiguration::loadFromJSONText("{}", kDemo);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->staticBase(2), kDemo + "/android/");
}

TEST(ServiceConfigurationTest, BadFilesAreRefusedWithAReason) {
    TempDir dir;
    // Each reason is a fragment looked for in the message, not the whole of it. The rows also fix
    // the order of the checks. {"productcode": "x"} lacks all the required keys as well, yet the
    // unknown key is what gets reported, so unknown keys come before missing ones. Among missing
    // keys the salts come first, then the page texts, then the servers: the row with complete
    // salts names no server, yet it is accountWebDomain that is reported.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{\"service\": ", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"service": 3})", "\"service\""},
        {R"({"service": {"staticBases": ["http://a/android/"]}})", "staticBases"},
        {R"({"service": {"testBase": "ftp://host/android/"}})", "testBase"},
        {R"({"service": {"testBase": "/android/"}})", "testBase"},
        {R"({"service": {"productCode": ""}})", "productCode"},
        {R"({"service": {"multiScreenHost": "tv.example"}})", "multiScreenHost"},
        {R"({"service": {"multiScreenLinkPort": 0}})", "multiScreenLinkPort"},
        {R"({"service": {"multiScreenLinkPort": "8080"}})", "multiScreenLinkPort"},
        {R"({"service": {"multiScreenServerAddress": ""}})", "multiScreenServerAddress"},
        {R"({"service": {"accountHost": "javascript:void"}})", "accountHost"},
        {R"({"service": {"passwordResetSmsNumber": 10650000}})", "passwordResetSmsNumber"},
        {R"({"service": {"salts": {"feedback": 5}}})", "salts.feedback"},
        {R"({"service": {"productcode": "x"}})", "unknown key service.productcode"},
        // every salt the service shares is given; none falls back to the demo's
        {R"({"service": {"testBase": "https://a/android/"}})", "service.salts.feedback is missing"},
        {R"({"service": {"salts": {"streamFile": "A", "liveStream": "b", "idfaReport": "c", "scanLogin": "d",
                                   "loginSign": "e", "feedback": "f", "logUpload": "g"}}})",
         "service.salts.voucher is missing"},
        {R"({"service": {"salts": {"streamfile": "A"}}})", "unknown key service.salts.streamfile"},
        {R"({"service": {"salts": {"voucher": ""}}})", "salts.voucher must be a non-empty text"},
        // the texts the login and payment pages show: never the demo's in a deployment
        {R"({"service": {"salts": {"streamFile": "A", "liveStream": "b", "idfaReport": "c", "scanLogin": "d",
                                   "loginSign": "e", "feedback": "f", "voucher": "g", "logUpload": "h"},
                         "passwordResetSmsNumber": "1", "customerServicePhone": "2"}})",
         "service.accountWebDomain is missing"},
        {R"({"service": {"salts": {"streamFile": "A", "liveStream": "b", "idfaReport": "c", "scanLogin": "d",
                                   "loginSign": "e", "feedback": "f", "voucher": "g", "logUpload": "h"},
                         "accountWebDomain": "w", "passwordResetSmsNumber": "1"}})",
         "service.customerServicePhone is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(dir.file("bad.json"), c.text);
        // Fresh for each case, so a message left from an earlier one cannot satisfy the checks
        // below.
        std::string error;
        EXPECT_FALSE(ServiceConfiguration::loadFromFile(dir.file("bad.json"), kDemo, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message also has to name the file, so that the reader knows which one to correct.
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    }
    std::string error;
    // A file that cannot be opened gets a reason of its own, distinct from that for bad JSON.
    EXPECT_FALSE(ServiceConfiguration::loadFromFile(dir.file("missing.json"), kDemo, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// With "service" no server falls back to the demo's, which is not running then: each one left out, or given an
// address curl would refuse, stops the start with its name.
TEST(ServiceConfigurationTest, EveryServerIsGivenWithService) {
    // Seven entries, one for each index. Repeating an address is accepted; it is the short list in
    // the test above that is refused.
    const std::string bases = R"(["https://a.example/android/", "https://a.example/android/",
        "https://a.example/android/", "https://a.example/android/", "https://a.example/android/",
        "https://a.example/android/", "https://a.example/android/"])";
    // The values are raw JSON, with their quotes or brackets, because they are pasted into the
    // text as they stand.
    const std::pair<std::string, std::string> servers[] = {
        {"staticBases", bases},
        {"dynamicBases", bases},
        {"testBase", R"("https://test.example/android/")"},
        {"recommendationReplacementBase", R"("https://rec.example/android/")"},
        {"dataCollectionHost", R"("https://dc.example")"},
        {"dataCollectionTestHost", R"("https://dct.example")"},
        {"playUrlMergeHost", R"("https://merge.example")"},
        {"multiScreenHost", R"("http://tv.example")"},
        {"multiScreenServerAddress", R"("devices.example")"},
        {"logUploadHost", R"("https://logs.example")"},
        {"accountHost", R"("https://passport.example")"},
    };
    // Builds a configuration that is complete except for one chosen change: the key named by left
    // is omitted, and the value of the key named by replaced becomes by. A name that matches no
    // key changes nothing. Salts and page texts are always present, so a refusal can only come
    // from the chosen key. For example, file("testBase", "", "") has everything but testBase.
    const auto file = [&](const std::string& left, const std::string& replaced, const std::string& by) {
        std::string text = R"({"service": {"salts": {"streamFile": "A", "liveStream": "b", "idfaReport": "c",
            "scanLogin": "d", "loginSign": "e", "feedback": "f", "voucher": "g", "logUpload": "h"},
            "accountWebDomain": "w", "passwordResetSmsNumber": "1", "customerServicePhone": "2")";
        // Kept out of the servers list because its absence has a different message, checked
        // separately below.
        if (left != "productCode") {
            text += R"(, "productCode": "p1")";
        }
        for (const auto& [key, value] : servers) {
            if (key != left) {
                text += ", \"" + key + "\": " + (key == replaced ? by : value);
            }
        }
        return text + "}}";
    };
    std::string error;
    // The unchanged text must load first; otherwise the refusals below could have some other cause
    // than the one key changed.
    ASSERT_TRUE(ServiceConfiguration::loadFromJSONText(file("", "", ""), "", &error)) << error;
    for (const auto& [key, value] : servers) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ServiceConfiguration::loadFromJSONText(file(key, "", ""), "", &error));
        // The whole message is compared, so rewording it means changing this text too. As the key
        // is part of it, a message left over from the previous round cannot match.
        EXPECT_EQ(error, "service." + key + " is missing: a configuration with \"service\" names every server");
    }
    // The product code every request carries: never the demo's.
    EXPECT_FALSE(ServiceConfiguration::loadFromJSONText(file("productCode", "", ""), "", &error));
    EXPECT_EQ(error, "service.productCode is missing: every request to the service carries it");
    // No server has port 0, however it is written.
    for (const char* bad : {R"("https://logs.example:0")", R"("https://logs.example:00000")"}) {
        SCOPED_TRACE(bad);
        // The port has to be judged by its number: a comparison with the text "0" would let the
        // five zeros through.
        EXPECT_FALSE(ServiceConfiguration::loadFromJSONText(file("", "logUploadHost", bad), "", &error));
        EXPECT_NE(error.find("service.logUploadHost must be"), std::string::npos) << error;
    }
    // This setting is a bare host name, unlike the other servers, which are full addresses. A port
    // is refused even when it is in range, as 8080 is, and so are a path and a space.
    for (const char* bad : {"devices.example:99999", "devices.example:8080", "devices.example/path", "a b"}) {
        SCOPED_TRACE(bad);
        // The rows hold plain text, so the JSON quotes are added here.
        EXPECT_FALSE(ServiceConfiguration::loadFromJSONText(
            file("", "multiScreenServerAddress", std::string("\"") + bad + "\""), "", &error));
        EXPECT_NE(error.find("service.multiScreenServerAddress must be"), std::string::npos) << error;
    }
    // 84606 is above the highest port, 65535. Held in 16 bits it would wrap to 84606 - 65536 =
    // 19070 and look valid, so the range must be checked before any narrowing.
    EXPECT_FALSE(ServiceConfiguration::loadFromJSONText(file("", "logUploadHost", R"("https://logs.example:84606")"),
                                                        "", &error));
    EXPECT_NE(error.find("service.logUploadHost must be"), std::string::npos) << error;
}

TEST(ServiceConfigurationTest, SharedInstanceIsReplaceable) {
    auto mine = ServiceConfiguration::forDemoService(kDemo);
    {
        // The override ends with this block, and the check after it depends on that.
        ns::ScopedOverride<ServiceConfiguration> scope(mine);
        EXPECT_EQ(ServiceConfiguration::shared(), mine);
    }
    // The comparison is between pointers, so another configuration with the same content would
    // still count as different.
    EXPECT_NE(ServiceConfiguration::shared(), mine);
}

} // namespace
