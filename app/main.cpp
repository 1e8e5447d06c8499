#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "AppConfiguration.h"
#include "DemoAppDelegate.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "app/InstallHooks.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/Sandbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/ImageDownloader.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/network/SystemReachability.h"
#include "platform/network/URLConnection.h"
#include "platform/network/WebViewLoader.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/RemoteImageSource.h"
#include "qiro/BundleInfo.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

namespace {

const char* kUsage =
    "usage: qiro [options]\n"
    "\n"
    "The tablet client of the video service, as a 1024 x 768 window or headless.\n"
    "\n"
    "options:\n"
    "  --config FILE     the service's servers and the app's keys (default:\n"
    "                    $XDG_CONFIG_HOME/qiro/config.json when it exists; without one the demo\n"
    "                    service runs inside the app)\n"
    "  --home DIR        the app's data folder (default: $XDG_DATA_HOME/qiro)\n"
    "  --network MODE    wifi, cellular, none or system (default: system; wifi with the demo service)\n"
    "  --headless        run without a window, reading a script from stdin\n"
    "  --script FILE     run without a window, reading the script from FILE ('-': stdin)\n"
    "  --real-clock      let scripted waits pass in real time (default: a manual clock)\n"
    "  --demo-page       the toolkit's demo page instead of the app (tests of the hosts)\n"
    "  --version         print the version and exit\n"
    "  --help            print this help and exit\n"
    "\n"
    "script commands (landscape coordinates, 1024 x 768):\n"
    "  tap X Y | drag X1 Y1 X2 Y2 [SECONDS] | type TEXT | key NAME | wait SECONDS\n"
    "  snapshot FILE.png | dump | expect-text TEXT | expect-no-text TEXT\n"
    "  shake | rotate 3|4 | background | foreground\n"
    "  (with --real-clock the loop runs while a command runs or waits, not while a line is read)\n";

std::shared_ptr<ui::ApplicationDelegate> makeDelegate(bool demoPage) {
    if (demoPage)
        return std::make_shared<DemoAppDelegate>();
    return std::make_shared<QiroZazeClientAppDelegate>();
}

int runHeadless(const std::string& scriptPath, bool realClock, bool demoPage) {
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
    app->setDelegate(makeDelegate(demoPage));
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
int runWindow(bool demoPage) {
    host::HeadlessHost launcher(host::HeadlessHost::ClockMode::Real);
    host::SdlHost window;
    std::string error;
    if (!window.open(&error)) {
        std::fprintf(stderr, "qiro: cannot open a window (%s); use --headless\n", error.c_str());
        return 1;
    }
    auto app = ui::Application::shared();
    app->setDelegate(makeDelegate(demoPage));
    launcher.launch();
    int status = window.run();
    launcher.terminate();
    return status;
}

// The data folder must exist and take files; a read-only or unmakeable folder stops the start with its reason.
bool checkDataFolder(const std::string& root, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        *reason = ec.message();
        return false;
    }
    const std::string probe = root + "/.qiro-write-test";
    {
        std::ofstream out(probe);
        if (!out || !(out << "x") || !out.flush()) {
            *reason = std::strerror(errno ? errno : EACCES);
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

// Any HTTP answer from the API host will do; a host that does not answer at all gets one line on stderr, and the
// app goes on with what it has stored.
void probeService(const std::string& base) {
    net::URLRequest request(base, net::URLRequest::UseProtocolCachePolicy, 10);
    net::URLConnection::sendAsynchronous(request, nullptr,
                                         [base](const std::optional<net::HTTPURLResponse>& response, const std::string&,
                                                const std::optional<net::Error>& error) {
                                             if (!response && error)
                                                 std::fprintf(stderr, "qiro: the service at %s does not answer (%s)\n",
                                                              base.c_str(), error->message.c_str());
                                         });
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "qiro: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool realClock = false;
    bool demoPage = false;
    std::string script;
    std::string configPath;
    std::string home;
    std::string network;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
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
        } else if (arg == "--demo-page") {
            demoPage = true;
        } else if (arg == "--script") {
            if (!value(script))
                return usageError("--script needs a file");
            headless = true;
        } else if (arg == "--config") {
            if (!value(configPath) || configPath.empty())
                return usageError("--config needs a file");
        } else if (arg == "--home") {
            if (!value(home) || home.empty())
                return usageError("--home needs a folder");
        } else if (arg == "--network") {
            if (!value(network) ||
                !(network == "wifi" || network == "cellular" || network == "none" || network == "system"))
                return usageError("--network needs wifi, cellular, none or system");
        } else {
            return usageError("unknown option " + arg);
        }
    }
    // Configuration first: a bad file stops the start before anything is made.
    if (configPath.empty())
        configPath = AppConfiguration::defaultPath();
    std::string error;
    std::optional<AppConfiguration> config;
    if (!configPath.empty()) {
        config = AppConfiguration::loadFromFile(configPath, &error);
        if (!config) {
            std::fprintf(stderr, "qiro: %s\n", error.c_str());
            return 2;
        }
    }

    if (!headless && !hasDisplay()) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    if (!home.empty())
        ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(home));
    const std::string root = ns::Sandbox::shared()->root();
    if (std::string reason; !checkDataFolder(root, &reason)) {
        std::fprintf(stderr, "qiro: cannot write the data folder %s (%s)\n", root.c_str(), reason.c_str());
        return 1;
    }

    // Without servers of its own the app talks to the demo service, started here on a free loopback port.
    std::unique_ptr<demo::DemoService> demoService;
    std::string demoBase;
    if (!config || !config->hasService) {
        demoService = std::make_unique<demo::DemoService>();
        demo::addModuleRoutes(*demoService,
                              [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); });
        // The play routes answer modules the generic module routes also match, so they come after them; they check
        // signatures with the salts the app itself is configured with for the demo service.
        auto demoConfig = ServiceConfiguration::forDemoService("");
        demo::PlayRoutes::Salts salts;
        salts.streamFile = demoConfig->salt("streamFile");
        salts.liveStream = demoConfig->salt("liveStream");
        demo::PlayRoutes::install(*demoService, salts);
        if (!demoService->start()) {
            std::fprintf(stderr, "qiro: cannot start the demo service on 127.0.0.1\n");
            return 1;
        }
        demoBase = demoService->baseURL();
        if (network.empty())
            network = "wifi"; // every host is on loopback, which is always reachable
    }
    auto service = (config ? *config : AppConfiguration()).makeServiceConfiguration(demoBase, &error);
    if (!service) {
        std::fprintf(stderr, "qiro: %s: %s\n", configPath.c_str(), error.c_str());
        return 2;
    }
    ServiceConfiguration::exchangeShared(service);

    auto outside = AppConfiguration::forDemoService(demoBase).outside;
    if (config && config->hasService)
        outside = {};
    if (config) {
        const auto& o = config->outside;
        for (auto [from, to] : {std::pair{&o.analyticsKey, &outside.analyticsKey},
                                std::pair{&o.installPingHost, &outside.installPingHost},
                                std::pair{&o.audienceMeasurementKey, &outside.audienceMeasurementKey},
                                std::pair{&o.crashReportingKey, &outside.crashReportingKey}})
            if (!from->empty())
                *to = *from;
        WeiboSharedEngine::sharedWeiboSharedEngine()->setCallbackSchemes(config->callbackSchemes);
    }
    QiroZazeClientAppDelegate::setOutsideServices(outside);

    if (auto system = std::dynamic_pointer_cast<net::SystemReachability>(net::ReachabilitySource::shared()))
        system->setNetworkFromText(network);
    ui::RemoteImageSource::exchangeShared(net::ImageDownloader::shared());
    net::WebViewLoader::install();
    net::HTTPCookieStorage::shared()->setPersistentFile(ns::Sandbox::shared()->library() + "/Cookies.json");
    installAppHooks();
    if (!demoService)
        probeService(service->dynamicBase(0));

    const int status = headless ? runHeadless(script, realClock, demoPage) : runWindow(demoPage);
    if (demoService)
        demoService->stop();
    return status;
}
