// Frame time of the home page: the real IndexViewController on the home answer of the demo service (6 focus
// pictures, 8 blocks, the first of 40 posters in 8 rows of five) inside the 1024 x 768 landscape root, with every
// picture decoded from the image file cache (the page's posters and focus pictures, drawn by the demo service and
// pre-placed in a temporary sandbox's cache, as an earlier run would have left them). The answer comes from the
// response cache with the network off, so nothing is requested.
//   BM_HomePageScrollFrame: per frame the page scrolls 7 points (entering poster rows are refilled and their
//                           pictures read and decoded again), lays out and is drawn.
//   BM_HomeCarouselFrame:   per frame only the carousel's strip moves (a page turn in steps); layout and drawing.
//   BM_HomeStillFrame:      nothing moves; the renderer finds nothing to redraw (what its survey of the tree
//                           costs).
//   BM_HomeWholeFrame:      nothing moves and the whole window is drawn all the same (a frame after a rotation or a
//                           new root).
#include "Player/code/Catalogue/IndexViewController.h"
#include "Player/code/Catalogue/ScrollFocusImageView.h"
#include "bench/BenchStage.h"
#include "demo/src/CatalogueRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/network/FakeReachability.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/TableView.h"
#include "service/ImageCacheManager.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr const char* kPictureHost = "http://127.0.0.1:9";

// Every picture address of the answer: posters and focus pictures.
void collectPictures(const ns::Value& value, std::vector<std::string>& out) {
    if (value.isText() && value.text().find("/posters/") != std::string::npos) {
        out.push_back(value.text());
    }
    for (const auto& item : value.items()) {
        collectPictures(item, out);
    }
    for (const auto& [key, entry] : value.entries()) {
        collectPictures(entry, out);
    }
}

std::string param(const std::string& url, const std::string& name) {
    const auto at = url.find(name + "=");
    if (at == std::string::npos) {
        return "";
    }
    const auto end = url.find('&', at);
    return url.substr(at + name.size() + 1, end == std::string::npos ? std::string::npos : end - at - name.size() - 1);
}

struct Fixture {
    benchstage::TempSandbox sandbox;
    std::shared_ptr<net::FakeReachability> offline = std::make_shared<net::FakeReachability>();
    ns::ScopedOverride<net::ReachabilitySource> reachability{offline};
    std::shared_ptr<ServiceConfiguration> previousConfig;
    std::shared_ptr<ui::View> window;
    std::shared_ptr<IndexViewController> page;
    std::string error;

    Fixture() {
        if (!sandbox.ok()) {
            error = "no temporary folder";
            return;
        }
        previousConfig = ServiceConfiguration::exchangeShared(ServiceConfiguration::forDemoService(kPictureHost));
        bool cleaned = false;
        ImageCacheManager::initCacheDirectory([&cleaned] { cleaned = true; });
        if (!ns::RunLoop::main().runUntil([&] { return cleaned; }, 30)) {
            error = "cache start-up did not finish";
            return;
        }
        const std::string body = demo::CatalogueRoutes::homeBody(kPictureHost);
        auto json = ns::JSONSerialization::parse(body);
        if (!json) {
            error = "home answer is no JSON";
            return;
        }
        std::vector<std::string> pictures;
        collectPictures(*json, pictures);
        const std::string folder = ImageCacheManager::getCacheDirectoryByType(ImageCacheManager::kTypeNormal);
        for (const auto& url : pictures) {
            const std::string name =
                url.substr(url.find("/posters/") + 9, url.find(".png") - url.find("/posters/") - 9);
            const std::string png =
                demo::PosterRoutes::posterPNG(name, name, std::stoi(param(url, "w")), std::stoi(param(url, "h")));
            std::ofstream(folder + "/" + ImageCacheManager::cacheFileNameForUrl(url), std::ios::binary) << png;
        }
        const std::string homeURL = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(2, {});
        auto envelope = ns::Value::dictionaryOf(
            {{"header", ns::Value::dictionaryOf({{"status", "1"}, {"markid", "m"}})}, {"body", *json}});
        if (!NQDataModelEngine::writeToFileAndUrlPath(envelope, homeURL)) {
            error = "answer not stored";
            return;
        }

        std::shared_ptr<ui::View> rootView;
        window = benchstage::landscapeWindow(rootView);
        page = ns::make<IndexViewController>();
        page->view()->setFrame(ui::Rect(0, 0, 1024, 768));
        rootView->addSubview(page->view());
        page->viewWillAppear(false);
        ns::RunLoop::main().runUntilIdle();
        if (!page->indexData()) {
            error = "the stored answer did not show";
            return;
        }
        window->layoutIfNeeded();
    }
    ~Fixture() {
        page.reset();
        window.reset();
        if (previousConfig) {
            ServiceConfiguration::exchangeShared(previousConfig);
        }
    }
};

enum class Motion { Page, Carousel, None, Whole };

void run(benchmark::State& state, Motion motion) {
    ns::ManualClockScope clock;
    Fixture f;
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    f.page->scrollFocusImage()->stopTimer();
    render::Renderer renderer;
    renderer.setRoot(f.window);
    renderer.render();
    if (const char* path = std::getenv("QIRO_BENCH_SNAPSHOT")) {
        renderer.snapshot(path);
    }
    const auto& table = f.page->contentTable();
    const auto& strip = f.page->scrollFocusImage()->scrollView();
    double offset = 0;
    for (auto _ : state) {
        offset += 7;
        if (motion == Motion::None || motion == Motion::Whole) {
            // the same frame again
        } else if (motion == Motion::Carousel) {
            if (offset > strip->contentSize().width - 1024) {
                offset = 0;
            }
            strip->setContentOffset({offset, 0});
        } else {
            if (offset > table->maximumContentOffset().y) {
                offset = 0;
            }
            table->setContentOffset({0, offset});
        }
        f.window->layoutIfNeeded();
        if (motion == Motion::Whole) {
            renderer.redrawAll();
        } else {
            renderer.render();
        }
        benchmark::DoNotOptimize(renderer.pixels());
    }
}

void BM_HomePageScrollFrame(benchmark::State& state) {
    run(state, Motion::Page);
}
void BM_HomeCarouselFrame(benchmark::State& state) {
    run(state, Motion::Carousel);
}
void BM_HomeStillFrame(benchmark::State& state) {
    run(state, Motion::None);
}
void BM_HomeWholeFrame(benchmark::State& state) {
    run(state, Motion::Whole);
}
BENCHMARK(BM_HomePageScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeCarouselFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeStillFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeWholeFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
