/*
 * Checks file access against a real file system: the file manager, the sandbox folders built on it
 * and the file handle. Each test works in a temporary folder of its own, prepares files with plain
 * streams or system calls, and reads results back the same way, so the code under test does not
 * vouch for itself. Much of it is about refusals: existing files are not replaced, paths do not
 * leave their root, and a failed write leaves the old contents. Some tests change state of the
 * whole process, such as a resource limit or an environment variable, and put it back before they
 * end.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using ns::FileHandle;
using ns::FileManager;
using ns::testing::TempFolder;
using ns::testing::TempSandbox;

// A file that cannot be opened reads as an empty string, so an empty result alone does not prove
// that the file exists.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or empties the file, but not its folder. A failure goes unreported and shows up in later
// checks.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The span only borrows the bytes. A temporary string is fine as a call argument, because it lives
// until the call has returned.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps just the permission bits: a regular file with mode 0100600 gives 0600.
    return st.st_mode & 0777;
}

class FileManagerTest : public ::testing::Test {
protected:
    TempFolder dir;
    FileManager fm;
};

TEST_F(FileManagerTest, ExistsTellsFoldersFromFilesAndFollowsLinks) {
    writeText(dir / "file", "x");
    ASSERT_TRUE(fm.createDirectory(dir / "a/b/c"));
    ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "link").c_str()), 0);

    // Starts opposite to the first expected answer, so a call that leaves it untouched is noticed.
    bool isDir = true;
    EXPECT_TRUE(fm.fileExists(dir / "file", &isDir));
    EXPECT_FALSE(isDir);
    EXPECT_TRUE(fm.fileExists(dir / "a/b/c", &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_TRUE(fm.fileExists(dir / "link", &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_FALSE(fm.fileExists(dir / "missing"));
    EXPECT_FALSE(fm.fileExists(""));
}

TEST_F(FileManagerTest, CreateDirectoryWithAndWithoutIntermediates) {
    std::string error;
    // The parent x does not exist, so without intermediates the call has to fail, and the message
    // has to name the path.
    EXPECT_FALSE(fm.createDirectory(dir / "x/y", false, &error));
    EXPECT_NE(error.find("x/y"), std::string::npos);
    EXPECT_TRUE(fm.createDirectory(dir / "x/y", true));
    EXPECT_TRUE(fm.createDirectory(dir / "x/y", true)) << "an existing folder is fine with intermediates";
    writeText(dir / "plain", "");
    EXPECT_FALSE(fm.createDirectory(dir / "plain", true)) << "a file is in the way";
}

TEST_F(FileManagerTest, RemoveItemIsRecursiveAndReportsMissing) {
    ASSERT_TRUE(fm.createDirectory(dir / "tree/deep/er"));
    writeText(dir / "tree/deep/er/f", "data");
    EXPECT_TRUE(fm.removeItem(dir / "tree"));
    EXPECT_FALSE(fm.fileExists(dir / "tree"));
    std::string error;
    // The tree is already gone, so a second removal is a failure with a message, not a silent
    // success.
    EXPECT_FALSE(fm.removeItem(dir / "tree", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileManagerTest, RemoveRegularFileRefusesFoldersAndLinks) {
    writeText(dir / "target", "keep");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
    ASSERT_TRUE(fm.createDirectory(dir / "folder"));

    EXPECT_FALSE(fm.removeRegularFile(dir / "folder"));
    // The link leads to a regular file, but it is the link itself that is judged. Reading through
    // it afterwards shows that both link and target survived.
    EXPECT_FALSE(fm.removeRegularFile(dir / "link"));
    EXPECT_FALSE(fm.removeRegularFile(dir / "missing"));
    EXPECT_TRUE(fm.fileExists(dir / "folder"));
    EXPECT_EQ(readText(dir / "link"), "keep");

    EXPECT_TRUE(fm.removeRegularFile(dir / "target"));
    EXPECT_FALSE(fm.fileExists(dir / "target"));
}

TEST_F(FileManagerTest, MoveNeverReplacesAndCopyCopiesTrees) {
    writeText(dir / "a", "A");
    writeText(dir / "b", "B");
    // The system's plain rename replaces an existing target, so the refusal has to come from
    // moveItem().
    EXPECT_FALSE(fm.moveItem(dir / "a", dir / "b"));
    EXPECT_EQ(readText(dir / "b"), "B");
    EXPECT_TRUE(fm.moveItem(dir / "a", dir / "c"));
    EXPECT_FALSE(fm.fileExists(dir / "a"));
    EXPECT_EQ(readText(dir / "c"), "A");
    EXPECT_FALSE(fm.moveItem(dir / "missing", dir / "d"));

    ASSERT_TRUE(fm.createDirectory(dir / "src/sub"));
    writeText(dir / "src/sub/f", "deep");
    EXPECT_TRUE(fm.copyItem(dir / "src", dir / "dst"));
    EXPECT_EQ(readText(dir / "dst/sub/f"), "deep");
    EXPECT_EQ(readText(dir / "src/sub/f"), "deep");
    EXPECT_FALSE(fm.copyItem(dir / "c", dir / "b")) << "copy never replaces either";
    EXPECT_EQ(readText(dir / "b"), "B");
}

TEST_F(FileManagerTest, ListingIsSortedAndFailsForNonFolders) {
    for (const char* name : {"b", "C", "a", "视频.mp4", ".hidden"}) {
        writeText(dir / name, "");
    }
    auto names = fm.contentsOfDirectory(dir.path());
    ASSERT_TRUE(names);
    // Sorted by byte value: the dot comes before capitals, capitals before small letters, and the
    // UTF-8 bytes of the Chinese name after them all. Hidden files are listed too.
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "C", "a", "b", "视频.mp4"}));
    EXPECT_FALSE(fm.contentsOfDirectory(dir / "missing"));
    EXPECT_FALSE(fm.contentsOfDirectory(dir / "a"));
}

TEST_F(FileManagerTest, SizesAre64BitAndZeroWhenMissing) {
    // A sparse file beyond 4 GiB costs no space.
    int fd = ::open((dir / "big").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 5 GiB plus 7 is 5368709127 bytes. Cut down to 32 bits it would read 1073741831, so a narrow
    // type on the way shows up.
    const std::int64_t big = (std::int64_t{5} << 30) + 7;
    ASSERT_EQ(::ftruncate(fd, big), 0);
    ::close(fd);
    EXPECT_EQ(fm.fileSize(dir / "big"), big);
    EXPECT_EQ(fm.fileSize(dir / "missing"), 0);
    EXPECT_EQ(fm.fileSize(dir.path()), 0);

    ASSERT_TRUE(fm.createDirectory(dir / "t/u"));
    writeText(dir / "t/one", "12345");
    writeText(dir / "t/u/two", "123");
    ASSERT_EQ(::symlink((dir / "big").c_str(), (dir / "t/u/link").c_str()), 0);
    // 5 bytes plus 3 bytes. Following the link would add more than 5 GiB, and counting the link's
    // own length would also miss 8.
    EXPECT_EQ(fm.recursiveSize(dir / "t"), 8) << "links are not followed";
    EXPECT_EQ(fm.recursiveSize(dir / "t/one"), 5);
    EXPECT_EQ(fm.recursiveSize(dir / "missing"), 0);
}

TEST_F(FileManagerTest, DatesComeFromTheFileSystem) {
    // Whole seconds, so this can lie up to a second before the file is written. The window for the
    // birth time below allows for that.
    double before = static_cast<double>(std::time(nullptr));
    writeText(dir / "f", "x");
    const double old = 1'000'000'000.5;
    // The first entry is the access time, the second the modification time. The half second is
    // exact in a double, so the comparison also shows that fractions are kept.
    timespec times[2] = {{1'000'000'000, 500'000'000}, {1'000'000'000, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f").c_str(), times, 0), 0);

    auto modified = fm.modificationDate(dir / "f");
    ASSERT_TRUE(modified);
    EXPECT_DOUBLE_EQ(*modified, old);
    auto created = fm.creationDate(dir / "f");
    ASSERT_TRUE(created);
    // The birth time where the file system keeps one, else the modification time.
    EXPECT_TRUE(*created == old || (*created >= before - 2 && *created <= before + 60)) << *created;
    EXPECT_FALSE(fm.creationDate(dir / "missing"));
    EXPECT_FALSE(fm.modificationDate(dir / "missing"));
}

TEST_F(FileManagerTest, WriteAtomicallyReplacesWholeAndLeavesNoTemporaryFile) {
    // Longer than the new text, so overwriting in place without cutting the file would leave a
    // visible tail.
    writeText(dir / "f", "old contents that are longer");
    EXPECT_TRUE(fm.writeAtomically(dir / "f", std::string_view("new"), 0600));
    EXPECT_EQ(readText(dir / "f"), "new");
    EXPECT_EQ(modeOf(dir / "f"), 0600u);
    // The listing proves that f is alone in the folder, with no temporary file beside it.
    EXPECT_EQ(*fm.contentsOfDirectory(dir.path()), std::vector<std::string>{"f"});
    // Without a mode the file is the user's alone (settings, statistics records, pictures of the app's own).
    EXPECT_TRUE(fm.writeAtomically(dir / "g", std::string_view("x")));
    EXPECT_EQ(modeOf(dir / "g"), 0600u);
    std::filesystem::remove(dir / "g");

    std::string error;
    // A missing parent folder is an error and is not created along the way.
    EXPECT_FALSE(fm.writeAtomically(dir / "missing/f", std::string_view("x"), 0644, &error));
    EXPECT_NE(error.find("missing/f"), std::string::npos);
    EXPECT_FALSE(fm.fileExists(dir / "missing"));
}

// The flush of a finished file: its bytes and its folder's entry; a missing file cannot be flushed.
TEST_F(FileManagerTest, SynchronizeFileAndFolderTellsTheObserverAndFailsForAMissingFile) {
    writeText(dir / "movie", "bytes");
    std::vector<std::string> flushed;
    fm.setSynchronizeObserver([&](const std::string& path) { flushed.push_back(path); });
    EXPECT_TRUE(fm.synchronizeFileAndFolder(dir / "movie"));
    std::string error;
    EXPECT_FALSE(fm.synchronizeFileAndFolder(dir / "gone", &error));
    // The observer refers to a local vector, so it is removed before that goes out of scope.
    fm.setSynchronizeObserver(nullptr);
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
    // The missing file is listed as well: the observer hears of each request, even one that fails.
    EXPECT_EQ(flushed, (std::vector<std::string>{dir / "movie", dir / "gone"}));
}

TEST_F(FileManagerTest, WriteAtomicallyFailureKeepsTheOldContents) {
    // A file-size limit stands in for a full disk: writes past it fail with EFBIG (the signal is ignored).
    writeText(dir / "f", "precious");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    struct rlimit tight = saved;
    tight.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    std::string error;
    // Results are stored now and checked after the limit is restored, because the limit covers the
    // whole process, including test output that goes to a file.
    bool wrote = fm.writeAtomically(dir / "f", std::string_view("far more than sixteen bytes of text"), 0644, &error);
    bool appended = fm.append(dir / "f", bytesOf("far more than sixteen bytes of text"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(wrote);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_FALSE(appended);
    // Only the first 8 bytes are compared: the file holds 8 and the limit is 16, so the failed
    // append may have added up to 8 more before it was stopped.
    EXPECT_EQ(readText(dir / "f").substr(0, 8), "precious");
    EXPECT_EQ(*fm.contentsOfDirectory(dir.path()), std::vector<std::string>{"f"}) << "the temporary file is gone";
}

TEST_F(FileManagerTest, AppendAndChunkedCopy) {
    // The first append creates the file.
    EXPECT_TRUE(fm.append(dir / "log", bytesOf("one ")));
    EXPECT_TRUE(fm.append(dir / "log", bytesOf("two")));
    EXPECT_EQ(readText(dir / "log"), "one two");

    std::string part;
    for (int i = 0; i < 10'000; ++i) {
        // The pattern repeats every 26 bytes, which 7 does not divide, so neighbouring chunks
        // differ and a lost or swapped one shows. The 10000 bytes make 1428 full chunks and a last
        // one of 4.
        part.push_back(static_cast<char>('a' + i % 26));
    }
    writeText(dir / "part", part);
    writeText(dir / "whole", "head:");
    EXPECT_TRUE(fm.appendFileChunked(dir / "part", dir / "whole", 7)); // an odd chunk size crosses every boundary
    EXPECT_EQ(readText(dir / "whole"), "head:" + part);
    std::string error;
    EXPECT_FALSE(fm.appendFileChunked(dir / "missing", dir / "whole", 7, &error));
    EXPECT_FALSE(error.empty());
    // The missing source was noticed before the target was touched.
    EXPECT_EQ(readText(dir / "whole"), "head:" + part);
}

TEST_F(FileManagerTest, FreeAndTotalSpaceWithTestOverride) {
    std::int64_t total = fm.totalBytes(dir.path());
    std::int64_t free = fm.freeBytes(dir.path());
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    EXPECT_LE(free, total);
    EXPECT_EQ(fm.totalBytes(dir / "not/yet/made"), total) << "the volume the path would be on";

    fm.setFreeBytesOverride(1024); // low space
    EXPECT_EQ(fm.freeBytes(dir.path()), 1024);
    // A negative override is itself a value to report. Only nullopt removes the override and
    // brings back the real figure.
    fm.setFreeBytesOverride(-1); // unreadable
    EXPECT_EQ(fm.freeBytes(dir.path()), -1);
    fm.setTotalBytesOverride(-1);
    EXPECT_EQ(fm.totalBytes(), -1);
    fm.setFreeBytesOverride(std::nullopt);
    EXPECT_GE(fm.freeBytes(dir.path()), 0);

    // The shared manager is replaceable, so code that asks it sees the low-space override.
    ns::ScopedOverride<FileManager> shared(std::make_shared<FileManager>());
    // Set on the replacement, not on fm: the override belongs to one manager, and callers of
    // shared() see it while the scope lasts.
    shared->setFreeBytesOverride(10);
    EXPECT_EQ(FileManager::shared()->freeBytes(), 10);
}

TEST_F(FileManagerTest, BackupExclusionMarker) {
    ASSERT_TRUE(fm.createDirectory(dir / "Caches"));
    EXPECT_TRUE(fm.setExcludedFromBackup(dir / "Caches", true));
    EXPECT_TRUE(fm.isExcludedFromBackup(dir / "Caches"));
    EXPECT_TRUE(fm.setExcludedFromBackup(dir / "Caches", false));
    // Without extended attributes (older tmpfs) nothing is backed up, so the marker always reads set.
    bool hasAttributes = ::setxattr((dir / "Caches").c_str(), "user.probe", "1", 1, 0) == 0;
    // The probe shows whether this file system stores user attributes. If it does, the cleared
    // marker reads false.
    EXPECT_EQ(fm.isExcludedFromBackup(dir / "Caches"), !hasAttributes);
    EXPECT_FALSE(fm.setExcludedFromBackup(dir / "missing", true));
    EXPECT_FALSE(fm.isExcludedFromBackup(dir / "missing"));
}

TEST(FileManagerNames, SafeFileNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Dots are fine within a longer name, but "." and ".." alone are refused, as are the empty
    // name, both kinds of slash and a NUL byte. The last case passes its length because the string
    // would otherwise end at the NUL.
    const Case cases[] = {
        {"movie.mp4", true}, {"视频 1.ts", true},
        {"..a", true},       {"a..", true},
        {".hidden", true},   {"", false},
        {".", false},        {"..", false},
        {"a/b", false},      {"/", false},
        {"../x", false},     {"a\\b", false},
        {"\\", false},       {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileManager::isSafeFileName(c.name), c.safe) << "name: " << c.name;
    }
}

TEST(FileManagerNames, ResolveInsideNeverEscapesTheRoot) {
    struct Case {
        std::string root;
        std::string path;
        std::optional<std::string> expected;
    };
    // The cleaned path must lie strictly below the root: "a/b/../c" becomes /r/a/c, while "a/.."
    // ends at the root itself and is refused. An absolute path is accepted if it is inside
    // already. /r2/a shares the letters of /r but is a different folder, so comparing text
    // prefixes is not enough. An empty root resolves nothing.
    const Case cases[] = {
        {"/r", "a", "/r/a"},
        {"/r/", "a/b/../c", "/r/a/c"},
        {"/r", "./a/./b/", "/r/a/b"},
        {"/r", "/r/Documents/x.mp4", "/r/Documents/x.mp4"},
        {"/r", "..", std::nullopt},
        {"/r", "../r2/a", std::nullopt},
        {"/r", "a/../../b", std::nullopt},
        {"/r", "a/..", std::nullopt},
        {"/r", ".", std::nullopt},
        {"/r", "", std::nullopt},
        {"/r", "/etc/passwd", std::nullopt},
        {"/r", "/r2/a", std::nullopt},
        {"/r", "/r/../etc", std::nullopt},
        {"", "a", std::nullopt},
        {"/r", std::string("a\0/../../x", 10), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileManager::resolveInside(c.root, c.path), c.expected) << c.root << " + " << c.path;
    }
}

TEST(SandboxTest, FoldersAreMadeOnDemandPrivateWhereNeeded) {
    TempFolder dir;
    ns::Sandbox sandbox(dir / "home");
    EXPECT_EQ(sandbox.documents(), dir / "home/Documents");
    EXPECT_EQ(sandbox.caches(), dir / "home/Library/Caches");
    EXPECT_EQ(sandbox.applicationSupport(), dir / "home/Library/Application Support");
    EXPECT_EQ(sandbox.preferences(), dir / "home/Library/Preferences");
    EXPECT_EQ(sandbox.tmp(), dir / "home/tmp");
    FileManager fm;
    bool isDir = false;
    for (const char* folder :
         {"Documents", "Library", "Library/Caches", "Library/Application Support", "Library/Preferences", "tmp"}) {
        EXPECT_TRUE(fm.fileExists(dir / (std::string("home/") + folder), &isDir) && isDir) << folder;
    }
    // Mode 0700 shuts out other users, and on the home folder that covers everything below it.
    EXPECT_EQ(modeOf(dir / "home"), 0700u);
    EXPECT_EQ(modeOf(dir / "home/Library"), 0700u);
    EXPECT_EQ(modeOf(dir / "home/Library/Preferences"), 0700u);
}

TEST(SandboxTest, DefaultRootFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, since setenv() may invalidate the pointer that getenv() returned.
    std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(ns::Sandbox::defaultRoot(), "/data/x/qiro");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative value is ignored and the default under the home folder is used instead.
    EXPECT_NE(ns::Sandbox::defaultRoot().find("/.local/share/qiro"), std::string::npos);
    // A variable that was not set is removed again rather than left empty.
    if (saved) {
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST(SandboxTest, TempSandboxReplacesTheSharedOne) {
    std::string before = ns::Sandbox::shared()->root();
    {
        TempSandbox sandbox;
        EXPECT_EQ(ns::Sandbox::shared()->root(), sandbox.root());
        EXPECT_NE(sandbox.root(), before);
    }
    // Leaving the scope has brought the earlier sandbox back.
    EXPECT_EQ(ns::Sandbox::shared()->root(), before);
}

// --- FileHandle ---

TEST(FileHandleTest, CreateFileNeverTruncates) {
    TempFolder dir;
    EXPECT_TRUE(FileHandle::createFile(dir / "f"));
    EXPECT_EQ(readText(dir / "f"), "");
    writeText(dir / "f", "kept");
    // On an existing file the call succeeds and leaves the contents alone.
    EXPECT_TRUE(FileHandle::createFile(dir / "f"));
    EXPECT_EQ(readText(dir / "f"), "kept");
    EXPECT_FALSE(FileHandle::createFile(dir / "no/such/folder/f"));
}

TEST(FileHandleTest, OpenModesAndEveryCallAnswers) {
    TempFolder dir;
    EXPECT_EQ(FileHandle::forReading(dir / "missing"), nullptr);
    EXPECT_EQ(FileHandle::forWriting(dir / "missing"), nullptr) << "opening never creates";
    EXPECT_EQ(FileHandle::forReading(dir.path()), nullptr) << "folders are not files";

    writeText(dir / "f", "0123456789");
    auto w = FileHandle::forWriting(dir / "f");
    ASSERT_TRUE(w);
    // Two bytes written at 4 replace "45" and leave the position at 6. The length stays 10, which
    // seekToEnd() reports.
    EXPECT_TRUE(w->seekToOffset(4));
    EXPECT_TRUE(w->write(std::string_view("ab")));
    EXPECT_EQ(w->offset(), 6u);
    EXPECT_EQ(w->seekToEnd(), 10u);
    EXPECT_TRUE(w->synchronize());
    EXPECT_TRUE(w->close());
    // After close() the calls answer false, so a late caller gets a plain failure.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->write(std::string_view("x")));
    EXPECT_FALSE(w->seekToOffset(0));
    EXPECT_EQ(readText(dir / "f"), "0123ab6789");

    auto r = FileHandle::forReading(dir / "f");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r->readData(3), (std::vector<std::uint8_t>{'0', '1', '2'}));
    // Asking for more than is left returns the 7 remaining bytes, not a failure.
    auto rest = r->readData(100);
    ASSERT_TRUE(rest);
    EXPECT_EQ(std::string(rest->begin(), rest->end()), "3ab6789");
    // The end of the file is a present but empty result, distinct from a missing one.
    EXPECT_TRUE(r->readData(5)->empty()) << "end of file";
    EXPECT_FALSE(r->write(std::string_view("x"))) << "read-only";

    auto a = FileHandle::forAppending(dir / "f");
    ASSERT_TRUE(a);
    // Seeking has no effect on an appending handle: the "!" still lands at the end.
    a->seekToOffset(0);
    EXPECT_TRUE(a->write(std::string_view("!")));
    EXPECT_EQ(readText(dir / "f"), "0123ab6789!");

    auto u = FileHandle::forUpdating(dir / "f");
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->truncateAtOffset(4));
    // Truncating also leaves the position at the cut, so the Z follows "0123" directly.
    EXPECT_TRUE(u->write(std::string_view("Z")));
    u->seekToOffset(0);
    auto all = u->readDataToEndOfFile();
    ASSERT_TRUE(all);
    EXPECT_EQ(std::string(all->begin(), all->end()), "0123Z");
}

TEST(FileHandleTest, ThreeWritersOfDisjointRanges) {
    TempFolder dir;
    const std::string path = dir / "segments";
    const std::size_t part = 300'000;
    ASSERT_TRUE(FileHandle::createFile(path));
    std::vector<std::thread> writers;
    // Ints, not bools: vector<bool> packs its elements into shared bytes, and threads writing
    // neighbours would race.
    std::vector<int> ok(3, 0);
    for (int i = 0; i < 3; ++i) {
        writers.emplace_back([&, i] {
            // Each thread opens its own handle and so has its own position. The ranges start at 0,
            // 300000 and 600000, and a later one may be written while the earlier ones are still
            // holes.
            auto h = FileHandle::forWriting(path);
            if (!h || !h->seekToOffset(part * static_cast<std::size_t>(i))) {
                return;
            }
            std::string chunk(1000, static_cast<char>('A' + i));
            bool good = true;
            for (std::size_t done = 0; done < part; done += chunk.size()) {
                good = good && h->write(chunk);
            }
            ok[static_cast<std::size_t>(i)] = good && h->close();
        });
    }
    for (auto& t : writers) {
        t.join();
    }
    EXPECT_EQ(ok, (std::vector<int>{1, 1, 1}));
    std::string all = readText(path);
    ASSERT_EQ(all.size(), 3 * part);
    for (int i = 0; i < 3; ++i) {
        // Finds where the run of one letter stops: the A's from 0 must end at 300000, and the C's
        // must reach the end of the file, where nothing is found. A gap or an overlap would move
        // that point.
        EXPECT_EQ(all.find_first_not_of(static_cast<char>('A' + i), part * static_cast<std::size_t>(i)),
                  i == 2 ? std::string::npos : part * static_cast<std::size_t>(i + 1))
            << "range " << i;
    }
}

} // namespace
