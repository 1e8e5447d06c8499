// The play process's stages after the main road, against the demo service over loopback: start positions from
// the local play history, episode pages of 60 and the next episode, skipping, a finished download, entitlement
// with previews and vouchers, and front and pause ads with the merge service.

#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Application.h"
#include "service/ImageCacheManager.h"
#include "service/NQRequestURLManager.h"
#include "service/NQResponseCache.h"
#include "tests/Player/code/PlayProcess/PlayProcessTestSupport.h"
#include "tests/advertising/AdServerOnLoopback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace playprocesstest;

void writeHistory(const std::string& movieId, const std::string& vid, int offset) {
    NQPlayHistoryCommand row;
    row.movie_id = movieId;
    row.vid = vid;
    row.offset = offset;
    row.updateTime = ns::Date::now();
    ASSERT_TRUE(row.updateDB());
}

void logIn(const std::string& uid, bool vip) {
    SettingManager::setUserCenterUserInfo(
        ns::Value::dictionaryOf({{"uid", uid}, {"username", "user" + uid}, {"isvip", vip ? "1" : "0"}}));
}

// The start position: the history's episode and offset, the rule for short videos and for the last 30 s.
TEST_F(PlayProcessTest, StartPositionFromTheLocalHistory) {
    const struct {
        const char* name;
        const char* album;
        const char* historyVid; // "" no row
        int historyOffset;
        const char* askedVid;
        int askedOffset;
        const char* playedVid;
        int playedOffset;
    } cases[] = {
        {"resumes the episode of the history", "100005", "305010", 600, "", -1, "305010", 600},
        {"30 s left: resumes", "100005", "305010", 1770, "", -1, "305010", 1770},
        {"29 s left: the next episode from 0", "100005", "305010", 1771, "", -1, "305011", 0},
        {"a row of another episode is not taken", "100005", "305010", 600, "305020", -1, "305020", -1},
        {"an offset given by the caller wins", "100005", "305010", 600, "305010", 120, "305010", 120},
        {"no row: the first episode", "100005", "", 0, "", -1, "305001", 0},
        {"under three minutes: from 0", "100001", "210001", 2, "", -1, "210001", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NQPlayHistoryCommand::clean();
        if (*c.historyVid) {
            writeHistory(c.album, c.historyVid, c.historyOffset);
        }
        renew();
        play(1, c.album, c.askedVid, c.askedOffset);
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(process->playingInfo()->vid(), c.playedVid);
        EXPECT_EQ(recorder->readyOffset, c.playedOffset);
        EXPECT_EQ(process->hasPlayFlag(NQPlayProcess::kIsPlayFromHistory),
                  *c.historyVid && !*c.askedVid && std::string(c.playedVid) == c.historyVid);
    }
}

// Pages of 60: the last episode of page 0 moves on to the first of page 1 (asked as "2" on the wire); the
// history can start on any page; the last episode has no next one.
TEST_F(PlayProcessTest, NextEpisodeCrossesThePageBoundary) {
    writeHistory("100005", "305060", 1790);
    service.clearRequestLog();
    play(1, "100005", "", -1);
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(process->playingInfo()->vid(), "305061");
    EXPECT_EQ(recorder->readyOffset, 0);
    EXPECT_EQ(process->currPage(), 1);
    EXPECT_EQ(process->totalPage(), 3);
    EXPECT_EQ(process->totalCount(), 121);
    EXPECT_EQ(process->playingInfo()->videoIndex(), 60);
    bool askedSecondPage = false;
    for (const auto& logged : service.requestLog()) {
        auto b = logged.params.find("b");
        askedSecondPage = askedSecondPage || (b != logged.params.end() && b->second == "2") ||
                          logged.path.find("/b/2/") != std::string::npos;
    }
    EXPECT_TRUE(askedSecondPage);
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; })); // may follow the hand-over
    EXPECT_TRUE(process->hasNextEpisode());

    // The screen moves on from 305061 by itself: it releases the player (which stops the process), then asks for
    // the next entry of the loaded page.
    recorder->readyCount = 0;
    process->stop();
    process->startWithNextWithFailureBlock(nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(process->playingInfo()->vid(), "305062");

    // The next button on the last entry of page 0, the player released first: the next page is loaded after the
    // stop and its first video plays, with its own stream-file request.
    renew();
    play(1, "100005", "305060", 0);
    ASSERT_EQ(recorder->failures, std::vector<int>());
    ASSERT_EQ(process->currPage(), 0);
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    EXPECT_TRUE(process->hasNextEpisode());
    recorder->readyCount = 0;
    const std::size_t streamFilesBefore = streamFileRequests();
    process->stop();
    process->startWithNextWithFailureBlock(nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyCount, 1);
    EXPECT_EQ(process->playingInfo()->vid(), "305061");
    EXPECT_EQ(process->currPage(), 1);
    EXPECT_EQ(process->playingInfo()->videoIndex(), 60);
    EXPECT_EQ(streamFileRequests(), streamFilesBefore + 1);

    // The last episode, reached through the history on page 2: no next one.
    renew();
    writeHistory("100005", "305121", 100);
    play(1, "100005", "", -1);
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(process->currPage(), 2);
    EXPECT_EQ(recorder->pages.back(), 2);
    EXPECT_EQ(recorder->totalNum, 121);
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    EXPECT_FALSE(process->hasNextEpisode());
    process->startWithNextWithFailureBlock(nullptr);
    ASSERT_TRUE(waitFor([&] { return !recorder->failures.empty(); }));
    EXPECT_EQ(recorder->failures, std::vector<int>({12}));

    // Another page for the screen: the page callback only.
    recorder->pages.clear();
    process->setPlayProcessState(NQPlayProcess::kStateHandedOver);
    process->switchPage(0);
    ASSERT_TRUE(waitFor([&] { return !recorder->pages.empty(); }));
    EXPECT_EQ(recorder->pages.back(), 0);
    EXPECT_EQ(process->playProcessState(), 13);
}

// A stored album answer from the time the series had 60 episodes gives way to the fresh answer of the same
// request (121 episodes): it replaces the detail and the page counters and reports the detail again.
TEST_F(PlayProcessTest, AFreshAlbumAnswerReplacesTheStoredOne) {
    // The service's answer of the page request as it was when the series had 60 episodes, stored as the request
    // engine stores answers (a stored answer holds no nulls).
    const std::string request =
        NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(22, {"100005", "305001", ""});
    std::optional<ns::Value> answer;
    std::thread([&] {
        const auto result = net::URLConnection::sendSynchronous(net::URLRequest(request));
        answer = ns::JSONSerialization::parse(result.data);
    }).join();
    ASSERT_TRUE(answer);
    std::function<ns::Value(const ns::Value&)> withoutNulls = [&](const ns::Value& value) {
        ns::Value out = value;
        if (value.isDictionary()) {
            for (const auto& key : value.keys()) {
                out.set(key, value.value(key).isNull() ? ns::Value() : withoutNulls(value.value(key)));
            }
        }
        if (value.isArray()) {
            out = ns::Value::emptyArray();
            for (const auto& item : value.items()) {
                if (!item.isNull()) {
                    out.append(withoutNulls(item));
                }
            }
        }
        return out;
    };
    ns::Value stale = withoutNulls(*answer);
    ns::Value body = stale.value("body");
    ns::Value album = body.value("album");
    ASSERT_EQ(album.value("id").description(), "100005");
    for (const char* key : {"episode", "nowEpisodes", "platformVideoNum"}) {
        album.set(key, ns::Value("60"));
    }
    body.set("album", album);
    stale.set("body", body);
    ASSERT_TRUE(NQResponseCache::writeAnswer(stale, request));

    play(1, "100005", "305001", 0);
    ASSERT_EQ(recorder->failures, std::vector<int>());
    ASSERT_TRUE(waitFor([&] { return process->totalCount() == 121; }));
    EXPECT_EQ(process->totalPage(), 3);
    ASSERT_TRUE(process->movieDetail());
    EXPECT_EQ(process->movieDetail()->getTotalCountOfVideoInfo(), 121);
    EXPECT_EQ(recorder->detail, process->movieDetail());
    EXPECT_EQ(recorder->totalNum, 121);
    EXPECT_EQ(process->playingInfo()->vid(), "305001");
}

// The page of the requested episode (pages 0-based inside, 1-based on the wire): by the vid when there is one,
// else by the episode's number, else the first page. The page the service delivered shows in its first video.
TEST_F(PlayProcessTest, PageOfTheRequestedEpisode) {
    const struct {
        const char* vid;
        int episode;
        int page;
        const char* firstOfPage;
    } cases[] = {{"", 60, 0, "305001"},
                 {"", 61, 1, "305061"},
                 {"", 0, 0, "305001"},
                 {"", 100001, 0, "305001"},
                 {"305121", 0, 2, "305121"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.episode) + c.vid);
        renew();
        process->setPid(std::string("100005"));
        process->playingInfo()->setEpisode(c.episode);
        if (*c.vid) {
            process->playingInfo()->setVid(std::string(c.vid));
        }
        process->performAction(NQPlayProcess::kActionEpisodePage);
        ASSERT_TRUE(waitFor([&] { return recorder->lastList != nullptr; }));
        EXPECT_EQ(process->currPage(), c.page);
        const auto& videos = recorder->lastList->videoInfo();
        ASSERT_TRUE(videos && !videos->empty());
        EXPECT_EQ(videos->front()->id(), c.firstOfPage);
    }
}

// Intro and outro skipping on the progress tick.
TEST_F(PlayProcessTest, IntroAndOutroSkipping) {
    auto video = std::make_shared<VideoModel>();
    process->playingInfo()->setVideo(video);
    const struct {
        const char* btime;
        const char* etime;
        bool allowed;
        int t;
        int head;
        bool soon, now;
    } cases[] = {
        {"90", "1200", true, 1194, 90, false, false}, {"90", "1200", true, 1195, 90, true, false},
        {"90", "1200", true, 1200, 90, true, false},  {"90", "1200", true, 1201, 90, false, true},
        {"0", "0", true, 1201, -1, false, false},     {"90", "1200", false, 1201, -1, false, false},
    };
    for (const auto& c : cases) {
        video->set__btime(std::string(c.btime));
        video->set__etime(std::string(c.etime));
        SettingManager::setOperatorMovieJumpHeadTipIsAllowed(c.allowed);
        int head = 0;
        process->skipMovieHead([&](int v) { head = v; });
        bool soon = true, now = true;
        process->skipMovieTailOnPlayBackTimeWithFinishBlock(c.t, [&](bool a, bool b) {
            soon = a;
            now = b;
        });
        EXPECT_EQ(head, c.head) << c.t;
        EXPECT_EQ(soon, c.soon) << c.t;
        EXPECT_EQ(now, c.now) << c.t;
    }
}

// After the hand-over, a video without pictures is refreshed from its detail, on the main thread.
TEST_F(PlayProcessTest, VideoWithoutPicturesIsRefreshedAfterTheHandOver) {
    struct ThreadRecorder : Recorder {
        void NQPlayProcessSingleVideoDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& d) override {
            onMain = ns::Thread::isMainThread();
            Recorder::NQPlayProcessSingleVideoDetailDataPrepared(d);
        }
        bool onMain = false;
    };
    auto threads = std::make_shared<ThreadRecorder>();
    process->setDelegate(threads);
    recorder = threads;
    play(1, "100005", "305121");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    auto handedOver = recorder->video; // the video the screen was told about before the hand-over
    ASSERT_TRUE(waitFor([&] { return recorder->refreshedDetail != nullptr; }));
    EXPECT_TRUE(threads->onMain);
    EXPECT_EQ(recorder->refreshedDetail->id(), "305121");
    EXPECT_NE(process->playingInfo()->video(), handedOver);
    EXPECT_EQ(process->playingInfo()->video()->id(), "305121");

    // A video with pictures is not asked again.
    renew();
    play(1, "100005", "305001");
    service.clearRequestLog();
    ns::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(requestsOf("video", "detail"), 0u);
}

// An online request for a video whose download finished plays the file; a deleted file plays online.
TEST_F(PlayProcessTest, FinishedDownloadPlaysFromItsFile) {
    const std::string relative = "m200001_2.mp4";
    const std::string path = FileManager::appMovieFullFilePath(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(service.mediaDirectory() + "/clip_640x360.mp4", path);
    NQPlayProcess::setDownloadedVideoLookup([relative](const std::string& vid) {
        std::optional<NQPlayProcess::DownloadedVideo> record;
        if (vid == "200001") {
            record = NQPlayProcess::DownloadedVideo{4, relative, 2, nullptr, std::string("100001")};
        }
        return record;
    });
    play(1, "100001", "200001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyUrl, ns::URL::fileURL(path).absoluteString());
    EXPECT_TRUE(recorder->readyLocal);
    EXPECT_EQ(process->playingInfo()->playStatus(), NQPlayingInfo::kStatusLocalCopy);
    EXPECT_EQ(recorder->codeRates, std::vector<int>({2}));
    EXPECT_EQ(streamFileRequests(), 0u);
    // The file plays in the movie player.
    media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    {
        auto player = std::make_shared<media::MoviePlayerController>();
        player->setContentFile(ns::URL::parse(recorder->readyUrl)->decodedPath());
        player->setShouldAutoplay(false);
        player->prepareToPlay();
        ASSERT_TRUE(waitFor([&] { return player->duration() > 0; }));
        EXPECT_NEAR(player->duration(), 3.0, 0.2);
    }
    media::MoviePlayerController::setPlayerOptions({});
    EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(servicetest::kIoCap));

    std::filesystem::remove(path);
    renew();
    play(1, "100001", "200001");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_TRUE(ns::hasPrefix(recorder->readyUrl, "http://"));
    EXPECT_FALSE(recorder->readyLocal);
    NQPlayProcess::setDownloadedVideoLookup(nullptr);
}

// Entitlement and charge terms decide the preview; its kind and the vouchers reach the delegate.
TEST_F(PlayProcessTest, EntitlementDecidesThePreview) {
    const struct {
        const char* name;
        const char* album;
        const char* user; // "" not logged in
        bool vip;
        int trial;
        int vouchers;
    } cases[] = {
        {"not logged in, monthly", "100011", "", false, 1, -1},
        {"not logged in, single", "100012", "", false, 2, -1},
        {"logged in, monthly", "100011", "42", false, 3, -1},
        {"logged in, not a member, single", "100012", "42", false, 4, -1},
        {"member with vouchers, single", "100012", demo::PlayRoutes::kVoucherUser, true, 5, 3},
        {"member without vouchers, single", "100012", "42", true, 6, 0},
        {"entitled", "100011", demo::PlayRoutes::kEntitledUser, false, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingManager::resetUserInfo();
        if (*c.user) {
            logIn(c.user, c.vip);
        }
        renew();
        service.clearRequestLog();
        play(1, c.album);
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyTrialState, c.trial);
        EXPECT_EQ(recorder->readyVouchers, c.vouchers);
        EXPECT_EQ(process->playTrialState(), c.trial);
        EXPECT_EQ(requestsOf("index", "getService"), *c.user ? 1u : 0u); // no request without a user
        EXPECT_EQ(requestsOf("albumpay"), c.trial == 0 ? 0u : 1u);
    }
    // A free video of a paid album skips the check, also for nobody logged in.
    SettingManager::resetUserInfo();
    renew();
    service.clearRequestLog();
    play(1, "100011", "210011");
    ASSERT_EQ(recorder->failures, std::vector<int>());
    EXPECT_EQ(recorder->readyTrialState, 0);
    EXPECT_EQ(requestsOf("albumpay") + requestsOf("index", "getService"), 0u);

    // The charge terms cannot be had: failure 1.
    renew();
    play(1, "100013");
    EXPECT_EQ(recorder->failures, std::vector<int>({1}));

    // A failed entitlement check ends the play as "not entitled" (8), as the statistics expect.
    logIn(demo::PlayRoutes::kFailingUser, true);
    renew();
    play(1, "100012");
    EXPECT_EQ(recorder->failures, std::vector<int>({8}));
    EXPECT_EQ(recorder->readyCount, 0);
}

// A voucher is spent with the signature of the configured word; the album is then entitled.
TEST_F(PlayProcessTest, VoucherPath) {
    // Nobody logged in: NO at once, no request.
    play(1, "100012");
    bool answer = true;
    service.clearRequestLog();
    process->useVoucher([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    // No voucher request (the play's own late requests, ads and statistics, may still come in).
    for (const auto& logged : service.requestLog()) {
        EXPECT_EQ(logged.params.count("sign"), 0u) << logged.path;
    }

    logIn(demo::PlayRoutes::kVoucherUser, true);
    renew();
    play(1, "100012");
    ASSERT_EQ(recorder->readyTrialState, 5);
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; })); // may follow the hand-over
    std::optional<bool> spent;
    service.clearRequestLog();
    process->useVoucher([&](bool ok) { spent = ok; });
    ASSERT_TRUE(waitFor([&] { return spent.has_value(); }));
    EXPECT_TRUE(*spent);
    bool signedRight = false;
    for (const auto& logged : service.requestLog()) {
        auto sign = logged.params.find("sign");
        if (sign != logged.params.end()) {
            EXPECT_EQ(logged.method, "POST");
            EXPECT_EQ(logged.params.find("name")->second, "单点影院");
            signedRight = sign->second ==
                          md5(env->config->salt("voucher") + std::string(demo::PlayRoutes::kVoucherUser) + "100012");
        }
    }
    EXPECT_TRUE(signedRight);
    renew();
    play(1, "100012");
    EXPECT_EQ(recorder->readyTrialState, 0);

    // A client with another word is refused: NO, and the process stays as it was.
    env->config->setSalt("voucher", "Other1");
    const int state = process->playProcessState();
    spent.reset();
    process->useVoucher([&](bool ok) { spent = ok; });
    ASSERT_TRUE(waitFor([&] { return spent.has_value(); }));
    EXPECT_FALSE(*spent);
    EXPECT_EQ(process->playProcessState(), state);
}

// The ad server of these tests: the ads the platform answers for a front (and a pause) request.
struct AdSupply {
    adtest::AdServerOnLoopback server;
    void front(std::vector<adtest::Ad> ads) { server.setAds(adtest::AdServerOnLoopback::kFront, std::move(ads)); }
};

class PlayProcessAdTest : public PlayProcessTest {
protected:
    void SetUp() override {
        PlayProcessTest::SetUp();
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value("1"), SettingManager::kAdvertiseConfigedKey);
        recorder->adsSupported = true;
        supply.server.install(service);
        ImageCacheManager::initCacheDirectory(); // the ad pictures' cache, as the launch makes it
        media::MoviePlayerController::setPlayerOptions({{"vo", "null"}, {"ao", "null"}, {"aid", "no"}});
    }
    void TearDown() override {
        for (int type : {1, 2}) {
            NQAdvertiseManager::sharedManager()->removeAdWithType(type);
        }
        media::MoviePlayerController::setPlayerOptions({});
        PlayProcessTest::TearDown();
    }
    void renewWithAds() {
        renew();
        recorder->adsSupported = true;
    }
    void mergeSetting(bool on) {
        SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(on ? "1" : "0"),
                                                            SettingManager::kAdvertisePinConfigedKey);
    }
    AdSupply supply;
};

// A merged front ad: the merge service's address plays with the merged ads' length, and the player facade
// puts film time 0 that far into the stream.
TEST_F(PlayProcessAdTest, MergedFrontAdShiftsFilmTime) {
    mergeSetting(true);
    supply.front({{service.url("/ads/one.mp4"), 1},
                  {service.url("/ads/brand.mp4"), 1, true},
                  {service.url("/ads/skip.mp4"), 5}});
    play(1, "100011", "210011"); // a free video of 20 minutes
    ASSERT_EQ(recorder->failures, std::vector<int>());
    ASSERT_EQ(supply.server.requests(), 1);
    EXPECT_EQ(recorder->frontAds, std::vector<bool>({true}));
    EXPECT_TRUE(process->hasPlayFlag(NQPlayProcess::kIsAdFrontPin));
    // The third ad was not merged: the chain keeps two, and their lengths go to the screen.
    EXPECT_TRUE(ns::hasSuffix(recorder->readyUrl, std::string("/media/") + demo::PlayRoutes::kFilmMedia + "?ads=2"))
        << recorder->readyUrl;
    EXPECT_NE(recorder->plainUrl, recorder->readyUrl);
    EXPECT_EQ(recorder->readyPin, 2);
    EXPECT_EQ(recorder->readyPinExceptBrand, 1);
    auto view = NQAdvertiseManager::sharedManager()->getAdViewWithType(1);
    ASSERT_TRUE(view && view->adData());
    EXPECT_TRUE(view->adData()->nextAdData());
    EXPECT_FALSE(view->adData()->nextAdData()->nextAdData());
    const auto client = view->adData()->clientInfo();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->vid, "210011");
    EXPECT_EQ(client->pid, "100011");
    EXPECT_EQ(client->mmsid, "m210011");
    EXPECT_EQ(client->videoDuration, demo::PlayRoutes::kFilmSeconds);
    EXPECT_EQ(client->py, "offline%3D0%26pay%3D0");

    // The facade made from the hand-over: the first 2 s of the merged stream are the ads, film time 0 after.
    media::MoviePlayerController::setPlayerOptions(
        {{"vo", "null"}, {"ao", "null"}, {"aid", "no"}, {"untimed", "yes"}, {"cache-pause", "no"}});
    {
        ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
        ns::ScopedOverride<media::MusicPlayerController> music{std::make_shared<media::MusicPlayerController>(0.5)};
        auto facade =
            NQMoviePlayerManager::create(recorder->readyUrl, recorder->readyPlayerType, 2, recorder->readyPin);
        ASSERT_TRUE(facade);
        facade->prepareToPlay();
        ASSERT_TRUE(waitFor([&] { return !std::isnan(facade->currentPlaybackTime()) && facade->duration() > 0; }));
        EXPECT_NEAR(facade->duration(), demo::PlayRoutes::kFilmSeconds - 2.0, 0.15); // the film after the ads
        EXPECT_NEAR(facade->currentPlaybackTime(), -2.0, 0.05);
        EXPECT_TRUE(facade->isAdPlaying());
        facade->releasePlayer();
    }
    media::MoviePlayerController::setPlayerOptions({});
    EXPECT_TRUE(media::MoviePlayerController::waitForShutdowns(servicetest::kIoCap));

    // Closing the merged ad hands the plain stream over again.
    process->cancelAdFront();
    EXPECT_EQ(recorder->readyCount, 2);
    EXPECT_EQ(recorder->readyUrl, recorder->plainUrl);
    EXPECT_EQ(recorder->readyPin, 0);
}

// The merge fails, answers nothing merged or an address off the web, or has no ads to merge: the plain stream
// plays without ads.
TEST_F(PlayProcessAdTest, MergeFallBacks) {
    mergeSetting(true);
    const struct {
        const char* name;
        std::vector<std::string> addresses;
    } cases[] = {{"merge service error", {"http://ads.test/broken.mp4"}},
                 {"nothing merged", {"http://ads.test/skip.mp4"}},
                 {"no ad addresses", {}},
                 {"merged address off the web", {"http://ads.test/offweb.mp4"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<adtest::Ad> ads;
        for (const auto& address : c.addresses) {
            ads.push_back({address, 5});
        }
        supply.front(ads);
        renewWithAds();
        play(1, "100011", "210011");
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyUrl, service.url(std::string("/media/") + demo::PlayRoutes::kFilmMedia));
        EXPECT_EQ(recorder->readyPin, 0);
        auto view = NQAdvertiseManager::sharedManager()->getAdViewWithType(1);
        EXPECT_TRUE(!view || !view->adData() || !view->adData()->nextAdData()); // no further ad is left to show
    }
}

// Separate front ads play in their view one after another; the address is handed over once, after the last.
// A preview or a video of a minute never asks for one.
TEST_F(PlayProcessAdTest, SeparateFrontAdsAndWhenNoneIsAsked) {
    mergeSetting(false);
    const std::string clip = service.url("/media/clip_320x180.mp4");
    supply.front({{clip, 5}, {clip, 5}});
    supply.server.setAds(adtest::AdServerOnLoopback::kPause, {{clip, 5}});
    process->resetWithMovieTypeAndMovieIdAndVidAndOffset(1, "100011", "210011", 0);
    process->start();
    ASSERT_TRUE(waitFor([&] { return !recorder->frontAds.empty(); }));
    EXPECT_EQ(recorder->frontAds, std::vector<bool>({false}));
    EXPECT_EQ(recorder->readyCount, 0);
    auto manager = NQAdvertiseManager::sharedManager();
    manager->getAdViewWithType(1)->onCloseByHand(); // the first ad ended: the second starts
    ASSERT_TRUE(waitFor([&] { return recorder->frontAds.size() == 2; }));
    EXPECT_EQ(recorder->frontAds, std::vector<bool>({false, false}));
    EXPECT_EQ(recorder->readyCount, 0);
    manager->getAdViewWithType(1)->onCloseByHand();
    EXPECT_EQ(recorder->frontAdFinished, 1);
    EXPECT_EQ(recorder->readyCount, 1);
    EXPECT_EQ(recorder->readyPin, 0);
    EXPECT_FALSE(manager->getAdViewWithType(1));

    // Pause ad: asked with its parameters in order, opened, and ended. (The album detail, which it needs, may
    // arrive after the hand-over: the stream does not wait for it.)
    ASSERT_TRUE(waitFor([&] { return process->movieDetail() != nullptr; }));
    process->prepareAdPause();
    ASSERT_TRUE(waitFor([&] { return recorder->pauseAdView != nullptr; }));
    auto pause = manager->getAdViewWithType(2);
    ASSERT_TRUE(pause);
    std::string keys;
    for (const auto& [key, value] : pause->adstatisticsDict().entries()) {
        keys += key + ",";
    }
    EXPECT_EQ(keys, "cid,pid,vid,mmsid,Duration,IsOffline,IsPay,PlayUUID,");
    pause->onCloseByHand();
    EXPECT_EQ(recorder->pauseAdFinished, 1);
    EXPECT_FALSE(manager->getAdViewWithType(2));

    // A preview (not logged in, monthly album) and a 3-second video: no request.
    const int asked = supply.server.requests();
    for (const char* vid : {"200011", "200003"}) {
        renewWithAds();
        play(1, vid == std::string("200011") ? "100011" : "100003", vid);
        ASSERT_EQ(recorder->failures, std::vector<int>());
        EXPECT_EQ(recorder->readyCount, 1);
    }
    EXPECT_EQ(supply.server.requests(), asked);
}

} // namespace
