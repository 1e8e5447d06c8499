/*
 * Checks that VideoControl handles a page's video only by sending script text and parsing the text
 * that comes back. FakePage stands in for the page: its runner looks each script up in a table and
 * logs it, so the tests can assert the exact scripts and their order as well as the results. In
 * these tests the readers and commands first ask how many videos there are and go on only if there
 * is one, while the title is read without that question. Calls must come from the main thread,
 * which the fixture's clock scope sets up. The last test runs the overloads that take a real
 * ui::WebView.
 */
#include "Utility/VideoControl.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/WebView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// A page that answers scripts from a table and records what it was asked.
struct FakePage {
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;

    // The lambda holds a pointer to this page, so the page must outlive each runner made from it.
    // Runners share the one table and log, which lets a test change an answer between calls.
    VideoControl::ScriptRunner runner() {
        return [this](const std::string& script) {
            asked.push_back(script);
            const auto found = answers.find(script);
            // An unknown script is answered with an empty string and still logged, so a misspelt
            // script shows up in the log comparison.
            return found == answers.end() ? std::string() : found->second;
        };
    }
};

// The table is searched by exact text, so these strings must match what VideoControl sends
// character by character. With one different quote or space the lookup would give an empty answer,
// which counts as no video.
const std::string kCount = "document.documentElement.getElementsByTagName(\"video\").length";
const std::string kPlay = "document.documentElement.getElementsByTagName(\"video\")[0].play()";
const std::string kPause = "document.documentElement.getElementsByTagName(\"video\")[0].pause()";
const std::string kDuration = "document.documentElement.getElementsByTagName(\"video\")[0].duration.toFixed(1)";
const std::string kCurrent = "document.documentElement.getElementsByTagName(\"video\")[0].currentTime.toFixed(1)";

class VideoControlTest : public ::testing::Test {
protected:
    ns::ManualClockScope clock; // makes this thread the main thread
    FakePage page;

    void SetUp() override {
        // Play and pause have no entry here: their answer is empty, and the commands still return
        // 0.
        page.answers = {{kCount, "1"},
                        {"document.location.href", "http://demo.test/v/1"},
                        {"document.title", "第一集"},
                        {kDuration, "1532.4"},
                        {kCurrent, "87.0"}};
    }
};

TEST_F(VideoControlTest, ReadsThePageVideo) {
    auto run = page.runner();
    EXPECT_TRUE(VideoControl::hasVideo(run));
    EXPECT_DOUBLE_EQ(VideoControl::getVideoDuration(run), 1532.4);
    EXPECT_DOUBLE_EQ(VideoControl::getVideoCurrentTime(run), 87.0);
    // The count is asked again for each call and not remembered: three calls give three kCount
    // entries, two of them followed by the value itself.
    EXPECT_EQ(page.asked, (std::vector<std::string>{kCount, kCount, kDuration, kCount, kCurrent}));
    page.asked.clear();
    EXPECT_EQ(VideoControl::getVideoTitle(run), "第一集");
    // The address is read before the title, and no count is asked.
    EXPECT_EQ(page.asked, (std::vector<std::string>{"document.location.href", "document.title"}));
}

TEST_F(VideoControlTest, CommandsSendTheirScriptsWhenThereIsAVideo) {
    // Resume shares the script of play, and stop shares that of pause, so stopping sends nothing
    // that would move the position back to the start.
    const struct {
        const char* name;
        int (*call)(const VideoControl::ScriptRunner&);
        std::string script;
    } cases[] = {
        {"play", VideoControl::play, kPlay},
        {"pause", VideoControl::pause, kPause},
        {"resume", VideoControl::resume, kPlay},
        {"stop", VideoControl::stop, kPause},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* count : {"1", "0"}) {
            page.answers[kCount] = count;
            page.asked.clear();
            // The result is 0 with and without a video, so only the log tells whether the command
            // was sent.
            EXPECT_EQ(c.call(page.runner()), 0);
            if (std::string(count) == "1") {
                EXPECT_EQ(page.asked, (std::vector<std::string>{kCount, c.script}));
            } else {
                EXPECT_EQ(page.asked, std::vector<std::string>{kCount});
            }
        }
    }
}

TEST_F(VideoControlTest, VideoCountAndNumbersAsText) {
    // The count is read as a number and must be above zero. A leading space is accepted (\" 2\"
    // counts as 2), while empty text, \"abc\" and \"-1\" all mean no video.
    const struct {
        const char* count;
        bool hasVideo;
    } counts[] = {{"1", true}, {"3", true}, {" 2", true}, {"0", false}, {"", false}, {"-1", false}, {"abc", false}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.count);
        page.answers[kCount] = c.count;
        EXPECT_EQ(VideoControl::hasVideo(page.runner()), c.hasVideo);
    }
    // The loop above ended with \"abc\"; without a valid count here every duration below would
    // read as 0.
    page.answers[kCount] = "1";
    // Parsing stops at the first character that doesn't fit, so \"7.3s\" gives 7.3. \"NaN\" and
    // \"Infinity\", which JavaScript prints for an unknown or endless duration, must become 0 and
    // not reach the caller as special values.
    const struct {
        const char* text;
        double seconds;
    } numbers[] = {{"12.5", 12.5}, {"0.0", 0}, {"NaN", 0}, {"Infinity", 0}, {"", 0}, {"7.3s", 7.3}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        page.answers[kDuration] = n.text;
        EXPECT_DOUBLE_EQ(VideoControl::getVideoDuration(page.runner()), n.seconds);
    }
}

TEST_F(VideoControlTest, WithoutAVideoOnlyTheTitleIsRead) {
    page.answers[kCount] = "0";
    auto run = page.runner();
    EXPECT_FALSE(VideoControl::hasVideo(run));
    EXPECT_EQ(VideoControl::getVideoDuration(run), 0);
    EXPECT_EQ(VideoControl::getVideoCurrentTime(run), 0);
    EXPECT_EQ(VideoControl::getVideoTitle(run), "第一集");
    EXPECT_EQ(page.asked,
              (std::vector<std::string>{kCount, kCount, kCount, "document.location.href", "document.title"}));
}

TEST_F(VideoControlTest, OtherThreadsAreRefusedWithoutEvaluating) {
    // The starting values differ from what a refused call returns, so the checks below would also
    // fail if the worker had not run.
    bool has = true;
    double duration = -1, position = -1;
    std::string title = "unset";
    int played = -1;
    std::thread worker([&] {
        auto run = page.runner();
        has = VideoControl::hasVideo(run);
        duration = VideoControl::getVideoDuration(run);
        position = VideoControl::getVideoCurrentTime(run);
        title = VideoControl::getVideoTitle(run);
        played = VideoControl::play(run);
    });
    // The join must come before the checks: the worker writes these locals and page.asked without
    // a lock.
    worker.join();
    EXPECT_FALSE(has);
    EXPECT_EQ(duration, 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(title, "");
    EXPECT_EQ(played, 0);
    // Not even the count script was sent, so the thread is checked before anything is evaluated.
    EXPECT_TRUE(page.asked.empty());
    // The same page on the main thread.
    EXPECT_DOUBLE_EQ(VideoControl::getVideoDuration(page.runner()), 1532.4);
}

TEST_F(VideoControlTest, OverOurWebViewTheTitleIsReadAndNoVideoIsSeen) {
    auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 400, 300));
    web->loadHTMLStringBaseURL("<html><head><title>预告片</title></head><body><p>正片</p>"
                               "<video src=\"http://demo.test/a.mp4\"></video></body></html>",
                               "http://demo.test/page");
    EXPECT_EQ(VideoControl::getVideoTitle(*web), "预告片");
    // Our web view runs no page scripts: the video element cannot be found, so nothing is sent to it.
    EXPECT_FALSE(VideoControl::hasVideo(*web));
    EXPECT_EQ(VideoControl::getVideoDuration(*web), 0);
    EXPECT_EQ(VideoControl::getVideoCurrentTime(*web), 0);
    EXPECT_EQ(VideoControl::play(*web), 0);
    EXPECT_EQ(VideoControl::pause(*web), 0);
    EXPECT_EQ(VideoControl::resume(*web), 0);
    EXPECT_EQ(VideoControl::stop(*web), 0);
}

} // namespace
