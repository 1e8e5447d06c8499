// The headless script reader: any text played as a script against a small window (a label and a button), with
// the loop clock standing still and snapshots refused. Nothing may crash and every script ends.
#include "platform/host/ScriptRunner.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<ui::Window> window = [] {
        auto w = std::make_shared<ui::Window>();
        auto page = std::make_shared<ui::ViewController>();
        w->setRootViewController(page);
        auto label = std::make_shared<ui::Label>(ui::Rect(100, 100, 300, 40));
        label->setText("点我");
        page->view()->addSubview(label);
        page->view()->addSubview(std::make_shared<ui::Button>(ui::Rect(400, 300, 200, 80)));
        w->makeKeyAndVisible();
        return w;
    }();
    host::ScriptRunner::Hooks hooks;
    hooks.window = [] { return window; };
    hooks.elapse = [](double) {};
    hooks.snapshot = [](const std::string&) { return false; };
    std::ostringstream out;
    std::ostringstream err;
    host::ScriptRunner runner(std::move(hooks), out, err);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    (void)runner.run(script, "fuzz");
    return 0;
}
