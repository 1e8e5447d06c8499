/*
 * Checks how the demo service's command line becomes options and how start-up problems are put
 * into words. parseCommandLine fills the options and returns an empty string when the line is
 * fine, otherwise a message; folderProblem and portProblem follow the same convention. The folder
 * tests work on temporary directories and the port tests on real loopback sockets, so their
 * outcome depends on the rights of the user, and two of them skip themselves when those rights are
 * too wide.
 */
#include "demo/src/CommandLine.h"

#include "demo/src/DemoService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/support/TempFolder.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(DemoCommandLineTest, ReadsOptionsAndNamesWhatIsWrong) {
    struct Case {
        std::vector<const char*> arguments;
        std::string problem; // part of the message; "" when the line is fine
    };
    // Both ends of the port range are tried from each side: 0 and 65535 pass, -1 and 65536 do not.
    // "80x" must be refused as a whole and not read as 80.
    const Case cases[] = {
        {{"--port", "8080", "--rate", "1000", "--media", "/m", "--fixtures", "/f"}, ""},
        {{"--port", "0"}, ""},
        {{"--port", "65535"}, ""},
        {{"--port", "65536"}, "bad port \"65536\": give a number from 0 to 65535"},
        {{"--port", "-1"}, "bad port \"-1\""},
        {{"--port", "80x"}, "bad port \"80x\""},
        {{"--port", ""}, "bad port \"\""},
        {{"--port"}, "--port needs a value"},
        {{"--rate", "fast"}, "bad rate \"fast\""},
        {{"--media", ""}, "--media needs a folder"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--address", "127.0.0.7", "--log-requests"}, ""},
        {{"--address", "10.0.0.7"}, "bad address \"10.0.0.7\": give a loopback address"},
        {{"--address", "127.0.0"}, "bad address"},
    };
    for (const auto& c : cases) {
        // The parser expects the program name in front, as in main, so a row with two arguments is
        // passed with a count of 3.
        std::vector<const char*> argv = {"qiro-demo-service"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        demo::CommandLine options;
        const std::string problem = demo::parseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
        const std::string line = c.arguments.empty() ? "" : c.arguments[0];
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "") << line;
        } else {
            // A search and not an equality, because several rows give only the start of the
            // message.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << line << ": " << problem;
        }
    }
    const char* full[] = {"qiro-demo-service", "--port", "8080", "--rate", "1000", "--media", "/m", "--fixtures", "/f"};
    demo::CommandLine options;
    ASSERT_EQ(demo::parseCommandLine(9, full, options), "");
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.bytesPerSecond, 1000u);
    EXPECT_EQ(options.mediaDirectory, "/m");
    EXPECT_EQ(options.fixturesDirectory, "/f");
    EXPECT_EQ(options.address, "127.0.0.1");
    EXPECT_FALSE(options.logRequests);
    // This line is parsed into the options already filled above, so only the two values it sets
    // are checked.
    const char* own[] = {"qiro-demo-service", "--log-requests", "--address", "127.0.0.9"};
    ASSERT_EQ(demo::parseCommandLine(4, own, options), "");
    EXPECT_EQ(options.address, "127.0.0.9");
    EXPECT_TRUE(options.logRequests);
    // Help takes precedence: the bad port behind it would be reported as a problem if it were
    // still judged.
    const char* help[] = {"qiro-demo-service", "--help", "--port", "nope"};
    demo::CommandLine asked;
    EXPECT_EQ(demo::parseCommandLine(4, help, asked), "");
    EXPECT_TRUE(asked.help);
}

TEST(DemoCommandLineTest, FoldersMustExistAndBeFolders) {
    testsupport::TempFolder folder;
    std::ofstream(folder / "file.json") << "{}";
    EXPECT_EQ(demo::folderProblem(folder.path(), "media"), "");
    EXPECT_EQ(demo::folderProblem(demo::DemoService::defaultFixturesDirectory(), "fixtures"), "");
    EXPECT_EQ(demo::folderProblem(folder / "missing", "media"),
              "the media folder " + folder / "missing" + " does not exist");
    EXPECT_EQ(demo::folderProblem(folder / "file.json", "fixtures"),
              "the fixtures folder " + folder / "file.json" + " is not a folder");
    // Here the path runs through a regular file, which is a different failure from a missing
    // entry. rfind with position 0 returns 0 only when the message starts with the given text.
    EXPECT_EQ(demo::folderProblem(folder / "file.json/below", "media").rfind("cannot reach the media folder ", 0), 0u);
}

// An installed app has the demo's folders beside its resources; without them (runs from the tree) the tree's.
TEST(DemoCommandLineTest, DefaultFoldersAreTheInstalledOnesWhenThere) {
    testsupport::TempFolder resources;
    // Taken before the bundle is replaced, to have the fallback values to compare with.
    const std::string inTree[] = {demo::DemoService::defaultMediaDirectory(),
                                  demo::DemoService::defaultFixturesDirectory()};
    // The new bundle's resources are still empty, so the defaults must not change yet. They change
    // once the folders exist, which means each call has to look again and may not keep an earlier
    // result.
    ns::ScopedOverride<ns::Bundle> bundle(std::make_shared<ns::Bundle>(resources.path()));
    EXPECT_EQ(demo::DemoService::defaultMediaDirectory(), inTree[0]);
    EXPECT_EQ(demo::DemoService::defaultFixturesDirectory(), inTree[1]);
    std::filesystem::create_directories(resources / "demo/media");
    std::filesystem::create_directories(resources / "demo/fixtures");
    EXPECT_EQ(demo::DemoService::defaultMediaDirectory(), resources / "demo/media");
    EXPECT_EQ(demo::DemoService::defaultFixturesDirectory(), resources / "demo/fixtures");
}

TEST(DemoCommandLineTest, UnreadableFolderIsNamed) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    testsupport::TempFolder folder;
    const std::string locked = folder / "locked";
    // Mode 0 takes all access away, even from the owner. The chmod at the end gives it back before
    // the temporary folder goes out of scope.
    ASSERT_EQ(::mkdir(locked.c_str(), 0), 0);
    EXPECT_EQ(demo::folderProblem(locked, "media"), "cannot read the media folder " + locked + ": Permission denied");
    ::chmod(locked.c_str(), 0700);
}

TEST(DemoCommandLineTest, PortInUseIsExplained) {
    // Another program holds a port: the service cannot start there and the reason names it.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port in this structure lets the system pick a free one; getsockname then reads
    // back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof(address);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    demo::DemoService service;
    EXPECT_FALSE(service.start(port));
    const std::string problem = demo::portProblem(port);
    EXPECT_EQ(problem.rfind("port " + std::to_string(port) + " is in use: another program listens on 127.0.0.1:", 0),
              0u)
        << problem;
    ::close(holder);

    // Once free (the closed listener leaves nothing behind), the same port is usable.
    EXPECT_EQ(demo::portProblem(port), "");
    ASSERT_TRUE(service.start(port));
    EXPECT_EQ(service.port(), port);
}

TEST(DemoCommandLineTest, PrivilegedPortIsExplained) {
    std::ifstream start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    // If the setting cannot be opened, the extraction leaves this value alone and the usual limit
    // of 1024 applies.
    int firstFree = 1024;
    start >> firstFree;
    if (::geteuid() == 0 || firstFree <= 1) {
        GTEST_SKIP() << "this process may listen on every port";
    }
    EXPECT_EQ(demo::portProblem(1), "no permission to listen on 127.0.0.1:1: ports below 1024 need privileges "
                                    "(pick one above 1023)");
}

} // namespace
