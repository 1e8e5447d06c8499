/*
 * Checks the parts of NQDataCenter that work without a server: the error log, the masking of
 * tokens and device data in text, and the URL path flag of a record type. A test that writes to
 * the log builds a TempSandbox before it asks for the path, so the log lies in a folder of its
 * own, and then reads the file back raw. Masking and path flags are checked as tables of input and
 * answer.
 */
#include "statistics/NQDataCenter.h"

#include "platform/foundation/ManualClock.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Binary mode keeps the line endings as they were written. A file that cannot be opened reads as
// an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NQDataCenterTest, EntriesAreAppendedInTheLogFormat) {
    ns::testing::TempSandbox sandbox;
    ns::ManualClockScope clock(1'400'000'000.0);
    const std::string path = NQDataCenter::errorLogFilePath();
    EXPECT_EQ(path, sandbox.path("Library/libQiroProtected/errorLogText.txt"));

    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("url:http://a.test/x errorDict:{}"));
    clock.advance(61);
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile(""));
    // The manual clock moves only when told, so the stamps are exact: 61 seconds carry 16:53:20
    // over to 16:54:21. An empty message still makes an entry.
    EXPECT_EQ(readFile(path), "2014-05-13 16:53:20 +0000##url:http://a.test/x errorDict:{} \r\n\n"
                              "2014-05-13 16:54:21 +0000## \r\n\n");
}

TEST(NQDataCenterTest, ALogAboveOneMebibyteStartsAgain) {
    ns::testing::TempSandbox sandbox;
    const std::string path = NQDataCenter::errorLogFilePath();
    // 1048576 is 1024 * 1024: a log of exactly that size is still appended to, one byte more makes
    // it start again.
    const struct {
        std::size_t size;
        bool kept;
    } cases[] = {{1048576, true}, {1048577, false}};
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.size, 'x');
        ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("next"));
        const std::string log = readFile(path);
        // A kept log has grown past c.size; a restarted one holds the new entry alone, so it is
        // shorter and begins with its time instead of an x.
        EXPECT_EQ(log.size() > c.size, c.kept) << c.size;
        EXPECT_NE(log.find("##next \r\n\n"), std::string::npos);
        EXPECT_EQ(log.front() == 'x', c.kept) << c.size;
    }
}

TEST(NQDataCenterTest, AnUnwritableLogAnswersNo) {
    ns::testing::TempSandbox sandbox;
    std::filesystem::create_directories(NQDataCenter::errorLogFilePath()); // a folder where the file belongs
    EXPECT_FALSE(NQDataCenter::writeToErrorLogFile("lost"));
}

TEST(NQDataCenterTest, TokensAreRedacted) {
    // A name counts only when it is whole, so mytk, atk and tkx keep their values. A masked value
    // ends at /, &, #, a space or a closing brace.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/api/uid/7/tk/SECRET1/sso_tk/SECRET2/dev_token/SECRET3/x.html",
         "http://h/api/uid/7/tk/***/sso_tk/***/dev_token/***/x.html"},
        {"http://h/p?tk=SECRET&uid=7&sso_tk=S2#f", "http://h/p?tk=***&uid=7&sso_tk=***#f"},
        {"dev_token=SECRET ok", "dev_token=*** ok"},
        {"{stk = keep; mytk=keep; tk=gone}", "{stk = keep; mytk=keep; tk=***}"},
        {"/atk/keep/tkx/keep", "/atk/keep/tkx/keep"},
        {"/tk/ empty", "/tk/ empty"},
        // the device's id and name and positions, as the failed answers of the status and device requests bring
        {"http://h/mod/minfo/ctl/apistatus/act/index/model/x/devid/DEV1/pcode/p.html",
         "http://h/mod/minfo/ctl/apistatus/act/index/model/x/devid/***/pcode/p.html"},
        {"dynamic.php?mod=stat&ctl=iosdevice&act=add&ip=1&devid=DEV1&name=My%20Tab&sysname=Linux",
         "dynamic.php?mod=stat&ctl=iosdevice&act=add&ip=1&devid=***&name=***&sysname=Linux"},
        {"act=get&uuid=U1&longitude=116.4&latitude=39.9&dev_id=D2&channel_name=keep",
         "act=get&uuid=***&longitude=***&latitude=***&dev_id=***&channel_name=keep"},
        // a play failure's record names the device in "auid"
        {"ver=1&ac=20&uid=-&auid=DEV1&uuid=DEV1_1781700000&vid=9", "ver=1&ac=20&uid=-&auid=***&uuid=***&vid=9"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NQDataCenter::textByRedactingSecrets(in), out) << in;
    }

    // The log writer masks the text itself, so its callers can pass raw URLs.
    ns::testing::TempSandbox sandbox;
    ASSERT_TRUE(NQDataCenter::writeToErrorLogFile("url:http://h/a/tk/SECRET/b?dev_token=OTHER"));
    const std::string log = readFile(NQDataCenter::errorLogFilePath());
    EXPECT_EQ(log.find("SECRET"), std::string::npos);
    EXPECT_EQ(log.find("OTHER"), std::string::npos);
    EXPECT_NE(log.find("/tk/***/b?dev_token=***"), std::string::npos);
}

TEST(NQDataCenterTest, PathFlagsOfRecordTypes) {
    // The flag ends in a question mark because the record line follows it as the query. Types 0
    // and 13, on either side of the range, have none.
    const std::pair<int, const char*> cases[] = {
        {0, ""},     {1, "l?"},   {2, "l?"},    {3, "p?"},    {4, "d?"},     {5, "c?"},    {6, "op/?"},
        {7, "lg/?"}, {8, "lg/?"}, {9, "env/?"}, {10, "pl/?"}, {11, "pad/?"}, {12, "qy/?"}, {13, ""},
    };
    for (const auto& [type, flag] : cases) {
        EXPECT_EQ(NQDataCenter::urlFlagForStatisticsType(type), flag) << type;
    }
}

} // namespace
