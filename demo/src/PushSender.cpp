/*
 * Delivers a JSON text to a Unix socket, one connection per message, and offers the same over an
 * HTTP route guarded by a token. The route checks the token before it touches the socket, then
 * hands the request body on unparsed. Connecting and sending block the calling thread.
 */
#include "demo/src/PushSender.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace demo {

bool sendPush(const std::string& socketPath, const std::string& json, std::string* error) {
    auto fail = [error](std::string text) {
        if (error) {
            *error = std::move(text);
        }
        return false;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its ending zero must both fit: a sun_path of 108 bytes takes at most 107
    // characters.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return fail("socket path too long");
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Taken before close(), which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return fail(reason);
    }
    std::size_t sent = 0;
    while (sent < json.size()) {
        // send may take only a part, so the loop goes on from `sent`. MSG_NOSIGNAL makes a
        // vanished reader an error here, not a SIGPIPE that ends the process.
        const ssize_t n = ::send(fd, json.data() + sent, json.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return fail(reason);
        }
        sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

std::string pushTokenPath(const std::string& socketPath) {
    return socketPath + ".token";
}

void installPushSender(DemoService& service, std::string socketPath, std::string token) {
    service.addRoute("POST", "/demo/push", [socketPath, token](const Request& request, Response& response) {
        // Without the first test an empty token would match an empty header.
        if (token.empty() || request.header("X-Push-Token") != token) {
            response.setJSON(R"({"status":0,"msg":"the push token is missing or wrong"})", 403);
            return;
        }
        std::string error;
        if (sendPush(socketPath, request.body, &error)) {
            response.setJSON(R"({"status":1})");
        } else {
            response.setJSON(R"({"status":0,"msg":"the app is not listening"})", 502);
        }
    });
}

} // namespace demo
