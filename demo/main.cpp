// qiro-demo-service: the demo service as its own process, on 127.0.0.1 until SIGINT or SIGTERM.

#include "demo/src/ClientRoutes.h"
#include "demo/src/CommandLine.h"
#include "demo/src/DemoService.h"
#include "demo/src/SocialRoutes.h"
#include "demo/src/TvPeer.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

namespace {

void usage(std::FILE* to) {
    std::fprintf(to, "usage: qiro-demo-service [--port N] [--tv-port N] [--media DIR] [--fixtures DIR]\n"
                     "                         [--rate BYTES_PER_SECOND] [--address 127.X.Y.Z]\n"
                     "  --port N     port on 127.0.0.1 (default 0: a free port, printed at start)\n"
                     "  --address A  listen on the loopback address A instead of 127.0.0.1 (both ports)\n"
                     "  --log-requests  print each request's method and path when stopped\n"
                     "  --tv-port N  the demo television's multi-screen link port (default 0: a free port, printed)\n"
                     "  --media DIR  folder served under /media/ (default: the media made at build time)\n"
                     "  --fixtures DIR  folder of JSON fixtures served under /fixtures/\n"
                     "  --rate N     cap every connection at N bytes per second\n");
}

} // namespace

// Returns 2 for a bad command line, 1 when a folder or a port cannot be used, and 0 after --help
// or a normal stop by signal.
int main(int argc, char** argv) {
    demo::CommandLine options;
    // The defaults go in before parsing, so an option on the command line replaces them and an
    // absent one leaves them standing.
    options.mediaDirectory = demo::DemoService::defaultMediaDirectory();
    options.fixturesDirectory = demo::DemoService::defaultFixturesDirectory();
    // The helpers here report trouble as text, and an empty string means success.
    if (std::string problem = demo::parseCommandLine(argc, argv, options); !problem.empty()) {
        std::fprintf(stderr, "qiro-demo-service: %s (see --help)\n", problem.c_str());
        return 2;
    }
    if (options.help) {
        usage(stdout);
        return 0;
    }
    // Both folders are checked before any port is opened, so a wrong path ends the program with
    // its own message.
    for (const auto& [folder, role] :
         {std::pair{options.mediaDirectory, "media"}, std::pair{options.fixturesDirectory, "fixtures"}}) {
        if (std::string problem = demo::folderProblem(folder, role); !problem.empty()) {
            std::fprintf(stderr, "qiro-demo-service: %s\n", problem.c_str());
            return 1;
        }
    }

    // Signals are taken with sigwait on this thread; the service's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to come before the service and the television start. A thread started with the
    // signals unblocked could receive SIGINT itself, and the default action would end the process
    // without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    demo::DemoService service(options.mediaDirectory, options.fixturesDirectory);
    service.setRateLimit(options.bytesPerSecond);
    service.setAddress(options.address);
    // The salts are looked up in the configuration class under service/ instead of being repeated
    // here. They are passed by position, so their order must match what installClientRoutes
    // expects.
    auto demoConfig = ServiceConfiguration::forDemoService("");
    demo::installClientRoutes(service, NQRequestURLManager::getUrlModuleByPairs,
                              {demoConfig->salt("streamFile"), demoConfig->salt("liveStream"),
                               demoConfig->salt("voucher"), demoConfig->salt("feedback"), demoConfig->salt("logUpload"),
                               demoConfig->salt("loginSign")},
                              [](const std::string& line) {
                                  std::printf("demo accounts: %s\n", line.c_str());
                                  // Flushed after each line because stdout is block-buffered when
                                  // it goes to a pipe or a file, and the line would otherwise
                                  // appear much later. The other callbacks do the same.
                                  std::fflush(stdout);
                              });
    // The social platforms print what they are sent.
    demo::SocialRoutes::install(service, [](const std::string& line) {
        std::printf("demo platforms: %s\n", line.c_str());
        std::fflush(stdout);
    });
    // The demo television prints what it is asked to play or download.
    demo::TvPeer tv(options.fixturesDirectory, [](const std::string& line) {
        std::printf("demo TV: %s\n", line.c_str());
        std::fflush(stdout);
    });
    // Like the other routes, the television's are added to the service before it starts to listen.
    tv.installRoutes(service);
    if (!service.start(options.port)) {
        std::string problem = options.address == "127.0.0.1" ? demo::portProblem(options.port) : std::string();
        if (problem.empty()) {
            problem = "cannot listen on " + options.address + ":" + std::to_string(options.port);
        }
        std::fprintf(stderr, "qiro-demo-service: %s\n", problem.c_str());
        return 1;
    }
    if (!tv.start(options.tvPort, options.address)) {
        std::fprintf(stderr, "qiro-demo-service: the demo television cannot listen on %s:%d\n", options.address.c_str(),
                     options.tvPort);
        return 1;
    }
    // Printed only once both listen, because with port 0 the real numbers are not known earlier.
    // Anything that starts this process can wait for these lines.
    std::printf("qiro-demo-service listening on %s\n", service.baseURL().c_str());
    std::printf("demo TV listening on %s:%d (the multi-screen link port)\n", options.address.c_str(), tv.port());
    std::fflush(stdout);
    int received = 0;
    // The main thread sleeps here while the service works. Which of the two signals came makes no
    // difference, so the number is not looked at.
    sigwait(&signals, &received);
    tv.stop();
    service.stop();
    // The requests are written out together after the stop, not as they arrive, so they do not mix
    // with the callbacks' lines.
    if (options.logRequests) {
        for (const auto& request : service.requestLog()) {
            std::printf("demo request: %s %s\n", request.method.c_str(), request.path.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
