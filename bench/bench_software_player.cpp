// The software player on a 720p H.264 clip: decoding and presenting as fast as it can (pictures converted into
// the destination picture the view uploads, no clock), against `ffmpeg -threads N -i clip -f null -` with the
// engine's decoder thread count; and the CPU time of a real-time playback per second of video, against
// `mpv --vo=null` on the same file. At 1080p a real-time playback runs in a child process (this program with
// --play-once), so its peak resident memory and CPU time compare with mpv's, run the same way, in alternating
// turns. The clips are made with the ffmpeg CLI into the temporary directory.

#include "mediaplayer/NQMediaPlayer.h"
#include "platform/media/AudioSink.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The engine's video decoder threads (set where it opens the codec).
constexpr int kDecoderThreads = 3;
constexpr double kClipSeconds = 20;

std::string clip(const std::string& name, const std::string& sound, const std::string& size = "1280x720") {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qiro-bench-software-player-" + std::to_string(getuid()));
    fs::create_directories(folder);
    const fs::path path = folder / name;
    if (!fs::exists(path)) {
        const fs::path temp = folder / (".tmp-" + name);
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + size + ":rate=25 " +
                                    sound + " -t " + std::to_string(static_cast<int>(kClipSeconds)) +
                                    " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -f mp4 '" +
                                    temp.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            fs::rename(temp, path);
        }
    }
    return path.string();
}

std::string videoClip() {
    return clip("clip720.mp4", "");
}
std::string soundClip() {
    return clip("clip720-av.mp4", "-f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2");
}
std::string fullHdClip() {
    return clip("clip1080-av.mp4", "-f lavfi -i sine=frequency=440:sample_rate=44100 -ac 2", "1920x1080");
}

// Told of the engine's events; waited on without polling, so the waiting costs the measured process nothing.
class Waiter : public NQMediaPlyerDelegate {
public:
    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer*, int event, int, int) override {
        std::lock_guard lock(mutex);
        if (event == MEDIA_PREPARED) {
            prepared = true;
        } else if (event == MEDIA_PREPARE_FAILED || event == MEDIA_PLAYBACK_FINISHED) {
            finished = true;
        }
        changed.notify_all();
    }
    void waitFor(const bool& flag) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return flag || finished; }); // a failure ends every wait
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool prepared = false; // mutex
    bool finished = false; // mutex
};

// Plays `path` to its end; answers the pictures drawn.
std::uint64_t play(const std::string& path, bool freeRunning) {
    auto engine = NQMediaPlayer::createMediaPlayer();
    auto waiter = std::make_shared<Waiter>();
    engine->reSet();
    engine->setFreeRunning(freeRunning);
    engine->setDelegate(waiter);
    engine->setAudioSinkFactory([] { return media::makeNullAudioSink(media::NullSinkPace::RealTime); });
    engine->setDataSource(path);
    engine->prepareSync();
    waiter->waitFor(waiter->prepared);
    engine->start();
    waiter->waitFor(waiter->finished);
    const std::uint64_t drawn = engine->drawnPictures();
    engine->setDelegate({});
    engine->suspend();
    engine->finish();
    return drawn;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a command; answers its wall time, its CPU time in *cpu and its peak resident memory in MiB in *peakMiB.
double runTimed(const std::vector<std::string>& arguments, double* cpu, double* peakMiB = nullptr) {
    std::vector<char*> argv;
    for (const auto& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu) {
        *cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    if (peakMiB) {
        *peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

void BM_SoftwarePlayer_FreeRunning720p(benchmark::State& state) {
    const std::string path = videoClip();
    const double ffmpeg = runTimed(
        {"ffmpeg", "-nostdin", "-threads", std::to_string(kDecoderThreads), "-i", path, "-f", "null", "-"}, nullptr);
    std::uint64_t pictures = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pictures = play(path, true);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["pictures"] = static_cast<double>(pictures);
    state.counters["fps"] = static_cast<double>(pictures) / mean;
    state.counters["ffmpeg_s"] = ffmpeg;
    // Above 1 the engine is faster than the CLI.
    state.counters["ratio_to_ffmpeg"] = ffmpeg > 0 ? ffmpeg / mean : 0;
    state.counters["threads"] = kDecoderThreads;
}
BENCHMARK(BM_SoftwarePlayer_FreeRunning720p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SoftwarePlayer_RealTimeCpu720p(benchmark::State& state) {
    const std::string path = soundClip();
    double mpvCpu = 0;
    runTimed({"mpv", "--no-config", "--vo=null", "--ao=null", "--really-quiet", path}, &mpvCpu);
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        play(path, false);
        cpu = cpuSeconds() - before;
    }
    state.counters["cpu_s_per_video_s"] = cpu / kClipSeconds;
    state.counters["mpv_cpu_s_per_video_s"] = mpvCpu / kClipSeconds;
}
BENCHMARK(BM_SoftwarePlayer_RealTimeCpu720p)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SoftwarePlayer_RealTime1080p(benchmark::State& state) {
    const std::string path = fullHdClip();
    double cpu = 0;
    double peak = 0;
    double mpvCpu = 0;
    double mpvPeak = 0;
    for (auto _ : state) {
        double c = 0;
        double p = 0;
        runTimed({"/proc/self/exe", "--play-once", path}, &c, &p);
        cpu += c;
        peak = std::max(peak, p);
        runTimed({"mpv", "--no-config", "--vo=null", "--ao=null", "--really-quiet", path}, &c, &p);
        mpvCpu += c;
        mpvPeak = std::max(mpvPeak, p);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peak;
    state.counters["mpv_peak_MiB"] = mpvPeak;
    state.counters["cpu_s_per_video_s"] = cpu / runs / kClipSeconds;
    state.counters["mpv_cpu_s_per_video_s"] = mpvCpu / runs / kClipSeconds;
    // At most 1.2 is the goal.
    state.counters["cpu_ratio_to_mpv"] = mpvCpu > 0 ? cpu / mpvCpu : 0;
}
BENCHMARK(BM_SoftwarePlayer_RealTime1080p)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The child of the 1080p run: one real-time playback.
    if (argc == 3 && std::string(argv[1]) == "--play-once") {
        return play(argv[2], false) > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
