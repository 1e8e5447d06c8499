// A download killed (SIGKILL) at random moments and started again each time: the file that finally finishes is
// the served file byte for byte, no row is ever finished early, and after every kill each stored range count is
// backed by the served bytes in the file. The download runs in a child process (this test executable, asked to
// run DownloadKillChild.Run) against the parent's demo service; the parent reads the row and the file between
// the kills.

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "service/ServiceConfiguration.h"
#include "tests/DownloadManager/DownloadTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace downloadtest;
using Cmd = NQDownloadCommand;

constexpr const char* kHomeVariable = "QIRO_DOWNLOAD_CHILD_HOME";
constexpr const char* kServiceVariable = "QIRO_DOWNLOAD_CHILD_SERVICE";
constexpr const char* kVid = "200003";
// Left in the sandbox by a child that ran its download to the end: a child whose GoogleTest selected no case
// exits 0 too.
constexpr const char* kRanMarker = "download-child-ran";

// The child: runs the row's download to its end in the sandbox and against the service the parent named.
TEST(DownloadKillChild, Run) {
    const char* home = std::getenv(kHomeVariable);
    const char* base = std::getenv(kServiceVariable);
    if (home == nullptr || base == nullptr) {
        GTEST_SKIP() << "run by DownloadKillTest only";
    }
    ns::ScopedOverride<ns::Sandbox> sandbox(std::make_shared<ns::Sandbox>(home));
    ns::ScopedOverride<ServiceConfiguration> config(ServiceConfiguration::forDemoService(base));
    ns::ScopedOverride<net::ReachabilitySource> reachability(std::make_shared<net::FakeReachability>());
    auto previousClock = NQServerClock::exchangeShared(std::make_shared<NQServerClock>());
    NQServerClock::shared()->updateTmServer(realNow());
    auto task = taskForRow(kVid);
    ASSERT_TRUE(task);
    task->validateBeforeDownload();
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return task->hasEnded(); }, 120));
    EXPECT_EQ(Cmd::searchByVID(kVid)->download_status, Cmd::kStatusFinished);
    task.reset();
    SqlDBHelper::close();
    NQServerClock::exchangeShared(previousClock);
    std::ofstream(std::string(home) + "/" + kRanMarker) << "ran";
}

class DownloadKillTest : public DownloadTest {
protected:
    pid_t spawnChild() {
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            // Not GoogleTest's: a sharded run's GTEST_SHARD_INDEX would leave the child's one case to shard 0,
            // and a child of any other shard would run nothing and exit 0; GTEST_OUTPUT would overwrite the
            // parent's report.
            if (std::string_view(*e).starts_with("GTEST_")) {
                continue;
            }
            variables.emplace_back(*e);
        }
        variables.push_back(std::string(kHomeVariable) + "=" + sandbox.root());
        variables.push_back(std::string(kServiceVariable) + "=" + service.baseURL());
        std::vector<char*> envp;
        for (auto& v : variables) {
            envp.push_back(v.data());
        }
        envp.push_back(nullptr);
        std::string self(4096, '\0');
        self.resize(std::size_t(std::max<ssize_t>(0, ::readlink("/proc/self/exe", self.data(), self.size()))));
        std::string filter = "--gtest_filter=DownloadKillChild.Run";
        std::vector<char*> argv = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static bool finished() {
        const auto row = Cmd::searchByVID(kVid);
        const bool done = row && row->download_status == Cmd::kStatusFinished;
        SqlDBHelper::close();
        return done;
    }
    static int waitChild(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // After a stop: a finished row has the whole file, and every stored count is backed by served bytes.
    void checkRowAgainstFile(const std::string& served, bool& partial) {
        SqlDBHelper::close(); // read what the child wrote
        const auto row = Cmd::searchByVID(kVid);
        ASSERT_TRUE(row);
        const std::string file = readFile(FileManager::appMovieFullFilePath(row->locale_file_path)).value_or("");
        if (row->download_status == Cmd::kStatusFinished) {
            EXPECT_TRUE(file == served) << "finished before every byte was there";
            return;
        }
        const std::int64_t size = std::int64_t(served.size()), third = size / 3;
        const std::string counts[3] = {row->download_size0, row->download_size1, row->download_size2};
        for (int i = 0; i < 3; ++i) {
            const std::int64_t count = ns::integerValue(counts[i]);
            const std::int64_t length = i < 2 ? third : size - 2 * third;
            ASSERT_LE(count, length);
            partial = partial || (count > 0 && count < length);
            if (count == 0) {
                continue;
            }
            const auto first = std::size_t(third * i);
            ASSERT_GE(file.size(), first + std::size_t(count)) << "range " << i << " counted past the file's end";
            EXPECT_TRUE(file.compare(first, std::size_t(count), served, first, std::size_t(count)) == 0)
                << "range " << i << " counted bytes that are not on disk";
        }
    }
};

TEST_F(DownloadKillTest, KilledAtRandomMomentsTheDownloadStillFinishesByteIdentical) {
    constexpr std::size_t kSize = 6000000;
    // Shared with the route, which the service may still run while the test ends.
    const auto bytes = std::make_shared<const std::string>(demo::DemoService::generatedBytes(0, kSize));
    const std::string& served = *bytes;
    // Every start resolves the row through the stream-file answer and its dispatch to this address, which serves
    // generated bytes large enough that kills land inside the ranges.
    // The route counts the bytes it hands out, so each kill is taken at a point of the transfer, whatever the
    // machine's speed.
    const std::string path = "/media/clip_640x360.mp4";
    const auto handedOut = std::make_shared<std::atomic<std::size_t>>(0);
    service.addRoute("GET", "/media/clip_640x360\\.mp4",
                     [bytes, handedOut](const demo::Request&, demo::Response& response) {
                         response.setStream(bytes->size(), [bytes, handedOut](std::uint64_t offset, std::size_t size) {
                             *handedOut += size;
                             return bytes->substr(std::size_t(offset), size);
                         });
                         response.contentType = "video/mp4";
                         response.acceptsRanges = true;
                     });
    service.setRateLimit(500000); // about four seconds for the three ranges
    ASSERT_TRUE(queueRow(kVid, "m200003_1.mp4", "m200003", "100003"));
    SqlDBHelper::close();

    std::mt19937 random(std::random_device{}());
    // Each start is killed once the route has handed out this many more bytes (of the three ranges together): at
    // this rate a second or more of the transfer, since counts are stored at most once a second, and less than half
    // the file, so at least two kills come before the end.
    std::uniform_int_distribution<std::size_t> moment(kSize / 4, kSize / 2);
    bool partial = false;
    int kills = 0;
    for (; kills < 8 && !finished(); ++kills) {
        const std::size_t target = *handedOut + moment(random);
        const pid_t child = spawnChild();
        ASSERT_GT(child, 0);
        // A start that ends by itself first (the last bytes were fewer) is simply reaped.
        int status = 0;
        pid_t ended = 0;
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (*handedOut < target && (ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < cap) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            waitChild(child);
        }
        checkRowAgainstFile(served, partial);
        if (HasFatalFailure()) {
            return;
        }
        SqlDBHelper::close();
    }
    EXPECT_GE(kills, 2);
    EXPECT_TRUE(partial) << "no kill landed in the middle of a range";
    // The last start runs to its end.
    const std::string ran = sandbox.root() + "/" + kRanMarker;
    ::unlink(ran.c_str()); // a start that ended by itself in the rounds above left one
    const int status = waitChild(spawnChild());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(readFile(ran)) << "the child ran no download";
    SqlDBHelper::close();
    EXPECT_EQ(Cmd::searchByVID(kVid)->download_status, Cmd::kStatusFinished);
    EXPECT_TRUE(readFile(FileManager::appMovieFullFilePath("m200003_1.mp4")) == served);
}

} // namespace
