// Play-to-first-frame of a local 720p mp4: through MoviePlayerController (mpv made, file loaded, first frame
// rendered by the software renderer and handed to the movie view on the main loop) versus the mpv command line
// with null outputs (its own log's time of "first video frame after restart shown", so process start-up and
// exit are not counted), as given and with bare=1 without the configuration and scripts the player leaves out
// too. The goal is a ratio of at most 1.2; the ratio is printed as a counter.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"

extern char** environ;

namespace {

std::string clip() {
    return demo::DemoService::defaultMediaDirectory() + "/clip_1280x720.mp4";
}

double g_player = 0, g_cli = 0; // mean seconds of the last runs

void BM_MoviePlayerFirstFrame(benchmark::State& state) {
    ns::RunLoop::declareMainThread();
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    double total = 0;
    for (auto _ : state) {
        auto player = std::make_shared<media::MoviePlayerController>(clip());
        auto view = player->view();
        auto start = std::chrono::steady_clock::now();
        player->play();
        bool shown = ns::RunLoop::main().runUntil([&] { return view->frameCount() > 0; }, 30);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("no frame reached the view");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        player.reset();
        media::MoviePlayerController::waitForShutdowns(30);
    }
    g_player = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["ms"] = g_player * 1000;
}

// The time mpv logged for its first shown frame, or a negative value.
double cliFirstFrame(bool bare) {
    char logPath[] = "/tmp/qiro_bench_mpv_XXXXXX";
    int fd = mkstemp(logPath);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    std::string logArg = std::string("--log-file=") + logPath;
    std::string file = clip();
    // bare: without the configuration and scripts the player does without too.
    const char* plain[] = {"mpv", "--vo=null", "--ao=null", "--frames=1", logArg.c_str(), file.c_str(), nullptr};
    const char* stripped[] = {"mpv",          "--vo=null",         "--ao=null", "--frames=1",
                              "--config=no",  "--load-scripts=no", "--ytdl=no", "--osc=no",
                              logArg.c_str(), file.c_str(),        nullptr};
    const char** argv = bare ? stripped : plain;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "mpv", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    double result = -1;
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream log(logPath);
        std::string line;
        while (std::getline(log, line)) {
            if (line.find("first video frame after restart shown") != std::string::npos) {
                std::sscanf(line.c_str(), "[%lf]", &result);
                break;
            }
        }
    }
    std::remove(logPath);
    return result;
}

void BM_MpvCommandLineFirstFrame(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        double seconds = cliFirstFrame(state.range(0) != 0);
        if (seconds < 0) {
            state.SkipWithError("mpv did not log a first frame");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_cli = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["ms"] = g_cli * 1000;
    if (g_cli > 0 && g_player > 0) {
        state.counters["player_over_cli"] = g_player / g_cli;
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

BENCHMARK_MAIN();
