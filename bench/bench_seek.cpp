// Seek time on one file, the software player against the movie player: from the seek request to the first picture
// at the target drawn (software player: the picture published after its seek-complete event; movie player: the
// first frame handed to the movie view after mpv restarted playback at the target). The file is a 60-second
// 640x360 H.264 + AAC clip with a key picture every 10 s (so a seek decodes up to 10 s of pictures), made with
// the ffmpeg CLI into the temporary directory. Both play in real time with their sound to a null output; each
// iteration seeks to the next of a fixed list of targets. Counters: median and worst seek in milliseconds.

#include "bench/BenchMedian.h"
#include "mediaplayer/NQMediaPlayer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSink.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargets[] = {37.3, 12.6, 51.9, 24.2, 44.8, 6.4};

std::string clip() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qiro-bench-seek-" + std::to_string(getuid()));
    fs::create_directories(folder);
    const fs::path path = folder / "seek360.mp4";
    if (!fs::exists(path)) {
        const fs::path temp = folder / ".tmp-seek360.mp4";
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i "
            "sine=frequency=440:sample_rate=44100 -ac 2 -t 60 -c:v libx264 -preset veryfast -g 250 -keyint_min 250 "
            "-sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 96k -f mp4 '" +
            temp.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            fs::rename(temp, path);
        }
    }
    return path.string();
}

void report(benchmark::State& state, const std::vector<double>& times) {
    state.counters["median_ms"] = bench::median(times) * 1000;
    state.counters["worst_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end()) * 1000;
}

class Landing : public NQMediaPlyerDelegate {
public:
    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer* player, int event, int, int) override {
        if (event == MEDIA_PREPARED) {
            prepared = true;
        } else if (event == MEDIA_SEEK_COMPLETE) {
            seekCompleted = true;
        } else if (event == MEDIA_RENDER) {
            auto picture = player->pictureDst();
            if (seekCompleted && picture && std::abs(picture->pts - target.load()) < 0.05) {
                landed = true;
            }
            ++drawn;
        }
    }
    std::atomic<bool> prepared{false};
    std::atomic<bool> seekCompleted{false};
    std::atomic<bool> landed{false};
    std::atomic<double> target{0};
    std::atomic<int> drawn{0};
};

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void BM_SeekSoftwarePlayer(benchmark::State& state) {
    const std::string path = clip();
    auto engine = NQMediaPlayer::createMediaPlayer();
    auto landing = std::make_shared<Landing>();
    engine->reSet();
    engine->setDelegate(landing);
    engine->setAudioSinkFactory([] { return media::makeNullAudioSink(media::NullSinkPace::RealTime); });
    engine->setDataSource(path);
    engine->prepareSync();
    if (!waitUntil([&] { return landing->prepared.load(); }, 30) || engine->start() != 0 ||
        !waitUntil([&] { return landing->drawn.load() > 3; }, 30)) {
        state.SkipWithError("the software player did not play");
        return;
    }
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const double target = kTargets[next++ % std::size(kTargets)];
        landing->target = target;
        landing->seekCompleted = false;
        landing->landed = false;
        const auto start = Clock::now();
        engine->seekTo(static_cast<int>(target * 1000));
        if (!waitUntil([&] { return landing->landed.load(); }, 30)) {
            state.SkipWithError("a seek did not land");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    report(state, times);
    engine->setDelegate({});
    engine->suspend();
    engine->finish();
}

void BM_SeekMoviePlayer(benchmark::State& state) {
    ns::RunLoop::declareMainThread();
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    auto player = std::make_shared<media::MoviePlayerController>();
    player->setContentFile(clip());
    auto view = player->view();
    player->play();
    auto& loop = ns::RunLoop::main();
    if (!loop.runUntil([&] { return view->frameCount() > 3; }, 30)) {
        state.SkipWithError("the movie player did not play");
        return;
    }
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const double target = kTargets[next++ % std::size(kTargets)];
        const auto start = Clock::now();
        player->setCurrentPlaybackTime(target);
        // The seek ends when mpv restarts playback at the target; the next frame in the view is the landing.
        bool restarted =
            loop.runUntil([&] { return player->playbackState() == media::MoviePlaybackState::Playing; }, 30);
        const auto frames = view->frameCount();
        bool shown = restarted && loop.runUntil([&] { return view->frameCount() > frames; }, 30);
        if (!shown) {
            state.SkipWithError("a seek did not land");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    report(state, times);
    player.reset();
    media::MoviePlayerController::waitForShutdowns(30);
}

} // namespace

BENCHMARK(BM_SeekSoftwarePlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_SeekMoviePlayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

BENCHMARK_MAIN();
