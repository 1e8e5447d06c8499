// Frame time of a scrolling list: a 1,000-row table of labelled cells filling the 1024 x 768 landscape root,
// moved 7 points a frame (a brisk fling). Per frame: the offset change (cells leave to the pool, entering rows
// get reused cells and their labels' texts), the layout pass, and drawing through the renderer. Goal: layout
// plus drawing under 8 ms.
#include "platform/foundation/ManualClock.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>
#include <string>

namespace {

class Rows : public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return 1000; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* t, ns::IndexPath path) override {
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "row");
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        cell->textLabel()->setText("第" + std::to_string(path.row + 1) + "集 精彩节目片段");
        cell->detailTextLabel()->setText("更新于 2014-05-" + std::to_string(10 + path.row % 20) + " · 高清");
        return cell;
    }
};

struct Screen {
    std::shared_ptr<ui::View> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

Screen makeScreen() {
    Screen s;
    s.window = std::make_shared<ui::View>(ui::Rect(0, 0, 768, 1024));
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setCenter({384, 512});
    root->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    s.window->addSubview(root);
    s.table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 1024, 768));
    s.table->setRowHeight(60);
    s.table->setDataSource(s.rows);
    root->addSubview(s.table);
    s.table->reloadData();
    return s;
}

// Moves the list one frame on, wrapping at the end.
void step(Screen& s, double& y) {
    y += 7;
    if (y > s.table->maximumContentOffset().y) {
        y = 0;
    }
    s.table->setContentOffset({0, y});
    s.window->layoutIfNeeded();
}

void BM_TableScrollFrame(benchmark::State& state) {
    ns::ManualClockScope clock;
    Screen s = makeScreen();
    render::Renderer renderer;
    renderer.setRoot(s.window);
    renderer.render();
    if (const char* path = std::getenv("QIRO_BENCH_SNAPSHOT")) {
        renderer.snapshot(path); // to look at the frame measured
    }
    double y = 0;
    for (auto _ : state) {
        step(s, y);
        renderer.render();
        benchmark::DoNotOptimize(renderer.pixels());
    }
    state.counters["cells"] = double(s.table->visibleCells().size());
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

// The layout half alone: offset, cell reuse and layout without drawing.
void BM_TableScrollLayout(benchmark::State& state) {
    ns::ManualClockScope clock;
    Screen s = makeScreen();
    double y = 0;
    for (auto _ : state) {
        step(s, y);
    }
    state.counters["rowsAsked"] = double(s.table->cellsAskedCount());
}
BENCHMARK(BM_TableScrollLayout)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
