// Frame time of the renderer on a screen-like tree: 1024 x 768, 300 views of which 100 are labels with
// Chinese text, some rounded, clipped and bordered, inside the landscape root turned in the portrait window.
#include "platform/render/Renderer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Tree {
    std::shared_ptr<ui::View> window;
    std::vector<std::shared_ptr<ui::View>> cards;
    int views = 0;
    int labels = 0;
};

Tree makeTree() {
    Tree t;
    t.window = std::make_shared<ui::View>(ui::Rect(0, 0, 768, 1024));
    t.window->setBackgroundColor(ui::Color::blackColor());
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setCenter({384, 512});
    root->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    root->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
    t.window->addSubview(root);
    t.views = 2;
    const char* titles[] = {"热播电视剧第一集", "今日推荐：精彩电影合集", "综艺节目精选",
                            "动漫新番更新",     "纪录片：自然的力量",     "体育赛事直播回放"};
    auto poster = ui::Image::placeholder({180, 100});
    // 49 cards of 6 views: card, poster, title, subtitle, badge, divider (and one spare view at the end).
    for (int i = 0; i < 49; ++i) {
        double x = 10 + (i % 7) * 145;
        double y = 10 + (i / 7) * 108;
        auto card = std::make_shared<ui::View>(ui::Rect(x, y, 140, 104));
        card->setBackgroundColor(ui::Color::whiteColor());
        card->layer()->setCornerRadius(6);
        card->setClipsToBounds(true);
        if (i % 3 == 0) {
            card->layer()->setBorderWidth(1);
            card->layer()->setBorderColor(ui::Color::lightGrayColor());
        }
        auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 140, 60));
        image->setImage(poster);
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        card->addSubview(image);
        auto title = std::make_shared<ui::Label>(ui::Rect(6, 62, 128, 20));
        title->setText(std::string(titles[i % 6]) + std::to_string(i));
        title->setFont(ui::Font::boldSystemFont(14));
        card->addSubview(title);
        auto subtitle = std::make_shared<ui::Label>(ui::Rect(6, 82, 128, 18));
        subtitle->setText("更新至" + std::to_string(i + 1) + "集 · 高清");
        subtitle->setFont(ui::Font::systemFont(12));
        subtitle->setTextColor(ui::Color::grayColor());
        card->addSubview(subtitle);
        auto badge = std::make_shared<ui::View>(ui::Rect(110, 4, 26, 14));
        badge->setBackgroundColor(ui::Color::rgb255(255, 102, 0));
        badge->layer()->setCornerRadius(3);
        card->addSubview(badge);
        auto divider = std::make_shared<ui::View>(ui::Rect(0, 60, 140, 1));
        divider->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
        card->addSubview(divider);
        root->addSubview(card);
        t.cards.push_back(card);
        t.views += 6;
        t.labels += 2;
    }
    // The status line: two more labels and a bar.
    auto bar = std::make_shared<ui::View>(ui::Rect(0, 740, 1024, 28));
    bar->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_shared<ui::Label>(ui::Rect(10 + i * 500, 4, 480, 20));
        l->setText(i == 0 ? "首页 · 频道 · 搜索 · 我的" : "离线缓存 3 个任务进行中");
        l->setTextColor(ui::Color::whiteColor());
        bar->addSubview(l);
        t.views += 1;
        t.labels += 1;
    }
    root->addSubview(bar);
    t.views += 1;
    // One faded view (a group painted with alpha) makes 300.
    auto overlay = std::make_shared<ui::View>(ui::Rect(400, 300, 200, 100));
    overlay->setBackgroundColor(ui::Color::blackColor());
    overlay->setAlpha(0.4);
    root->addSubview(overlay);
    t.views += 1;
    return t;
}

void BM_RenderFrame(benchmark::State& state) {
    Tree tree = makeTree();
    render::Renderer renderer;
    renderer.setRoot(tree.window);
    renderer.render(); // shapes and caches the texts once, as the first frame on screen does
    for (auto _ : state) {
        renderer.render();
        benchmark::DoNotOptimize(renderer.pixels());
    }
    state.counters["views"] = tree.views;
    state.counters["labels"] = tree.labels;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// A change (one card's colour) then a frame: what a host does per update.
void BM_RenderAfterChange(benchmark::State& state) {
    Tree tree = makeTree();
    render::Renderer renderer;
    renderer.setRoot(tree.window);
    renderer.render();
    int i = 0;
    for (auto _ : state) {
        tree.cards[static_cast<std::size_t>(i++ % 49)]->setBackgroundColor(i % 2 ? ui::Color::whiteColor()
                                                                                 : ui::Color::lightGrayColor());
        benchmark::DoNotOptimize(renderer.renderIfNeeded());
    }
}
BENCHMARK(BM_RenderAfterChange)->Unit(benchmark::kMillisecond);

// The channel page's carousel: a clipped strip of four pictures, each with a title and a detail line in white
// over it, turning a page in steps (one step per frame). Argument 1 gives the lines the page's dark shadow, which
// follows their glyphs; 0 draws them without.
void BM_ShadowedTitlesFrame(benchmark::State& state) {
    auto window = std::make_shared<ui::View>(ui::Rect(0, 0, 768, 1024));
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setCenter({384, 512});
    root->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    root->setBackgroundColor(ui::Color::whiteColor());
    window->addSubview(root);
    auto carousel = std::make_shared<ui::View>(ui::Rect(20, 84, 984, 288));
    carousel->setClipsToBounds(true);
    root->addSubview(carousel);
    auto strip = std::make_shared<ui::View>(ui::Rect(0, 0, 984 * 4, 288));
    carousel->addSubview(strip);
    auto picture = ui::Image::placeholder({984, 288});
    for (int i = 0; i < 4; ++i) {
        auto page = std::make_shared<ui::ImageView>(ui::Rect(984.0 * i, 0, 984, 288));
        page->setImage(picture);
        for (int line = 0; line < 2; ++line) {
            auto label = std::make_shared<ui::Label>(ui::Rect(20, line == 0 ? 224 : 252, 1024, line == 0 ? 22 : 16));
            label->setText(line == 0 ? "听雨传奇 第" + std::to_string(i + 1) + "集" : "2017 · 音乐 / 纪实");
            label->setFont(ui::Font::systemFont(line == 0 ? 22 : 16));
            label->setTextColor(ui::Color::whiteColor());
            label->setBackgroundColor(ui::Color::clearColor());
            if (state.range(0)) {
                label->layer()->setShadowColor(ui::Color::blackColor());
                label->layer()->setShadowOffset({0, 1});
                label->layer()->setShadowRadius(1);
                label->layer()->setShadowOpacity(0.7);
            }
            page->addSubview(label);
        }
        strip->addSubview(page);
    }
    render::Renderer renderer;
    renderer.setRoot(window);
    renderer.render();
    int step = 0;
    for (auto _ : state) {
        strip->setFrame({-24.0 * (step++ % 41), 0, 984 * 4, 288});
        renderer.render();
        benchmark::DoNotOptimize(renderer.pixels());
    }
}
BENCHMARK(BM_ShadowedTitlesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The blur behind the first-run card: the whole landscape screen at scale 2, radius 8.
void BM_ScreenBlur(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(2048u * 1536u * 4u);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    for (std::size_t i = 3; i < bytes.size(); i += 4) {
        bytes[i] = 255;
    }
    const auto screen = ui::Image::fromARGB32(2048, 1536, 2048 * 4, bytes.data(), 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen->gaussianBlur(8));
    }
}
BENCHMARK(BM_ScreenBlur)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
