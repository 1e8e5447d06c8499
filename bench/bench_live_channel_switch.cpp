// Live channel switch to first frame against the demo's live channels on loopback, beside bare libmpv.
//
// Our path, as a user's tap drives it: the live page plays a channel; the choice of another channel in its strip
// stops the play, requests the new channel's bill, whose answer starts the play (channel information, the dispatch
// of the signed address, the page's own movie player on the first location, shown on its first load state); the
// time stops when the first decoded frame has reached the player's view on the main loop.
// Bare libmpv, in this process: mpv made with the same core options as our movie player, the same resolved live
// playlist loaded, the first frame rendered by the software render API into memory (started playing and started
// paused then played once loaded, as our player does; the ratio is taken to the faster).
//
// The goal is a ratio of at most 1.2. BM_LiveChannelSwitchPaired alternates the order of the two in each iteration
// so both see the same machine load; its counters are medians (switch_ms, bare_playing_ms, bare_paused_ms,
// switch_over_bare).

#include "Player/code/Live/NQLiveViewController.h"
#include "bench/BareMpvFirstFrame.h"
#include "bench/BenchMedian.h"
#include "demo/src/ClientRoutes.h"
#include "demo/src/LiveRoutes.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/uikit/View.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQMatrixViewEx.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kCap = 30; // real seconds; only reached when something is broken

using Clock = std::chrono::steady_clock;

// A root that counts as a window, so the page's views are on screen.
class Window : public ui::View {
public:
    using View::View;
    bool isWindow() const override { return true; }
};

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
        config_.emplace(ServiceConfiguration::forDemoService(service_.baseURL()));
        const auto& config = *config_->get();
        demo::installClientRoutes(service_,
                                  [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); },
                                  {config.salt("streamFile"), config.salt("liveStream"), config.salt("voucher")});
        NQApiClient::resetSharedClients();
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
    demo::DemoService service_;
};

bool firstFrameShown(const NQLiveViewController& page, int row) {
    const auto& player = page.moviePlayer();
    return page.selectedIndex() == row && player && player->view()->superview() && player->view()->frameCount() > 0;
}

// Seconds from the choice of channel `row` to its first frame on the page, or a negative value.
double switchTo(NQLiveViewController& page, int row) {
    const auto start = Clock::now();
    page.matrixViewDidSelectCellAtIndexPath(page.liveMatrixView().get(), ns::IndexPath{0, row});
    const bool shown = ns::RunLoop::main().runUntil([&] { return firstFrameShown(page, row); }, kCap);
    return shown ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

void BM_LiveChannelSwitchPaired(benchmark::State& state) {
    Environment environment;
    if (!environment.ok()) {
        state.SkipWithError("the demo service did not start");
        return;
    }
    auto window = std::make_shared<Window>(ui::Rect(0, 0, 1024, 768));
    auto page = ns::make<NQLiveViewController>();
    window->addSubview(page->view());
    page->viewWillAppear(false);
    // The first play, untimed: the decoders' one-time set-up, and a bare run of each kind.
    const bool playing = ns::RunLoop::main().runUntil([&] { return firstFrameShown(*page, 0); }, kCap);
    if (!playing || bench::bareFirstFrame(page->dcPlayUrl(), bench::BareStart::Playing) < 0 ||
        bench::bareFirstFrame(page->dcPlayUrl(), bench::BareStart::PausedThenPlay) < 0) {
        state.SkipWithError("the first channel did not reach a first frame");
        return;
    }
    // The playable channels in turn (the last one is off the air).
    const int channels = demo::LiveRoutes::kChannelCount - 1;
    int row = 0;
    std::vector<double> switches, barePlaying, barePaused;
    for (auto _ : state) {
        row = (row + 1) % channels;
        const bool switchFirst = switches.size() % 2 == 0;
        double ours = switchFirst ? switchTo(*page, row) : 0;
        double playingBare = -1, pausedBare = -1;
        if (switchFirst) {
            // The stream the page resolved for this channel, opened bare right after.
            playingBare = bench::bareFirstFrame(page->dcPlayUrl(), bench::BareStart::Playing);
            pausedBare = bench::bareFirstFrame(page->dcPlayUrl(), bench::BareStart::PausedThenPlay);
        } else {
            // A channel's first node is a fixed address: open it bare first, then switch, and check the page
            // resolved the same one.
            const std::string previous = page->dcPlayUrl();
            const std::string next = previous.substr(0, previous.rfind("/live/stream/")) + "/live/stream/" +
                                     page->liveChannelList()->data[static_cast<std::size_t>(row)]->playStreamId() +
                                     "/index.m3u8";
            playingBare = bench::bareFirstFrame(next, bench::BareStart::Playing);
            pausedBare = bench::bareFirstFrame(next, bench::BareStart::PausedThenPlay);
            ours = switchTo(*page, row);
            if (ours >= 0 && page->dcPlayUrl() != next) {
                state.SkipWithError("the page resolved another address than the bare runs played");
                break;
            }
        }
        if (ours < 0 || playingBare < 0 || pausedBare < 0) {
            state.SkipWithError(ours < 0 ? "the switch did not reach a first frame"
                                         : "libmpv did not render a first frame");
            break;
        }
        state.SetIterationTime(ours);
        switches.push_back(ours);
        barePlaying.push_back(playingBare);
        barePaused.push_back(pausedBare);
    }
    page->viewWillDisappear(false);
    page.reset();
    const double mine = bench::median(switches);
    const double bare = std::min(bench::median(barePlaying), bench::median(barePaused));
    state.counters["switch_ms"] = mine * 1000;
    state.counters["bare_playing_ms"] = bench::median(barePlaying) * 1000;
    state.counters["bare_paused_ms"] = bench::median(barePaused) * 1000;
    if (bare > 0) {
        state.counters["switch_over_bare"] = mine / bare;
    }
}

} // namespace

BENCHMARK(BM_LiveChannelSwitchPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
