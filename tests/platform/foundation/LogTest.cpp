/*
 * Captures the process-wide logger's output through a sink and checks which lines pass the
 * threshold, how QIRO_LOG changes that threshold, and how text is cleaned before it reaches the
 * sink. The sink and the threshold are global, so the fixture installs its own sink before a test
 * and undoes sink, threshold and environment variable after it. Tests that depend on a threshold
 * set it themselves before logging.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ns::log::threshold();
        ns::log::setSink([this](ns::log::Level level, const std::string& line) { lines.push_back({level, line}); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be detached before the fixture dies; a
        // later log call would otherwise append to a destroyed vector.
        ns::log::setSink(nullptr);
        ns::log::setThreshold(previous);
        unsetenv("QIRO_LOG");
    }

    ns::log::Level previous{};
    std::vector<std::pair<ns::log::Level, std::string>> lines;
};

TEST_F(LogTest, DropsLinesBelowTheThreshold) {
    using ns::log::Level;
    ns::log::setThreshold(Level::Warning);
    ns::log::error("e");
    ns::log::warning("w");
    ns::log::info("i");
    ns::log::debug("d");
    // The threshold is inclusive: at Warning, the error and the warning pass, and the info and
    // debug lines are dropped.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, "e");
    EXPECT_EQ(lines[1].first, Level::Warning);
    ns::log::setThreshold(Level::Debug);
    ns::log::debug("d");
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(LogTest, TheEnvironmentNamesTheLevelAndAnUnknownNameChangesNothing) {
    using ns::log::Level;
    ns::log::setThreshold(Level::Warning);
    setenv("QIRO_LOG", "DEBUG", 1);
    EXPECT_TRUE(ns::log::applyEnvironment());
    EXPECT_EQ(ns::log::threshold(), Level::Debug);
    setenv("QIRO_LOG", "loud", 1);
    EXPECT_FALSE(ns::log::applyEnvironment());
    // The level is still Debug from the first call, not the Warning set at the start: a failed
    // lookup neither resets nor lowers anything.
    EXPECT_EQ(ns::log::threshold(), Level::Debug);
    EXPECT_EQ(ns::log::levelFromName("info"), Level::Info);
    EXPECT_FALSE(ns::log::levelFromName(""));
}

TEST_F(LogTest, SecretsNeverReachTheLine) {
    ns::log::setThreshold(ns::log::Level::Debug);
    ns::log::debug("GET https://api.example/u?uid=7&tk=abc123&sign=ff00 failed");
    ns::log::info("login body password=hunter2&name=li");
    ns::log::info("GET http://api.example/android/mod/minfo/devid/D3V1CE-9/uid/7/ 200 12 ms");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second.find("abc123"), std::string::npos);
    EXPECT_EQ(lines[0].second.find("ff00"), std::string::npos);
    EXPECT_NE(lines[0].second.find("?uid=&tk="), std::string::npos); // the user id too, the key kept
    EXPECT_EQ(lines[1].second.find("hunter2"), std::string::npos);
    EXPECT_NE(lines[1].second.find("name=li"), std::string::npos);
    EXPECT_EQ(lines[2].second.find("D3V1CE-9"), std::string::npos); // the device and user ids in a request's path
    // Only the value between the slashes goes, so "/uid/7/ 200" becomes "/uid// 200" and the
    // status stays readable.
    EXPECT_NE(lines[2].second.find("/uid// 200"), std::string::npos);
}

// Text from outside (a configuration's key, a server's message, a library's line) cannot forge a line of its own or
// steer the terminal: its controls are written escaped, and its words, Chinese included, as they are.
TEST_F(LogTest, ControlCharactersAreWrittenEscaped) {
    // The text with a NUL needs its explicit length of 12, or it would end at the NUL. The C1
    // literal is split because a hex escape swallows following hex digits, so the "31" would join
    // it.
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {"unknown key service.a\nqiro: info: forged", "unknown key service.a\\nqiro: info: forged"},
        {"a\r\tb", "a\\r\\tb"},
        {"red \x1b[31mtext\x7f", "red \\x1b[31mtext\\x7f"},
        {std::string("nul \0 bell \a", 12), "nul \\x00 bell \\x07"},
        {"c1 \xc2\x9b"
         "31m next \xc2\xa0",
         "c1 \\x9b"
         "31m next \xc2\xa0"},                          // CSI escaped, no-break space kept
        {"bytes \xff\xc3 end", "bytes \\xff\\xc3 end"}, // no character: each byte escaped
        {"获取数据失败 ok", "获取数据失败 ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        lines.clear();
        ns::log::error(c.text);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second, c.line);
    }
}

} // namespace
