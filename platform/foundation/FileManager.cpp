/*
 * Carries out file system work by path: queries, folder changes, moves and copies, whole-file
 * reads and writes, volume space, backup markers and path checks. Failures come back as return
 * values, and the methods with an error parameter also put a message there when it is not null.
 * Replacing a file goes through a synced temporary and a rename, and moveItem falls back on
 * copyItem and removeItem between volumes. The space overrides and the synchronize observer are
 * the state shared between calls, guarded by overrideMutex_; the rest works straight on the disk.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace ns {

namespace {

// The "user." prefix is the Linux attribute namespace that ordinary processes may write on files
// and folders.
constexpr const char* kBackupAttribute = "user.qiro.backup-excluded";

// Takes the errno value as an argument, so callers can save it before cleanup calls such as close
// or unlink change it.
void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) {
        *error = what + " " + path + ": " + std::strerror(err);
    }
}

void setError(std::string* error, const std::string& what, const std::string& path, const std::error_code& ec) {
    if (error) {
        *error = what + " " + path + ": " + ec.message();
    }
}

// Writes all of bytes, retrying short writes and interruptions.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as
// existing. Removing needs this to reach such links, and moving or copying needs it to see that a
// destination name is taken.
bool pathExistsNoFollow(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A bare name such as "a.txt" has an empty parent, which open() would refuse; "." names the same
// folder.
std::string parentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A new or renamed entry lives in its folder's data, so syncing the file alone does not make its
// name durable. Folders can be opened only for reading, which is enough for fsync.
bool fsyncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        return false;
    }
    int rc = ::fsync(dfd);
    ::close(dfd);
    // Some file systems refuse fsync on folders; the rename itself still happened.
    return rc == 0 || errno == EINVAL || errno == EROFS;
}

} // namespace

std::shared_ptr<FileManager> FileManager::shared() {
    return ns::sharedInstance<FileManager>().get();
}

std::shared_ptr<FileManager> FileManager::exchangeShared(std::shared_ptr<FileManager> replacement) {
    return ns::sharedInstance<FileManager>().exchange(std::move(replacement));
}

// Follows symbolic links, so a link to a missing target answers false. isDirectory is written only
// when the answer is true.
bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (isDirectory) {
        *isDirectory = S_ISDIR(st.st_mode);
    }
    return true;
}

// 0 stands for a missing path, a folder or a special file as well as for an empty file, so it
// cannot serve as an existence check.
std::int64_t FileManager::fileSize(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    return static_cast<std::int64_t>(st.st_size);
}

// Adds up the apparent sizes of regular files, not the disk blocks they use. A symbolic link
// counts 0, whether it is the path itself or lies below it.
std::int64_t FileManager::recursiveSize(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return 0;
    }
    if (S_ISREG(st.st_mode)) {
        return static_cast<std::int64_t>(st.st_size);
    }
    if (!S_ISDIR(st.st_mode)) {
        return 0;
    }
    std::int64_t total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    // The iterator does not enter linked folders by default, so link cycles cannot trap it. An
    // error while advancing ends the walk, and the sum so far is returned.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sec;
        // is_regular_file follows links, so the second test is what keeps a link to a file from
        // adding its target's size. A file that vanishes during the walk sets sec and is skipped,
        // without ending the loop that ec controls.
        if (it->is_regular_file(sec) && !it->is_symlink(sec)) {
            auto size = it->file_size(sec);
            if (!sec) {
                total += static_cast<std::int64_t>(size);
            }
        }
    }
    return total;
}

std::optional<double> FileManager::creationDate(const std::string& path) const {
    struct statx sx {};
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0) {
        return std::nullopt;
    }
    // Not every file system records a birth time. The mask tells which fields were filled in, and
    // without STATX_BTIME the modification time stands in for it.
    const struct statx_timestamp& ts = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    // Seconds since 1970 with the nanoseconds as a fraction: 100 s and 500,000,000 ns give 100.5.
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

std::optional<double> FileManager::modificationDate(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path) const {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec || path.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // A failure partway gives nullopt rather than a partial list that would look complete.
    if (ec) {
        return std::nullopt;
    }
    // The system lists entries in no particular order; sorting by bytes makes the result
    // repeatable, with "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool FileManager::createDirectory(const std::string& path, bool intermediates, std::string* error) const {
    if (path.empty()) {
        setError(error, "create folder", path, ENOENT);
        return false;
    }
    std::error_code ec;
    if (intermediates) {
        fs::create_directories(path, ec);
        // create_directories reports no error for a folder that is already there, so that counts
        // as success. The second check catches a path that ends up naming something else. The
        // mkdir branch below is stricter: an existing folder fails with EEXIST.
        if (!ec && fs::is_directory(path, ec)) {
            return true;
        }
        setError(error, "create folder", path, ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    if (::mkdir(path.c_str(), 0755) != 0) {
        setError(error, "create folder", path, errno);
        return false;
    }
    return true;
}

// Removes a whole tree, or a single file or link. A link is removed itself and its target stays. A
// missing path is an error here, although remove_all would accept it.
bool FileManager::removeItem(const std::string& path, std::string* error) const {
    if (path.empty() || !pathExistsNoFollow(path)) {
        setError(error, "remove", path, ENOENT);
        return false;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        setError(error, "remove", path, ec);
        return false;
    }
    return true;
}

// The narrow counterpart of removeItem: the type check refuses folders, links and special files,
// so a wrong path cannot take a tree with it.
bool FileManager::removeRegularFile(const std::string& path, std::string* error) const {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        setError(error, "remove", path, ENOENT);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, "remove", path, S_ISDIR(st.st_mode) ? EISDIR : EPERM);
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        setError(error, "remove", path, errno);
        return false;
    }
    return true;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, std::string* error) const {
    if (from.empty() || !pathExistsNoFollow(from)) {
        setError(error, "move", from, ENOENT);
        return false;
    }
    if (to.empty() || pathExistsNoFollow(to)) {
        setError(error, "move to", to, EEXIST);
        return false;
    }
    // RENAME_NOREPLACE makes the kernel refuse an existing destination in the same step as the
    // rename, which covers a file that appears after the check above.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // the file system cannot refuse replacing: checked above instead
        if (::rename(from.c_str(), to.c_str()) == 0) {
            return true;
        }
        err = errno;
    }
    // rename cannot cross volumes. The source is removed only once the copy has fully succeeded;
    // if that removal fails, the answer is false and both copies exist.
    if (err == EXDEV) { // another volume: copy, then remove the source
        std::string copyError;
        if (!copyItem(from, to, &copyError)) {
            if (error) {
                *error = copyError;
            }
            return false;
        }
        return removeItem(from, error);
    }
    setError(error, "move", from, err);
    return false;
}

bool FileManager::copyItem(const std::string& from, const std::string& to, std::string* error) const {
    if (from.empty() || !pathExistsNoFollow(from)) {
        setError(error, "copy", from, ENOENT);
        return false;
    }
    if (to.empty() || pathExistsNoFollow(to)) {
        setError(error, "copy to", to, EEXIST);
        return false;
    }
    std::error_code ec;
    // copy_symlinks recreates links as links instead of copying what they point to. As the
    // destination does not exist yet, a folder's contents land directly in it and not in a
    // subfolder.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        setError(error, "copy", from, ec);
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> FileManager::contentsAtPath(const std::string& path) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size is only a hint to save reallocations. Files under /proc report 0 yet have contents,
    // and a file can change while it is read, so the loop trusts only a read of zero bytes as the
    // end.
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    // An empty file gives an empty vector, distinct from the nullopt of a failed read.
    return bytes;
}

bool FileManager::writeAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                                  std::string* error) const {
    return writeAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), mode,
        error);
}

// Readers see either the old file or the whole new one. The order carries this: write the
// temporary, sync it, rename it over the path, sync the folder. Renaming before the data is synced
// could leave the name on incomplete contents after a power loss.
bool FileManager::writeAtomically(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode,
                                  std::string* error) const {
    if (path.empty()) {
        setError(error, "write", path, ENOENT);
        return false;
    }
    const std::string folder = parentFolder(path);
    // The temporary sits beside the target because rename works only within one volume. "/d/a.txt"
    // gives "/d/.a.txt.tmp-XXXXXX", and mkostemp replaces the six X in place, so temp then holds
    // the real name.
    std::string temp = folder + "/." + fs::path(path).filename().string() + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "write", path, errno);
        return false;
    }
    // For failures while fd is still open. errno is passed by value, so it is read before close
    // and unlink can overwrite it.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        setError(error, "write", path, err);
        return false;
    };
    // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly; unlike a
    // mode given to open, it is not reduced by the umask.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        return fail(errno);
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        return fail(errno);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    // Does not use fail(), which would close the descriptor a second time and could hit one
    // another thread has just been given.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, "write", path, err);
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, "write", path, err);
        return false;
    }
    // At this point the new contents are already in place, so false means that the rename may not
    // survive a power loss, not that the old file is still there.
    if (!fsyncFolder(folder)) {
        setError(error, "sync folder of", path, errno);
        return false;
    }
    return true;
}

// Creates the file when missing. A failed write can leave part of the bytes at the end, and
// nothing is synced here; synchronizeFileAndFolder does that when durability matters.
bool FileManager::append(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) const {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, "append to", path, errno);
        return false;
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        int err = errno;
        ::close(fd);
        setError(error, "append to", path, err);
        return false;
    }
    if (::close(fd) != 0) {
        setError(error, "append to", path, errno);
        return false;
    }
    return true;
}

// Copies through one buffer, so memory use depends on the chunk size and not on the file. On
// failure, chunks already appended stay in the destination.
bool FileManager::appendFileChunked(const std::string& from, const std::string& to, std::size_t chunkBytes,
                                    std::string* error) const {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(error, "read", from, errno);
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) {
        setError(error, "append to", to, errno);
        ::close(in);
        return false;
    }
    // The lower bound matters: with a chunk of 0, read would return 0 at once and look like the
    // end of the file. Sizes above 64 MiB are cut to that.
    std::vector<std::uint8_t> buffer(std::clamp<std::size_t>(chunkBytes, 1, 64 * 1024 * 1024));
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            setError(error, "read", from, errno);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            setError(error, "append to", to, errno);
            ok = false;
            break;
        }
    }
    ::close(in);
    // close comes first in the condition so that it runs in either case; its error is reported
    // only when no earlier one is there to be overwritten.
    if (::close(out) != 0 && ok) {
        setError(error, "append to", to, errno);
        ok = false;
    }
    return ok;
}

namespace {

// statvfs of path or, when it does not exist yet, of its nearest existing ancestor (the volume it would be on).
bool volumeStats(const std::string& path, struct statvfs* out) {
    fs::path p = path.empty() ? fs::path(Sandbox::shared()->root()) : fs::path(path);
    // With only "/data" existing, "/data/new/a.bin" is tried, then "/data/new", then "/data",
    // which answers. Only errors that mean a missing component move the search up; others end it.
    for (int depth = 0; depth < 256 && !p.empty(); ++depth) {
        if (::statvfs(p.c_str(), out) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            return false;
        }
        fs::path parent = p.parent_path();
        // The parent of "/" is "/" again, so without this test the loop would repeat the root
        // until its depth limit.
        if (parent == p) {
            break;
        }
        p = parent;
    }
    return false;
}

} // namespace

// A folder override wins over the general one, and both win over the real volume. -1 means that
// the volume could not be queried.
std::int64_t FileManager::freeBytes(const std::string& path) const {
    {
        std::lock_guard lock(overrideMutex_);
        for (const auto& [folder, bytes] : folderFreeOverrides_) {
            // The added slash keeps matches on whole names: an override for "/a/b" covers "/a/b"
            // and "/a/b/c" but not "/a/bc".
            if (path == folder || path.rfind(folder + "/", 0) == 0) {
                return bytes;
            }
        }
        if (freeOverride_) {
            return *freeOverride_;
        }
    }
    struct statvfs sv {};
    if (!volumeStats(path, &sv)) {
        return -1;
    }
    // f_bavail leaves out blocks reserved for the superuser, so it is what ordinary processes can
    // use. It counts in units of f_frsize: 1000 blocks of 4096 give 4,096,000 bytes.
    return static_cast<std::int64_t>(sv.f_bavail) * static_cast<std::int64_t>(sv.f_frsize);
}

std::int64_t FileManager::totalBytes(const std::string& path) const {
    {
        std::lock_guard lock(overrideMutex_);
        if (totalOverride_) {
            return *totalOverride_;
        }
    }
    struct statvfs sv {};
    if (!volumeStats(path, &sv)) {
        return -1;
    }
    return static_cast<std::int64_t>(sv.f_blocks) * static_cast<std::int64_t>(sv.f_frsize);
}

// Makes a file written by other means durable: first its contents, then its entry in the folder. A
// descriptor opened for reading is enough for fsync.
bool FileManager::synchronizeFileAndFolder(const std::string& path, std::string* error) const {
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(overrideMutex_);
        observer = synchronizeObserver_;
    }
    // Runs before the file is opened, so it also sees attempts that then fail. The lock is already
    // released, so the observer may call methods that take overrideMutex_.
    if (observer) {
        observer(path);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", path, errno);
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!flushed) {
        setError(error, "cannot flush", path, err);
        return false;
    }
    const std::string folder = parentFolder(path);
    if (!fsyncFolder(folder)) {
        setError(error, "cannot flush the folder", folder, errno);
        return false;
    }
    return true;
}

void FileManager::setSynchronizeObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(overrideMutex_);
    synchronizeObserver_ = std::move(observer);
}

void FileManager::setFreeBytesOverride(std::optional<std::int64_t> bytes) {
    std::lock_guard lock(overrideMutex_);
    freeOverride_ = bytes;
}

// nullopt removes only this folder's entry, after which the general override or the real volume
// answers again.
void FileManager::setFreeBytesOverride(const std::string& folder, std::optional<std::int64_t> bytes) {
    std::lock_guard lock(overrideMutex_);
    if (bytes) {
        folderFreeOverrides_[folder] = *bytes;
    } else {
        folderFreeOverrides_.erase(folder);
    }
}

void FileManager::setTotalBytesOverride(std::optional<std::int64_t> bytes) {
    std::lock_guard lock(overrideMutex_);
    totalOverride_ = bytes;
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded) const {
    if (path.empty() || !pathExistsNoFollow(path)) {
        return false;
    }
    // Flags of 0 let setxattr create the marker or replace one, so excluding twice succeeds.
    // Removing a marker that is absent gives ENODATA, which counts as success below.
    int rc = excluded ? ::setxattr(path.c_str(), kBackupAttribute, "1", 1, 0)
                      : ::removexattr(path.c_str(), kBackupAttribute);
    if (rc == 0) {
        return true;
    }
    // No extended attributes here (or the marker was not set): nothing is backed up from such a file system.
    return errno == ENOTSUP || errno == ENODATA;
}

bool FileManager::isExcludedFromBackup(const std::string& path) const {
    if (path.empty() || !pathExistsNoFollow(path)) {
        return false;
    }
    // The marker's presence decides and its value is never looked at. Where attributes are
    // unsupported the answer is true, in line with setExcludedFromBackup.
    char value[8];
    ssize_t n = ::getxattr(path.c_str(), kBackupAttribute, value, sizeof value);
    if (n >= 0) {
        return true;
    }
    return errno == ENOTSUP;
}

bool FileManager::isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The explicit length of 3 is needed, since a view built from the literal alone would stop at
    // the NUL and not search for it. Dots inside a name pass, so "a..b" is accepted.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Works on the text of the paths, so neither has to exist. With root "/data/app", "docs/../a.txt"
// gives "/data/app/a.txt", while "../x" becomes "/data/x" and gives nullopt. An absolute path is
// taken as it is and must lie below root as well.
std::optional<std::string> FileManager::resolveInside(const std::string& root, const std::string& relative) {
    if (root.empty() || relative.empty() || relative.find('\0') != std::string::npos ||
        root.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    fs::path base = fs::path(root).lexically_normal();
    // "/data/app/" would end in an empty component that matches nothing in the joined path, so
    // each path inside would be refused. The root "/" has to keep its separator.
    if (!base.has_filename() && base.has_parent_path() && base != base.root_path()) {
        base = base.parent_path(); // drop the trailing separator
    }
    fs::path rel(relative);
    fs::path joined = (rel.is_absolute() ? rel : base / rel).lexically_normal();
    // The same trim makes "." or "docs/.." equal to the root itself, so that the last check turns
    // them down.
    if (!joined.has_filename() && joined.has_parent_path() && joined != joined.root_path()) {
        joined = joined.parent_path();
    }
    auto b = base.begin();
    auto j = joined.begin();
    // Compares whole components, so "/data/apple/x" does not pass as lying inside "/data/app" the
    // way a plain prefix test would let it.
    for (; b != base.end(); ++b, ++j) {
        if (j == joined.end() || *b != *j) {
            return std::nullopt;
        }
    }
    if (j == joined.end()) {
        return std::nullopt; // the root itself is not "inside"
    }
    return joined.string();
}

} // namespace ns
