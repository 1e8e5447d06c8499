/*
 * Drives the shared application on the main run loop and turns its key window into image files.
 * Termination, snapshots and, when asked, the launch settle through elapse(), which hides whether
 * the clock is manual or real. Scripts reach the host through three hooks, so their gestures,
 * waits and pictures act on the same window and loop as direct calls.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/ScriptRunner.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <istream>
#include <ostream>

namespace host {

// In manual mode the loop's former clock is kept in previous_ for the destructor to put back. In
// real mode manual_ stays null, and that is what elapse() and the destructor test.
HeadlessHost::HeadlessHost(ClockMode mode) : mode_(mode), renderer_(std::make_unique<render::Renderer>()) {
    ns::RunLoop::declareMainThread();
    if (mode_ == ClockMode::Manual) {
        manual_ = std::make_shared<ns::ManualClock>();
        previous_ = ns::RunLoop::main().setClock(manual_);
    }
}

HeadlessHost::~HeadlessHost() {
    if (manual_) {
        ns::RunLoop::main().setClock(previous_);
    }
}

bool HeadlessHost::launch(const ns::Value& options, bool settle) {
    bool answer = ui::Application::shared()->launch(options);
    if (settle) {
        elapse(0);
    }
    return answer;
}

void HeadlessHost::terminate() {
    auto app = ui::Application::shared();
    app->enterBackground();
    app->terminate();
    elapse(0);
}

std::shared_ptr<ui::Window> HeadlessHost::window() const {
    return ui::Application::shared()->keyWindow();
}

void HeadlessHost::elapse(double seconds) {
    auto& loop = ns::RunLoop::main();
    // Zero or a negative time does not advance the clock; it only runs the work that is ready.
    if (seconds <= 0) {
        loop.runUntilIdle();
        return;
    }
    if (manual_) {
        loop.advance(seconds);
        return;
    }
    // Real time: serve events until the time is up (runUntil blocks on the queue, it does not spin).
    loop.runUntil([] { return false; }, seconds);
    loop.runUntilIdle();
}

render::Renderer& HeadlessHost::renderer() {
    return *renderer_;
}

bool HeadlessHost::snapshot(const std::string& path) {
    auto w = window();
    if (!w) {
        return false;
    }
    // Settles pending work first, so that the picture includes its effects.
    elapse(0);
    renderer_->setRoot(w);
    renderer_->setInterfaceOrientation(static_cast<int>(ui::Application::shared()->statusBarOrientation()));
    // The file's extension names the format; anything else is refused rather than written as PNG.
    std::string ext = std::filesystem::path(path).extension().string();
    // Folds case, so Shot.JPG counts as .jpg; the unsigned char parameter keeps tolower defined
    // for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png") {
        return renderer_->snapshot(path);
    }
    if (ext != ".jpg" && ext != ".jpeg") {
        return false;
    }
    renderer_->renderIfNeeded();
    auto image = renderer_->image();
    // A missing image gives empty bytes, which the return below turns into false before anything
    // is written.
    auto bytes = image ? image->jpegData(0.9) : std::vector<std::uint8_t>{};
    return !bytes.empty() && ns::FileManager::shared()->writeAtomically(path, std::span<const std::uint8_t>(bytes));
}

int HeadlessHost::runScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& name) {
    // The hooks capture this; the runner that holds them lives only within this call, so the host
    // outlives them.
    ScriptRunner::Hooks hooks;
    hooks.window = [this] { return window(); };
    hooks.elapse = [this](double seconds) { elapse(seconds); };
    hooks.snapshot = [this](const std::string& path) { return snapshot(path); };
    ScriptRunner runner(std::move(hooks), out, err);
    return runner.run(script, name);
}

} // namespace host
