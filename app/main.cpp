#include <cstdio>
#include <cstring>
#include <string>

#include "qiro/BundleInfo.h"

namespace {

const char* kUsage = "usage: qiro [options]\n"
                     "\n"
                     "The tablet client of the video service, as a 1024 x 768 window or headless.\n"
                     "\n"
                     "options:\n"
                     "  --version         print the version and exit\n"
                     "  --help            print this help and exit\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("qiro %s (%s)\n", QIRO_SHORT_VERSION, QIRO_BUNDLE_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "qiro: unknown option %s\n%s", argv[i], kUsage);
        return 2;
    }
    std::fputs(kUsage, stdout);
    return 0;
}
