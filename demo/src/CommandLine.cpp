/*
 * Turns argv into a CommandLine and checks the folders and the port ahead of serving. The
 * functions here report failure by returning the message as text, with an empty string for
 * success, so a caller prints the result as it is. parseCommandLine looks only at syntax and
 * ranges. folderProblem and portProblem then ask the system itself, by opening the folder or
 * binding the port for a moment, and turn errno into words.
 */
#include "demo/src/CommandLine.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace demo {

namespace {

// Accepts a whole decimal number from 0 to max. errno is cleared first because strtoll sets it
// only on overflow; end tells an empty text (end == text) from trailing characters: "80x" stops at
// x and is refused.
bool parseNumber(const char* text, long long max, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= max;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

std::string parseCommandLine(int argc, const char* const* argv, CommandLine& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return {};
        }
        if (option == "--log-requests") {
            options.logRequests = true;
            continue;
        }
        // Checked before the value is looked for, so an unknown option in last place is reported
        // as unknown and not as lacking a value.
        if (option != "--port" && option != "--tv-port" && option != "--rate" && option != "--media" &&
            option != "--fixtures" && option != "--address") {
            return "unknown option " + std::string(option);
        }
        if (i + 1 >= argc) {
            return std::string(option) + " needs a value";
        }
        // Consumes the value too, so the loop does not read it as an option.
        const char* value = argv[++i];
        long long number = 0;
        if (option == "--port") {
            if (!parseNumber(value, 65535, number)) {
                return "bad port " + quoted(value) + ": give a number from 0 to 65535 (0 picks a free port)";
            }
            options.port = static_cast<int>(number);
        } else if (option == "--tv-port") {
            if (!parseNumber(value, 65535, number)) {
                return "bad TV port " + quoted(value) + ": give a number from 0 to 65535 (0 picks a free port)";
            }
            options.tvPort = static_cast<int>(number);
        } else if (option == "--address") {
            in_addr parsed{};
            if (::inet_pton(AF_INET, value, &parsed) != 1 || (ntohl(parsed.s_addr) >> 24) != 127) {
                return "bad address " + quoted(value) + ": give a loopback address 127.x.y.z";
            }
            options.address = value;
        } else if (option == "--rate") {
            if (!parseNumber(value, 1LL << 40, number)) {
                return "bad rate " + quoted(value) + ": give bytes per second as a whole number (0: no cap)";
            }
            options.bytesPerSecond = static_cast<std::uint64_t>(number);
        } else if (*value == '\0') {
            return std::string(option) + " needs a folder";
        } else if (option == "--media") {
            options.mediaDirectory = value;
        } else {
            options.fixturesDirectory = value;
        }
    }
    return {};
}

std::string folderProblem(const std::string& path, std::string_view role) {
    const std::string name = "the " + std::string(role) + " folder " + path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Copied at once, since building the message may itself change errno.
        const int error = errno;
        return error == ENOENT ? name + " does not exist" : "cannot reach " + name + ": " + std::strerror(error);
    }
    if (!S_ISDIR(info.st_mode)) {
        return name + " is not a folder";
    }
    DIR* directory = ::opendir(path.c_str());
    // Listing the folder takes read permission, and reaching files inside it takes search
    // permission, which opendir alone does not prove.
    if (directory == nullptr || ::access(path.c_str(), R_OK | X_OK) != 0) {
        const int error = errno;
        if (directory != nullptr) {
            ::closedir(directory);
        }
        return "cannot read " + name + ": " + std::strerror(error);
    }
    ::closedir(directory);
    return {};
}

std::string portProblem(int port) {
    const std::string where = "127.0.0.1:" + std::to_string(port);
    // Must come before the cast to uint16_t below, which would turn 65536 into 0 and test a free
    // port instead.
    if (port < 0 || port > 65535) {
        return "bad port " + std::to_string(port) + ": give a number from 0 to 65535";
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "cannot open a socket: " + std::string(std::strerror(errno));
    }
    // As the server binds: an address still in TIME_WAIT is usable.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int error = 0;
    // listen is part of the test: on Linux, SO_REUSEADDR can let two sockets bind one port while
    // neither listens, and the clash then shows only here.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 1) != 0) {
        error = errno;
    }
    ::close(fd);
    switch (error) {
    case 0:
        return {};
    case EADDRINUSE:
        return "port " + std::to_string(port) + " is in use: another program listens on " + where +
               " (pick another with --port, or --port 0 for a free one)";
    case EACCES:
    case EPERM:
        return "no permission to listen on " + where + ": ports below 1024 need privileges (pick one above 1023)";
    default:
        return "cannot listen on " + where + ": " + std::strerror(error);
    }
}

} // namespace demo
