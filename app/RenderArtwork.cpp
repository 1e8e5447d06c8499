// Renders every drawing of an images folder at the screen's scale, as the app would, and keeps each picture in a
// folder of the build tree (Image::writeArtwork), so a start decodes its pictures instead of rendering them. A
// drawing that does not render gets no picture (the app renders it and logs as it would anyway); pictures of
// drawings gone are removed. One run for all the drawings, on threads of their own.
//
// usage: qiro-render-artwork IMAGES_FOLDER ARTWORK_FOLDER

#include "platform/uikit/Image.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IMAGES_FOLDER ARTWORK_FOLDER\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path images = argv[1];
    const fs::path artwork = argv[2];
    std::error_code ec;
    fs::create_directories(artwork, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", artwork.c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<fs::path> drawings;
    for (const auto& entry : fs::directory_iterator(images, ec)) {
        if (entry.path().extension() == ".svg" && entry.is_regular_file()) {
            drawings.push_back(entry.path());
        }
    }
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", images.c_str(), ec.message().c_str());
        return 1;
    }
    std::set<std::string> kept;
    for (const auto& drawing : drawings) {
        kept.insert(drawing.stem().string() + ".art");
    }
    std::vector<fs::path> gone;
    for (const auto& entry : fs::directory_iterator(artwork, ec)) {
        if (!kept.count(entry.path().filename().string())) {
            gone.push_back(entry.path());
        }
    }
    for (const auto& path : gone) {
        fs::remove(path, ec);
    }

    std::atomic<std::size_t> next{0};
    std::atomic<int> unrendered{0};
    std::atomic<int> unwritten{0};
    auto work = [&] {
        for (std::size_t i = next++; i < drawings.size(); i = next++) {
            const fs::path target = artwork / (drawings[i].stem().string() + ".art");
            auto image = ui::Image::imageWithSVGFile(drawings[i].string(), ui::Image::kArtworkScale);
            if (!image) {
                std::error_code gone;
                fs::remove(target, gone);
                ++unrendered;
            } else if (!image->writeArtwork(target.string())) {
                std::fprintf(stderr, "%s: not written\n", target.c_str());
                ++unwritten;
            }
        }
    };
    const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min(count, drawings.size()); ++t) {
        threads.emplace_back(work);
    }
    work();
    for (auto& thread : threads) {
        thread.join();
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu of %zu drawings rendered into %s in %lld ms on %zu threads\n",
                drawings.size() - static_cast<std::size_t>(unrendered.load()), drawings.size(), artwork.c_str(),
                static_cast<long long>(ms), std::max<std::size_t>(1, std::min(count, drawings.size())));
    return unwritten ? 1 : 0;
}
