#pragma once
// ns::FileManager: file operations on real paths (std::filesystem and POSIX underneath).
//
// Threads: any thread; the object holds no state besides the test overrides of free and total space, which are
// guarded. Nothing here throws: failures answer false / 0 / nullopt and, where a caller may want to show or log
// it, fill the optional error text (which never holds file contents).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class FileManager {
public:
    static std::shared_ptr<FileManager> shared();
    static std::shared_ptr<FileManager> exchangeShared(std::shared_ptr<FileManager> replacement);

    // Queries. `isDirectory` is set only when the path exists; symlinks are followed.
    bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
    std::int64_t fileSize(const std::string& path) const;      // 0 when missing or not a regular file
    std::int64_t recursiveSize(const std::string& path) const; // regular files below path (or the file itself)
    // Seconds since 1970; nullopt when missing. Creation is the birth time where the file system keeps one,
    // else the modification time.
    std::optional<double> creationDate(const std::string& path) const;
    std::optional<double> modificationDate(const std::string& path) const;
    // Entry names (not paths), sorted bytewise; nullopt when the path is not a readable directory.
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) const;

    // Changes.
    bool createDirectory(const std::string& path, bool intermediates = true, std::string* error = nullptr) const;
    bool removeItem(const std::string& path, std::string* error = nullptr) const; // recursive; false when missing
    bool removeRegularFile(const std::string& path, std::string* error = nullptr) const; // no folders, no links
    bool moveItem(const std::string& from, const std::string& to, std::string* error = nullptr) const;
    bool copyItem(const std::string& from, const std::string& to, std::string* error = nullptr) const;

    // Contents. writeAtomically replaces the file through a temporary file in the same folder (fsync, rename,
    // fsync of the folder) so a reader or a crash sees the old or the new contents, never a mix. The file gets
    // `mode`: the user's alone unless asked otherwise.
    std::optional<std::vector<std::uint8_t>> contentsAtPath(const std::string& path) const;
    bool writeAtomically(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode = 0600,
                         std::string* error = nullptr) const;
    bool writeAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600,
                         std::string* error = nullptr) const;
    bool append(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr) const;
    // Copies in chunks of at most chunkBytes, appending `from` to the end of `to` (created when missing).
    bool appendFileChunked(const std::string& from, const std::string& to, std::size_t chunkBytes = 4 * 1024 * 1024,
                           std::string* error = nullptr) const;

    // Flushes the file's bytes to the disk, then its folder's entry of it, so a power cut after a true answer
    // loses neither. False (with the reason) when either fails.
    bool synchronizeFileAndFolder(const std::string& path, std::string* error = nullptr) const;
    // Tests: called with the path before each synchronizeFileAndFolder flushes it (null: none).
    void setSynchronizeObserver(std::function<void(const std::string&)> observer);

    // Space of the volume holding path (the sandbox root when empty); -1 when unreadable.
    std::int64_t freeBytes(const std::string& path = {}) const;
    std::int64_t totalBytes(const std::string& path = {}) const;
    // Tests: pretend the volume has this much free (or total) space; -1 pretends it is unreadable.
    void setFreeBytesOverride(std::optional<std::int64_t> bytes);
    // Tests: the same for the paths under `folder` only, as if it were a volume of its own (it takes precedence).
    void setFreeBytesOverride(const std::string& folder, std::optional<std::int64_t> bytes);
    void setTotalBytesOverride(std::optional<std::int64_t> bytes);

    // The do-not-back-up marker, a user.* extended attribute. Where the file system keeps no such attributes
    // setting answers true (nothing to exclude from); false when the file is missing.
    bool setExcludedFromBackup(const std::string& path, bool excluded) const;
    bool isExcludedFromBackup(const std::string& path) const;

    // Outside names (stored or sent by a server): not "", ".", ".."; no '/', '\\' or NUL.
    static bool isSafeFileName(std::string_view name);
    // root joined with a relative path, normalised; nullopt when the result would leave root (absolute
    // paths, "..", empty). Symlinks are not followed: the result is textually inside root.
    static std::optional<std::string> resolveInside(const std::string& root, const std::string& relative);

private:
    mutable std::mutex overrideMutex_;
    std::optional<std::int64_t> freeOverride_;                    // overrideMutex_
    std::map<std::string, std::int64_t> folderFreeOverrides_;     // overrideMutex_
    std::optional<std::int64_t> totalOverride_;                   // overrideMutex_
    std::function<void(const std::string&)> synchronizeObserver_; // overrideMutex_
};

} // namespace ns
