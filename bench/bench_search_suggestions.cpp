// A keystroke on the search page to its suggestions drawn: the real SearchViewController in the 1024 x 768
// landscape root, against the demo service on loopback. Per iteration the field holds "长" and the keystroke "河"
// arrives; the page asks module 27 for ten suggestions of "长河" (its stored answer removed first, so each
// keystroke makes the round trip), maps the answer, reloads the list, and the window is laid out and drawn.
#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchViewController.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "bench/BenchStage.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/SearchRoutes.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/TableView.h"
#include "service/NQApiClient.h"
#include "service/NQRequestURLManager.h"
#include "service/NQResponseCache.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "ui/NQTextField.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

// Upper limit for each runUntil wait in this benchmark. Reaching it ends the run with an error
// message instead of hanging.
constexpr double kCap = 20;

// The constructor reports failure only through error and returns early, leaving window and page
// null, so a caller must check error before using them. Members are destroyed in reverse order, so
// the sandbox folder outlasts the service and the reachability override.
struct Fixture {
    benchstage::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> online = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{online};
    demo::DemoService service;
    std::shared_ptr<ServiceConfiguration> previousConfig;
    std::shared_ptr<ui::View> window;
    std::shared_ptr<SearchViewController> page;
    std::string error;

    Fixture() {
        if (!sandbox.ok()) {
            error = "no temporary folder";
            return;
        }
        online->setFlags(net::ReachabilityReachable);
        if (!service.start()) {
            error = "the demo service did not start";
            return;
        }
        demo::addModuleRoutes(service,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        demo::SearchRoutes::install(service);
        // The swap comes before the page is created, so that its first requests already go to the
        // demo service. The old configuration is kept for the destructor to put back.
        previousConfig = ServiceConfiguration::exchangeShared(ServiceConfiguration::forDemoService(service.baseURL()));
        NQApiClient::resetSharedClients();

        std::shared_ptr<ui::View> rootView;
        window = benchstage::landscapeWindow(rootView);
        page = ns::make<SearchViewController>();
        page->view()->setFrame(ui::Rect(0, 0, 1024, 768));
        rootView->addSubview(page->view());
        page->viewWillAppear(false);
        page->viewDidAppear(false);
        // Appearing starts the load of the page's own data. Waiting for it here keeps that traffic
        // out of the measured keystrokes.
        if (!ns::RunLoop::main().runUntil([&] { return page->searchData() != nullptr; }, kCap)) {
            error = "no hot words";
            return;
        }
        window->layoutIfNeeded();
    }
    // Runs after a failed set-up too, because the constructor returns normally. The page goes
    // before the service it talks to, and previousConfig is still null if set-up stopped before
    // the swap.
    ~Fixture() {
        page.reset();
        window.reset();
        service.stop();
        NQApiClient::resetSharedClients();
        if (previousConfig) {
            ServiceConfiguration::exchangeShared(previousConfig);
        }
    }
};

void BM_KeystrokeToDrawnSuggestions(benchmark::State& state) {
    // Declared before the fixture, so the manual clock is still in force while the fixture is torn
    // down.
    ns::ManualClockScope clock;
    Fixture f;
    if (!f.error.empty()) {
        std::fprintf(stderr, "bench_search_suggestions: %s\n", f.error.c_str());
        state.SkipWithError(f.error.c_str());
        return;
    }
    render::Renderer renderer;
    renderer.setRoot(f.window);
    renderer.render();
    // Must be built from the same module, keyword and count as the page's request. With a
    // different path the removal below would miss the stored answer, and later keystrokes could
    // skip the round trip.
    const std::string stored =
        NQResponseCache::filePathForUrl(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(
            URLModule::kSearchSuggest,
            {encodedURLString("长河"), std::to_string(SearchViewController::kSuggestionCount)}));
    const auto& field = f.page->searchTextField();
    field->becomeFirstResponder();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        // The error_code overload does not throw, and a file that is not there yet is no error.
        std::filesystem::remove(stored, ec);
        // Puts the field back to one character; otherwise the text would grow with each iteration
        // and no longer match the stored path.
        field->setText("长");
        const auto before = f.page->searchSuggestModel();
        state.ResumeTiming();
        field->insertText("河");
        // The wait ends when the page's model differs from the one held before the keystroke, so
        // the previous iteration's suggestions cannot satisfy it.
        if (!ns::RunLoop::main().runUntil([&] { return f.page->searchSuggestModel() != before; }, kCap)) {
            std::fprintf(stderr, "bench_search_suggestions: no suggestions\n");
            state.SkipWithError("no suggestions");
            return;
        }
        f.window->layoutIfNeeded();
        renderer.render();
        benchmark::DoNotOptimize(renderer.pixels());
    }
    if (const char* path = std::getenv("QIRO_BENCH_SNAPSHOT")) {
        renderer.snapshot(path);
    }
    state.counters["rows"] = f.page->tableViewNumberOfRowsInSection(f.page->relatedTableView().get(), 0);
}
// Real time is used because waiting for the loopback answer takes little CPU time. Each of the 5
// repetitions builds a new fixture and types 40 keystrokes, 200 in all, and only the aggregates
// are printed.
BENCHMARK(BM_KeystrokeToDrawnSuggestions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
