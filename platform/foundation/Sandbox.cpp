#include "platform/foundation/Sandbox.h"

#include "platform/foundation/SharedInstance.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ns {

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return "/tmp";
}

} // namespace

Sandbox::Sandbox(std::string root) : root_(std::move(root)) {}

std::shared_ptr<Sandbox> Sandbox::shared() {
    return ns::sharedInstance<Sandbox>().get([] { return std::make_shared<Sandbox>(defaultRoot()); });
}

std::shared_ptr<Sandbox> Sandbox::exchangeShared(std::shared_ptr<Sandbox> replacement) {
    return ns::sharedInstance<Sandbox>().exchange(std::move(replacement));
}

std::string Sandbox::defaultRoot() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::string(xdg) + "/qiro";
    }
    return homeFolder() + "/.local/share/qiro";
}

std::string Sandbox::folder(const char* relative, unsigned mode) const {
    std::string path = root_ + "/" + relative;
    std::error_code ec;
    if (!fs::is_directory(root_, ec) && fs::create_directories(root_, ec)) {
        ::chmod(root_.c_str(), 0700); // the app's data is private to the user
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
    return folder("Documents", 0755);
}
std::string Sandbox::library() const {
    return folder("Library", 0700);
}
std::string Sandbox::caches() const {
    library();
    return folder("Library/Caches", 0700);
}
std::string Sandbox::applicationSupport() const {
    library();
    return folder("Library/Application Support", 0700);
}
std::string Sandbox::preferences() const {
    library();
    return folder("Library/Preferences", 0700);
}
std::string Sandbox::tmp() const {
    return folder("tmp", 0700);
}

} // namespace ns
