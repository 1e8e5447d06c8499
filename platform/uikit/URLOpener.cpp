#include "platform/uikit/URLOpener.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // What the opener prints (and the browser it starts, which inherits its output) goes to the log, not the
    // terminal.
    int output[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (::pipe2(output, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    }
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output[1] >= 0) {
        ::close(output[1]);
    }
    if (error != 0) {
        if (output[0] >= 0) {
            ::close(output[0]);
        }
        ns::log::warning("cannot run " + program + " to open an address (" + std::strerror(error) + ")");
        return false;
    }
    if (output[0] >= 0) {
        // Read apart from the reaping: a browser started by the opener may hold the pipe open long after it ended.
        std::thread([fd = output[0], name = program] {
            std::string pending;
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n > 0) {
                    pending.append(buffer, static_cast<std::size_t>(n));
                }
                std::size_t end = 0;
                while ((end = pending.find('\n')) != std::string::npos || (n <= 0 && !pending.empty())) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end == std::string::npos ? pending.size() : end + 1);
                    if (!line.empty()) {
                        ns::log::info(name + ": " + line);
                    }
                }
                if (n <= 0) {
                    break;
                }
            }
            ::close(fd);
        }).detach();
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
