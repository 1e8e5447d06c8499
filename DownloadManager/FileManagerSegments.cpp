// FileManager's segment members: a merge that runs out of space pauses every download, so they live in the
// download layer and only code above it can call them (declared in Utility/FileManager/FileManager.h).
#include "DownloadManager/NQFileDownloadManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

bool exists(const std::string& path) {
    return !path.empty() && ns::FileManager::shared()->fileExists(path);
}

std::string segmentPath(const std::string& destination, int index) {
    return destination + std::to_string(index);
}

// Copies `from` to the end of fd; the number of bytes copied, -1 when it cannot be read or written.
std::int64_t copyInto(int fd, const std::string& from, std::vector<char>& buffer) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return -1;
    }
    std::int64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            ::close(in);
            return -1;
        }
        // write may take fewer bytes than it was given, so the loop goes on from done until the
        // chunk is out. A result of 0 counts as a failure, because retrying it could loop forever.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put <= 0) {
                ::close(in);
                return -1;
            }
            done += put;
        }
        copied += got;
    }
    ::close(in);
    return copied;
}

} // namespace

std::int64_t FileManager::getSegmentFileSizeFromDst(const std::string& destination) {
    if (isBlankString(destination)) {
        return 0;
    }
    std::int64_t total = 0;
    for (int i = 0; i < 3; ++i) {
        total += getFileSizeWithPath(segmentPath(destination, i));
    }
    return total;
}

// True when the joined file is there or, failing that, when all three segments are. One or two
// segments alone answer false.
bool FileManager::downloadSegmentFileExistAtPath(const std::string& destination) {
    if (isBlankString(destination)) {
        return false;
    }
    if (exists(destination)) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (!exists(segmentPath(destination, i))) {
            return false;
        }
    }
    return true;
}

// Joins segments 0, 1 and 2 in that order into a temporary file and renames it to destination as
// the last step, so a failed merge leaves no half-written movie under the final name. The segments
// stay on disk; deleteSegmentFilesFromDst removes them.
bool FileManager::mergeSegmentFileToDst(const std::string& destination) {
    if (isBlankString(destination)) {
        return false;
    }
    // The segments remain while their copy is written, so the disk must hold a second full copy
    // plus the reserve.
    const std::int64_t needed = getSegmentFileSizeFromDst(destination) + kMergeReserveBytes;
    if (DeviceManager::freeSpace() < needed) {
        NQFileDownloadManager::pauseAllForLowSpace();
        return false;
    }
    const std::string partial = destination + ".merging";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::vector<char> buffer(kMergeChunkBytes);
    bool whole = true;
    for (int i = 0; i < 3 && whole; ++i) {
        const std::string segment = segmentPath(destination, i);
        const std::int64_t expected = getFileSizeWithPath(segment);
        // The size read before the copy is the lower bound: a segment of 500 bytes that yields
        // only 400 ends the loop and fails the merge.
        whole = copyInto(fd, segment, buffer) >= expected && exists(segment);
    }
    // The data is flushed before the rename, so the final name is not given to contents that have
    // yet to reach the disk.
    whole = whole && ::fsync(fd) == 0;
    // close stands on the left so that it runs, and frees the descriptor, even when whole is
    // already false.
    whole = (::close(fd) == 0) && whole;
    if (!whole || std::rename(partial.c_str(), destination.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

bool FileManager::deleteSegmentFilesFromDst(const std::string& destination) {
    if (isBlankString(destination)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        deleteFileWithPath(segmentPath(destination, i));
    }
    return true;
}
