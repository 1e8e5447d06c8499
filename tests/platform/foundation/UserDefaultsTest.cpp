/*
 * Checks a settings store that keeps keyed values in memory and saves them to a JSON file. Reads
 * on a live store see writes at once, so the tests that care about the disk open a second store
 * over the same path and read what the first one saved. Timed tests move a manual clock by hand,
 * and tests that expect a warning capture stderr around the call that logs it. One test runs a
 * store in a child process, which reports through a pipe and is then killed.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using ns::UserDefaults;
using ns::Value;
using ns::testing::TempFolder;
using ns::testing::TempSandbox;

// Binary mode keeps zero and 0xff bytes as they are, which the comparison with a damaged file
// needs. A file that cannot be opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every property-list kind the app stores, as (key, value) pairs.
std::vector<std::pair<std::string, Value>> sampleEntries() {
    // Each call builds the values afresh, so what is read back is compared with values the store
    // never held. 1 << 40 does not fit in 32 bits, 3.25 and 0.5 are exact in binary and so can be
    // compared for equality, and "z" stands before "a" to show up a store that sorts its keys.
    return {
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"big", std::int64_t{1} << 40},
        {"negative", -17},
        {"pi", 3.25},
        {"float", 0.5f},
        {"empty", ""},
        {"text", "播放记录 ✓"},
        {"data", Value::data({0x00, 0xff, 0x10, 0x22})},
        {"array", Value::arrayOf({1, "two", Value::arrayOf({3.5})})},
        {"dict", Value::dictionaryOf({{"z", 1}, {"a", Value::dictionaryOf({{"deep", "x"}})}})},
    };
}

TEST(UserDefaultsTest, EveryKindSurvivesAReopen) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    {
        // The inner scope ends this store before the next one opens the file, so nothing can be
        // answered from its memory.
        auto defaults = std::make_shared<UserDefaults>(path);
        for (const auto& [key, value] : sampleEntries()) {
            EXPECT_TRUE(defaults->setObject(value, key)) << key;
        }
        // Dates have their own setter and are not among the sample entries. The half second shows
        // that fractions are kept.
        EXPECT_TRUE(defaults->setDate(1'400'000'123.5, "date"));
        ASSERT_TRUE(defaults->synchronize());
    }
    auto reopened = std::make_shared<UserDefaults>(path);
    for (const auto& [key, value] : sampleEntries()) {
        auto stored = reopened->objectForKey(key);
        ASSERT_TRUE(stored) << key;
        // The kind is checked apart from the value because numbers compare across kinds: a true
        // that came back as the integer 1 would still be equal.
        EXPECT_EQ(stored->kind(), value.kind()) << key;
        EXPECT_TRUE(stored->equals(value)) << key << ": " << stored->description();
    }
    EXPECT_EQ(reopened->dateForKey("date"), 1'400'000'123.5);
    EXPECT_EQ(reopened->dataForKey("data"), (Value::Bytes{0x00, 0xff, 0x10, 0x22}));
    EXPECT_EQ(reopened->integerForKey("big"), std::int64_t{1} << 40);
    EXPECT_FLOAT_EQ(reopened->floatForKey("float"), 0.5f);
    EXPECT_EQ(reopened->stringForKey("text"), "播放记录 ✓");
    // The typed getters go through the same reopened file and must agree with objectForKey, down
    // to the nested {"deep": "x"} under "a".
    EXPECT_EQ(reopened->arrayForKey("array").count(), 3u);
    EXPECT_EQ(reopened->dictionaryForKey("dict").value("a").text("deep"), "x");
    // Dictionaries keep their order.
    EXPECT_EQ(reopened->dictionaryForKey("dict").keys(), (std::vector<std::string>{"z", "a"}));
}

// A stored NO, 0 or empty text and a key never set give the same answers to boolForKey and
// integerForKey. Only hasKey and objectForKey tell them apart, so code that needs to know whether
// a setting was ever made must ask those.
TEST(UserDefaultsTest, NeverSetDiffersFromStoredNoZeroAndEmpty) {
    TempFolder dir;
    auto defaults = std::make_shared<UserDefaults>(dir / "prefs.json");
    defaults->setBool(false, "no");
    defaults->setInteger(0, "zero");
    defaults->setString("", "empty");

    for (const char* key : {"no", "zero", "empty"}) {
        EXPECT_TRUE(defaults->hasKey(key)) << key;
        EXPECT_TRUE(defaults->objectForKey(key)) << key;
        EXPECT_FALSE(defaults->boolForKey(key)) << key;
        EXPECT_EQ(defaults->integerForKey(key), 0) << key;
    }
    EXPECT_EQ(defaults->objectForKey("empty")->text(), "");
    // The stored false stays a Bool and does not turn into the integer 0.
    EXPECT_TRUE(defaults->objectForKey("no")->isBool());

    EXPECT_FALSE(defaults->hasKey("never"));
    EXPECT_FALSE(defaults->objectForKey("never"));
    // Typed reads of a key never set answer NO, 0 and empty.
    EXPECT_FALSE(defaults->boolForKey("never"));
    EXPECT_EQ(defaults->integerForKey("never"), 0);
    EXPECT_EQ(defaults->doubleForKey("never"), 0.0);
    EXPECT_EQ(defaults->floatForKey("never"), 0.0f);
    EXPECT_EQ(defaults->stringForKey("never"), "");
    EXPECT_TRUE(defaults->dataForKey("never").empty());
    // For a missing key the container getters answer an absent Value, not an empty array or
    // dictionary.
    EXPECT_TRUE(defaults->arrayForKey("never").isAbsent());
    EXPECT_TRUE(defaults->dictionaryForKey("never").isAbsent());
    EXPECT_FALSE(defaults->dateForKey("never"));
}

TEST(UserDefaultsTest, TypedReadsConvertAsThePlatformDid) {
    TempFolder dir;
    auto defaults = std::make_shared<UserDefaults>(dir / "prefs.json");
    defaults->setString("12", "textNumber");
    defaults->setString("YES", "textYes");
    defaults->setDouble(12.7, "double");
    defaults->setInteger(42, "int");
    defaults->setString("x", "text");

    EXPECT_EQ(defaults->integerForKey("textNumber"), 12);
    EXPECT_TRUE(defaults->boolForKey("textYes"));
    EXPECT_EQ(defaults->integerForKey("double"), 12);
    EXPECT_EQ(defaults->stringForKey("int"), "42");
    EXPECT_EQ(defaults->stringForKey("double"), "12.7");
    EXPECT_TRUE(defaults->arrayForKey("text").isAbsent()) << "another kind reads as nothing";
    EXPECT_TRUE(defaults->dataForKey("text").empty());
    // A plain integer is not taken for a date, although a date is also given as a number of
    // seconds.
    EXPECT_FALSE(defaults->dateForKey("int"));
}

// A key goes away by removeObjectForKey, by setting an absent value or by setting null. A refused
// value is different: it must leave what was stored before untouched.
TEST(UserDefaultsTest, RemovingAndRefusedValues) {
    TempFolder dir;
    auto defaults = std::make_shared<UserDefaults>(dir / "prefs.json");
    defaults->setString("v", "a");
    defaults->setString("v", "b");
    defaults->setString("v", "c");
    defaults->setString("v", "keep");

    defaults->removeObjectForKey("a");
    // Removing through setObject counts as success, so false from setObject is left to mean that
    // the value was refused.
    EXPECT_TRUE(defaults->setObject(Value(), "b")) << "setting nothing removes";
    EXPECT_TRUE(defaults->setObject(Value::null(), "c"));
    EXPECT_FALSE(defaults->hasKey("a"));
    EXPECT_FALSE(defaults->hasKey("b"));
    EXPECT_FALSE(defaults->hasKey("c"));

    struct Token {};
    // Each of these holds something the file has no form for: a null inside an array, an object
    // handle, a NaN, an infinity. The infinity lies two arrays deep, so the check has to go down
    // through every level and not only look at the outermost value.
    const Value refused[] = {
        Value::arrayOf({1, Value::null()}),
        Value::dictionaryOf({{"view", Value::object(std::make_shared<Token>())}}),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value::arrayOf({Value::arrayOf({std::numeric_limits<double>::infinity()})}),
    };
    for (const Value& v : refused) {
        EXPECT_FALSE(defaults->setObject(v, "keep")) << v.description();
    }
    // The old "v" is still there after four refusals, so a failed set neither overwrites nor
    // removes.
    EXPECT_EQ(defaults->stringForKey("keep"), "v");
    EXPECT_EQ(defaults->dictionaryRepresentation().keys(), std::vector<std::string>{"keep"});
    ASSERT_TRUE(defaults->synchronize());
    // A store opened on the saved file lists the same single key, so the removed keys were not
    // written out.
    EXPECT_EQ(UserDefaults(dir / "prefs.json").dictionaryRepresentation().keys(), std::vector<std::string>{"keep"});
}

TEST(UserDefaultsTest, FileIsPrivateJsonWithMarkedData) {
    // Must exist before shared() is called, because the shared store takes its path from the
    // current sandbox.
    TempSandbox sandbox;
    auto defaults = UserDefaults::shared();
    defaults->setData({'s', 'e', 'c', 'r', 'e', 't', '!'}, "blob");
    defaults->setDate(86400, "when");
    ASSERT_TRUE(defaults->synchronize());

    const std::string path = defaults->path();
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the path starts with the preferences folder.
    EXPECT_EQ(path.rfind(sandbox.sandbox().preferences(), 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_mode also carries the file type, and the mask 0777 leaves just the permission bits. 0600
    // lets only the owner read and write; the folder needs 0700, as entering it takes the execute
    // bit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(sandbox.sandbox().preferences().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::string text = readText(path);
    // Data is stored as base64 under a "$data" marker: the seven bytes of "secret!" become
    // c2VjcmV0IQ==. The marker is what lets a reopened store tell data from an ordinary text, and
    // "$date" does the same for dates and numbers. The search strings have no space after the
    // colon, so they also rely on compact output.
    EXPECT_NE(text.find("\"$data\":\"c2VjcmV0IQ==\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"$date\":86400"), std::string::npos) << text;
}

TEST(UserDefaultsTest, UnsynchronizedSetsReachDiskAtThePeriodicFlush) {
    // Kept for the whole test, so that the 15-second wait passes on a clock moved by hand and the
    // test takes no real time.
    ns::ManualClockScope time;
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    auto defaults = std::make_shared<UserDefaults>(path);
    // Opens a new store on every call, since the live one would answer from memory. The temporary
    // store changes nothing, so it has nothing of its own to write.
    auto onDisk = [&](const std::string& key) { return UserDefaults(path).hasKey(key); };

    defaults->setInteger(1, "first");
    time.advance(14.9);
    EXPECT_FALSE(onDisk("first")) << "not before the flush";
    EXPECT_TRUE(defaults->hasKey("first")) << "reads see writes at once";
    // 14.9 + 0.2 = 15.1 seconds after the set, just past the wait.
    time.advance(0.2);
    EXPECT_TRUE(onDisk("first"));

    // The next change starts the next 15-second wait.
    time.advance(100);
    // This set comes at 115.1 s. A timer repeating every 15 s from the start would fire at 120 s
    // and put the key on disk before the check at 129.1 s; a wait that starts with the change ends
    // at 130.1 s, just before the last check at 130.2 s.
    defaults->setInteger(2, "second");
    time.advance(14);
    EXPECT_FALSE(onDisk("second"));
    time.advance(1.1);
    EXPECT_TRUE(onDisk("second"));
}

TEST(UserDefaultsTest, SetsFromWorkerThreadsAreFlushedByTheMainLoop) {
    ns::ManualClockScope time;
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    auto defaults = std::make_shared<UserDefaults>(path);
    std::vector<std::thread> workers;
    // Four threads with 100 keys each, from k0.0 to k3.99, never share a key. A write lost to a
    // race therefore shows as a count below 400.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                std::string key = "k" + std::to_string(t) + "." + std::to_string(i);
                defaults->setInteger(i, key);
                if (defaults->integerForKey(key) != i) { // reads see writes at once
                    ADD_FAILURE() << key;
                }
            }
        });
    }
    // The workers use the store and the path by reference, so they must end before the count and
    // before those locals go.
    for (auto& w : workers) {
        w.join();
    }
    EXPECT_EQ(defaults->dictionaryRepresentation().count(), 400u);
    time.runUntilIdle(); // the workers' request for a flush
    // The loop has taken up the flush request by now, so 15.1 s is enough to pass the whole wait.
    time.advance(15.1);
    EXPECT_EQ(UserDefaults(path).dictionaryRepresentation().count(), 400u);
}

TEST(UserDefaultsTest, FlushAndDestructionWriteUnsavedChanges) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    auto defaults = std::make_shared<UserDefaults>(path);
    // With no change pending, flush reports success and does not even create the file.
    EXPECT_TRUE(defaults->flush()) << "nothing to write";
    EXPECT_FALSE(ns::FileManager().fileExists(path));
    defaults->setString("background", "state");
    EXPECT_TRUE(defaults->flush()); // what the app shell calls on background and terminate
    EXPECT_EQ(UserDefaults(path).stringForKey("state"), "background");

    defaults->setString("exit", "state");
    // Letting go of the pointer is enough to save: there is no flush and no step of the clock
    // between the set and the check.
    defaults.reset();
    EXPECT_EQ(UserDefaults(path).stringForKey("state"), "exit");
}

TEST(UserDefaultsTest, CorruptFileIsKeptAsideAndTheAppGoesOnEmpty) {
    // The last entry gives its length, 8, because it begins with a zero byte and a plain C string
    // would end there: 3 bytes, then a space and "junk".
    const std::string contents[] = {
        "",                                  // empty
        "{\"kIsLogin\":1,\"kUserNa",         // truncated
        "[1,2,3]",                           // not a dictionary
        std::string("\x00\xff\xfe junk", 8), // binary
    };
    for (const std::string& bad : contents) {
        TempFolder dir;
        const std::string path = dir / "prefs.json";
        {
            std::ofstream out(path, std::ios::binary);
            out << bad;
        }
        ::testing::internal::CaptureStderr();
        // The file is loaded in the constructor, so the warning appears here and the capture needs
        // to cover nothing else.
        auto defaults = std::make_shared<UserDefaults>(path);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(defaults->dictionaryRepresentation().count(), 0u);
        EXPECT_NE(log.find("corrupt"), std::string::npos) << log;

        auto names = *ns::FileManager().contentsOfDirectory(dir.path());
        // A single file means that the bad one was renamed, not copied, and that no new file is
        // written before there is a change to save.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];
        EXPECT_EQ(readText(dir / names[0]), bad) << "kept as it was";

        // With the damaged file out of the way, the original path is free for a normal save.
        defaults->setBool(true, "fresh");
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_TRUE(UserDefaults(path).boolForKey("fresh"));
    }
}

// Values the store could never write back, or beyond its bounds, are dropped at load with a warning: the rest
// stays and every later save works.
TEST(UserDefaultsTest, UnwritableOrHugeStoredValuesAreDroppedAndSavesWorkAgain) {
    // 300 levels of brackets go past the limit of 256 while the text is still well-formed JSON.
    const std::string deep = std::string(300, '[') + "1" + std::string(300, ']');
    // One byte over the limit for a single value. The quotes make it a JSON string.
    const std::string huge = "\"" + std::string(UserDefaults::kMaxValueBytes + 1, 'x') + "\"";
    const std::pair<const char*, std::string> cases[] = {
        {"null", "null"},
        {"null inside", "[1,{\"a\":null}]"},
        {"nested deeper than 256", deep},
        {"too large", huge},
    };
    for (const auto& [name, bad] : cases) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const std::string path = dir / "prefs.json";
        // The stream is a temporary, closed and written out at the end of this statement, before
        // the store opens the file.
        std::ofstream(path, std::ios::binary) << "{\"kept\":\"yes\",\"bad\":" << bad << "}";
        ::testing::internal::CaptureStderr();
        auto defaults = std::make_shared<UserDefaults>(path);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The warning has to name the dropped key in quotes, so that the log says which setting
        // was lost.
        EXPECT_NE(log.find("\"bad\""), std::string::npos) << log;
        EXPECT_FALSE(defaults->hasKey("bad"));
        EXPECT_EQ(defaults->stringForKey("kept"), "yes");

        defaults->setBool(true, "later");
        ASSERT_TRUE(defaults->synchronize());
        // Opened after a save, to show that the good key lives on next to the new one and that the
        // dropped value no longer stands in the way of writing.
        UserDefaults reopened(path);
        EXPECT_TRUE(reopened.boolForKey("later"));
        EXPECT_EQ(reopened.stringForKey("kept"), "yes");
    }
}

TEST(UserDefaultsTest, SettingsBeyondTheBoundsAreRefused) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    // A file far beyond the bound is not read: kept aside as a damaged one.
    {
        std::ofstream out(path, std::ios::binary);
        // The file is valid JSON, 10 bytes over the bound once the key and punctuation are added,
        // so its size is the only reason to turn it away.
        out << "{\"big\":\"" << std::string(UserDefaults::kMaxFileBytes, 'x') << "\"}";
    }
    ::testing::internal::CaptureStderr();
    auto defaults = std::make_shared<UserDefaults>(path);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("larger than"), std::string::npos);
    EXPECT_EQ(defaults->dictionaryRepresentation().count(), 0u);
    auto names = *ns::FileManager().contentsOfDirectory(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("prefs.json.corrupt-", 0), 0u) << names[0];

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults->setObject(Value(std::string(UserDefaults::kMaxValueBytes + 1, 'y')), "big"));
    // The text alone is exactly at the bound, and the 1 beside it takes the array over. The size
    // is that of the whole value, not of its largest part.
    EXPECT_FALSE(
        defaults->setObject(Value::arrayOf({Value(std::string(UserDefaults::kMaxValueBytes, 'y')), 1}), "big"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(defaults->hasKey("big"));
    // A refusal does not stop the store from taking later values.
    EXPECT_TRUE(defaults->setObject(Value(std::string(1000, 'y')), "small"));
}

TEST(UserDefaultsTest, SynchronizeFailureKeepsTheChangesForTheNextTry) {
    TempFolder dir;
    // The folder "gone" does not exist yet, so the store has to create it when it saves.
    const std::string path = dir / "gone/prefs.json";
    auto defaults = std::make_shared<UserDefaults>(path);
    defaults->setString("v", "k");
    // A file where the folder should be: the write cannot succeed.
    { std::ofstream(dir / "gone") << "x"; }
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("saving failed"), std::string::npos);
    // A failed save leaves the value in memory.
    EXPECT_EQ(defaults->stringForKey("k"), "v");
    ::unlink((dir / "gone").c_str());
    // flush also returns true when there is nothing to write, so this result alone proves little.
    // The read of the file on the next line shows that the change was still marked as unsaved.
    EXPECT_TRUE(defaults->flush()) << "still unsaved, so flush writes";
    EXPECT_EQ(UserDefaults(path).stringForKey("k"), "v");
}

TEST(UserDefaultsTest, SharedStoreFollowsTheSandbox) {
    ns::ScopedOverride<UserDefaults> fresh(nullptr); // let shared() make the store itself
    TempFolder a, b;
    std::string pathA, pathB;
    {
        ns::ScopedOverride<ns::Sandbox> sandbox(std::make_shared<ns::Sandbox>(a / "home"));
        // Never synchronised on purpose: the last check of the test finds this value on disk only
        // if the store is flushed when the sandbox changes.
        UserDefaults::shared()->setString("in a", "where");
        pathA = UserDefaults::shared()->path();
        EXPECT_EQ(UserDefaults::shared(), UserDefaults::shared());
        {
            // A store installed for a while, then taken away: the one made by shared() comes back and still
            // follows the sandbox.
            ns::ScopedOverride<UserDefaults> other(std::make_shared<UserDefaults>(a / "other.json"));
            EXPECT_EQ(UserDefaults::shared()->path(), a / "other.json");
        }
        EXPECT_EQ(UserDefaults::shared()->path(), pathA);
    }
    {
        ns::ScopedOverride<ns::Sandbox> sandbox(std::make_shared<ns::Sandbox>(b / "home"));
        // The same shared() call now answers for the second sandbox, so nothing set under the
        // first may show through.
        EXPECT_FALSE(UserDefaults::shared()->hasKey("where"));
        pathB = UserDefaults::shared()->path();
    }
    // The neighbouring string literals are joined before the / applies, so this is one file name
    // inside the folder.
    EXPECT_EQ(pathA, a / "home/Library/Preferences/" QIRO_BUNDLE_ID ".json");
    EXPECT_EQ(pathB, b / "home/Library/Preferences/" QIRO_BUNDLE_ID ".json");
    EXPECT_EQ(UserDefaults(pathA).stringForKey("where"), "in a") << "the store of a was flushed when replaced";
}

// A child process sets and synchronises, then is killed with SIGKILL (no exit handlers, no destructors): every
// synchronised value must be on disk.
TEST(UserDefaultsTest, SynchronizedValuesSurviveSigkill) {
    TempFolder dir;
    const std::string path = dir / "prefs.json";
    // The child sends one byte through this pipe once synchronize has returned, so the parent does
    // not kill it too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Made after the fork, so the store belongs to the child alone.
        auto defaults = std::make_shared<UserDefaults>(path);
        for (const auto& [key, value] : sampleEntries()) {
            defaults->setObject(value, key);
        }
        defaults->setDate(1234.5, "date");
        // The parent cannot see the child's memory, so the result travels as a character.
        char ok = defaults->synchronize() ? '1' : '0';
        defaults->setString("after synchronize", "unsaved"); // lost with the process: never synchronised
        (void)!::write(ready[1], &ok, 1);
        // The child must never leave this branch, or it would run the parent's checks and exit
        // normally, and destructors could then save what the test wants lost.
        for (;;) {
            ::pause(); // wait for the kill
        }
    }
    ::close(ready[1]);
    // Waits at most 30 seconds, so a child that hangs fails the test instead of blocking it.
    pollfd p{ready[0], POLLIN, 0};
    int polled = ::poll(&p, 1, 30'000);
    // Starts as a failure. If the child dies before it writes, the closed pipe still wakes poll,
    // read gets no byte and the '0' stays. That works because the parent has closed its own write
    // end.
    char ok = '0';
    if (polled == 1) {
        (void)!::read(ready[0], &ok, 1);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // The child is killed and collected before the results are checked, so a failing check leaves
    // no process behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ASSERT_EQ(polled, 1) << "the child did not report in time";
    // Death by SIGKILL shows that the child was still waiting and had not ended in some other way.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(ok, '1');

    UserDefaults reread(path);
    for (const auto& [key, value] : sampleEntries()) {
        auto stored = reread.objectForKey(key);
        ASSERT_TRUE(stored) << key;
        EXPECT_TRUE(stored->equals(value)) << key;
    }
    EXPECT_EQ(reread.dateForKey("date"), 1234.5);
    EXPECT_FALSE(reread.hasKey("unsaved"));
}

} // namespace
