#pragma once

// Pictures of what a test drew, for a look: kept only when QIRO_SNAPSHOT_DIR names a folder.

#include "platform/render/Renderer.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

// Draws the renderer's tree and keeps the picture as `name` in QIRO_SNAPSHOT_DIR when it is set.
inline void renderAndKeep(render::Renderer& renderer, const std::string& name) {
    renderer.render();
    if (const char* folder = std::getenv("QIRO_SNAPSHOT_DIR")) {
        renderer.snapshot(std::string(folder) + "/" + name);
    }
}

// Draws the window as the landscape screen shows it, kept the same way; the renderer is handed back for a look
// at its pixels.
inline std::unique_ptr<render::Renderer> snapshotWindow(const std::shared_ptr<ui::Window>& window,
                                                        const std::string& name) {
    auto renderer = std::make_unique<render::Renderer>();
    renderer->setRoot(window);
    renderAndKeep(*renderer, name);
    return renderer;
}

// How much of a rectangle of the drawn (landscape) surface is ink: the share of its pixels that stand clearly apart
// from the colour most of them have. A plain box gives 0; text, a drawing or a photograph more.
inline double inkWithin(const render::Renderer& renderer, const ui::Rect& rect) {
    const int x0 = std::max(0, static_cast<int>(rect.origin.x));
    const int y0 = std::max(0, static_cast<int>(rect.origin.y));
    const int x1 = std::min(renderer.width(), static_cast<int>(rect.origin.x + rect.size.width));
    const int y1 = std::min(renderer.height(), static_cast<int>(rect.origin.y + rect.size.height));
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    std::map<std::uint32_t, int> counts;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++counts[renderer.pixelAt(x, y)];
        }
    }
    std::uint32_t common = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            common = colour;
            most = count;
        }
    }
    const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xffu); };
    int ink = 0;
    for (const auto& [colour, count] : counts) {
        int far = 0;
        for (int shift : {0, 8, 16, 24}) {
            far = std::max(far, std::abs(channel(colour, shift) - channel(common, shift)));
        }
        if (far > 48) {
            ink += count;
        }
    }
    return static_cast<double>(ink) / static_cast<double>((x1 - x0) * (y1 - y0));
}

} // namespace testsupport
