#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "DemoAppDelegate.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/uikit/Application.h"
#include "qiro/BundleInfo.h"

namespace {

const char* kUsage = "usage: qiro [options]\n"
                     "\n"
                     "The tablet client of the video service, as a 1024 x 768 window or headless.\n"
                     "\n"
                     "options:\n"
                     "  --headless        run without a window, reading a script from stdin\n"
                     "  --script FILE     run without a window, reading the script from FILE ('-': stdin)\n"
                     "  --real-clock      let scripted waits pass in real time (default: a manual clock)\n"
                     "  --version         print the version and exit\n"
                     "  --help            print this help and exit\n"
                     "\n"
                     "script commands (landscape coordinates, 1024 x 768):\n"
                     "  tap X Y | drag X1 Y1 X2 Y2 [SECONDS] | type TEXT | key NAME | wait SECONDS\n"
                     "  snapshot FILE.png | dump | expect-text TEXT | expect-no-text TEXT\n"
                     "  shake | rotate 3|4 | background | foreground\n"
                     "  (with --real-clock the loop runs while a command runs or waits, not while a line is read)\n";

int runHeadless(const std::string& scriptPath, bool realClock) {
    std::ifstream file;
    std::istream* script = &std::cin;
    std::string name = "stdin";
    if (!scriptPath.empty() && scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            std::fprintf(stderr, "qiro: cannot read script %s\n", scriptPath.c_str());
            return 2;
        }
        script = &file;
        name = scriptPath;
    }
    host::HeadlessHost host(realClock ? host::HeadlessHost::ClockMode::Real : host::HeadlessHost::ClockMode::Manual);
    auto app = ui::Application::shared();
    app->setDelegate(std::make_shared<DemoAppDelegate>());
    host.launch();
    int status = host.runScript(*script, std::cout, std::cerr, name);
    host.terminate();
    std::cout.flush();
    return status;
}

// A window needs a display; SDL's dummy driver (the test environment's) shows nothing, so it counts as none.
bool hasDisplay() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver)
        return std::string(driver) != "dummy";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

// The app in a window: the headless host launches it on the real clock, the SDL host shows and drives it.
int runWindow() {
    host::HeadlessHost launcher(host::HeadlessHost::ClockMode::Real);
    host::SdlHost window;
    std::string error;
    if (!window.open(&error)) {
        std::fprintf(stderr, "qiro: cannot open a window (%s); use --headless\n", error.c_str());
        return 1;
    }
    auto app = ui::Application::shared();
    app->setDelegate(std::make_shared<DemoAppDelegate>());
    launcher.launch();
    int status = window.run();
    launcher.terminate();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool realClock = false;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("qiro %s (%s)\n", QIRO_SHORT_VERSION, QIRO_BUNDLE_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--real-clock") {
            realClock = true;
        } else if (arg == "--script") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qiro: --script needs a file\n%s", kUsage);
                return 2;
            }
            script = argv[++i];
            headless = true;
        } else {
            std::fprintf(stderr, "qiro: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (headless)
        return runHeadless(script, realClock);
    if (hasDisplay())
        return runWindow();
    std::fputs(kUsage, stdout);
    return 0;
}
