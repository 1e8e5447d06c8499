#pragma once
// ns::FileHandle: an open file descriptor with its own offset.
//
// Threads: one handle is used by one thread at a time; several handles on one file may be used from several
// threads at once (each writer of a disjoint range opens its own). Every call answers whether it worked.
// The descriptor is closed by close() or the destructor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class FileHandle {
public:
    // Makes an empty file when none exists; an existing file keeps its contents.
    static bool createFile(const std::string& path, unsigned mode = 0644);

    // nullptr when the file cannot be opened. None of these create or truncate.
    static std::unique_ptr<FileHandle> forReading(const std::string& path);
    static std::unique_ptr<FileHandle> forWriting(const std::string& path);   // write only, offset 0
    static std::unique_ptr<FileHandle> forUpdating(const std::string& path);  // read and write, offset 0
    static std::unique_ptr<FileHandle> forAppending(const std::string& path); // every write goes to the end

    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::optional<std::uint64_t> offset() const;
    bool seekToOffset(std::uint64_t offset);
    std::optional<std::uint64_t> seekToEnd();        // the new offset
    bool write(std::span<const std::uint8_t> bytes); // all of it at the offset, or false
    bool write(std::string_view bytes);
    // Up to length bytes from the offset: fewer at the end of the file, empty at the end; nullopt on error.
    std::optional<std::vector<std::uint8_t>> readData(std::size_t length);
    std::optional<std::vector<std::uint8_t>> readDataToEndOfFile();
    bool truncateAtOffset(std::uint64_t size);
    bool synchronize(); // fsync
    // fdatasync: the bytes written so far are on the disk when it answers true.
    bool synchronizeData();
    // Tests: called after each synchronizeData that worked, on the caller's thread (null: none).
    static void setDataSynchronizedObserver(std::function<void()> observer);
    // Starts writing the given bytes of the file to the disk without waiting for them, so that a later
    // synchronize finds less to write. False when the file system cannot (synchronize still writes them).
    bool startWriteback(std::uint64_t offset, std::uint64_t length);
    bool close();

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    static std::unique_ptr<FileHandle> open(const std::string& path, int flags);

    int fd_ = -1;
};

} // namespace ns
