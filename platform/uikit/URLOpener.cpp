#include "platform/uikit/URLOpener.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace ui {

std::shared_ptr<URLOpener> URLOpener::shared() {
    return ns::sharedInstance<URLOpener>().get();
}

std::shared_ptr<URLOpener> URLOpener::exchangeShared(std::shared_ptr<URLOpener> replacement) {
    return ns::sharedInstance<URLOpener>().exchange(std::move(replacement));
}

bool URLOpener::openURL(const std::string& url) {
    if (url.empty() || program_.empty()) {
        return false;
    }
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); error != 0) {
        ns::log::warning("cannot run " + program + " to open an address (" + std::strerror(error) + ")");
        return false;
    }
    // The child is reaped off the main thread so a slow opener never blocks the interface.
    std::thread([pid, handler = exitHandler_] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (handler) {
            handler(code);
        }
    }).detach();
    return true;
}

} // namespace ui
