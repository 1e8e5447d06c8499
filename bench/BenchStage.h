#pragma once
// What the page benchmarks share: a sandbox in a fresh temporary folder (put back and removed at the end) and the
// landscape interface inside the portrait-native window, as the app runs.
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/View.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace benchstage {

struct TempSandbox {
    std::string root = (std::filesystem::temp_directory_path() / "qiro-bench-XXXXXX").string();
    std::shared_ptr<ns::Sandbox> previous; // null when none was installed before
    bool made = false;

    TempSandbox() {
        if (mkdtemp(root.data())) {
            made = true;
            previous = ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(root));
        }
    }
    ~TempSandbox() {
        if (made) {
            ns::Sandbox::exchangeShared(previous);
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    }
    TempSandbox(const TempSandbox&) = delete;
    TempSandbox& operator=(const TempSandbox&) = delete;
    bool ok() const { return made; }
};

// The 768 x 1024 window holding the 1024 x 768 landscape root, turned a quarter; `root` is set to that root.
inline std::shared_ptr<ui::View> landscapeWindow(std::shared_ptr<ui::View>& root) {
    auto window = std::make_shared<ui::View>(ui::Rect(0, 0, 768, 1024));
    root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setCenter({384, 512});
    root->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    window->addSubview(root);
    return window;
}

} // namespace benchstage
