// The download centre with 50 entries: 25 downloads running and 25 finished, each a film of its own, in the real
// table of a temporary sandbox, the page in a 1024 x 768 window.
//   BM_DownloadCentreScrollFrame:    the grid moves 7 points, is laid out and drawn
//   BM_DownloadCentreRefreshTick:    the running rows' sizes change and the one-second tick refreshes the tiles
//                                    on screen (the table read, the tiles refilled), then a frame is drawn
//   BM_DownloadCentreWholeFrame:     the anchor: nothing moves and the whole window is drawn all the same
// And its 同步 segment refreshing 50 imported files (49 short movies made with FFmpeg and a 112-byte WAV whose
// LIST/INFO entry claims 256 MiB), none recorded yet: the longest the main loop stood still, as the page refreshes
// on its worker, beside the same listing and probes run on the main loop as before (one stall of their whole time).
//   BM_ImportedRefreshLongestStall/worker    and   BM_ImportedRefreshLongestStall/on_main_loop
#include "DownloadManager/ItunesMovieCommand.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/DownloadViewController.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "bench/BenchStage.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/support/HostileWav.h"
#include "ui/NQCollectionView.h"
#include "ui/NQUI7SgementedControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Cmd = NQDownloadCommand;
constexpr int kEntries = 50;
constexpr int kFileSize = 400'000'000;

std::string vidOf(int n) {
    return "v" + std::to_string(n);
}

bool queueEntry(int n) {
    auto album = std::make_shared<MovieDetailModel>();
    album->setId("a" + std::to_string(n));
    album->setNameCn("影片 " + std::to_string(n + 1));
    album->setType(1);
    auto video = std::make_shared<VideoModel>();
    video->setId(vidOf(n));
    video->setMid("m" + vidOf(n));
    video->setCid("1");
    video->setNameCn("影片 " + std::to_string(n + 1));
    const bool running = n % 2 == 0;
    const int downloaded = running ? kFileSize / 3 : kFileSize;
    return Cmd::
        insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
            album, video, 1, "http://pic/icon.jpg", "", std::to_string(kFileSize), std::to_string(downloaded),
            running ? Cmd::kStatusDownloading : Cmd::kStatusFinished, "m" + vidOf(n) + ".mp4");
}

struct Page {
    benchstage::TempSandbox sandbox;
    ns::ManualClockScope clock;
    ns::ScopedOverride<ui::Application> app{std::make_shared<ui::Application>()};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<DownloadViewController> page;
    std::string error;

    explicit Page(bool imported) {
        if (!sandbox.ok()) {
            error = "no temporary folder";
            return;
        }
        if (imported && !importFiles()) {
            return;
        }
        for (int n = 0; n < kEntries && !imported; ++n) {
            if (!queueEntry(n)) {
                error = "the download table refused a row";
                return;
            }
        }
        page = ns::make<DownloadViewController>();
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        page->view();
        page->viewWillAppear(false);
        clock.runUntilIdle();
        window->layoutIfNeeded();
    }
    ~Page() {
        if (page) {
            page->viewWillDisappear(false);
        }
        NQItunesMovieProcess::destroySharedItunesMovieProcess();
        SqlDBHelper::close();
    }

    bool importFiles() {
        const std::string documents = FileManager::appDocumentPath();
        const std::string first = documents + "/clip00.mp4";
        const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x360:rate=25 -t 4 "
                                 "-c:v mpeg4 -q:v 5 '" +
                                 first + "'";
        if (std::system(make.c_str()) != 0 || !fs::exists(first)) {
            error = "ffmpeg could not make the movie";
            return false;
        }
        for (int n = 1; n < kEntries - 1; ++n) {
            fs::copy_file(first, documents + "/clip" + (n < 10 ? "0" : "") + std::to_string(n) + ".mp4");
        }
        std::ofstream(documents + "/voice.mp3", std::ios::binary) << testsupport::hostileWav(0x10000000);
        return true;
    }

    // As if none had been probed: no record, no thumbnail, no failure remembered.
    static void forgetImports() {
        NQItunesMovieProcess::destroySharedItunesMovieProcess();
        for (const auto& record : ItunesMovieCommand::searchAll()) {
            FileManager::deleteFileWithPath(getThumbnailPathOfItunesMovie(record->movietitle));
            ItunesMovieCommand::deleteByMovieTitle(record->movietitle);
        }
    }
};

// The page drawn once, then `frame` at each iteration (it ends by drawing).
template <class Frame> void runFrames(benchmark::State& state, Frame frame) {
    Page f(false);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    render::Renderer renderer;
    renderer.setRoot(f.window);
    renderer.render();
    for (auto _ : state) {
        frame(f, renderer);
        benchmark::DoNotOptimize(renderer.pixels());
    }
}

void BM_DownloadCentreScrollFrame(benchmark::State& state) {
    double offset = 0;
    runFrames(state, [&](Page& f, render::Renderer& renderer) {
        const auto grid = f.page->downloadMatrixView();
        offset += 7;
        if (offset > grid->maximumContentOffset().y) {
            offset = 0;
        }
        grid->setContentOffset({0, offset});
        f.window->layoutIfNeeded();
        renderer.render();
    });
}

void BM_DownloadCentreRefreshTick(benchmark::State& state) {
    int step = 0;
    runFrames(state, [&](Page& f, render::Renderer& renderer) {
        state.PauseTiming();
        ++step;
        for (int n = 0; n < kEntries; n += 2) {
            Cmd::updateByVidDownloadSize(vidOf(n), std::to_string(kFileSize / 3 + step * 1000));
        }
        state.ResumeTiming();
        f.page->refresh();
        f.window->layoutIfNeeded();
        renderer.render();
    });
}

void BM_DownloadCentreWholeFrame(benchmark::State& state) {
    runFrames(state, [](Page&, render::Renderer& renderer) {
        renderer.redrawAll();
        renderer.render();
    });
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportedRefreshLongestStall(benchmark::State& state) {
    const bool onWorker = state.range(0) == 1;
    Page f(true);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    f.page->segCategory()->setSelectedSegmentIndex(1);
    f.page->segmentAction();
    f.clock.runUntilIdle();
    auto process = NQItunesMovieProcess::sharedItunesMovieProcess();
    process->waitForRefreshes();
    double whole = 0;
    for (auto _ : state) {
        Page::forgetImports();
        process = NQItunesMovieProcess::sharedItunesMovieProcess();
        const auto start = std::chrono::steady_clock::now();
        double longest = 0;
        if (onWorker) {
            // The main loop's turns: the page's own call, then each round of posted work until the probes end.
            auto turn = std::chrono::steady_clock::now();
            f.page->updateData();
            longest = secondsSince(turn);
            while (process->isRefreshing()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                turn = std::chrono::steady_clock::now();
                f.clock.runUntilIdle();
                longest = std::max(longest, secondsSince(turn));
            }
            turn = std::chrono::steady_clock::now();
            f.clock.runUntilIdle();
            longest = std::max(longest, secondsSince(turn));
        } else {
            process->updateItunesList(NQItunesMovieProcess::importedMoviePaths());
            longest = secondsSince(start);
        }
        whole += secondsSince(start);
        state.SetIterationTime(longest);
    }
    state.counters["refresh_s"] = whole / double(state.iterations());
    state.counters["records"] = double(ItunesMovieCommand::searchAll().size());
    state.counters["unplayable"] = process->isUnplayable(FileManager::appDocumentPath() + "/voice.mp3") ? 1 : 0;
}

BENCHMARK(BM_DownloadCentreScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadCentreRefreshTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadCentreWholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportedRefreshLongestStall)
    ->ArgName("worker")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
