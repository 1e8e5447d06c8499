/*
 * Turns environment variables into root folders and creates each app folder when its path is asked
 * for. The shared instance gets three roots from xdgRoots(), while a single-root one leaves
 * config_ and cache_ empty, which is what the accessors branch on. They all end in folder(), which
 * looks at the disk on each call, so a folder deleted meanwhile is made again.
 */
#include "platform/foundation/Sandbox.h"

#include "platform/foundation/SharedInstance.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace ns {

namespace {

std::string homeFolder() {
    // An empty HOME counts as unset, or paths would start at the file system root.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return "/tmp";
}

// An absolute $variable, else $HOME/fallback (XDG: a relative value is invalid and ignored).
std::string xdgFolder(const char* variable, const char* fallback) {
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
        return xdg;
    }
    return homeFolder() + "/" + fallback;
}

} // namespace

Sandbox::Sandbox(std::string root) : root_(std::move(root)) {}

Sandbox::Sandbox(Roots roots)
    : root_(std::move(roots.data)), config_(std::move(roots.config)), cache_(std::move(roots.cache)) {}

std::shared_ptr<Sandbox> Sandbox::shared() {
    return ns::sharedInstance<Sandbox>().get([] { return std::make_shared<Sandbox>(xdgRoots()); });
}

Sandbox::Roots Sandbox::xdgRoots() {
    return {defaultRoot(), xdgFolder("XDG_CONFIG_HOME", ".config") + "/qiro",
            xdgFolder("XDG_CACHE_HOME", ".cache") + "/qiro"};
}

std::vector<std::string> Sandbox::roots() const {
    std::vector<std::string> all{root_};
    // Empty ones belong to the single-root layout, where their folders already lie below root_.
    for (const auto* other : {&config_, &cache_}) {
        if (!other->empty()) {
            all.push_back(*other);
        }
    }
    return all;
}

std::shared_ptr<Sandbox> Sandbox::exchangeShared(std::shared_ptr<Sandbox> replacement) {
    return ns::sharedInstance<Sandbox>().exchange(std::move(replacement));
}

std::string Sandbox::defaultRoot() {
    return xdgFolder("XDG_DATA_HOME", ".local/share") + "/qiro";
}

std::string Sandbox::folder(const std::string& base, const char* relative, unsigned mode) const {
    // An empty relative part means the base itself, without a trailing slash.
    std::string path = *relative ? base + "/" + relative : base;
    std::error_code ec;
    // create_directories answers true only when it made something, so an existing folder keeps the
    // permissions it has.
    if (!fs::is_directory(base, ec) && fs::create_directories(base, ec)) {
        ::chmod(base.c_str(), 0700); // the app's data is private to the user
    }
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (!ec) {
            ::chmod(path.c_str(), static_cast<mode_t>(mode));
        }
    }
    return path;
}

std::string Sandbox::documents() const {
    return folder(root_, "Documents", 0700);
}
std::string Sandbox::library() const {
    return folder(root_, "Library", 0700);
}
std::string Sandbox::caches() const {
    if (!cache_.empty()) {
        return folder(cache_, "", 0700);
    }
    // Library is made first to get its own 0700; as a mere missing parent it would be created with
    // default permissions.
    library();
    return folder(root_, "Library/Caches", 0700);
}
std::string Sandbox::applicationSupport() const {
    library();
    return folder(root_, "Library/Application Support", 0700);
}
std::string Sandbox::preferences() const {
    if (!config_.empty()) {
        return folder(config_, "Preferences", 0700);
    }
    library();
    return folder(root_, "Library/Preferences", 0700);
}
std::string Sandbox::tmp() const {
    return folder(root_, "tmp", 0700);
}

} // namespace ns
