// Linked into every test executable: run directly (as the README says) or by ctest, a test process gets the
// same environment: the pinned fonts and resources, headless SDL, C numerics, leak checks (and, in the
// ThreadSanitizer build, race reports) with the system libraries' own suppressed, and a data folder of its own (XDG
// data, config and cache homes in a fresh temporary folder, removed at exit), so no test reads or writes the user's
// ~/.local/share/qiro. Pictures of drawings come from the artwork this build rendered (build/<preset>/artwork,
// compiled in), as for the app run from its build tree: the same pixels as rendering them, read faster;
// QIRO_ARTWORK= (empty) renders them instead.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" const char* __asan_default_options() {
    return "abort_on_error=0:detect_leaks=" QIRO_TEST_DETECT_LEAKS;
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0:suppressions=" QIRO_TEST_LSAN_SUPPRESSIONS;
}

extern "C" const char* __tsan_default_options() {
    return "suppressions=" QIRO_TEST_SOURCE_DIR "/tests/support/tsan.supp";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace {

struct TestEnvironment {
    std::string folder;

    TestEnvironment() {
        // Values given from outside (ctest, a developer's shell) win.
        ::setenv("FONTCONFIG_FILE", QIRO_TEST_SOURCE_DIR "/resources/fonts.conf", 0);
        ::setenv("QIRO_RESOURCES", QIRO_TEST_SOURCE_DIR "/resources", 0);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("LC_NUMERIC", "C", 1);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qiro-tests-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data())) {
            folder = made;
            ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        }
    }
    ~TestEnvironment() {
        if (folder.empty()) {
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Made before main, so before any test or shared instance reads the environment.
TestEnvironment environment;

} // namespace
