// Window frames where only a carousel moves: a home-like tree (49 cards, a status bar) under a clipped strip of
// twelve pictures (1024 x 240) that scrolls 7 points per frame. Run under a display (xvfb-run -a) or with
// SDL_VIDEODRIVER=dummy (SDL's software renderer).
//   BM_CarouselFramePresent:  the whole frame through the SDL host: partial redraw, upload of what changed, copy
//                             to the window, present.
//   BM_CarouselShowWhole:     the same frames' texture upload, copy and present alone, uploading the whole
//                             texture each frame (how the host did it before).
//   BM_CarouselShowChanged:   the same, uploading only the rectangles the renderer redrew (how the host does now).
#include "platform/foundation/ManualClock.h"
#include "platform/host/SdlHost.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <numbers>
#include <string>

namespace {

// The tree is built once in the constructor; after that step() changes nothing but the strip's
// bounds origin, so a frame has little to redraw besides the strip.
struct Scene {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::View> strip;
    // Left edge of the visible part of the strip, in points. It runs from 0 to at most 11264,
    // where the twelfth picture fills the strip exactly.
    double offset = 0;

    Scene() {
        auto controller = std::make_shared<ui::ViewController>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        auto root = controller->view();
        root->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
        for (int i = 0; i < 49; ++i) {
            // Seven columns and seven rows: card 8 lies in column 1, row 1, at (155, 320). The
            // last row ends at 670 + 66 = 736, just above the bar at 740.
            auto card = std::make_shared<ui::View>(ui::Rect(10 + (i % 7) * 145, 250 + (i / 7) * 70, 140, 66));
            card->setBackgroundColor(ui::Color::whiteColor());
            card->layer()->setCornerRadius(6);
            auto title = std::make_shared<ui::Label>(ui::Rect(6, 6, 128, 20));
            title->setText("热播电视剧第" + std::to_string(i + 1) + "集");
            card->addSubview(title);
            root->addSubview(card);
        }
        auto bar = std::make_shared<ui::View>(ui::Rect(0, 740, 1024, 28));
        bar->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
        root->addSubview(bar);
        strip = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 240));
        // The pictures span 12 * 1024 = 12288 points side by side, so the clip is what confines
        // them to the strip's own 1024.
        strip->setClipsToBounds(true);
        for (int i = 0; i < 12; ++i) {
            auto picture = std::make_shared<ui::View>(ui::Rect(i * 1024.0, 0, 1024, 240));
            // The factors keep the colours within 0 to 255 for twelve pictures: the last one gets
            // red 227 and blue 57. More pictures would need smaller factors.
            picture->setBackgroundColor(ui::Color::rgb255(40 + 17 * i, 90, 200 - 13 * i));
            auto caption = std::make_shared<ui::Label>(ui::Rect(20, 200, 600, 30));
            caption->setText("焦点图 " + std::to_string(i + 1) + "：本周最受欢迎的电影");
            caption->setTextColor(ui::Color::whiteColor());
            picture->addSubview(caption);
            strip->addSubview(picture);
        }
        root->addSubview(strip);
        window->layoutIfNeeded();
    }
    // 1609 steps reach 11263; the next would give 11270, past 11264, so it goes back to 0. One
    // frame in 1610 is therefore a jump rather than a scroll of 7 points.
    void step() {
        offset += 7;
        if (offset > 11 * 1024) {
            offset = 0;
        }
        // Moving the bounds origin shifts what the strip shows while the pictures keep their
        // frames, so no picture has to be laid out again.
        strip->setBounds({offset, 0, 1024, 240});
    }
};

void BM_CarouselFramePresent(benchmark::State& state) {
    // Declared before the scene and the host, so it is destroyed after them and covers their whole
    // lifetime.
    ns::ManualClockScope clock;
    Scene scene;
    host::SdlHost host;
    std::string error;
    if (!host.open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The first frame, which has the whole tree to draw, is presented before the loop and so stays
    // out of the measurement.
    host.present(true);
    for (auto _ : state) {
        scene.step();
        benchmark::DoNotOptimize(host.present());
    }
}
BENCHMARK(BM_CarouselFramePresent)->Unit(benchmark::kMillisecond);

// Both variants share this body and differ only in the upload inside the loop, so the gap between
// their times is the cost of uploading unchanged pixels.
void show(benchmark::State& state, bool whole) {
    ns::ManualClockScope clock;
    Scene scene;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, render::Renderer::kWidth, render::Renderer::kHeight, 0);
    // Each creation is tried only if the one before succeeded. A single test of the texture thus
    // covers all three, and SDL_GetError() still holds the message of the one that failed.
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                   render::Renderer::kWidth, render::Renderer::kHeight)
                               : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
    } else {
        render::Renderer renderer;
        renderer.setRoot(scene.window);
        renderer.render();
        // The texture needs one complete image before the loop: the partial variant never writes
        // the pixels outside its rectangles again.
        SDL_UpdateTexture(texture, nullptr, renderer.pixels(), renderer.stride());
        // The result is dropped on purpose. These rectangles belong to the first frame, already
        // uploaded, and would otherwise be counted in the first measured one.
        renderer.takeChangedRects();
        double changed = 0, frames = 0;
        for (auto _ : state) {
            // Scrolling and drawing happen with the timer stopped. The rectangles are taken in
            // both variants, so neither lets them pile up from frame to frame.
            state.PauseTiming();
            scene.step();
            renderer.render();
            auto rects = renderer.takeChangedRects();
            state.ResumeTiming();
            if (whole) {
                SDL_UpdateTexture(texture, nullptr, renderer.pixels(), renderer.stride());
            } else {
                for (const auto& r : rects) {
                    SDL_Rect area{r.x, r.y, r.width, r.height};
                    // The source address is a byte offset into the full image: a rectangle at (10,
                    // 2) starts at 2 * stride + 40. The pitch stays the full stride, because the
                    // rectangle's rows lie a whole image row apart.
                    SDL_UpdateTexture(texture, &area, renderer.pixels() + r.y * renderer.stride() + r.x * 4,
                                      renderer.stride());
                    changed += double(r.width) * r.height;
                }
            }
            SDL_RenderCopy(sdl, texture, nullptr, nullptr);
            SDL_RenderPresent(sdl);
            ++frames;
        }
        if (!whole && frames > 0) {
            // Average redrawn area over the image area. If just the 1024 x 240 strip changed in a
            // 1024 x 768 image, it would be 0.3125; overlapping rectangles would count twice.
            state.counters["changed_share"] = changed / frames / (render::Renderer::kWidth * render::Renderer::kHeight);
        }
        // Timings depend on the video driver, so the one SDL picked is shown beside the result.
        state.SetLabel(SDL_GetCurrentVideoDriver());
    }
    // Released in the reverse order of creation. Any of the three may be null here, since the
    // failure path above also comes through this point.
    if (texture) {
        SDL_DestroyTexture(texture);
    }
    if (sdl) {
        SDL_DestroyRenderer(sdl);
    }
    if (window) {
        SDL_DestroyWindow(window);
    }
    // Balances the SDL_InitSubSystem above; the early return needs none, because there the
    // initialisation itself failed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_CarouselShowWhole(benchmark::State& state) {
    show(state, true);
}
void BM_CarouselShowChanged(benchmark::State& state) {
    show(state, false);
}
BENCHMARK(BM_CarouselShowWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarouselShowChanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
