/*
 * Runs the keychain over a memory store, a private JSON file, a store that refuses everything, and
 * the probe for a Secret Service on the session bus. One shared routine states the item rules for
 * both the memory and the file store. The tests keep a missing item apart from a store that
 * failed, since callers get different answers for a generic secret. Other tests cover damaged
 * files, moving old passwords out of the defaults, and the choice of store. The bus tests change
 * an environment variable of the whole process, so they must not run beside other threads that
 * read it.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

// POSIX has the program declare this itself; it is handed to posix_spawn so that the daemon
// inherits the test's environment.
extern char** environ;

namespace {

using ns::Keychain;
using ns::testing::TempFolder;
using ns::testing::TempSandbox;

// A file that cannot be opened reads as empty text, so compare the result with content that is not
// empty.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns 0 when stat fails. The mask drops the file type bits, so a regular file with mode
// 0100600 gives 0600 and compares directly.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    return st.st_mode & 0777;
}

// A store that cannot answer (a locked or broken keyring).
class BrokenStore : public Keychain::Store {
public:
    // The leading false says the lookup itself failed, which differs from a lookup that worked and
    // found no item.
    Lookup find(Keychain::ItemClass, const std::string&) override { return {false, std::nullopt}; }
    bool store(Keychain::ItemClass, const std::string&, const std::string&) override { return false; }
    bool remove(Keychain::ItemClass, const std::string&) override { return false; }
    std::string name() const override { return "broken"; }
};

// The contract every backend keeps; run over the memory and the file store.
void checkItemSemantics(Keychain& keychain) {
    // Needs a store that holds neither "UUID" nor "userCenterPassword". On return both are deleted
    // again and only the password item "empty" remains.
    EXPECT_EQ(keychain.genericSecret("UUID"), "") << "a missing generic item reads as the empty text";
    EXPECT_EQ(keychain.password("userCenterPassword"), std::nullopt);

    EXPECT_TRUE(keychain.setGenericSecret("UUID", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    EXPECT_EQ(keychain.genericSecret("UUID"), "6F9619FF-8B86-D011-B42D-00CF4FC964FF");

    EXPECT_TRUE(keychain.setPassword("userCenterPassword", "first"));
    EXPECT_TRUE(keychain.setPassword("userCenterPassword", "密码 2")); // replaces
    EXPECT_EQ(keychain.password("userCenterPassword"), "密码 2");
    EXPECT_EQ(keychain.genericSecret("userCenterPassword"), "") << "generic and password items are apart";

    // Only a password can show this difference: a missing one is nullopt, while a missing generic
    // item already reads as "".
    EXPECT_TRUE(keychain.setPassword("empty", ""));
    EXPECT_EQ(keychain.password("empty"), "") << "an item holding nothing still exists";

    EXPECT_TRUE(keychain.deletePassword("userCenterPassword"));
    EXPECT_EQ(keychain.password("userCenterPassword"), std::nullopt);
    EXPECT_TRUE(keychain.deletePassword("userCenterPassword")) << "deleting nothing is fine";
    EXPECT_TRUE(keychain.deleteGenericSecret("UUID"));
    EXPECT_EQ(keychain.genericSecret("UUID"), "");
}

TEST(KeychainTest, MemoryStoreItems) {
    Keychain keychain(Keychain::makeMemoryStore());
    EXPECT_EQ(keychain.storeName(), "memory");
    checkItemSemantics(keychain);
}

TEST(KeychainTest, FileStoreItemsPersistInAPrivateFile) {
    TempFolder dir;
    // The test does not create this folder, so the store has to, with the private mode checked
    // further down.
    const std::string folder = dir / "Library/Keychain";
    {
        // The inner scope destroys this keychain before the checks, so the reopened one can only
        // know what reached the disk.
        Keychain keychain(Keychain::makeFileStore(folder));
        EXPECT_EQ(keychain.storeName(), "file");
        checkItemSemantics(keychain);
        EXPECT_TRUE(keychain.setGenericSecret("UUID", "kept"));
        EXPECT_TRUE(keychain.setPassword("token", "t0k"));
    }
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/keychain.json"), 0600u);
    // An exact listing also proves that saving leaves no temporary file beside the real one.
    EXPECT_EQ(*ns::FileManager().contentsOfDirectory(folder), std::vector<std::string>{"keychain.json"});

    Keychain reopened(Keychain::makeFileStore(folder));
    EXPECT_EQ(reopened.genericSecret("UUID"), "kept");
    EXPECT_EQ(reopened.password("token"), "t0k");
}

TEST(KeychainTest, StoreThatCannotAnswer) {
    Keychain keychain(std::make_unique<BrokenStore>());
    // A generic lookup has three outcomes: the text, "" for a missing item and nullopt for a
    // failed store. A password gives nullopt for both of the last two, so its callers cannot tell
    // them apart.
    EXPECT_EQ(keychain.genericSecret("UUID"), std::nullopt) << "unlike a missing item";
    EXPECT_EQ(keychain.password("x"), std::nullopt);
    EXPECT_FALSE(keychain.setGenericSecret("UUID", "v"));
    EXPECT_FALSE(keychain.setPassword("x", "v"));
    EXPECT_FALSE(keychain.deletePassword("x"));
}

TEST(KeychainTest, MalformedFileIsKeptAsideWithoutLoggingSecrets) {
    TempFolder dir;
    const std::string folder = dir / "Keychain";
    ASSERT_TRUE(ns::FileManager().createDirectory(folder));
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the store looks for it. Both closing braces are missing, which makes it invalid
        // JSON.
        std::ofstream(folder + "/keychain.json") << "{\"password\":{\"userCenterPassword\":\"hunter2\""; // cut short
    }
    Keychain keychain(Keychain::makeFileStore(folder));
    ::testing::internal::CaptureStderr();
    // The store was built before the capture began, so the expected message must come from these
    // calls and not from construction.
    EXPECT_EQ(keychain.password("userCenterPassword"), std::nullopt);
    EXPECT_EQ(keychain.genericSecret("UUID"), "");
    EXPECT_TRUE(keychain.setPassword("userCenterPassword", "s3cr3t-value"));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("kept as"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("s3cr3t-value"), std::string::npos);

    // Two names are expected: the new file made by setPassword and the damaged one under its new
    // name. The indexes rely on a sorted listing, where "keychain.json" precedes the longer name
    // that starts with it.
    auto names = *ns::FileManager().contentsOfDirectory(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "keychain.json");
    // rfind with position 0 only matches at the start, so this is a prefix test; the rest of the
    // name is left open.
    EXPECT_EQ(names[1].rfind("keychain.json.corrupt-", 0), 0u);
    EXPECT_NE(readText(folder + "/" + names[1]).find("hunter2"), std::string::npos) << "nothing is lost";
}

TEST(KeychainTest, UnreadableFileMeansTheStoreCannotAnswer) {
    TempFolder dir;
    const std::string folder = dir / "Keychain";
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(ns::FileManager().createDirectory(folder + "/keychain.json"));
    ::testing::internal::CaptureStderr();
    Keychain keychain(Keychain::makeFileStore(folder));
    // A damaged file is set aside and its items read as missing, but one that cannot be read gives
    // nullopt and refuses writes. What is there stays in place, as the last check shows.
    EXPECT_EQ(keychain.genericSecret("UUID"), std::nullopt);
    EXPECT_FALSE(keychain.setGenericSecret("UUID", "v"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ns::FileManager().fileExists(folder + "/keychain.json"));
}

TEST(KeychainTest, MigratesALegacyPasswordOutOfTheDefaults) {
    TempSandbox sandbox;
    auto defaults = sandbox.defaults();
    auto keychain = sandbox.keychain();
    EXPECT_EQ(keychain->migrateFromDefaults("userCenterPassword"), std::nullopt) << "neither holds one";

    defaults->setString("legacy", "userCenterPassword");
    // Migration returns the password, stores it in the keychain and removes it from the defaults.
    // The removal depends on the store having accepted it, as the next test shows.
    EXPECT_EQ(keychain->migrateFromDefaults("userCenterPassword"), "legacy");
    EXPECT_FALSE(defaults->hasKey("userCenterPassword"));
    EXPECT_EQ(ns::UserDefaults(defaults->path()).hasKey("userCenterPassword"), false) << "the removal is saved";
    EXPECT_EQ(keychain->password("userCenterPassword"), "legacy");

    // The keychain's own item wins over a leftover copy.
    defaults->setString("stale", "userCenterPassword");
    // The keychain still holds "legacy" from the first migration, so "stale" is not returned. What
    // becomes of the stale copy is not checked.
    EXPECT_EQ(keychain->migrateFromDefaults("userCenterPassword"), "legacy");
}

TEST(KeychainTest, MigrationKeepsTheLegacyCopyWhenTheStoreRefuses) {
    TempSandbox sandbox;
    // Declared after the sandbox, so it is destroyed first and the override ends while the sandbox
    // still exists.
    ns::ScopedOverride<Keychain> broken(std::make_shared<Keychain>(std::make_unique<BrokenStore>()));
    sandbox.defaults()->setString("legacy", "pw");
    // The caller still gets the password although it could not be stored, and the copy in the
    // defaults stays as the only saved one.
    EXPECT_EQ(Keychain::shared()->migrateFromDefaults("pw"), "legacy");
    EXPECT_EQ(sandbox.defaults()->stringForKey("pw"), "legacy");
}

// Without a reachable Secret Service the shared keychain is the private file of the sandbox; a dead bus address
// is found out quickly and never auto-launches a bus.
TEST(KeychainTest, SharedKeychainFallsBackToTheSandboxFile) {
    TempSandbox sandbox;
    ns::ScopedOverride<Keychain> fresh(nullptr); // let shared() choose
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // setenv and unsetenv may invalidate the pointer from getenv, so the text is copied before the
    // first change. Afterwards "saved" is only tested for null, to tell an unset variable from an
    // empty one.
    std::string keep = saved ? saved : "";

    // The cast gives both elements the type const char*; a bare nullptr beside a string literal
    // would not let the list's type be deduced. Null stands for an unset variable.
    for (const char* address : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/qiro-test-bus"}) {
        if (address) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        // Drops the keychain chosen in the round before; otherwise shared() could hand it out
        // again and the new address would go untested.
        ns::Keychain::exchangeShared(nullptr);
        auto started = std::chrono::steady_clock::now();
        auto keychain = Keychain::shared();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(keychain->storeName(), "file");
        EXPECT_LT(seconds, 5.0);
        EXPECT_TRUE(keychain->setGenericSecret("UUID", "u"));
    }
    if (saved) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    } else {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    EXPECT_EQ(modeOf(sandbox.path("Library/Keychain/keychain.json")), 0600u);
    EXPECT_EQ(modeOf(sandbox.path("Library/Keychain")), 0700u);
}

// A private session bus (dbus-daemon) with the given policy; stopped when the object goes.
class PrivateBus {
public:
    // Writes the configuration, starts the daemon and reads the address it prints. If the pipe,
    // the spawn or the wait fails, the address stays empty, and callers must check for that. The
    // folder holds the configuration and the socket, so it has to outlive this object.
    PrivateBus(const TempFolder& dir, const std::string& policy) {
        std::ofstream(dir / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
               "<busconfig><type>session</type><listen>unix:path="
            << (dir / "bus") << "</listen><auth>EXTERNAL</auth><policy context=\"default\">" << policy
            << "</policy></busconfig>";
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0); // its policy chatter
        std::string config = "--config-file=" + (dir / "bus.conf");
        // With --nofork the daemon stays the direct child, so pid_ is the process to signal and
        // wait for. --print-address sends its address to standard output, which is the pipe here.
        const char* argv[] = {kDaemon, config.c_str(), "--nofork", "--print-address", nullptr};
        // posix_spawn returns an error number and may leave the pid unspecified on failure, so it
        // is reset to 0 to keep the loop and the destructor from using it.
        if (::posix_spawn(&pid_, kDaemon, &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        pollfd p{out[0], POLLIN, 0};
        // The address may arrive in pieces, so reading goes on until a newline. Each poll waits up
        // to 10 seconds, a limit per piece and not for the whole loop. The parent has already
        // closed its writing end, so a daemon that exits early gives end of file instead of a
        // wait.
        while (pid_ && address_.find('\n') == std::string::npos && ::poll(&p, 1, 10'000) == 1) {
            char buffer[256];
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            address_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        auto nl = address_.find('\n');
        // Without a newline the line may be cut short, so it is dropped: "unix:path=/t/bus\n"
        // gives the address, "unix:pa" gives "".
        address_ = nl == std::string::npos ? std::string() : address_.substr(0, nl);
    }
    ~PrivateBus() {
        // The check matters because kill with pid 0 would signal the test's own process group.
        // Waiting afterwards reaps the child and makes sure it has gone.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    static bool available() { return ::access(kDaemon, X_OK) == 0; }
    const std::string& address() const { return address_; }

private:
    static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
    pid_t pid_ = 0;
    std::string address_;
};

// Buses without a Secret Service: one that answers (told at once) and one whose policy swallows every reply
// (cut off by the probe's deadline instead of GDBus's 25 s). Either way the file store is used.
TEST(KeychainTest, ProbeOfABusWithoutSecretServiceIsShort) {
    if (!PrivateBus::available()) {
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    struct Case {
        const char* policy;
        double limit;
    };
    // The limits are in seconds for the whole call, which is given 0.5. The silent bus is allowed
    // 1.5 because the probe has to run into its deadline there.
    const Case cases[] = {
        {"<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>", 1.0},
        {"<allow send_destination=\"*\"/><allow own=\"*\"/>", 1.5}, // replies are refused
    };
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string keep = saved ? saved : "";
    for (const auto& c : cases) {
        // The folder is declared before the bus, so the daemon is stopped before its folder object
        // is destroyed. Both are new in each round, so no socket is reused.
        TempFolder dir;
        PrivateBus bus(dir, c.policy);
        ASSERT_FALSE(bus.address().empty()) << "the bus did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        auto started = std::chrono::steady_clock::now();
        // Calls the probe directly and not through shared(), so only the search for the service is
        // timed. A null store means none was found.
        auto store = Keychain::makeSecretServiceStore(0.5);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(store, nullptr);
        EXPECT_LT(seconds, c.limit) << c.policy;
    }
    if (saved) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    } else {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

} // namespace
