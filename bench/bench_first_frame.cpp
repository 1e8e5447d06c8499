// Play-to-first-frame of a local 720p mp4: through MoviePlayerController (mpv made, file loaded, the first
// decoded frame rendered by the software renderer and handed to the movie view on the main loop) versus the mpv
// command line with null outputs (the time its own clock gives "first video frame after restart shown", the
// moment its video output has shown the first decoded frame, so process start-up and exit are not counted).
// The command line runs as given and with bare=1 (without the configuration and scripts the player leaves out
// too); it prints only its player messages, with times, so its logging costs it next to nothing.
//
// The goal is a ratio of at most 1.2. BM_FirstFramePaired gives it: one load of each per iteration, in
// alternating order, so both see the same machine load; its counters are medians.

#include "bench/BenchMedian.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string clip() {
    return demo::DemoService::defaultMediaDirectory() + "/clip_1280x720.mp4";
}

// Seconds from play() to the first frame in the view, or a negative value.
double playerFirstFrame() {
    ns::RunLoop::declareMainThread();
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    auto player = std::make_shared<media::MoviePlayerController>();
    player->setContentFile(clip());
    auto view = player->view();
    auto start = std::chrono::steady_clock::now();
    player->play();
    bool shown = ns::RunLoop::main().runUntil([&] { return view->frameCount() > 0; }, 30);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    player.reset();
    media::MoviePlayerController::waitForShutdowns(30);
    return shown ? seconds : -1;
}

// The time mpv gave its first shown frame, or a negative value.
double cliFirstFrame(bool bare) {
    char outPath[] = "/tmp/qiro_bench_mpv_XXXXXX";
    int fd = mkstemp(outPath);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    std::string file = clip();
    const char* plain[] = {"mpv",        "--vo=null",  "--ao=null", "--frames=1", "--msg-level=all=no,cplayer=v",
                           "--msg-time", file.c_str(), nullptr};
    const char* stripped[] = {"mpv",
                              "--vo=null",
                              "--ao=null",
                              "--frames=1",
                              "--config=no",
                              "--load-scripts=no",
                              "--ytdl=no",
                              "--osc=no",
                              "--load-stats-overlay=no",
                              "--load-osd-console=no",
                              "--load-auto-profiles=no",
                              "--msg-level=all=no,cplayer=v",
                              "--msg-time",
                              file.c_str(),
                              nullptr};
    const char** argv = bare ? stripped : plain;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath, O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "mpv", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    double result = -1;
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream out(outPath);
        std::string line;
        while (std::getline(out, line)) {
            if (line.find("first video frame after restart shown") != std::string::npos) {
                std::sscanf(line.c_str(), "[%lf]", &result);
                break;
            }
        }
    }
    std::remove(outPath);
    return result;
}

void BM_MoviePlayerFirstFrame(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        double seconds = playerFirstFrame();
        if (seconds < 0) {
            state.SkipWithError("no frame reached the view");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = bench::median(times) * 1000;
    // The first load in this process pays the decoder's one-time set-up, as every command-line run does.
    state.counters["first_ms"] = times.empty() ? 0 : times.front() * 1000;
}

void BM_MpvCommandLineFirstFrame(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        double seconds = cliFirstFrame(state.range(0) != 0);
        if (seconds < 0) {
            state.SkipWithError("mpv did not report a first frame");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = bench::median(times) * 1000;
}

void BM_FirstFramePaired(benchmark::State& state) {
    bool bare = state.range(0) != 0;
    std::vector<double> player, cli;
    for (auto _ : state) {
        bool playerFirst = player.size() % 2 == 0;
        double p = playerFirst ? playerFirstFrame() : -1;
        double c = cliFirstFrame(bare);
        if (!playerFirst) {
            p = playerFirstFrame();
        }
        if (p < 0 || c < 0) {
            state.SkipWithError(p < 0 ? "no frame reached the view" : "mpv did not report a first frame");
            break;
        }
        state.SetIterationTime(p);
        player.push_back(p);
        cli.push_back(c);
    }
    double mp = bench::median(player), mc = bench::median(cli);
    state.counters["player_ms"] = mp * 1000;
    state.counters["cli_ms"] = mc * 1000;
    if (mc > 0) {
        state.counters["player_over_cli"] = mp / mc;
    }
}

} // namespace

BENCHMARK(BM_MoviePlayerFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MpvCommandLineFirstFrame)
    ->ArgName("bare")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_FirstFramePaired)
    ->ArgName("bare")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

BENCHMARK_MAIN();
