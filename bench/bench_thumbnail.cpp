// Thumbnail of a 1080p file at its middle: the software player's probe (the first picture at or after the
// position, scaled to the download centre's 368-pixel width, written as a PNG) against the ffmpeg CLI taking the
// same picture, `ffmpeg -ss T -i f -frames:v 1 out.png`, as a whole process. The file is 50 s of 1920x1080 H.264
// at 25 fps with a key picture every 10 s (the x264 default), so both decode from the key picture at 20 s up to
// 25 s; it is made with the ffmpeg CLI into the temporary directory. Each iteration runs the two in turn and times
// each; counters: the median of each in milliseconds and the median of the ratio probe / CLI, pair by pair.
//
// `bench_thumbnail --once MOVIE PNG` makes one thumbnail and exits, to time the probe as a whole process too.

#include "bench/BenchMedian.h"
#include "mediaplayer/NQMediaPlayer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kWidth = 368;

fs::path folder() {
    const fs::path dir = fs::temp_directory_path() / ("qiro-bench-thumbnail-" + std::to_string(getuid()));
    fs::create_directories(dir);
    return dir;
}

std::string clip() {
    const fs::path path = folder() / "movie1080.mp4";
    if (!fs::exists(path)) {
        const fs::path temp = folder() / ".tmp-movie1080.mp4";
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 50 -c:v libx264 -preset "
            "veryfast -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p -f mp4 '" +
            temp.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            fs::rename(temp, path);
        }
    }
    return path.string();
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void BM_ThumbnailAtTheMiddle(benchmark::State& state) {
    const std::string movie = clip();
    if (!fs::exists(movie)) {
        state.SkipWithError("the ffmpeg CLI could not make the 1080p clip");
        return;
    }
    const std::string ours = (folder() / "ours.png").string();
    const std::string theirs = (folder() / "cli.png").string();
    // The middle as the probe computes it: half of the whole seconds of the duration (25 s here).
    const std::string cli = "ffmpeg -nostdin -v error -y -ss 25 -i '" + movie + "' -frames:v 1 '" + theirs + "'";
    std::vector<double> probe;
    std::vector<double> reference;
    std::vector<double> ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const bool made = NQMediaPlayer::requestThumbnailImageOfMovie(movie, 0.5f, kWidth, ours);
        probe.push_back(seconds(start));
        start = Clock::now();
        const bool cliMade = std::system(cli.c_str()) == 0;
        reference.push_back(seconds(start));
        if (!made || !cliMade) {
            state.SkipWithError("a thumbnail was not made");
            return;
        }
        ratio.push_back(probe.back() / reference.back());
    }
    state.counters["probe_ms"] = bench::median(probe) * 1000;
    state.counters["cli_ms"] = bench::median(reference) * 1000;
    state.counters["ratio"] = bench::median(ratio);
}
BENCHMARK(BM_ThumbnailAtTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        return NQMediaPlayer::requestThumbnailImageOfMovie(argv[2], 0.5f, kWidth, argv[3]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
