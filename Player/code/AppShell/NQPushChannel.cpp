/*
 * Accepts one client at a time on a Unix socket, reads its message to the end of the stream,
 * parses it on the listener thread and passes the result to the main loop through a one-place
 * mailbox. The eventfd is the stop signal: both the accept loop and a read in progress poll it
 * beside their own descriptor, so destruction never waits for a client. The mailbox is shared with
 * the posted task and is the only message state both threads touch.
 */
#include "Player/code/AppShell/NQPushChannel.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/Application.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

std::string NQPushChannel::defaultSocketPath() {
    return ns::Sandbox::shared()->library() + "/" + kSocketFileName;
}

std::unique_ptr<NQPushChannel> NQPushChannel::listen(const std::string& path, std::string* error) {
    auto fail = [error](std::string text) -> std::unique_ptr<NQPushChannel> {
        if (error) {
            *error = std::move(text);
        }
        return nullptr;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must stay below the array's, because the copy below includes the terminating zero.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return fail("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    struct stat st {};
    // lstat judges a symbolic link as itself, so a link is refused here even if it points to a
    // socket. Only a real socket file is removed, which bind needs because it fails on an existing
    // path.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            return fail("not a socket: " + path);
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    // Mask 0177 takes everything but read and write for the owner: 0777 becomes 0600. The mask
    // belongs to the whole process, so it is put back right after bind.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 8) != 0) {
        // The reason is taken before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return fail(reason);
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return fail(reason);
    }
    std::unique_ptr<NQPushChannel> channel(new NQPushChannel(path, fd, wake));
    // The thread holds a plain pointer; this is sound because the destructor joins it before any
    // member goes away.
    channel->thread_ = std::thread([c = channel.get()] { c->run(); });
    return channel;
}

NQPushChannel::NQPushChannel(std::string path, int listenFd, int wakeFd)
    : path_(std::move(path)), listenFd_(listenFd), wakeFd_(wakeFd) {}

NQPushChannel::~NQPushChannel() {
    // The flag is set before the wake-up is written, so a thread woken by it finds the loop
    // condition already false. The eventfd is never read and therefore stays readable, which ends
    // the poll in readOne as well as the one in run. The descriptors are closed only after the
    // join, while nobody polls them.
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listenFd_);
    ::close(wakeFd_);
    ::unlink(path_.c_str());
}

void NQPushChannel::run() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                readOne(client);
                ::close(client);
            }
        }
    }
}

void NQPushChannel::readOne(int fd) {
    std::string bytes;
    char buffer[4096];
    // A sender that stalls or trickles cannot hold the channel: one deadline for the whole message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMessageDeadlineMs);
    while (!stopping_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        pollfd w{wakeFd_, POLLIN, 0};
        pollfd both[2] = {p, w};
        // Each wait gets only what is left of the deadline: after 1,500 ms of trickling, poll may
        // wait 500 ms more. Under one millisecond left rounds to 0 and counts as expired.
        const int ready = left.count() <= 0 ? 0 : ::poll(both, 2, static_cast<int>(left.count()));
        if (ready <= 0 || both[1].revents) {
            ns::log::warning("push channel: message not finished in time, dropped");
            return;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Checked after the append, so the buffer can pass the limit by at most one 4,096-byte
        // read. Exactly 8,192 bytes are still accepted.
        if (bytes.size() > kMaxMessageBytes) {
            ns::log::warning("push channel: message too long, dropped");
            return;
        }
    }
    auto payload = ns::JSONSerialization::parse(bytes);
    if (!payload || !payload->isDictionary()) {
        ns::log::warning("push channel: not a JSON object, dropped");
        return;
    }
    deliver(std::move(*payload));
}

void NQPushChannel::deliver(ns::Value payload) {
    {
        std::lock_guard lock(pending_->mutex);
        // A value still in the mailbox means a task is already posted. If A, B and C arrive before
        // the main loop turns, A posts the task, B and C overwrite the value, and the application
        // sees C alone.
        const bool posted = pending_->payload.has_value();
        pending_->payload = std::move(payload);
        if (posted) {
            return; // the delivery already on its way takes this one instead
        }
    }
    // The task owns a share of the mailbox instead of using the channel, so it may run after the
    // channel is destroyed.
    ns::dispatchAsyncMain([pending = pending_] {
        std::optional<ns::Value> newest;
        {
            std::lock_guard lock(pending->mutex);
            // Emptying the mailbox makes the next message post a new task. The application is
            // called after the lock is released, so the listener is not held up by its handling.
            newest.swap(pending->payload);
        }
        if (auto app = ui::Application::shared(); app && newest) {
            app->receiveRemoteNotification(*newest);
        }
    });
}
