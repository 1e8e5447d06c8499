// A download task end to end against the demo service on loopback: the stored file address, three ranges
// written into the movie file, the rows kept current, the row finished.
//
// BM_RateCapped: every connection of the service capped at kCappedRate; the task's three ranges against one
// segment downloader fetching the whole file over one connection (the same writer). Goal: a ratio of at least
// 2.9 (the limit is 3).
// BM_Uncapped: no cap; the task against `curl -s -o` of the same file (a static file of the service), and against
// the same task without the ranges' flushes every 16 MiB. Goals: at most 1.2 times curl's time, and at most 1.1
// times the task's without those flushes. The task's time includes its flush of the file to the disk before the
// row says finished; curl's does not. Each iteration is one of each, in rotating order, so all see the same
// machine load, each started after a sync; counters are medians (pair_ratio, flush_cost: of each iteration's own
// ratios). BM_UncappedNginx: the same against nginx on loopback (where it is installed) instead of the demo
// service. Build it with the release preset: a sanitized build measures the sanitizer.

#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQSegmentDownloader.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/MovieInfo.h"
#include "Utility/SqlDBHelper.h"
#include "bench/BenchMedian.h"
#include "demo/src/DemoService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/network/ReachabilitySource.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kCappedSize = 30 * 1000 * 1000;
constexpr std::uint64_t kCappedRate = 10 * 1000 * 1000; // bytes per second and connection
constexpr std::int64_t kUncappedSize = 200 * 1000 * 1000;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A sandbox with the app's database, a Wi-Fi network and the demo service.
struct Bench {
    Bench() : root(fs::temp_directory_path() / ("bench-download-" + std::to_string(::getpid()))) {
        fs::create_directories(root);
        sandbox.emplace(std::make_shared<ns::Sandbox>((root / "home").string()));
        service.start();
    }
    ~Bench() {
        service.stop();
        SqlDBHelper::close();
        sandbox.reset();
        fs::remove_all(root);
    }

    // Queues the row afresh with a stored address, runs a task over it, answers the seconds it took.
    double runTask(const std::string& url) {
        NQDownloadCommand::deleteByVID("v1");
        NQDownloadCommand::removeMovieFileAndResumeData("m1_1.mp4");
        auto album = std::make_shared<MovieDetailModel>();
        album->setId("a1");
        auto video = std::make_shared<VideoModel>();
        video->setId("v1");
        video->setMid("m1");
        NQDownloadCommand::
            insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
                album, video, 2, "", url, "0", "0", "16", "m1_1.mp4");
        auto info = std::make_shared<MovieInfo>();
        info->setV_ID("v1");
        info->setMmsID("m1");
        info->setDownload_url(url);
        auto task = std::make_shared<NQFileDownloadManager>();
        task->setFilePath(FileManager::appMovieFullFilePath("m1_1.mp4"));
        task->setMovieInfo(info);
        const auto start = Clock::now();
        task->validateBeforeDownload();
        ns::RunLoop::main().runUntil([&] { return task->hasEnded(); }, 600);
        const double took = seconds(start);
        const auto row = NQDownloadCommand::searchByVID("v1");
        if (!row || row->download_status != NQDownloadCommand::kStatusFinished) {
            return -1;
        }
        return took;
    }

    // One segment downloader over the whole file: one connection, the same writer.
    double runOneConnection(const std::string& url, std::int64_t size) {
        NQDownloadCommand::updateByVidFieldFieldValue("v1", "download_size0", "0");
        NQDownloadCommand::removeMovieFileAndResumeData("m1_1.mp4");
        auto segment =
            std::make_shared<NQSegmentDownloader>(url, "v1", FileManager::appMovieFullFilePath("m1_1.mp4"), 0, size, 0);
        const auto start = Clock::now();
        segment->startDownload(url);
        ns::RunLoop::main().runUntil([&] { return segment->isFinish(); }, 600);
        const double took = seconds(start);
        return segment->downloadSize() == size ? took : -1;
    }

    fs::path root;
    std::optional<ns::ScopedOverride<ns::Sandbox>> sandbox;
    ns::ScopedOverride<net::ReachabilitySource> reachability{std::make_shared<net::FakeReachability>()};
    demo::DemoService service;
};

void BM_RateCapped(benchmark::State& state) {
    Bench bench;
    bench.service.setRateLimit(kCappedRate);
    const std::string url = bench.service.url("/bytes/" + std::to_string(kCappedSize));
    std::vector<double> three, one;
    for (auto _ : state) {
        const double t3 = bench.runTask(url);
        const double t1 = bench.runOneConnection(url, kCappedSize);
        if (t3 <= 0 || t1 <= 0) {
            state.SkipWithError("a download did not finish");
            return;
        }
        three.push_back(t3);
        one.push_back(t1);
        state.SetIterationTime(t3);
    }
    state.counters["three_ranges_s"] = bench::median(three);
    state.counters["one_connection_s"] = bench::median(one);
    state.counters["speed_up"] = bench::median(one) / bench::median(three);
    state.SetBytesProcessed(state.iterations() * kCappedSize);
}

// The 200 MB film in `files`.
void writeFilm(const fs::path& files) {
    fs::create_directories(files);
    std::ofstream out(files / "film.mp4", std::ios::binary);
    const std::string chunk = demo::DemoService::generatedBytes(0, 1 << 20);
    for (std::int64_t written = 0; written < kUncappedSize; written += std::int64_t(chunk.size())) {
        out.write(chunk.data(), std::streamsize(std::min<std::int64_t>(chunk.size(), kUncappedSize - written)));
    }
}

// The task with and without its ranges' flushes and curl, each over the film at `url`.
void compareUncapped(benchmark::State& state, Bench& bench, const std::string& url) {
    const std::string copy = (bench.root / "curl-copy.mp4").string();
    const std::string curl = "curl -s -o '" + copy + "' '" + url + "'";
    // Each run starts with nothing of the other's left to write back: curl's copy is still in the page cache
    // when it exits, and the task's own flush (and its rows' commits) would otherwise write it out too.
    const auto settled = [] { ::sync(); };
    const auto runCurl = [&] {
        fs::remove(copy);
        settled();
        const auto start = Clock::now();
        const int status = std::system(curl.c_str());
        const double took = seconds(start);
        return status == 0 && fs::file_size(copy) == std::uintmax_t(kUncappedSize) ? took : -1;
    };
    const auto runTask = [&](bool flushes) {
        settled();
        NQSegmentDownloader::setRangeFlushesForBenchmarks(flushes);
        const double took = bench.runTask(url);
        NQSegmentDownloader::setRangeFlushesForBenchmarks(true);
        return took;
    };
    std::vector<double> ours, bare, theirs, pairs, flushCosts;
    for (auto _ : state) {
        // Rotating which goes first, so none always runs on another's heels.
        double t = 0, n = 0, c = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((k + int(ours.size())) % 3) {
            case 0:
                t = runTask(true);
                break;
            case 1:
                n = runTask(false);
                break;
            default:
                c = runCurl();
                break;
            }
        }
        if (t <= 0 || n <= 0 || c <= 0) {
            state.SkipWithError("a download did not finish");
            return;
        }
        ours.push_back(t);
        bare.push_back(n);
        theirs.push_back(c);
        pairs.push_back(t / c);
        flushCosts.push_back(t / n);
        state.SetIterationTime(t);
    }
    state.counters["task_s"] = bench::median(ours);
    state.counters["no_flush_s"] = bench::median(bare);
    state.counters["curl_s"] = bench::median(theirs);
    state.counters["ratio_to_curl"] = bench::median(ours) / bench::median(theirs);
    state.counters["pair_ratio"] = bench::median(pairs);
    state.counters["flush_cost"] = bench::median(flushCosts);
    state.SetBytesProcessed(state.iterations() * kUncappedSize);
}

void BM_Uncapped(benchmark::State& state) {
    Bench bench;
    const fs::path files = bench.root / "served";
    writeFilm(files);
    bench.service.addStaticDirectory("/served/", files.string());
    compareUncapped(state, bench, bench.service.url("/served/film.mp4"));
}

// A port on loopback nobody listens on now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The same against nginx on loopback (skipped where it is not installed).
void BM_UncappedNginx(benchmark::State& state) {
    Bench bench;
    const fs::path files = bench.root / "served";
    writeFilm(files);
    const int port = freePort();
    const fs::path conf = bench.root / "nginx.conf";
    std::ofstream(conf) << "worker_processes 1; daemon off; pid " << (bench.root / "nginx.pid").string()
                        << "; error_log " << (bench.root / "nginx-error.log").string()
                        << "; events { worker_connections 64; } http { access_log off; sendfile on; server { listen "
                           "127.0.0.1:"
                        << port << "; root " << files.string() << "; } }\n";
    const pid_t nginx = ::fork();
    if (nginx == 0) {
        ::execlp("nginx", "nginx", "-q", "-p", bench.root.c_str(), "-c", conf.c_str(), nullptr);
        ::_exit(127);
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/film.mp4";
    // Up once it answers.
    const std::string probe = "curl -s -o /dev/null -r 0-0 '" + url + "'";
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = std::system(probe.c_str()) == 0;
        if (!up) {
            ::usleep(50000);
        }
    }
    if (!up) {
        state.SkipWithError("nginx did not start (is it installed?)");
    } else {
        compareUncapped(state, bench, url);
    }
    ::kill(nginx, SIGTERM);
    ::waitpid(nginx, nullptr, 0);
}

BENCHMARK(BM_RateCapped)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uncapped)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncappedNginx)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
