// The play process against broken and hostile answers of the demo service over loopback: each ends in a failure
// code the player screen turns into a message, or in a stream that was checked, and a retry after the fault
// is gone plays.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Utility/SettingManager.h"
#include "service/VideoFileModel.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace playprocesstest;

bool isWebStream(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

TEST_F(PlayProcessTest, BrokenAndHostileAnswers) {
    const std::string streamFileApi = "/android/dynamic.php";
    const struct {
        const char* name;
        const char* id;
        std::function<void(PlayProcessTest&)> fault; // cleared before the retry
        int code;                                    // 0: plays `media`
        const char* media;
    } cases[] = {
        // Addresses that are not on the web are used up like failed ones and never handed over.
        {"dispatch points at a file, a script, data and a relative path", "209097", nullptr, 0,
         "/media/clip_320x180.mp4"},
        {"stream URLs that are a file, a script and a relative path", "209107", nullptr, 0, "/media/clip_640x360.mp4"},
        // A stream file that does not fit its model is left out; the others play.
        {"stream files of the wrong types", "209117", nullptr, 0, "/media/clip_1280x720.mp4"},
        {"detail numbers out of range", "209127", nullptr, 0, "/media/clip_640x360.mp4"},
        {"detail fields of the wrong types", "209147", nullptr, 1},
        {"stream files empty (status 2)", "209157", nullptr, 1},
        {"stream files not changed (status 4)", "209167", nullptr, 1},
        // Faults of the stream-file request: code 1, and the retry plays.
        {"stream files not JSON", "200009",
         [&](PlayProcessTest& t) { t.serviceOf().setFault(streamFileApi, demo::Fault{.malformedJSON = true}); }, 1},
        {"stream files cut short", "200009",
         [&](PlayProcessTest& t) { t.serviceOf().setFault(streamFileApi, demo::Fault{.truncateBody = true}); }, 1},
        {"stream-file host drops the connection", "200009",
         [&](PlayProcessTest& t) { t.serviceOf().setFault(streamFileApi, demo::Fault{.dropConnection = true}); }, 1},
        {"stream files 404", "200009",
         [&](PlayProcessTest& t) { t.serviceOf().setFault(streamFileApi, demo::Fault{.status = 404}); }, 1},
        {"stream files 503", "200009",
         [&](PlayProcessTest& t) { t.serviceOf().setFault(streamFileApi, demo::Fault{.status = 503}); }, 1},
        // Faults of every dispatch: each URL of each definition is used up, then code 7.
        {"dispatch not JSON", "200009",
         [](PlayProcessTest& t) { t.serviceOf().setFault("/play/dispatch/ok", demo::Fault{.malformedJSON = true}); },
         7},
        {"dispatch cut short", "200009",
         [](PlayProcessTest& t) { t.serviceOf().setFault("/play/dispatch/ok", demo::Fault{.truncateBody = true}); }, 7},
        {"dispatch 404", "200009",
         [](PlayProcessTest& t) { t.serviceOf().setFault("/play/dispatch/ok", demo::Fault{.status = 404}); }, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearFaults();
        service.clearRequestLog();
        renew();
        if (c.fault) {
            c.fault(*this);
        }
        play(3, c.id);
        if (c.code == 0) {
            ASSERT_EQ(recorder->failures, std::vector<int>());
            EXPECT_EQ(recorder->readyUrl, service.url(c.media));
        } else {
            EXPECT_EQ(recorder->failures, std::vector<int>({c.code}));
            EXPECT_EQ(recorder->readyCount, 0);
            EXPECT_EQ(process->playProcessState(), 1);
        }
        // Only web addresses were ever asked for or handed over.
        for (const auto& logged : service.requestLog()) {
            EXPECT_EQ(logged.path.find("passwd"), std::string::npos) << logged.path;
        }
        if (!recorder->readyUrl.empty()) {
            EXPECT_TRUE(isWebStream(recorder->readyUrl)) << recorder->readyUrl;
        }
        if (c.code == 7) {
            EXPECT_EQ(dispatchRequests(), 12u); // three definitions of four URLs
        }
        if (c.fault) {
            service.clearFaults();
            renew();
            play(3, c.id);
            EXPECT_EQ(recorder->failures, std::vector<int>());
            EXPECT_EQ(recorder->readyUrl, service.url("/media/clip_640x360.mp4"));
        }
    }

    // The marks tell which URLs were used up: every hostile dispatch of definition 2, and the three stream URLs
    // before the one that played.
    const struct {
        const char* id;
        std::vector<int> marks;
        std::size_t dispatches;
    } walks[] = {{"209097", {2, 2, 2, 2}, 5}, {"209107", {2, 2, 2, 1}, 1}};
    for (const auto& w : walks) {
        SCOPED_TRACE(w.id);
        service.clearRequestLog();
        renew();
        play(3, w.id);
        auto item = process->videoFile()->getVideoFileItemByCodeRate(2);
        ASSERT_TRUE(item);
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i) {
            marks.push_back(item->markAt(i));
        }
        EXPECT_EQ(marks, w.marks);
        EXPECT_EQ(dispatchRequests(), w.dispatches);
    }
}

// A wanted code rate no stream file has (a stale setting) does not keep the choice going round: the default
// definition plays, or its fall-back.
TEST_F(PlayProcessTest, WantedCodeRateOutOfRange) {
    const struct {
        int setting;
        const char* id;
        const char* media;
    } cases[] = {{7, "200009", "/media/clip_640x360.mp4"},
                 {-4, "200009", "/media/clip_640x360.mp4"},
                 {9, "209087", "/media/clip_1280x720.mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SettingManager::setDefaultBitrateOfPlay(c.setting);
        renew();
        play(3, c.id);
        EXPECT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyUrl, service.url(c.media));
    }
}

// An album that claims more episodes, and a page further on, than an int position holds: the video plays and
// its position, the pages and the next-episode test stay in range.
TEST_F(PlayProcessTest, AlbumCountsBeyondAnyPosition) {
    play(1, "100019", "209137");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    // The episode page may arrive after the hand-over.
    ASSERT_TRUE(waitFor([&] { return process->currPage() == INT_MAX - 1; }));
    EXPECT_EQ(process->totalPage(), (INT_MAX - 1) / NQPlayProcess::kPageSize + 1);
    EXPECT_FALSE(process->hasNextEpisode());
    int failures = 0;
    process->startWithNextWithFailureBlock([&] { ++failures; });
    EXPECT_TRUE(waitFor([&] { return failures > 0 || recorder->failures.size() > 0; }));
    EXPECT_EQ(failures, 1); // no page after the last one
}

} // namespace
