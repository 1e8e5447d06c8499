#pragma once

// Pictures of what a test drew, for a look: kept only when QIRO_SNAPSHOT_DIR names a folder.

#include "platform/render/Renderer.h"
#include "platform/uikit/Window.h"

#include <cstdlib>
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

// Draws the window as the landscape screen shows it, kept the same way.
inline void snapshotWindow(const std::shared_ptr<ui::Window>& window, const std::string& name) {
    render::Renderer renderer;
    renderer.setRoot(window);
    renderAndKeep(renderer, name);
}

} // namespace testsupport
