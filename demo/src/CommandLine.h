#pragma once

// The command line of qiro-demo-service and the checks it makes before serving: its folders and its port, each
// failing with one line that says what is wrong.

#include <cstdint>
#include <string>
#include <string_view>

namespace demo {

struct CommandLine {
    std::string address = "127.0.0.1"; // the loopback address both listen on
    int port = 0;                      // 0: a free port
    int tvPort = 0;                    // the demo television's link port; 0: a free port
    std::uint64_t bytesPerSecond = 0;  // 0: no rate cap
    std::string mediaDirectory;
    std::string fixturesDirectory;
    bool logRequests = false; // at the end, one line per request it was sent (method and path)
    bool help = false;
};

// Reads argv into `options` (whose folders start as the defaults); "" when fine, else what is wrong.
std::string parseCommandLine(int argc, const char* const* argv, CommandLine& options);

// "" when `path` is a folder this process can list; else why not, naming the folder by `role` ("media").
std::string folderProblem(const std::string& path, std::string_view role);

// Why 127.0.0.1:port cannot be listened on, found by binding it for a moment; "" when it can.
std::string portProblem(int port);

} // namespace demo
