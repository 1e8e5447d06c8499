/*
 * Wraps a POSIX descriptor so that reads, writes and seeks share the offset the kernel keeps for
 * it. The public openers differ just in their flags and meet in the private open(), which alone
 * constructs handles and hands out nothing for a path it could not open or that names a folder.
 * After close() the descriptor is -1, and each operation checks for that first and reports failure
 * instead of reaching the system. The observer for data syncs belongs to the whole process, not to
 * one handle, and has its own mutex.
 */
#include "platform/foundation/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace ns {

bool FileHandle::createFile(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    // There is no O_TRUNC, which is what keeps an existing file's bytes. The mode matters only
    // when the file is made, and the process umask still clears bits from it.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        return false;
    }
    return ::close(fd) == 0;
}

std::unique_ptr<FileHandle> FileHandle::open(const std::string& path, int flags) {
    if (path.empty()) {
        return nullptr;
    }
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // Opening a folder with O_RDONLY succeeds, so the type has to be checked on the descriptor;
    // otherwise the first read would be what fails.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileHandle>(new FileHandle(fd));
}

std::unique_ptr<FileHandle> FileHandle::forReading(const std::string& path) {
    return open(path, O_RDONLY);
}
std::unique_ptr<FileHandle> FileHandle::forWriting(const std::string& path) {
    return open(path, O_WRONLY);
}
std::unique_ptr<FileHandle> FileHandle::forUpdating(const std::string& path) {
    return open(path, O_RDWR);
}
// With O_APPEND the kernel moves to the end before each write, so seeking such a handle does not
// change where its writes land.
std::unique_ptr<FileHandle> FileHandle::forAppending(const std::string& path) {
    return open(path, O_WRONLY | O_APPEND);
}

FileHandle::~FileHandle() {
    close();
}

std::optional<std::uint64_t> FileHandle::offset() const {
    if (fd_ < 0) {
        return std::nullopt;
    }
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

// An offset above INT64_MAX would turn negative as off_t. Seeking past the end is allowed: the
// file grows only when something is written there.
bool FileHandle::seekToOffset(std::uint64_t offset) {
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<std::uint64_t> FileHandle::seekToEnd() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    off_t at = ::lseek(fd_, 0, SEEK_END);
    if (at < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(at);
}

bool FileHandle::write(std::string_view bytes) {
    return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The kernel may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
// part of the bytes may already be in the file and the offset has moved past them. Empty input
// answers true.
bool FileHandle::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return false;
    }
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> FileHandle::readData(std::size_t length) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // Grow as data arrives: a huge length on a small file must not allocate the whole length.
    constexpr std::size_t kStep = 1 << 20;
    // Each pass asks for at most 1 MiB: a length of 3,000,000 with full reads takes 1,048,576,
    // 1,048,576 and 902,848 bytes. Short reads just add passes.
    while (bytes.size() < length) {
        std::size_t want = std::min(length - bytes.size(), kStep);
        std::size_t had = bytes.size();
        bytes.resize(had + want);
        ssize_t n = ::read(fd_, bytes.data() + had, want);
        if (n < 0) {
            if (errno == EINTR) {
                // Takes back the growth made for this read, or its zero bytes would stay in the
                // result as if they were file data.
                bytes.resize(had);
                continue;
            }
            return std::nullopt;
        }
        bytes.resize(had + static_cast<std::size_t>(n));
        if (n == 0) {
            break;
        }
    }
    return bytes;
}

// The largest size_t serves as "no limit", so the read of zero bytes at the end of the file is
// what stops the loop.
std::optional<std::vector<std::uint8_t>> FileHandle::readDataToEndOfFile() {
    return readData(static_cast<std::size_t>(-1));
}

bool FileHandle::truncateAtOffset(std::uint64_t size) {
    if (fd_ < 0 || size > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    // ftruncate leaves the offset alone, so the seek puts the next write at the new end. A size
    // beyond the current end extends the file with zeros.
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 && seekToOffset(size);
}

bool FileHandle::synchronize() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

namespace {

std::mutex observerMutex;
std::function<void()> dataSynchronizedObserver; // observerMutex

} // namespace

bool FileHandle::synchronizeData() {
    if (fd_ < 0 || ::fdatasync(fd_) != 0) {
        return false;
    }
    // The observer is copied under the lock and called after it is released, so it may itself call
    // setDataSynchronizedObserver without deadlock.
    std::function<void()> observer;
    {
        std::lock_guard lock(observerMutex);
        observer = dataSynchronizedObserver;
    }
    if (observer) {
        observer();
    }
    return true;
}

void FileHandle::setDataSynchronizedObserver(std::function<void()> observer) {
    std::lock_guard lock(observerMutex);
    dataSynchronizedObserver = std::move(observer);
}

bool FileHandle::startWriteback(std::uint64_t offset, std::uint64_t length) {
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX) || length > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    // The system call reads a length of 0 as "through to the end of the file", not as nothing.
    return ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) == 0;
}

bool FileHandle::close() {
    if (fd_ < 0) {
        return false;
    }
    int fd = fd_;
    // Cleared before the system call, so that even a failed close leaves the handle closed and the
    // destructor cannot close a number that was since given to another file.
    fd_ = -1;
    return ::close(fd) == 0;
}

} // namespace ns
