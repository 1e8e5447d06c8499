// First frame of a 720p mp4 over https: the movie player (play() to the first decoded frame in the movie view on
// the main loop, its certificate checks as in the app) beside bare libmpv (the core options of our player, the
// same trust store and certificate check, the same address, the first frame rendered into memory; see
// BareMpvFirstFrame.h), against an https server on loopback whose certificate an authority of the benchmark's own
// signed. Two servers: a quick one, and one whose connections cost their set-up (each waits before its handshake,
// as a server far away or a busy one does), where every extra connection before the first frame shows.
//
// The goal is a ratio of at most 1.1. BM_HttpsFirstFramePaired/delay_ms gives it: one load of each per iteration
// in alternating order, so both see the same machine load; its counters are medians (player_ms, bare_ms, ratio)
// and the median of the pairs' own ratios (pair_ratio).

#include "bench/BareMpvFirstFrame.h"
#include "bench/BenchMedian.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "tests/support/RawTlsServer.h"
#include "tests/support/TlsServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string clipBytes() {
    std::ifstream in(demo::DemoService::defaultMediaDirectory() + "/clip_1280x720.mp4", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers GET /clip.mp4 with the clip, a range as a real server does (206 from the asked offset to the end).
void serveClip(const std::string& clip, testsupport::RawTlsServer::Connection& c) {
    std::uint64_t from = 0;
    const auto range = c.head().find("Range: bytes=");
    if (range != std::string::npos) {
        from = std::strtoull(c.head().c_str() + range + 13, nullptr, 10);
    }
    if (c.path() != "/clip.mp4" || from > clip.size()) {
        c.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    std::string head = range == std::string::npos ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n";
    head += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: " +
            std::to_string(clip.size() - from) + "\r\n";
    if (range != std::string::npos) {
        head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(clip.size() - 1) + "/" +
                std::to_string(clip.size()) + "\r\n";
    }
    if (!c.write(head + "\r\n")) {
        return;
    }
    for (std::uint64_t at = from; at < clip.size(); at += 65536) {
        if (!c.write(clip.substr(at, 65536))) {
            return; // the player has what it wanted and closed
        }
    }
}

// Seconds from play() to the first frame in the view, or a negative value.
double playerFirstFrame(const std::string& url) {
    auto player = std::make_shared<media::MoviePlayerController>(url);
    auto view = player->view();
    const auto start = std::chrono::steady_clock::now();
    player->play();
    const bool shown = ns::RunLoop::main().runUntil([&] { return view->frameCount() > 0; }, 30);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player.reset();
    media::MoviePlayerController::waitForShutdowns(30);
    return shown ? seconds : -1;
}

void BM_HttpsFirstFramePaired(benchmark::State& state) {
    const double delay = state.range(0) / 1000.0;
    static const std::string clip = clipBytes();
    testsupport::TlsServer authority; // its certificate and authority
    if (!authority.server() || clip.empty()) {
        state.SkipWithError("no certificate or no clip");
        return;
    }
    testsupport::RawTlsServer server(
        authority.certificateFile(), authority.keyFile(),
        [](testsupport::RawTlsServer::Connection& c) { serveClip(clip, c); }, delay);
    const testsupport::TrustStoreVariable trust(authority.authorityFile());
    ns::RunLoop::declareMainThread();
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    const std::string url = server.url("/clip.mp4");
    const std::vector<std::pair<std::string, std::string>> bareTrust = {{"tls-verify", "yes"},
                                                                        {"tls-ca-file", authority.authorityFile()}};
    std::vector<double> player, bare, pairs;
    for (auto _ : state) {
        const bool playerFirst = player.size() % 2 == 0;
        double p = playerFirst ? playerFirstFrame(url) : -1;
        const double b = bench::bareFirstFrame(url, bench::BareStart::Playing, 30, bareTrust);
        if (!playerFirst) {
            p = playerFirstFrame(url);
        }
        if (p < 0 || b < 0) {
            state.SkipWithError(p < 0 ? "no frame reached the view" : "bare libmpv showed no frame");
            break;
        }
        state.SetIterationTime(p);
        player.push_back(p);
        bare.push_back(b);
        pairs.push_back(p / b);
    }
    const double mp = bench::median(player), mb = bench::median(bare);
    state.counters["player_ms"] = mp * 1000;
    state.counters["bare_ms"] = mb * 1000;
    state.counters["ratio"] = mb > 0 ? mp / mb : 0;
    state.counters["pair_ratio"] = bench::median(pairs);
    state.counters["connections"] = server.connections();
}

} // namespace

BENCHMARK(BM_HttpsFirstFramePaired)
    ->ArgName("delay_ms")
    ->Arg(0)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

BENCHMARK_MAIN();
