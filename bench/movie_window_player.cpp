// One side of bench/movie_window.py: a film playing in the movie player's view (1024 x 576, the player screen's
// picture) in a window of the app's host (SDL, under the benchmark's virtual display), for a given time. Prints,
// as JSON on stdout, the gaps between presented frames that showed a new video frame, in milliseconds, and the
// size of the last frame the view was handed. The driver measures the process's CPU from outside, as it does
// mpv's.
//
// usage: bench_movie_window FILM SECONDS

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/SdlHost.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILM SECONDS\n", argv[0]);
        return 2;
    }
    const std::string film = argv[1];
    const double seconds = std::atof(argv[2]);

    auto window = std::make_shared<ui::Window>();
    auto controller = std::make_shared<ui::ViewController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setBackgroundColor(ui::Color::blackColor());

    // No sound output: mpv beside it plays without one too.
    media::MoviePlayerController::setPlayerOptions({{"ao", "null"}});
    auto player = std::make_shared<media::MoviePlayerController>();
    player->setContentFile(film);
    auto view = player->view();
    view->setFrame({0, 96, 1024, 576});
    controller->view()->addSubview(view);
    window->layoutIfNeeded();

    host::SdlHost host;
    std::string error;
    if (!host.open(&error)) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    // Each present that shows a frame the view had not shown yet.
    std::vector<double> shown;
    std::uint64_t lastCount = 0;
    const auto start = std::chrono::steady_clock::now();
    ns::log::setThreshold(ns::log::Level::Debug);
    ns::log::setSink([&](ns::log::Level, const std::string& message) {
        if (message.find("presented a frame") == std::string::npos || view->frameCount() == lastCount) {
            return;
        }
        lastCount = view->frameCount();
        shown.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    player->play();
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        host::SdlHost::pushQuit();
    }).detach();
    host.run();
    ns::log::setSink(nullptr);
    auto frame = view->currentVideoFrame();
    std::printf("{\"shown_ms\": [");
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::printf("%s%.2f", i ? ", " : "", shown[i]);
    }
    std::printf("], \"frame\": [%d, %d]}\n", frame ? frame->pixelWidth() : 0, frame ? frame->pixelHeight() : 0);
    std::fflush(stdout);
    player->stop();
    media::MoviePlayerController::waitForShutdowns(10);
    std::_Exit(0);
}
