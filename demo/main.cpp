// qiro-demo-service: the demo service as its own process, on 127.0.0.1 until SIGINT or SIGTERM.

#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "demo/src/PosterRoutes.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage(std::FILE* to) {
    std::fprintf(to, "usage: qiro-demo-service [--port N] [--media DIR] [--fixtures DIR] [--rate BYTES_PER_SECOND]\n"
                     "  --port N     port on 127.0.0.1 (default 0: a free port, printed at start)\n"
                     "  --media DIR  folder served under /media/ (default: the media made at build time)\n"
                     "  --fixtures DIR  folder of JSON fixtures served under /fixtures/\n"
                     "  --rate N     cap every connection at N bytes per second\n");
}

bool parseNumber(const char* text, long long max, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= max;
}

} // namespace

int main(int argc, char** argv) {
    long long port = 0;
    long long rate = 0;
    std::string media = demo::DemoService::defaultMediaDirectory();
    std::string fixtures = demo::DemoService::defaultFixturesDirectory();
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--port" && parseNumber(value, 65535, port)) {
            continue;
        }
        if (option == "--rate" && parseNumber(value, 1LL << 40, rate)) {
            continue;
        }
        if (option == "--media") {
            media = value;
            continue;
        }
        if (option == "--fixtures") {
            fixtures = value;
            continue;
        }
        std::fprintf(stderr, "qiro-demo-service: bad option %s %s\n", option.c_str(), value);
        usage(stderr);
        return 2;
    }

    // Signals are taken with sigwait on this thread; the service's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    demo::DemoService service(media, fixtures);
    service.setRateLimit(static_cast<uint64_t>(rate));
    demo::addModuleRoutes(service, NQRequestURLManager::getUrlModuleByPairs);
    demo::PosterRoutes::install(service);
    auto demoConfig = ServiceConfiguration::forDemoService("");
    demo::PlayRoutes::install(
        service, {demoConfig->salt("streamFile"), demoConfig->salt("liveStream"), demoConfig->salt("voucher")});
    if (!service.start(static_cast<int>(port))) {
        std::fprintf(stderr, "qiro-demo-service: cannot listen on 127.0.0.1:%lld\n", port);
        return 1;
    }
    std::printf("qiro-demo-service listening on %s\n", service.baseURL().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    service.stop();
    return 0;
}
