// Tap to first frame against the demo service on loopback, beside bare libmpv.
//
// Our path, as a user's tap drives it: a finger presses and lifts on the play control in the window (the touch goes
// through the window's touch routing, as the host delivers it); the control's action starts the play process,
// which resolves a video of the catalogue (video detail, episode page, signed stream-file list, dispatch) into its
// 720p mp4 address; on the hand-over the player facade is made for it, given the start time and prepared; when
// prepared its view is laid out in the window and played; the time stops when the first decoded frame has reached
// the movie view on the main loop. The clock starts at the press.
// Bare libmpv, in this process (so with the same allocator settings): mpv made with the same core options as our
// movie player, the same resolved address loaded, the first frame rendered by the software render API into memory
// at the video's own size, never waiting for a target time.
//
// The goal is a ratio of at most 1.1. BM_TapFirstFramePaired gives it: one play of each per iteration in
// alternating order, so both see the same machine load; its counters are medians (tap_ms: our whole path,
// resolve_ms: its share until the address was handed over; bare libmpv started playing at once and started
// paused then played when loaded, as our player does; the ratio to the faster of the two; and, to tell where time
// goes, prepared_ms, the facade's prepared, player_alone_ms, the movie player by itself on the resolved address,
// and bare_our_render_ms, bare libmpv started playing with our player's software-conversion options); also the
// median of the pairs' own ratios (pair_ratio).

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessDelegate.h"
#include "Utility/SettingManager.h"
#include "bench/BareMpvFirstFrame.h"
#include "bench/BenchMedian.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "mediaplayer/NQMoviePlayerManagerDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kCap = 30; // real seconds; only reached when something is broken
constexpr const char* kVideo = "200009";

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The client pointed at the demo service on loopback, in a sandbox of its own, on Wi-Fi.
class Environment {
public:
    Environment() {
        ns::RunLoop::declareMainThread();
        std::string pattern = (std::filesystem::temp_directory_path() / "qiro-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp/qiro-bench");
        sandbox_.emplace(std::make_shared<ns::Sandbox>(root_ + "/home"));
        defaults_.emplace(std::make_shared<ns::UserDefaults>(root_ + "/defaults.json"));
        bundle_.emplace(std::make_shared<ns::Bundle>());
        device_.emplace(std::make_shared<ns::DeviceFacts>());
        reachability_.emplace(std::make_shared<net::FakeReachability>());
        ok_ = service_.start();
        demo::addModuleRoutes(service_,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        config_.emplace(ServiceConfiguration::forDemoService(service_.baseURL()));
        demo::PlayRoutes::install(service_, {config_->get()->salt("streamFile"), config_->get()->salt("liveStream"),
                                             config_->get()->salt("voucher")});
        NQApiClient::resetSharedClients();
        serverClock_.emplace(std::make_shared<NQServerClock>());
        serverClock_->get()->updateTmServer(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        SettingManager::setDefaultBitrateOfPlay(3); // the 1280 x 720 stream
        media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    }
    ~Environment() {
        media::MoviePlayerController::waitForShutdowns(kCap);
        NQApiClient::resetSharedClients();
        service_.stop();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    bool ok() const { return ok_; }

private:
    std::string root_;
    bool ok_ = false;
    std::optional<ns::ScopedOverride<ns::Sandbox>> sandbox_;
    std::optional<ns::ScopedOverride<ns::UserDefaults>> defaults_;
    std::optional<ns::ScopedOverride<ns::Bundle>> bundle_;
    std::optional<ns::ScopedOverride<ns::DeviceFacts>> device_;
    std::optional<ns::ScopedOverride<net::ReachabilitySource>> reachability_;
    std::optional<ns::ScopedOverride<ServiceConfiguration>> config_;
    std::optional<ns::ScopedOverride<NQServerClock>> serverClock_;
    demo::DemoService service_;
};

// The player screen's part: takes the address, makes the facade, plays on prepared.
class Screen : public NQPlayProcessDelegate,
               public NQMoviePlayerManagerDelegate,
               public std::enable_shared_from_this<Screen> {
public:
    explicit Screen(std::shared_ptr<ui::View> window) : window_(std::move(window)) {}

    bool
    NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
        const ns::URL& url, const std::optional<ns::URL>&, int offset, int pinAd, int, int, int, int playerType,
        bool localFile) override {
        handedOver = Clock::now();
        address = url.absoluteString();
        facade = NQMoviePlayerManager::create(address, playerType, localFile ? 1 : 2, pinAd);
        if (!facade) {
            failed = true;
            return true;
        }
        facade->setDelegate(weak_from_this());
        facade->setInitialPlaybackTime(offset > 0 ? offset : 0);
        facade->prepareToPlay();
        return true;
    }
    void NQPlayProcessPlayFailedWithCode(int) override { failed = true; }
    void NQMoviePlayerPrepared() override {
        prepared = Clock::now();
        if (auto view = facade->viewVideo()) {
            window_->addSubview(view);
        }
        facade->refreshMoviePlayerViewWithScalePlayerStyle(100, 1);
        facade->play();
    }
    void NQMoviePlayerPlayBackDidFinish(bool) override { failed = true; }

    bool shown() const {
        auto view = facade ? std::dynamic_pointer_cast<media::MovieView>(facade->viewVideo()) : nullptr;
        return view && view->frameCount() > 0;
    }

    Clock::time_point handedOver, prepared;
    std::string address;
    std::shared_ptr<NQMoviePlayerManager> facade;
    bool failed = false;

private:
    std::shared_ptr<ui::View> window_;
};

struct Play {
    double total = -1;    // press to first frame
    double resolve = -1;  // press to hand-over
    double prepared = -1; // press to the facade's prepared
    std::string address;
};

class Window : public ui::View {
public:
    using View::View;
    bool isWindow() const override { return true; }
};

// The window with the play control; a tap on it starts a play as the player screen does and shows it there.
class Stage {
public:
    Stage() : window_(std::make_shared<Window>(ui::Rect(0, 0, 1024, 768))) {
        control_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        control_->setFrame(ui::Rect(452, 324, 120, 120));
        control_->addTarget(
            this, [this](ui::Control*, const ui::Event*) { start(); }, ui::ControlEventTouchUpInside);
        window_->addSubview(control_);
    }

    Play tap() {
        const ui::Point at = control_->center();
        const auto pressed = Clock::now();
        ui::dispatchTouch(window_, 0, ui::TouchPhase::Began, at);
        ui::dispatchTouch(window_, 0, ui::TouchPhase::Ended, at);
        const bool shown =
            ns::RunLoop::main().runUntil([&] { return !screen_ || screen_->failed || screen_->shown(); }, kCap);
        const auto end = Clock::now();
        Play play;
        if (shown && screen_ && !screen_->failed) {
            play.total = seconds(pressed, end);
            play.resolve = seconds(pressed, screen_->handedOver);
            play.prepared = seconds(pressed, screen_->prepared);
            play.address = screen_->address;
        }
        if (screen_ && screen_->facade) {
            if (auto view = screen_->facade->viewVideo()) {
                view->removeFromSuperview();
            }
            screen_->facade->releasePlayer();
        }
        screen_.reset();
        process_.reset();
        media::MoviePlayerController::waitForShutdowns(
            kCap); // outside the time: the next play starts on a quiet machine
        return play;
    }

private:
    void start() {
        process_ = std::make_shared<NQPlayProcess>();
        screen_ = std::make_shared<Screen>(window_);
        process_->setDelegate(screen_);
        process_->resetWithMovieTypeAndMovieIdAndVidAndOffset(3, kVideo, "", 0);
        process_->start();
    }

    std::shared_ptr<Window> window_;
    std::shared_ptr<ui::Button> control_;
    std::shared_ptr<NQPlayProcess> process_;
    std::shared_ptr<Screen> screen_;
};

// The movie player alone on the resolved address (no play process, no facade): play() at once, until the
// first frame is in its view. Seconds, or a negative value.
double moviePlayerFirstFrame(const std::string& url) {
    auto player = std::make_shared<media::MoviePlayerController>(url);
    auto view = player->view();
    auto start = Clock::now();
    player->play();
    bool shown = ns::RunLoop::main().runUntil([&] { return view->frameCount() > 0; }, kCap);
    double result = shown ? seconds(start, Clock::now()) : -1;
    player.reset();
    media::MoviePlayerController::waitForShutdowns(kCap);
    return result;
}

void BM_TapFirstFramePaired(benchmark::State& state) {
    Environment environment;
    if (!environment.ok()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    Stage stage;
    // One untimed play of each first: the first load in a process pays the decoders' one-time set-up.
    Play warm = stage.tap();
    if (warm.total < 0 || bench::bareFirstFrame(warm.address, bench::BareStart::Playing) < 0 ||
        bench::bareFirstFrame(warm.address, bench::BareStart::PausedThenPlay) < 0) {
        state.SkipWithError("the warm-up play did not reach a first frame");
        return;
    }
    // Our player's choice of software conversion (platform/media/MpvHandle.cpp), for bare_our_render_ms.
    const std::vector<std::pair<std::string, std::string>> ourRender = {
        {"sws-allow-zimg", "no"}, {"sws-scaler", "fast-bilinear"}, {"sws-fast", "yes"}};
    std::vector<double> taps, resolve, prepared, player, barePlaying, barePaused, bareOurRender, pairs;
    for (auto _ : state) {
        bool tapFirst = taps.size() % 2 == 0;
        Play p = tapFirst ? stage.tap() : Play{};
        double playing = bench::bareFirstFrame(warm.address, bench::BareStart::Playing);
        double paused = bench::bareFirstFrame(warm.address, bench::BareStart::PausedThenPlay);
        double alone = moviePlayerFirstFrame(warm.address);
        double ourRenderBare = bench::bareFirstFrame(warm.address, bench::BareStart::Playing, kCap, ourRender);
        if (!tapFirst) {
            p = stage.tap();
        }
        if (p.total < 0 || playing < 0 || paused < 0 || alone < 0 || ourRenderBare < 0) {
            state.SkipWithError(p.total < 0 ? "the tap did not reach a first frame"
                                            : "libmpv did not render a first frame");
            break;
        }
        state.SetIterationTime(p.total);
        taps.push_back(p.total);
        resolve.push_back(p.resolve);
        prepared.push_back(p.prepared);
        player.push_back(alone);
        barePlaying.push_back(playing);
        barePaused.push_back(paused);
        bareOurRender.push_back(ourRenderBare);
        pairs.push_back(p.total / std::min(playing, paused));
    }
    // The ratio is taken to the faster way of starting bare libmpv.
    double mt = bench::median(taps);
    double mb = std::min(bench::median(barePlaying), bench::median(barePaused));
    state.counters["tap_ms"] = mt * 1000;
    state.counters["resolve_ms"] = bench::median(resolve) * 1000;
    state.counters["prepared_ms"] = bench::median(prepared) * 1000;
    state.counters["player_alone_ms"] = bench::median(player) * 1000;
    state.counters["bare_playing_ms"] = bench::median(barePlaying) * 1000;
    state.counters["bare_paused_ms"] = bench::median(barePaused) * 1000;
    state.counters["bare_our_render_ms"] = bench::median(bareOurRender) * 1000;
    state.counters["pair_ratio"] = bench::median(pairs);
    if (mb > 0) {
        state.counters["tap_over_bare"] = mt / mb;
    }
    state.SetLabel(warm.address);
}

} // namespace

BENCHMARK(BM_TapFirstFramePaired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK_MAIN();
