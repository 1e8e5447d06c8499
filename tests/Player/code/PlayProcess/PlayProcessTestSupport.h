/*
 * Runs a play request to its end against a local service and keeps what was reported in plain
 * fields for a test to compare. play() sets up the request, starts it and waits until the recorder
 * has seen a handed-over address or a failure code; the test then reads the recorder and counts
 * the requests in the service's log. The recorder is not cleared between runs, so renew() has to
 * come before a second play() whose end is to be waited for. SetUp puts a clock of its own in
 * place of the shared one, and TearDown restores the former after letting go of the process.
 */
#pragma once

// The play process against the demo service over loopback: a delegate that records what the process told it,
// and a fixture with the demo's play routes, a server clock, a temporary sandbox (settings and the play-history
// database) and a fake network state.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Utility/SqlDBHelper.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "service/MovieDetailModel.h"
#include "service/NQServerClock.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/service/ServiceTestSupport.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace playprocesstest {

// What the process told its delegate.
class Recorder : public NQPlayProcessDelegate {
public:
    void NQPlayProcessUpdateUIDisplay() override { ++uiUpdates; }
    void NQPlayProcessMovieDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& d) override { detail = d; }
    // Page numbers add up in order of arrival, while the total and the list are those of the
    // latest call: after pages 1 and 2, pages is {1, 2} and lastList belongs to page 2.
    void NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(const std::shared_ptr<VideoListModel>& list,
                                                                      int page, int total, int) override {
        pages.push_back(page);
        totalNum = total;
        lastList = list;
    }
    void NQPlayProcessVideoDataPrepared(const std::shared_ptr<VideoModel>& v) override { video = v; }
    // Kept apart from detail, so that a test can tell which of the two calls brought a model.
    void NQPlayProcessSingleVideoDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& d) override {
        refreshedDetail = d;
    }
    void NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(const std::vector<int>& rates, int current) override {
        codeRates = rates;
        currentRate = current;
    }
    // Empty unless a test sets it, which allows three replies: none, no and yes.
    std::optional<bool> NQPlayProcessAdvertiseSupported() override { return adsSupported; }
    // One pin flag is added per call, so the size of frontAds is the number of front ads prepared;
    // only the latest view is kept.
    void NQPlayProcessFrontAdviewPreparedWithPinFlag(const std::shared_ptr<ui::View>& view, bool pinned) override {
        frontAds.push_back(pinned);
        frontAdView = view;
    }
    std::optional<bool> NQPlayProcessFrontAdviewFinishedWithPinFlag(bool) override {
        ++frontAdFinished;
        return std::nullopt;
    }
    std::optional<bool> NQPlayProcessPauseAdviewPrepared(const std::shared_ptr<ui::View>& view) override {
        pauseAdView = view;
        return true;
    }
    void NQPlayProcessPauseAdviewFinished() override { ++pauseAdFinished; }
    // Counts the hand-over whatever it returns, so a run whose address is turned down through
    // takesAddress also satisfies ended().
    bool
    NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
        const ns::URL& url, const std::optional<ns::URL>& movieUrl, int offset, int pin, int pinExceptBrand,
        int trialState, int vouchers, int playerType, bool localFile) override {
        readyUrl = url.absoluteString();
        // An absent movie URL is recorded as an empty string.
        plainUrl = movieUrl ? movieUrl->absoluteString() : "";
        readyOffset = offset;
        readyPin = pin;
        readyPinExceptBrand = pinExceptBrand;
        readyPlayerType = playerType;
        readyLocal = localFile;
        readyTrialState = trialState;
        readyVouchers = vouchers;
        ++readyCount;
        return takesAddress;
    }
    void NQPlayProcessPlayFailedWithCode(int code) override { failures.push_back(code); }

    // Nothing resets these two, so once true this stays true for the life of the recorder.
    bool ended() const { return readyCount > 0 || !failures.empty(); }

    // Set to false before play() to have the delegate turn the address down.
    bool takesAddress = true;
    std::optional<bool> adsSupported;
    int uiUpdates = 0;
    std::shared_ptr<MovieDetailModel> detail, refreshedDetail;
    std::shared_ptr<VideoModel> video;
    std::vector<int> pages;
    int totalNum = -1;
    std::shared_ptr<VideoListModel> lastList;
    std::vector<int> codeRates;
    int currentRate = -1;
    std::vector<bool> frontAds;
    std::shared_ptr<ui::View> frontAdView, pauseAdView;
    int frontAdFinished = 0, pauseAdFinished = 0;
    std::string readyUrl, plainUrl;
    // The negative start values show that a field was not reported; with -2 for the vouchers, even
    // a reported -1 is visible. readyOffset starts at 0, a value a request can really have, so
    // check readyCount before relying on it.
    int readyOffset = 0, readyPin = -1, readyPinExceptBrand = -1, readyPlayerType = -1, readyTrialState = -1,
        readyVouchers = -2, readyCount = 0;
    bool readyLocal = false;
    std::vector<int> failures;
};

// Wall-clock seconds since the epoch, with the fraction kept.
inline double realNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class PlayProcessTest : public servicetest::DemoServiceTest {
public: // the fault table reaches the fixture through a reference
    // The base must be set up first, since the routes below need its service and the salts of its
    // environment.
    void SetUp() override {
        servicetest::DemoServiceTest::SetUp();
        demo::PlayRoutes::install(
            service, {env->config->salt("streamFile"), env->config->salt("liveStream"), env->config->salt("voucher")});
        // The former clock is kept for TearDown; without that, the time set here would carry over
        // to tests that use the shared clock later.
        previousClock = NQServerClock::exchangeShared(std::make_shared<NQServerClock>());
        NQServerClock::shared()->updateTmServer(realNow());
        // As the launch checks do at start-up: the server's time, asked when the clock holds none.
        NQServerClock::shared()->setServerTimeRequester([](std::function<void()> ended) {
            // The time is set before ended() is called, so whoever waits for it finds the clock
            // filled. All of this happens within the request itself, with no thread or loop turn
            // between.
            NQServerClock::shared()->updateTmServer(realNow());
            ended();
        });
        // Made only now, with the routes and the clock in place.
        process = std::make_shared<NQPlayProcess>();
        recorder = std::make_shared<Recorder>();
        process->setDelegate(recorder);
    }
    // The process goes first, while the clock and the service it was set up with are still there.
    // The database is closed before the sandbox goes, because the sandbox is a member and outlives
    // TearDown.
    void TearDown() override {
        process.reset();
        NQServerClock::exchangeShared(previousClock);
        servicetest::DemoServiceTest::TearDown();
        SqlDBHelper::close();
    }

    // A request of type 1 (album) or 3 (video), run until the process handed over an address or failed.
    void play(int type, const std::string& movieId, const std::string& vid = "", int offset = 0) {
        process->resetWithMovieTypeAndMovieIdAndVidAndOffset(type, movieId, vid, offset);
        process->start();
        // With a recorder that has already ended, the condition holds from the start and the wait
        // says nothing about this request.
        EXPECT_TRUE(waitFor([&] { return recorder->ended(); })) << movieId;
    }
    // A fresh process and delegate.
    void renew() {
        // Only these two are replaced, so takesAddress and adsSupported return to their defaults.
        // The clock, the sandbox and the service's request log carry on, and a count taken
        // afterwards includes the earlier requests.
        recorder = std::make_shared<Recorder>();
        process = std::make_shared<NQPlayProcess>();
        process->setDelegate(recorder);
    }
    // For conditions that only the service's threads change (nothing wakes the main loop for them).
    bool pollUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(servicetest::kIoCap);
        // The condition is looked at before the time, so one that came true during the last turn
        // still counts.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            // The main loop goes on with its own work during each short turn, and the condition is
            // checked again after it.
            ns::RunLoop::main().runUntil(pred, 0.01);
        }
        return true;
    }
    // Counts over the whole log, so compare with an earlier count to see what one step added.
    std::size_t dispatchRequests() const {
        std::size_t n = 0;
        for (const auto& logged : service.requestLog()) {
            // rfind from position 0 matches at the start only: /play/dispatch/ok counts, while the
            // same text further along a path does not.
            n += logged.path.rfind("/play/dispatch/", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // Counts logged requests by their ctl parameter and, if act is given, by act too. With an
    // empty act, requests with any act or none are counted.
    std::size_t requestsOf(const std::string& ctl, const std::string& act = "") const {
        std::size_t n = 0;
        for (const auto& logged : service.requestLog()) {
            auto c = logged.params.find("ctl");
            auto a = logged.params.find("act");
            // Each iterator is compared with end() before it is read, since a request may lack
            // either parameter.
            n += c != logged.params.end() && c->second == ctl &&
                         (act.empty() || (a != logged.params.end() && a->second == act))
                     ? 1
                     : 0;
        }
        return n;
    }
    std::size_t streamFileRequests() const { return requestsOf("videofile"); }

    // Gives code that holds only a reference to the fixture a way to the service.
    demo::DemoService& serviceOf() { return service; }

    // Declared first among these members, so it exists before the others are built and goes after
    // them.
    ns::testing::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> reachability = std::make_shared<net::FakeReachability>();
    // Built from the member above and in force for the life of the fixture; a test changes the
    // network state through reachability.
    ns::ScopedOverride<net::ReachabilitySource> reachabilityScope{reachability};
    std::shared_ptr<NQServerClock> previousClock;
    std::shared_ptr<NQPlayProcess> process;
    std::shared_ptr<Recorder> recorder;
};

} // namespace playprocesstest
