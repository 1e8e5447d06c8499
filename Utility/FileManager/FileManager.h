#pragma once

// The app's folders and the small file operations of downloads, caches and the database. Static operations
// only (the platform's own file manager is ns::FileManager).
//
// Folders live in the shared ns::Sandbox. "Created" folders are made on demand with their parents; their
// accessor answers "" when that fails. Names that come from outside (download rows, imported files, answers)
// must be bare file names: a name with "/", "\\", NUL, or "." / ".." answers "" (or 0) and touches nothing.
// Deletes stay below the sandbox root and never follow a symbolic link.
//
// Threads: any thread, except mergeSegmentFileToDst on its failure path, which pauses downloads and tells the
// user (the download layer's stop notice) on the caller's thread (the main thread in this app).

#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

class FileManager {
public:
    FileManager() = delete;

    static constexpr std::int64_t kMergeReserveBytes = 104857600; // free space kept beyond a merged movie
    static constexpr std::size_t kMergeChunkBytes = 4194304;

    static std::string appDocumentPath();
    static std::string appTmpPath();
    static std::string appCachePath();
    static std::string appLibraryPath();
    static std::string appSupportPath();
    static std::string appUrlDataCachePath();
    static std::string appAdvertiseDataCachePath();
    static std::string appMovieThumbnailCachePath();
    static std::string appDataCenterCachePath();
    static std::string appQiroProtectedPath();
    static std::string appJsonSDKPath();
    static std::string appLuaScriptPath();
    static std::string appMovieOldPath();
    static std::string appMovieCachePath();
    // Made and kept out of backups from system 5.0.1 on; before, only the path is answered.
    static std::string appMovieSupportPath();
    static std::string appNormalPicCachePath(); // not created

    // The folder new downloads are written to (the running system's movie folder); it may lie on another volume
    // than the app's data.
    static std::string appMovieFolder();
    // Where the downloaded movie `name` lives; a movie left in Documents is moved to the running system's
    // movie folder first (Documents is answered when that move fails).
    static std::string appMovieFullFilePath(const std::string& name);

    static void deleteFileWithPath(const std::string& path);
    static std::int64_t getFileSizeWithPath(const std::string& path);
    static std::int64_t getFileSizeWithDir(const std::string& path);
    static std::int64_t getSizeAllFileInFolder(const std::string& path);
    static bool createDirectory(const std::string& path);
    static bool moveFileDest(const std::string& source, const std::string& destination);

    // A download to D is kept as the segments D"0", D"1", D"2" until they are merged into D. A merge that runs
    // out of space pauses every download, so the download layer defines these
    // (DownloadManager/FileManagerSegments.cpp) and only code above it can call them.
    static std::int64_t getSegmentFileSizeFromDst(const std::string& destination);
    static bool downloadSegmentFileExistAtPath(const std::string& destination);
    // Joins the three segments into D through a temporary file renamed only when all were copied whole, so D
    // never exists half-written. With too little free space (segments + 100 MiB) it pauses every download with
    // that reason, tells the user the low-space alert text and answers NO. The segments stay.
    static bool mergeSegmentFileToDst(const std::string& destination);
    static bool deleteSegmentFilesFromDst(const std::string& destination);

    static std::int64_t getLocalCacheSize();
    static void deleteLocalCache();
    static void deleteInterfaceCache();
    static void deleteAllFileInFolder(const std::string& path);

    static bool isNeedSaveInApplicationSupport();
    static int getFileLocation();
    static int fileExistLocation(const std::string& name);
    static std::string getCacheMoviePath();
    static std::string getFilePath(int location);
    static std::optional<ns::Date> getFileCreateDateWithPath(const std::string& path);

    // Marks the item (a path or a file URL) as excluded from backups; YES when it is (or already was).
    static bool addSkipBackupAttributeToItemAtURL(const std::string& url);
};
