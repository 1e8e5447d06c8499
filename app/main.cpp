#include "AppConfiguration.h"
#include "DataFolderLock.h"
#include "DemoAppDelegate.h"
#include "Player/code/AppShell/NQCheckAppStatusProcess.h"
#include "Player/code/AppShell/NQPushChannel.h"
#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "Player/code/MyPage/MyQiroViewController.h"
#include "Player/code/MyPage/Services/BulletinView.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "advertising/VHMAdRequest.h"
#include "advertising/VHMAdTracking.h"
#include "app/InstallHooks.h"
#include "demo/src/AccountRoutes.h"
#include "demo/src/AdRoutes.h"
#include "demo/src/BootRoutes.h"
#include "demo/src/ClientRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/PushSender.h"
#include "demo/src/SocialRoutes.h"
#include "demo/src/TvPeer.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/media/DeferredLibraries.h"
#include "platform/media/LibraryLogs.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/ImageDownloader.h"
#include "platform/network/ReachabilitySource.h"
#include "platform/network/SystemReachability.h"
#include "platform/network/Transport.h"
#include "platform/network/URLConnection.h"
#include "platform/network/WebViewLoader.h"
#include "platform/sdk/SocialWeb.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/RemoteImageSource.h"
#include "qiro/BundleInfo.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

const char* kUsage =
    "usage: qiro [options]\n"
    "\n"
    "The tablet client of the video service, in a window (its 1024 x 768 stage scaled to fit) or headless.\n"
    "\n"
    "options:\n"
    "  --config FILE     the service's servers and the app's keys (default:\n"
    "                    $XDG_CONFIG_HOME/qiro/config.json when it exists; without one the demo\n"
    "                    service runs inside the app)\n"
    "  --data-dir DIR    keep all the app's files in DIR (tests, portable runs); by default data\n"
    "                    goes to $XDG_DATA_HOME/qiro, preferences to $XDG_CONFIG_HOME/qiro and\n"
    "                    caches to $XDG_CACHE_HOME/qiro\n"
    "  --home DIR        the same as --data-dir\n"
    "  --network MODE    wifi, cellular, none or system (default: system; wifi with the demo service)\n"
    "  --headless        run without a window, reading a script from stdin\n"
    "  --script FILE     run without a window, reading the script from FILE ('-': stdin)\n"
    "  --real-clock      let scripted waits pass in real time (default: a manual clock)\n"
    "  --demo-page       the toolkit's demo page instead of the app (tests of the hosts)\n"
    "  --demo-media-rate N  send each media file of the built-in demo service at most N bytes\n"
    "                    per second on each connection (downloads long enough to interrupt)\n"
    "  --demo-preview-seconds N  the built-in demo service's previews of paid films last N\n"
    "                    seconds (default: 360; scripted runs reach a preview's end sooner)\n"
    "  --demo-no-ads     the built-in demo service's ad server answers with no ads (scripted runs\n"
    "                    that are not about ads)\n"
    "  --scale N         draw the stage at N times its size (default: fit the window; a\n"
    "                    scale the display cannot hold falls back to fitting)\n"
    "  --verbose         log everything (as QIRO_LOG=debug; QIRO_LOG takes error, warning,\n"
    "                    info or debug)\n"
    "  --version         print the version and exit\n"
    "  --help            print this help and exit\n"
    "\n"
    "script commands (landscape coordinates, 1024 x 768):\n"
    "  tap X Y | drag X1 Y1 X2 Y2 [SECONDS] | drag2 X1 Y1 X2 Y2 [SECONDS] | type TEXT\n"
    "  drag-until SECONDS X1 Y1 X2 Y2 TEXT\n"
    "  key NAME | wait SECONDS | snapshot FILE.png|FILE.jpg | dump | expect-text TEXT\n"
    "  expect-no-text TEXT | wait-for SECONDS TEXT | wait-for-no SECONDS TEXT\n"
    "  wait-for-view SECONDS CLASS | wait-for-no-view SECONDS CLASS\n"
    "  wait-for-touch SECONDS X Y CLASS\n"
    "  shake | rotate 3|4 | background | foreground | network wifi|cellular|none\n"
    "  (wait-for-touch waits until a touch at X Y would reach a CLASS view; a tap after it\n"
    "  lands before the loop runs again)\n"
    "  (drag-until drags slowly, a second a drag, until a visible view shows TEXT)\n"
    "  (drag2 drags two fingers side by side, as a right-button drag does in the window)\n"
    "  (key escape that no text editor takes closes the topmost pop-up or goes back, as\n"
    "  Escape does in the window)\n"
    "  (with --real-clock the loop runs while a command runs or waits, not while a line is read)\n"
    "\n"
    "in the window: the mouse is a finger (a right-button drag two fingers), Escape closes the\n"
    "topmost pop-up or goes back, F9 shakes the tablet (the shake share), F11 toggles full\n"
    "screen, Ctrl+Q quits; in the player, space pauses and plays, left and right seek 5 s,\n"
    "up and down set the volume\n";

std::shared_ptr<ui::ApplicationDelegate> makeDelegate(bool demoPage) {
    if (demoPage) {
        return std::make_shared<DemoAppDelegate>();
    }
    auto delegate = std::make_shared<QiroZazeClientAppDelegate>();
    delegate->setRecentPlayHistoryUploader(recentPlayHistoryUploader());
    return delegate;
}

int runHeadless(const std::string& scriptPath, bool realClock, bool demoPage) {
    std::ifstream file;
    std::istream* script = &std::cin;
    std::string name = "stdin";
    if (!scriptPath.empty() && scriptPath != "-") {
        // A folder opens as a stream that reads nothing: it would run no line and succeed.
        std::error_code ec;
        if (std::filesystem::is_directory(scriptPath, ec)) {
            ns::log::error("cannot read script " + scriptPath + ": it is a folder");
            return 2;
        }
        file.open(scriptPath);
        if (!file) {
            ns::log::error("cannot read script " + scriptPath + " (" + std::strerror(errno) + ")");
            return 2;
        }
        script = &file;
        name = scriptPath;
    }
    host::HeadlessHost host(realClock ? host::HeadlessHost::ClockMode::Real : host::HeadlessHost::ClockMode::Manual);
    auto app = ui::Application::shared();
    app->setDelegate(makeDelegate(demoPage));
    host.launch();
    // The script's first snapshot is the first frame here; the player's library waits until it is drawn.
    media::PlayerLibraryPreload preload(std::chrono::seconds(1));
    int status = host.runScript(*script, std::cout, std::cerr, name);
    host.terminate();
    std::cout.flush();
    return status;
}

// A window needs a display; SDL's dummy and offscreen drivers (the test environment's) show nothing. Answers
// what is missing, or "".
std::string missingDisplay() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        std::string name = driver;
        if (name == "dummy" || name == "offscreen") {
            return "SDL_VIDEODRIVER=" + name + " shows no window";
        }
        return {};
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* v = std::getenv(name); v && *v) {
            return {};
        }
    }
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// The app in a window: the headless host launches it on the real clock, the SDL host shows and drives it.
int runWindow(bool demoPage, double scale) {
    host::HeadlessHost launcher(host::HeadlessHost::ClockMode::Real);
    host::SdlHost window;
    window.setScale(scale);
    std::string error;
    if (!window.open(&error)) {
        ns::log::error("cannot open a window: " + error + "; use --headless or --script to run without one");
        return 1;
    }
    auto app = ui::Application::shared();
    app->setDelegate(makeDelegate(demoPage));
    // The first frame shows the tab bar as the launch laid it out; the home page's answers and pictures follow
    // under the window's loop rather than before anything is on screen.
    launcher.launch({}, false);
    window.present(true);
    media::PlayerLibraryPreload preload;
    int status = window.run();
    launcher.terminate();
    return status;
}

// The data folder must exist and take files; a read-only or unmakeable folder stops the start with its reason. It
// is the user's alone (an older start may have made it open to others).
bool checkDataFolder(const std::string& root, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (!ec) {
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     ec);
    }
    if (ec) {
        // A link to a folder that is not there (an unmounted disk) fails as "File exists", which names nothing.
        std::error_code link;
        if (std::filesystem::is_symlink(root, link) && !std::filesystem::exists(root, link)) {
            *reason = "it links to " + std::filesystem::read_symlink(root, link).string() + ", which is missing";
        } else {
            *reason = ec.message();
        }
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
    // A failure is told by the transport, as for every server: once, naming it.
    net::URLRequest request(base, net::URLRequest::UseProtocolCachePolicy, 10);
    net::URLConnection::sendAsynchronous(request, nullptr, nullptr);
}

// Starts the demo service on the port it had at the last start in this data folder, so the addresses of its
// pictures (the keys of the picture cache) stay the same; a free port when that one is taken, remembered for the
// next start.
bool startDemoServiceOnItsPort(demo::DemoService& service) {
    const std::string folder = ns::Sandbox::shared()->library(); // not the caches: the app's clean-up empties them
    const std::string file = folder + "/demo-service-port";
    int remembered = 0;
    std::ifstream(file) >> remembered;
    if (remembered >= 1024 && remembered <= 65535 && service.start(remembered)) {
        return true;
    }
    if (remembered != 0) {
        ns::log::info("the demo service's port " + std::to_string(remembered) + " is taken; it takes another");
    }
    if (!service.start()) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream(file) << service.port() << '\n';
    return true;
}

int usageError(const std::string& message) {
    ns::log::error(message + " (qiro --help lists the options)");
    return 2;
}

// What the command line asks for.
struct Options {
    bool headless = false;
    bool realClock = false;
    bool demoPage = false;
    std::string script;
    std::string configPath;
    std::string home;
    std::string network;
    double scale = 0;
    std::uint64_t demoMediaRate = 0; // bytes per second of each demo media answer; 0: no cap
    int demoPreviewSeconds = 0;      // the demo's preview length; 0: its fixture's
    bool demoNoAds = false;
};

// A step of the start either goes on (nullopt) or ends the program with its status.
using Exit = std::optional<int>;

Exit parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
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
            o.headless = true;
        } else if (arg == "--real-clock") {
            o.realClock = true;
        } else if (arg == "--demo-page") {
            o.demoPage = true;
        } else if (arg == "--script") {
            if (!value(o.script)) {
                return usageError("--script needs a file");
            }
            o.headless = true;
        } else if (arg == "--config") {
            if (!value(o.configPath) || o.configPath.empty()) {
                return usageError("--config needs a file");
            }
        } else if (arg == "--data-dir" || arg == "--home") {
            if (!value(o.home) || o.home.empty()) {
                return usageError(arg + " needs a folder");
            }
        } else if (arg == "--scale") {
            std::string text;
            char* end = nullptr;
            if (value(text)) {
                o.scale = std::strtod(text.c_str(), &end);
            }
            if (text.empty() || !end || *end || !(o.scale >= 0.25 && o.scale <= 8)) {
                return usageError("--scale needs a number from 0.25 to 8");
            }
        } else if (arg == "--demo-media-rate") {
            std::string text;
            char* end = nullptr;
            double rate = 0;
            if (value(text)) {
                rate = std::strtod(text.c_str(), &end);
            }
            if (text.empty() || !end || *end || !(rate >= 1 && rate <= 1e12)) {
                return usageError("--demo-media-rate needs a number of bytes per second from 1");
            }
            o.demoMediaRate = static_cast<std::uint64_t>(rate);
        } else if (arg == "--demo-preview-seconds") {
            std::string text;
            char* end = nullptr;
            long seconds = 0;
            if (value(text)) {
                seconds = std::strtol(text.c_str(), &end, 10);
            }
            if (text.empty() || !end || *end || seconds < 1 || seconds > 86400) {
                return usageError("--demo-preview-seconds needs a whole number of seconds from 1 to 86400");
            }
            o.demoPreviewSeconds = static_cast<int>(seconds);
        } else if (arg == "--demo-no-ads") {
            o.demoNoAds = true;
        } else if (arg == "--verbose") {
            ns::log::setThreshold(ns::log::Level::Debug);
        } else if (arg == "--network") {
            if (!value(o.network) ||
                !(o.network == "wifi" || o.network == "cellular" || o.network == "none" || o.network == "system")) {
                return usageError("--network needs wifi, cellular, none or system");
            }
        } else {
            return usageError("unknown option " + arg);
        }
    }
    return std::nullopt;
}

// The configuration file, read first: a bad file stops the start before anything is made.
Exit loadConfiguration(Options& o, std::optional<AppConfiguration>& config) {
    if (o.configPath.empty()) {
        o.configPath = AppConfiguration::defaultPath();
    }
    if (o.configPath.empty()) {
        return std::nullopt;
    }
    std::string error;
    config = AppConfiguration::loadFromFile(o.configPath, &error);
    if (!config) {
        ns::log::error(error);
        return 2;
    }
    ns::log::info("configuration: " + o.configPath);
    return std::nullopt;
}

// The data folders, writable and held by this run alone.
Exit prepareDataFolder(const Options& o) {
    if (!o.home.empty()) {
        // Absolute, as the file steps require of the paths they remove (a relative folder would keep every file).
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(o.home, ec);
        ns::Sandbox::exchangeShared(std::make_shared<ns::Sandbox>(ec ? o.home : absolute.lexically_normal().string()));
    }
    for (const auto& root : ns::Sandbox::shared()->roots()) {
        if (std::string reason; !checkDataFolder(root, &reason)) {
            ns::log::error("cannot write the data folder " + root + " (" + reason + ")");
            return 1;
        }
    }
    // The toolkit's demo page keeps nothing of the user's, so test runs of it may share a folder.
    if (std::string owner; !o.demoPage) {
        const std::string& root = ns::Sandbox::shared()->root();
        switch (DataFolderLock::acquire(root, &owner)) {
        case DataFolderLock::Result::Held:
            break;
        case DataFolderLock::Result::Busy:
            ns::log::error("another qiro" + (owner.empty() ? std::string() : " (process " + owner + ")") +
                           " uses the data folder " + root + "; close it first, or give this one --data-dir");
            return 1;
        case DataFolderLock::Result::Unsupported:
            ns::log::warning("cannot lock the data folder (" + owner + "); a second qiro on it would not be stopped");
            break;
        }
    }
    ns::log::info("data: " + ns::Sandbox::shared()->root());
    return std::nullopt;
}

// Every media file of the demo (the clips and films its streams and downloads fetch) at that rate per connection,
// downloads under a host name of their own: their slow transfers then hold none of the connections the app may open at
// once to the service's host, as with a content network.
void capDemoMediaRate(demo::DemoService& service, std::uint64_t bytesPerSecond) {
    service.setMediaHost("media.localhost"); // a loopback name of its own, dotted as download addresses are
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(service.mediaDirectory(), error)) {
        if (entry.is_regular_file(error)) {
            service.setFault("/media/" + entry.path().filename().string(),
                             demo::Fault{.bytesPerSecond = bytesPerSecond});
        }
    }
}

// Without servers of its own the app talks to the demo service, started here on a loopback port.
Exit startDemoService(Options& o, std::unique_ptr<demo::DemoService>& demoService, std::unique_ptr<demo::TvPeer>& tv) {
    demoService = std::make_unique<demo::DemoService>();
    // The demo television: pushes to it are logged (QIRO_LOG=info or --verbose shows them).
    tv = std::make_unique<demo::TvPeer>(demo::DemoService::defaultFixturesDirectory(),
                                        [](const std::string& line) { ns::log::info("demo TV: " + line); });
    tv->installRoutes(*demoService);
    // The same routes as the standalone service; the play routes check signatures with the salts the app itself
    // is configured with for the demo service.
    auto demoConfig = ServiceConfiguration::forDemoService("");
    demo::installClientRoutes(
        *demoService, [](const std::string& url) { return NQRequestURLManager::getUrlModuleByPairs(url); },
        {demoConfig->salt("streamFile"), demoConfig->salt("liveStream"), demoConfig->salt("voucher"),
         demoConfig->salt("feedback"), demoConfig->salt("logUpload"), demoConfig->salt("loginSign")},
        [](const std::string& line) { ns::log::info("demo accounts: " + line); },
        ns::Sandbox::shared()->library()); // "下次自动登录" and the cloud play records survive a restart
    // The social platforms the shares go to: what they receive shows with QIRO_LOG=info.
    demo::SocialRoutes::install(*demoService,
                                [](const std::string& line) { ns::log::info("demo platforms: " + line); });
    if (o.demoPreviewSeconds > 0) {
        demo::BootRoutes::installPreviewLength(*demoService, o.demoPreviewSeconds);
    }
    // The relay into the user-only push socket takes only requests that carry a token from a user-only file.
    const std::string socket = NQPushChannel::defaultSocketPath();
    const std::string token = ns::newUUIDString();
    if (std::string error;
        ns::FileManager::shared()->writeAtomically(demo::pushTokenPath(socket), token, 0600, &error)) {
        demo::installPushSender(*demoService, socket, token);
    } else {
        ns::log::warning("the demo's push relay is off: " + error);
    }
    if (!startDemoServiceOnItsPort(*demoService)) {
        ns::log::error("cannot start the demo service on 127.0.0.1");
        return 1;
    }
    ns::log::info("the demo service answers at " + demoService->baseURL());
    if (o.demoMediaRate > 0) {
        capDemoMediaRate(*demoService, o.demoMediaRate);
    }
    if (o.demoNoAds) {
        demo::AdRoutes::answerNoAds(*demoService);
    }
    if (!tv->start()) {
        ns::log::warning("the demo television cannot listen on 127.0.0.1; pushes to a TV will fail");
    }
    // Said once here, rather than by every failed play of a missing file.
    if (const std::string problem = demoService->mediaProblem(); !problem.empty()) {
        ns::log::error(problem);
    }
    if (o.network.empty()) {
        o.network = "wifi"; // every host is on loopback, which is always reachable
    }
    return std::nullopt;
}

// The outside services (analytics, install ping, audience measurement, crash reports), the social callbacks and
// the location: the demo service's unless the configuration names servers of its own, then the file's entries.
void configureOutsideServices(const std::optional<AppConfiguration>& config, const std::string& demoBase) {
    // A deployment's platforms get its keys alone: none of the demo's dummies reaches their hosts.
    auto sharing = config && config->hasService ? std::make_shared<ShareConfiguration>()
                                                : ShareConfiguration::forDemoService(demoBase);
    if (config) {
        for (auto field : {&ShareConfiguration::sinaAppKey,         &ShareConfiguration::sinaAppSecret,
                           &ShareConfiguration::sinaRedirectURI,    &ShareConfiguration::renrenAppId,
                           &ShareConfiguration::renrenApiKey,       &ShareConfiguration::renrenSecretKey,
                           &ShareConfiguration::qqAppIdPad,         &ShareConfiguration::qqAppIdPhone,
                           &ShareConfiguration::tencentRedirectURI, &ShareConfiguration::weixinAppId,
                           &ShareConfiguration::pumoAppKey,         &ShareConfiguration::pumoAppSecret,
                           &ShareConfiguration::pumoApiBase,        &ShareConfiguration::pumoTokenURL,
                           &ShareConfiguration::pumoStorePage,      &ShareConfiguration::appStorePage,
                           &ShareConfiguration::downloadSite,       &ShareConfiguration::sinaHost,
                           &ShareConfiguration::tencentHost,        &ShareConfiguration::renrenHost}) {
            if (!(config->sharing.*field).empty()) {
                (*sharing).*field = config->sharing.*field;
            }
        }
    }
    ShareConfiguration::exchangeShared(sharing);
    // An upgrade the service offers without an address of its own goes to the app's configured page, from the launch
    // check's offer as from the about page.
    NQCheckAppStatusProcess::setAppStorePage(sharing->appStorePage);
    BulletinView::Settings about = BulletinView::settings();
    about.storePage = sharing->appStorePage;
    BulletinView::setSettings(about);
    auto hosts = std::make_shared<sdk::SocialHosts>();
    hosts->sina = sharing->sinaHost;
    hosts->tencent = sharing->tencentHost;
    hosts->renren = sharing->renrenHost;
    sdk::SocialHosts::exchangeShared(hosts);
    auto outside = AppConfiguration::forDemoService(demoBase).outside;
    if (config && config->hasService) {
        outside = {};
    }
    if (config) {
        const auto& o = config->outside;
        for (auto [from, to] : {std::pair{&o.analyticsKey, &outside.analyticsKey},
                                std::pair{&o.installPingHost, &outside.installPingHost},
                                std::pair{&o.audienceMeasurementKey, &outside.audienceMeasurementKey},
                                std::pair{&o.crashReportingKey, &outside.crashReportingKey},
                                std::pair{&o.usageAnalyticsKey, &outside.usageAnalyticsKey}}) {
            if (!from->empty()) {
                *to = *from;
            }
        }
        WeiboSharedEngine::sharedWeiboSharedEngine()->setCallbackSchemes(config->callbackSchemes);
        MyQiroViewController::Settings store;
        store.storeHost = config->storeHost;
        store.appId = config->storeAppId;
        MyQiroViewController::setSettings(store);
    }
    QiroZazeClientAppDelegate::setOutsideServices(outside);
    if (config && config->location) {
        auto location = sdk::LocationSettings::shared();
        location->servicesEnabled = config->location->servicesEnabled;
        location->position = config->location->position;
    }
}

// The ad platform's hosts and check table: the demo's ad server, statistics collector and trackers, under what the
// configuration names (with "service" it names them all).
void configureAdPlatform(const std::optional<AppConfiguration>& config, const std::string& demoBase) {
    VHMAdServers servers;
    if (!demoBase.empty()) {
        servers = {demoBase + "/zot/",    demoBase + "/zot/", demoBase + "/zot/va/",
                   demoBase + "/zot/va/", "http://cdn.",      "admaster.com.cn"};
    }
    if (config) {
        servers = config->ads.over(servers);
        if (config->ads.checkTable) {
            VHMZotTrackingVerifyUtil::setCheckTable(*config->ads.checkTable);
        }
    }
    VHMDebugManager::setServers(servers);
}

// The platform's network, pictures, web pages and cookies, then the app's hooks.
void installPlatform(const Options& o) {
    if (auto system = std::dynamic_pointer_cast<net::SystemReachability>(net::ReachabilitySource::shared())) {
        system->setNetworkFromText(o.network);
    }
    ui::RemoteImageSource::exchangeShared(net::ImageDownloader::shared());
    net::WebViewLoader::install();
    net::HTTPCookieStorage::shared()->setPersistentFile(ns::Sandbox::shared()->library() + "/Cookies.json");
    installAppHooks();
}

} // namespace

int main(int argc, char** argv) {
    // Everything the app writes (tokens, device ids, pending statistics, the database) is the user's alone.
    ::umask(077);
    if (!ns::log::applyEnvironment()) {
        ns::log::warning("QIRO_LOG names no level (error, warning, info or debug); it is ignored");
    }
    Options options;
    if (Exit exit = parseOptions(argc, argv, options)) {
        return *exit;
    }
    // The libraries' own messages (ALSA, SDL) go through the app's log from here on; FFmpeg's from its first call.
    media::routeLibraryLogs();
    std::optional<AppConfiguration> config;
    if (Exit exit = loadConfiguration(options, config)) {
        return *exit;
    }
    if (!options.headless) {
        if (std::string missing = missingDisplay(); !missing.empty()) {
            ns::log::error(missing + "; use --headless or --script to run without a window");
            return 1;
        }
    }
    if (Exit exit = prepareDataFolder(options)) {
        return *exit;
    }

    std::unique_ptr<demo::DemoService> demoService;
    std::unique_ptr<demo::TvPeer> demoTv;
    if (!config || !config->hasService) {
        if (Exit exit = startDemoService(options, demoService, demoTv)) {
            return *exit;
        }
    }
    const std::string demoBase = demoService ? demoService->baseURL() : std::string();
    std::string error;
    auto service = (config ? *config : AppConfiguration()).makeServiceConfiguration(demoBase, &error);
    if (!service || (config && !config->hasEveryServerKey(&error))) {
        ns::log::error(options.configPath + ": " + error);
        return 2;
    }
    if (demoTv && demoTv->port() != 0) {
        service->setMultiScreenLinkPort(demoTv->port());
    }
    ServiceConfiguration::exchangeShared(service);
    configureOutsideServices(config, demoBase);
    configureAdPlatform(config, demoBase);
    installPlatform(options);

    // Pushes on this machine arrive through a socket in the data folder (see NQPushChannel).
    std::string pushError;
    auto pushChannel = NQPushChannel::listen(NQPushChannel::defaultSocketPath(), &pushError);
    if (!pushChannel) {
        ns::log::warning("no push channel: " + pushError);
    }
    if (!demoService) {
        probeService(service->dynamicBase(0));
    }

    const int status = options.headless ? runHeadless(options.script, options.realClock, options.demoPage)
                                        : runWindow(options.demoPage, options.scale);
    // No transfer may still run (a TLS handshake) when the libraries' exit cleanup frees what it uses: neither the
    // transport's nor a web page's.
    net::Transport::shared()->stop();
    if (auto pages = std::dynamic_pointer_cast<net::WebViewLoader>(ui::WebLoader::shared())) {
        pages->stop();
    }
    net::cleanUpCurl();
    if (demoTv) {
        demoTv->stop();
    }
    if (demoService) {
        demoService->stop();
    }
    return status;
}
