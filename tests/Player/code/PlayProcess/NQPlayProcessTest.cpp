// The play process against the demo service over loopback: the real request engine, dispatch resolver and
// HTTP client, the demo's signed stream files and dispatch, and the movie player for the resolved address.

#include "Player/code/PlayProcess/NQPlayProcess.h"

#include "Utility/SettingManager.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Strings.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/uikit/Image.h"
#include "service/MovieDetailModel.h"
#include "service/NQServerClock.h"
#include "service/NQUrlParser.h"
#include "service/VideoFileModel.h"
#include "service/VideoModel.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"
#include "tests/service/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace playprocesstest;

// An album resolves to the stream of the default definition through the signed list and the dispatch.
TEST_F(PlayProcessTest, AlbumResolvesToThePlayableStreamOfTheChosenDefinition) {
    SettingManager::setDefaultBitrateOfPlay(2);
    play(1, "100001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyUrl, service.url("/media/drama_480x270.mp4"));
    EXPECT_EQ(recorder->plainUrl, recorder->readyUrl);
    EXPECT_EQ(recorder->codeRates, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(recorder->currentRate, 2);
    EXPECT_EQ(recorder->readyPlayerType, 0);
    EXPECT_FALSE(recorder->readyLocal);
    EXPECT_EQ(recorder->readyTrialState, 0);
    EXPECT_EQ(process->playProcessState(), 13);
    auto info = process->playingInfo();
    EXPECT_EQ(info->playStatus(), 2);
    EXPECT_EQ(info->vid(), "200001");
    EXPECT_EQ(process->pid(), "100001");
    ASSERT_TRUE(recorder->detail);
    EXPECT_EQ(recorder->detail->id(), "100001");
    EXPECT_EQ(process->totalCount(), 3);
    // The dispatch address is the chosen stream URL with the product suffix and the dispatch query.
    ASSERT_TRUE(info->ddUrl());
    EXPECT_NE(info->ddUrl()->find("&pcode=" + std::string(servicetest::kProductCode) + "&version="), std::string::npos);
    bool sawDispatch = false;
    for (const auto& logged : service.requestLog()) {
        if (logged.path == "/play/dispatch/ok") {
            sawDispatch = true;
            EXPECT_EQ(logged.params.count("iscpn"), 0u); // nobody logged in
            EXPECT_EQ(logged.params.find("pay")->second, "0");
            EXPECT_EQ(logged.params.find("hwtype")->second, "zaze");
        }
    }
    EXPECT_TRUE(sawDispatch);

    // Another definition of an HLS album: the wanted one is played.
    SettingManager::setDefaultBitrateOfPlay(3);
    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->setMovieDetail(nullptr);
    play(1, "100002", "210002");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyUrl, service.url("/media/hls_1300/index.m3u8"));
    EXPECT_EQ(process->playingInfo()->vid(), "210002");

    // A logged-in user's dispatch carries the coupon mark; a stand-alone video gets its one-entry page.
    SettingManager::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "42"}}));
    ASSERT_TRUE(SettingManager::isUserLogin());
    service.clearRequestLog();
    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->setMovieDetail(nullptr);
    process->setPid(std::nullopt);
    play(3, "200009");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    for (const auto& logged : service.requestLog()) {
        if (logged.path == "/play/dispatch/ok") {
            EXPECT_EQ(logged.params.find("iscpn")->second, "n3977");
        }
    }
    ASSERT_TRUE(process->movieDetail());
    EXPECT_EQ(process->movieDetail()->id(), "200009");
    EXPECT_EQ(process->totalCount(), 1);
    EXPECT_FALSE(process->pid());
}

// The resolved address of an album, mp4 or HLS, opens in the movie player and reaches its first frame at the
// size of the chosen definition.
TEST_F(PlayProcessTest, ResolvedAddressOpensInTheMoviePlayer) {
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}, {"aid", "no"}, {"vd-lavc-threads", "1"}});
    const struct {
        const char* album;
        int rate;
        const char* media;
        int width;
    } cases[] = {{"100003", 2, "/media/clip_640x360.mp4", 640}, {"100002", 1, "/media/hls_350/index.m3u8", 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        SettingManager::setDefaultBitrateOfPlay(c.rate);
        recorder = std::make_shared<Recorder>();
        process = std::make_shared<NQPlayProcess>();
        process->setDelegate(recorder);
        play(1, c.album);
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyUrl, service.url(c.media));
        auto player = std::make_shared<media::MoviePlayerController>(recorder->readyUrl);
        player->setShouldAutoplay(false);
        player->view()->setFrame({0, 0, 320, 180});
        player->prepareToPlay();
        ASSERT_TRUE(waitFor([&] { return player->view()->frameCount() > 0; }));
        EXPECT_EQ(player->view()->currentVideoFrame()->pixelWidth(), c.width);
    }
    media::MoviePlayerController::setPlayerOptions({});
    EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(servicetest::kIoCap));
}

// A client whose stream-file key is made with another salt is refused by the service; the play fails.
TEST_F(PlayProcessTest, WrongSignatureIsRefusedAndReported) {
    env->config->setSalt("streamFile", "WrongSalt00014");
    play(3, "200009");
    EXPECT_EQ(recorder->failures, std::vector<int>({1}));
    EXPECT_EQ(process->playProcessState(), 1);
    EXPECT_EQ(recorder->readyCount, 0);
    bool refused = false;
    for (const auto& logged : service.requestLog()) {
        refused = refused || (logged.params.count("mmsid") && logged.status == 403);
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(dispatchRequests(), 0u);
}

// Every failure code the service can cause, by a fault of the demo service (or of the network).
TEST_F(PlayProcessTest, FailureCodesByServiceFaults) {
    const struct {
        const char* name;
        int type;
        const char* id;
        std::function<void(PlayProcessTest&)> fault;
        int code;
    } cases[] = {
        {"stream-file error", 3, "209001", nullptr, 1},
        {"stream-file signature expired twice", 3, "209011", nullptr, 1},
        {"album detail missing", 1, "109999", nullptr, 1},
        {"no media id", 3, "209002", nullptr, 2},
        {"no play right on mobile", 3, "209004", nullptr, 4},
        {"network down", 1, "100001",
         [](PlayProcessTest& t) { t.reachability->setFlags(net::FakeReachability::kNone); }, 5},
        {"no stream files", 3, "209007", nullptr, 7},
        {"answer without infos", 3, "209047", nullptr, 7},
        {"only blank stream URLs", 3, "209017", nullptr, 7},
        {"424 on every URL", 3, "209027", nullptr, 7},
        {"every dispatch fails", 3, "209037", nullptr, 7},
        {"dead dispatch host", 3, "200009",
         [](PlayProcessTest& t) { t.serviceOf().setFault("/play/dispatch/ok", demo::Fault{.dropConnection = true}); },
         7},
        {"not playable here", 3, "209008", nullptr, 8},
        {"paid, charge terms of neither kind", 1, "100009", nullptr, 8},
        {"invalid request type", 2, "100001", nullptr, 13},
        {"blank id", 3, "", nullptr, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reachability->setFlags(net::FakeReachability::kWifi);
        service.clearFaults();
        service.clearRequestLog();
        NQServerClock::shared()->updateTmServer(realNow());
        recorder = std::make_shared<Recorder>();
        process = std::make_shared<NQPlayProcess>();
        process->setDelegate(recorder);
        if (c.fault) {
            c.fault(*this);
        }
        play(c.type, c.id);
        EXPECT_EQ(recorder->failures, std::vector<int>({c.code}));
        EXPECT_EQ(recorder->readyCount, 0);
        EXPECT_EQ(process->playProcessState(), 1);
        if (c.code == 1 && std::string(c.id) == "209011") {
            EXPECT_EQ(streamFileRequests(), 2u); // one retry with a fresh server time
        }
        if (std::string(c.id) == "209027") {
            EXPECT_EQ(streamFileRequests(), 2u); // one fresh signature, then the URLs are used up
        }
    }
    reachability->setFlags(net::FakeReachability::kWifi);
    service.clearFaults();

    // A delegate that does not take the address: failure 13 instead of a silent hand-over.
    recorder = std::make_shared<Recorder>();
    recorder->takesAddress = false;
    process = std::make_shared<NQPlayProcess>();
    process->setDelegate(recorder);
    play(3, "200009");
    EXPECT_EQ(recorder->failures, std::vector<int>({13}));
    EXPECT_EQ(process->playProcessState(), 1);
    // ...and a failed process does not start again until it is reset.
    process->start();
    ns::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(recorder->readyCount, 1);
}

// Codes the player screen raises, and the episode stage's code, through the process's failure reporting.
TEST_F(PlayProcessTest, FailureCodesRaisedByCallers) {
    const struct {
        NQPlayProcess::Failure code;
        int stateAfter; // from state 13
        bool pauseVia3G;
    } cases[] = {{NQPlayProcess::kFailureCellularPause, 13, true},  {NQPlayProcess::kFailurePreviewEnded, 10, false},
                 {NQPlayProcess::kFailurePreviewEnding, 13, false}, {NQPlayProcess::kFailurePreviewRunning, 13, false},
                 {NQPlayProcess::kFailureNoNextEpisode, 1, false},  {NQPlayProcess::kFailureRequest, 1, false}};
    for (const auto& c : cases) {
        recorder->failures.clear();
        process->setPlayProcessState(NQPlayProcess::kStateHandedOver);
        process->setPlayFlag(NQPlayProcess::kIsPauseVia3G, false);
        if (c.code == NQPlayProcess::kFailureNoNextEpisode) {
            process->playingInfo()->setPlayStatus(NQPlayingInfo::kStatusLiving); // a live stream has no episodes
            process->startWithNextWithFailureBlock(nullptr);                     // no failure block
        } else {
            process->playFailedWithCode(c.code);
        }
        EXPECT_EQ(recorder->failures, std::vector<int>({c.code})) << c.code;
        EXPECT_EQ(process->playProcessState(), c.stateAfter) << c.code;
        EXPECT_EQ(process->hasPlayFlag(NQPlayProcess::kIsPauseVia3G), c.pauseVia3G) << c.code;
    }
    EXPECT_TRUE(process->shouldKeepOnPlayingVia3G() == false);
    process->playFailedWithCode(NQPlayProcess::kFailureCellularPause);
    EXPECT_TRUE(process->shouldKeepOnPlayingVia3G());
    EXPECT_FALSE(process->shouldKeepOnPlayingVia3G());

    // Code 1 without network is reported as 5.
    recorder->failures.clear();
    reachability->setFlags(net::FakeReachability::kNone);
    process->playFailedWithCode(NQPlayProcess::kFailureRequest);
    EXPECT_EQ(recorder->failures, std::vector<int>({5}));
}

// The walk over one definition's URLs: each failing answer uses up the URL it came from.
TEST_F(PlayProcessTest, DispatchWalksTheBackUpUrls) {
    const struct {
        const char* id;
        std::string media;
        std::size_t dispatches;
        std::vector<int> marks; // of definition 2 after the walk
    } cases[] = {
        // error, no "location", no JSON, then the fourth URL plays.
        {"209057", "/media/clip_640x360.mp4", 4, {2, 2, 2, 1}},
        // the first URL redirects without end: it fails and the next one plays.
        {"209067", "/media/clip_640x360.mp4", 2, {2, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        service.clearRequestLog();
        recorder = std::make_shared<Recorder>();
        process = std::make_shared<NQPlayProcess>();
        process->setDelegate(recorder);
        play(3, c.id);
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyUrl, service.url(c.media));
        EXPECT_EQ(recorder->currentRate, 2);
        auto item = process->videoFile()->getVideoFileItemByCodeRate(2);
        std::vector<int> marks;
        for (int i = 0; i < 4; ++i) {
            marks.push_back(item->markAt(i));
        }
        EXPECT_EQ(marks, c.marks);
        if (std::string(c.id) == "209057") {
            EXPECT_EQ(dispatchRequests(), c.dispatches);
        }
    }

    // Only an unknown rate and definition 1: the wanted 2 falls back to 1.
    recorder = std::make_shared<Recorder>();
    process = std::make_shared<NQPlayProcess>();
    process->setDelegate(recorder);
    play(3, "209077");
    EXPECT_EQ(recorder->readyUrl, service.url("/media/clip_320x180.mp4"));
    EXPECT_EQ(recorder->codeRates, std::vector<int>({1}));
    EXPECT_EQ(recorder->currentRate, 1);
}

// A dispatch host that does not answer: each URL times out on the run loop's clock and the play ends in
// failure 7, never hanging and never handing over an unresolved address.
TEST_F(PlayProcessTest, SlowDispatchHostTimesOut) {
    service.setFault("/play/dispatch/ok", demo::Fault{.delay = 600});
    process->resetWithMovieTypeAndMovieIdAndVidAndOffset(3, "209087", "", 0); // one definition, four URLs
    process->start();
    for (std::size_t attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_TRUE(pollUntil([&] { return service.requestCount("/play/dispatch/ok") >= attempt; })) << attempt;
        EXPECT_FALSE(recorder->ended());
        clock.advance(NQUrlParser::kTimeoutSeconds + 1);
    }
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->failures, std::vector<int>({7}));
    EXPECT_EQ(recorder->readyCount, 0);
    EXPECT_FALSE(process->playingInfo()->originalUrl());
    service.stop();
}

// Live streams: a plain address is handed over as it is; a signed one gets the expiry time and the key.
TEST_F(PlayProcessTest, LiveAddresses) {
    process->resetWithLivingUrl(demo::PlayRoutes::liveStreamURL(service.baseURL()));
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->readyUrl, demo::PlayRoutes::liveStreamURL(service.baseURL()));
    EXPECT_EQ(recorder->uiUpdates, 1);

    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->playingInfo()->setStreamCode(std::string(demo::PlayRoutes::kLiveStreamCode));
    process->resetWithLivingUrlPlayStatus(demo::PlayRoutes::signedLiveAddress(service.baseURL()), 6);
    EXPECT_EQ(process->playingInfo()->streamCode(), demo::PlayRoutes::kLiveStreamCode);
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyUrl, demo::PlayRoutes::liveStreamURL(service.baseURL()));
    const std::string dd = process->playingInfo()->ddUrl().value_or("");
    EXPECT_NE(dd.find("&format=1&expect=3"), std::string::npos);
    EXPECT_EQ(dd.find("tm=0"), std::string::npos); // the time stamp was replaced by the expiry
    EXPECT_NE(dd.find("&key="), std::string::npos);

    // An address without "?" gets its pairs after "&", the expiry among them.
    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->playingInfo()->setStreamCode(std::string(demo::PlayRoutes::kLiveStreamCode));
    const std::string bare = service.url("/play/live/") + demo::PlayRoutes::kLiveStreamCode;
    process->resetWithLivingUrlPlayStatus(bare, 6);
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    const std::string signedBare = process->playingInfo()->ddUrl().value_or("");
    EXPECT_EQ(signedBare.rfind(bare + "&format=1&expect=3&tm=", 0), 0u) << signedBare;
    EXPECT_EQ(signedBare.find('?'), std::string::npos) << signedBare;
    EXPECT_NE(signedBare.find("&key="), std::string::npos);

    // Without a stream code the address is not signed and the service refuses it: code 7, state unchanged.
    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->playingInfo()->setStreamCode(std::nullopt);
    process->resetWithLivingUrlPlayStatus(demo::PlayRoutes::signedLiveAddress(service.baseURL()), 6);
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->failures, std::vector<int>({7}));
    EXPECT_EQ(process->playProcessState(), 2);
}

// Stopping drops every answer still under way; a new start begins again.
TEST_F(PlayProcessTest, AnswersAfterStopAreIgnored) {
    process->resetWithMovieTypeAndMovieIdAndVidAndOffset(3, "200009", "", 0);
    process->start();
    ASSERT_TRUE(pollUntil([&] { return service.requestCount("/play/dispatch/ok") > 0; }));
    process->stop();
    ns::RunLoop::main().runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(recorder->ended());
    process->start();
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->readyCount, 1);
    EXPECT_EQ(recorder->failures, std::vector<int>());
}

} // namespace

namespace {

using namespace playprocesstest;

// The stream-file signature rides on the estimated server clock: a stale clock is answered "expired" and healed
// by one retry with a fresh server time; without any server time the request carries neither key nor tm.
TEST_F(PlayProcessTest, StreamFileSignatureFollowsTheServerClock) {
    NQServerClock::shared()->updateTmServer(realNow() - 3 * demo::PlayRoutes::kMaxClockSkew);
    play(3, "200009");
    EXPECT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyUrl, service.url("/media/clip_640x360.mp4"));
    EXPECT_EQ(streamFileRequests(), 2u);
    EXPECT_EQ(process->retryCountVideoFile(), 1);

    service.clearRequestLog();
    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    NQServerClock::shared()->updateTmServer(0);
    NQServerClock::shared()->setServerTimeRequester([](std::function<void()> ended) { ended(); }); // server silent
    play(3, "200009");
    EXPECT_EQ(recorder->failures, std::vector<int>({1}));
    for (const auto& logged : service.requestLog()) {
        if (logged.params.count("mmsid")) {
            EXPECT_EQ(logged.params.count("key"), 0u);
            EXPECT_EQ(logged.params.count("tm"), 0u);
        }
    }
}

// Local sources skip the online stages and are handed over as file URLs with their player type.
TEST_F(PlayProcessTest, LocalSourcesAreHandedOverAsFiles) {
    ns::ScopedOverride<ns::Sandbox> sandbox(std::make_shared<ns::Sandbox>(env->dir.file("home")));
    auto video = NQJSONModel::modelWithJSON<VideoModel>(
        ns::JSONSerialization::parse(
            R"({"id": "200001", "cid": "2", "nameCn": "v", "type": "3", "mid": "m200001", "play": "1", "jump": "0",
            "pay": "0", "download": "1", "picAll": {}, "brList": ["mp4_350"], "pid": "100001"})")
            .value());
    ASSERT_TRUE(video);
    NQPlayProcess::setDownloadedVideoLookup(
        [video](const std::string& vid) -> std::optional<NQPlayProcess::DownloadedVideo> {
            if (vid == "200001") {
                return NQPlayProcess::DownloadedVideo{4, "m200001_1.mp4", 1, video, std::string("100001")};
            }
            if (vid == "200002") {
                return NQPlayProcess::DownloadedVideo{1, "m200002_1.mp4", 1, video, std::nullopt}; // still downloading
            }
            return std::nullopt;
        });
    process->resetWithDownloadedVid("200002");
    EXPECT_EQ(recorder->failures, std::vector<int>({13}));

    recorder = std::make_shared<Recorder>();
    process->setDelegate(recorder);
    process->resetWithDownloadedVid("200001");
    process->start();
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyCount, 1); // at once, without the network
    EXPECT_TRUE(recorder->readyLocal);
    EXPECT_EQ(recorder->readyPlayerType, 0);
    EXPECT_TRUE(ns::hasPrefix(recorder->readyUrl, "file://"));
    EXPECT_TRUE(ns::hasSuffix(recorder->readyUrl, "/m200001_1.mp4"));
    EXPECT_EQ(recorder->codeRates, std::vector<int>({1}));
    EXPECT_EQ(process->pid(), "100001");
    // The album detail follows for the screen, while the file plays.
    ASSERT_TRUE(waitFor([&] { return recorder->detail != nullptr; }));
    EXPECT_EQ(process->playProcessState(), 13);
    NQPlayProcess::setDownloadedVideoLookup(nullptr);

    // An imported file goes to the own engine unless the system player is said to open it.
    for (bool systemPlayer : {false, true}) {
        recorder = std::make_shared<Recorder>();
        process->setDelegate(recorder);
        NQPlayProcess::setSystemPlayerSupportTest([systemPlayer](const std::string&) { return systemPlayer; });
        process->resetWithiTunesFilePath(env->dir.file("movie.mkv"));
        process->start();
        EXPECT_EQ(recorder->readyCount, 1);
        EXPECT_EQ(recorder->readyPlayerType, systemPlayer ? 0 : 1);
        EXPECT_EQ(process->playingInfo()->playStatus(), systemPlayer ? 5 : 4);
        EXPECT_TRUE(recorder->readyLocal);
    }
    NQPlayProcess::setSystemPlayerSupportTest(nullptr);
}

// The hand-over of the final address runs on the main thread: inline when asked there, and a caller on another
// thread waits until the main thread has run it.
TEST_F(PlayProcessTest, HandOverRunsOnTheMainThread) {
    struct MainThreadRecorder : Recorder {
        bool
        NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
            const ns::URL& url, const std::optional<ns::URL>& movieUrl, int offset, int a, int b, int trial,
            int vouchers, int type, bool local) override {
            onMain = onMain && ns::Thread::isMainThread();
            return Recorder::
                NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    url, movieUrl, offset, a, b, trial, vouchers, type, local);
        }
        bool onMain = true;
    };
    auto mainRecorder = std::make_shared<MainThreadRecorder>();
    process->setDelegate(mainRecorder);
    process->resetWithLivingUrl(demo::PlayRoutes::liveStreamURL(service.baseURL()));
    process->start();
    EXPECT_EQ(mainRecorder->readyCount, 1); // inline, no deadlock waiting for itself

    std::atomic<bool> returned{false};
    std::atomic<int> countSeenByCaller{-1};
    ns::Thread::detach([&] {
        process->performAction(NQPlayProcess::kActionHandOver);
        countSeenByCaller = mainRecorder->readyCount;
        returned = true;
    });
    ASSERT_TRUE(pollUntil([&] { return returned.load(); }));
    EXPECT_EQ(countSeenByCaller.load(), 2); // the caller waited for the hand-over
    EXPECT_TRUE(mainRecorder->onMain);
}

} // namespace
