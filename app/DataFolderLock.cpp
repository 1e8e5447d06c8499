/*
 * Takes a non-blocking exclusive lock on a file inside the data folder and leaves the holder's
 * process id there, so that a refused process can say who has it.
 */
#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder, std::string* owner) {
    const std::string path = folder + "/" + kFileName;
    // Kept open (and locked) for the life of the process on purpose.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EACCES) { // a lock file made read-only still locks; it only keeps no process id
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        *owner = path + ": " + std::strerror(errno);
        return Result::Unsupported;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since later calls such as close may change errno.
        const int reason = errno;
        if (reason == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            // A failed or empty read gives an empty string, which passes the digit test and leaves
            // the owner empty.
            const std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
            *owner = pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
            ::close(fd);
            return Result::Busy;
        }
        *owner = path + ": " + std::strerror(reason);
        ::close(fd);
        return Result::Unsupported;
    }
    const std::string pid = std::to_string(::getpid());
    // Emptied first, or 1234 written over 98765 would read 12345.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return Result::Held;
}
