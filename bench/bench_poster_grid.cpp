// Frame time of a scrolling poster grid (7 points a frame, and 2.37 as a touchpad gives): an NQMatrixViewEx of 30
// strips of 30 poster cells (NQMatrixCell) filling the 1024 x 768 landscape root. Every cell configured takes its
// picture from the image file cache, which has no memory cache: each entering cell reads and decodes its JPEG again.
// The files are pre-placed in the cache folder of a temporary sandbox, as an earlier run would have left them. Per
// frame: the offset change (strips or cells leave to the pool, entering ones are refilled), the layout pass, and
// drawing through the renderer.
#include "bench/BenchStage.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "ui/NQMatrixCell.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/StyleLabel.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kStrips = 30;
constexpr int kCells = 30;
constexpr int kPictures = 120; // distinct files; cells share them round-robin

std::string pictureUrl(int n) {
    return "http://img.test/poster/" + std::to_string(n % kPictures) + "_180_240.jpg";
}

// A 180 x 240 JPEG with some texture, so decoding costs what a poster costs.
std::vector<std::uint8_t> posterJpeg(int seed) {
    const int w = 180, h = 240;
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t r = (x * 7 + seed * 31) & 0xff, g = (y * 5 + x * x / 40) & 0xff,
                                b = ((x ^ y) + seed * 13) & 0xff;
            px[std::size_t(y) * w + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    auto image = ui::Image::fromARGB32(w, h, w * 4, reinterpret_cast<const std::uint8_t*>(px.data()));
    return image ? image->jpegData(0.8) : std::vector<std::uint8_t>{};
}

class PosterGrid : public NQMatrixViewExDataSource, public NQMatrixViewExDelegate {
public:
    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return kStrips; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) override { return kCells; }
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* strip, ns::IndexPath p) override {
        auto cell = std::dynamic_pointer_cast<NQMatrixCell>(strip->dequeueReusableCellWithIdentifier("poster"));
        if (!cell) {
            cell = std::make_shared<NQMatrixCell>(ui::TableViewCellStyle::Default, "poster", false);
        }
        cell->resetCell();
        cell->titleLabel()->setText("第" + std::to_string(p.section + 1) + "辑 精选影片 " + std::to_string(p.row + 1));
        cell->setStampType(p.row % 4 == 0 ? 10 : p.row % 4);
        cell->chartLabel()->setTextValue(p.section == 0 ? p.row + 1 : 0);
        ImageCacheManager::setImageViewWithUrlStringWithType(cell->thumbnail(), pictureUrl(p.section * kCells + p.row),
                                                             ImageCacheManager::kTypeNormal);
        ++configured;
        return cell;
    }
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 110; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return 165; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override {}

    long configured = 0;
};

struct Fixture {
    benchstage::TempSandbox sandbox;
    std::shared_ptr<ui::View> window;
    std::shared_ptr<NQMatrixViewEx> matrix;
    std::shared_ptr<PosterGrid> grid = std::make_shared<PosterGrid>();
    std::string error;

    Fixture() {
        if (!sandbox.ok()) {
            error = "no temporary folder";
            return;
        }
        bool cleaned = false;
        ImageCacheManager::initCacheDirectory([&cleaned] { cleaned = true; });
        if (!ns::RunLoop::main().runUntil([&] { return cleaned; }, 30)) {
            error = "cache start-up did not finish";
            return;
        }
        const std::string folder = ImageCacheManager::getCacheDirectoryByType(ImageCacheManager::kTypeNormal);
        for (int n = 0; n < kPictures; ++n) {
            const auto bytes = posterJpeg(n);
            std::ofstream(folder + "/" + ImageCacheManager::cacheFileNameForUrl(pictureUrl(n)), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        if (!ImageCacheManager::isExistFileFromUrlString(pictureUrl(kPictures - 1))) {
            error = "pictures not in the cache";
            return;
        }
        // The landscape interface inside the portrait-native window, as the app runs.
        std::shared_ptr<ui::View> rootView;
        window = benchstage::landscapeWindow(rootView);
        rootView->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
        matrix = ns::make<NQMatrixViewEx>(ui::Rect(0, 0, 1024, 768));
        matrix->setMatrixDataSource(grid);
        matrix->setMatrixDelegate(grid);
        rootView->addSubview(matrix);
        matrix->reloadData();
        window->layoutIfNeeded();
    }
    ~Fixture() {
        matrix.reset();
        window.reset();
    }
};

// step: points per frame; a wheel or touchpad gives fractions of a point.
void run(benchmark::State& state, bool sideways, double step = 7) {
    ns::ManualClockScope clock;
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    render::Renderer renderer;
    renderer.setRoot(f.window);
    renderer.render();
    if (const char* path = std::getenv("QIRO_BENCH_SNAPSHOT")) {
        renderer.snapshot(path); // to look at the frame measured
    }
    double offset = 0;
    const long before = f.grid->configured;
    for (auto _ : state) {
        offset += step;
        if (!sideways) {
            if (offset > f.matrix->maximumContentOffset().y) {
                offset = 0;
            }
            f.matrix->setContentOffset({0, offset});
        } else {
            for (const auto& row : f.matrix->visibleCells()) {
                auto strip = f.matrix->sectionTableAtSection(f.matrix->indexPathForCell(row.get())->section);
                if (offset > strip->maximumContentOffset().y) {
                    offset = 0;
                }
                strip->setContentOffset({0, offset});
            }
        }
        f.window->layoutIfNeeded();
        renderer.render();
        benchmark::DoNotOptimize(renderer.pixels());
    }
    state.counters["cells_filled_per_frame"] =
        benchmark::Counter(double(f.grid->configured - before) / double(state.iterations()));
    const auto cells = f.matrix->visibleMatrixCells();
    double pictures = 0; // cells showing a decoded cache file
    for (const auto& cell : cells) {
        auto poster = std::dynamic_pointer_cast<NQMatrixCell>(cell);
        pictures += poster && poster->thumbnail()->image() && !poster->thumbnail()->image()->isPlaceholder();
    }
    state.counters["cells_on_screen"] = double(cells.size());
    state.counters["pictures_on_screen"] = pictures;
}

void BM_PosterGridScrollFrame(benchmark::State& state) {
    run(state, false);
}
void BM_PosterStripsSidewaysFrame(benchmark::State& state) {
    run(state, true);
}
void BM_PosterGridFractionalScrollFrame(benchmark::State& state) {
    run(state, false, 2.37);
}
BENCHMARK(BM_PosterGridScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterStripsSidewaysFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterGridFractionalScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
