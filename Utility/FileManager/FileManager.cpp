/*
 * Resolves the app's folders inside the sandbox and does the guarded file work on them. Folder
 * accessors build on one another and pass an empty string along as the sign of failure, so a
 * folder that cannot be made empties the paths below it. Movies are looked up by bare name across
 * the old, cache and support folders, while getFilePath and its callers use the numbers 1 to 3 for
 * the plain root folders. Deletions all go through deleteFileWithPath, which first checks that the
 * target lies in the sandbox.
 */
#include "Utility/FileManager/FileManager.h"

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::shared_ptr<ns::FileManager> files() {
    return ns::FileManager::shared();
}

// An empty folder stays empty; otherwise the result would be "/name", a path at the root of the
// file system.
std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() ? std::string() : folder + "/" + name;
}

// The folder, made with its parents when missing; "" when that fails.
std::string created(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    return FileManager::createDirectory(folder) ? folder : std::string();
}

// A name from outside joined to a folder; "" for anything but a bare file name.
std::string joinName(const std::string& folder, const std::string& name) {
    if (!ns::FileManager::isSafeFileName(name) || folder.empty()) {
        return {};
    }
    return folder + "/" + name;
}

bool exists(const std::string& path) {
    return !path.empty() && files()->fileExists(path);
}

bool isNewerMovieSystem() {
    // Version 5.0.1 itself counts as newer.
    return DeviceManager::sysVersionCompareWith("5.0.1") >= 0;
}

// Whether `path` (its parent resolved, its last component as it is) lies strictly below a root of the sandbox.
bool isInsideAppData(const std::string& path) {
    std::error_code ec;
    const fs::path given(path);
    if (!given.is_absolute() || !given.has_filename()) {
        return false;
    }
    // Normalising first folds "..": "/data/a/.." becomes "/data/", whose file name is empty, so it
    // is refused.
    const fs::path leaf = given.lexically_normal().filename();
    if (leaf.empty() || leaf == "." || leaf == "..") {
        return false;
    }
    // Resolving the parent exposes links in the middle of the path before the comparison. The last
    // component stays unresolved so that a link can be removed itself. A parent that does not
    // exist makes the answer false.
    const fs::path parent = fs::canonical(given.lexically_normal().parent_path(), ec);
    if (ec) {
        return false;
    }
    // The sandbox's roots: data, and preferences and caches where they live apart (XDG).
    for (const auto& folder : ns::Sandbox::shared()->roots()) {
        const fs::path root = fs::canonical(folder, ec);
        // A root that cannot be resolved is skipped; the remaining ones may still match.
        if (ec) {
            continue;
        }
        // With root /data, a parent /data/caches gives "caches" and /data gives ".", both
        // accepted. The root itself has parent "/", which gives ".." and is refused.
        const fs::path rel = parent.lexically_relative(root);
        if (!rel.empty() && *rel.begin() != "..") {
            return true;
        }
    }
    return false;
}

} // namespace

std::string FileManager::appDocumentPath() {
    return ns::Sandbox::shared()->documents();
}

std::string FileManager::appTmpPath() {
    return ns::Sandbox::shared()->tmp();
}

std::string FileManager::appCachePath() {
    return ns::Sandbox::shared()->caches();
}

std::string FileManager::appLibraryPath() {
    return ns::Sandbox::shared()->library();
}

std::string FileManager::appSupportPath() {
    return ns::Sandbox::shared()->applicationSupport();
}

std::string FileManager::appUrlDataCachePath() {
    return created(join(appCachePath(), "cacheUrlData"));
}

std::string FileManager::appAdvertiseDataCachePath() {
    return created(join(appCachePath(), "cacheAdvertiseData"));
}

std::string FileManager::appMovieThumbnailCachePath() {
    return created(join(appCachePath(), "cacheMovieThumbnail"));
}

std::string FileManager::appDataCenterCachePath() {
    return created(join(appCachePath(), "cacheDataCenter"));
}

std::string FileManager::appQiroProtectedPath() {
    return created(join(appLibraryPath(), "libQiroProtected"));
}

std::string FileManager::appJsonSDKPath() {
    // Nested under another created folder: if that one fails, its "" travels through join and
    // created to the caller.
    return created(join(appQiroProtectedPath(), "dkjson"));
}

std::string FileManager::appLuaScriptPath() {
    return created(join(appQiroProtectedPath(), "LuaScript"));
}

std::string FileManager::appMovieOldPath() {
    return appDocumentPath();
}

std::string FileManager::appMovieCachePath() {
    return created(join(appCachePath(), "cacheMovie"));
}

std::string FileManager::appMovieSupportPath() {
    const std::string path = join(appSupportPath(), "cacheMovie");
    if (!isNewerMovieSystem()) {
        return path;
    }
    if (created(path).empty()) {
        return {};
    }
    // The result is ignored: a folder that could not be marked is still usable, so its path is
    // returned.
    addSkipBackupAttributeToItemAtURL(path);
    return path;
}

std::string FileManager::appNormalPicCachePath() {
    return join(appCachePath(), "cacheNormalPic");
}

std::string FileManager::appMovieFolder() {
    return isNewerMovieSystem() ? appMovieSupportPath() : appMovieCachePath();
}

std::string FileManager::appMovieFullFilePath(const std::string& name) {
    if (!ns::FileManager::isSafeFileName(name)) {
        return {};
    }
    const bool newer = isNewerMovieSystem();
    // Building the candidates is not free of side effects: the cache folder, and on newer systems
    // the support folder, are created here if missing.
    const std::string old = joinName(appMovieOldPath(), name);
    const std::string cache = joinName(appMovieCachePath(), name);
    const std::string support = joinName(appMovieSupportPath(), name);
    if (exists(old)) {
        const std::string target = newer ? support : cache;
        // After a successful move the code falls through, and the checks below find the file in
        // its new place.
        if (target.empty() || !moveFileDest(old, target)) {
            return old;
        }
    }
    // A copy in the cache folder is answered before the support folder, on newer systems too, and
    // is not moved.
    if (exists(cache)) {
        return cache;
    }
    // When the movie is nowhere, this is the path it would have on this system, so a non-empty
    // answer does not prove that the file exists.
    return (newer || exists(support)) ? support : cache;
}

void FileManager::deleteFileWithPath(const std::string& path) {
    if (isBlankString(path) || !isInsideAppData(path)) {
        return;
    }
    // symlink_status looks at the link and not its target, so a link whose target is gone still
    // counts as present and is removed.
    std::error_code ec;
    // remove_all removes a symbolic link itself, never what it points at.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec) {
        fs::remove_all(path, ec);
    }
}

std::int64_t FileManager::getFileSizeWithPath(const std::string& path) {
    return path.empty() ? 0 : files()->fileSize(path);
}

// Walks the tree recursively. A folder that cannot be listed counts as 0, so the total covers what
// could be read.
std::int64_t FileManager::getFileSizeWithDir(const std::string& path) {
    const auto entries = path.empty() ? std::nullopt : files()->contentsOfDirectory(path);
    if (!entries) {
        return 0;
    }
    std::int64_t total = 0;
    for (const auto& entry : *entries) {
        const std::string child = path + "/" + entry;
        bool isDirectory = false;
        if (files()->fileExists(child, &isDirectory) && isDirectory) {
            std::error_code ec;
            // A link to a folder is not descended: it may lead back up the tree.
            if (fs::is_symlink(child, ec)) {
                continue;
            }
            total += getFileSizeWithDir(child);
        } else {
            total += getFileSizeWithPath(child);
        }
    }
    return total;
}

// One level only: unlike getFileSizeWithDir, it does not descend into subfolders.
std::int64_t FileManager::getSizeAllFileInFolder(const std::string& path) {
    const auto entries = path.empty() ? std::nullopt : files()->contentsOfDirectory(path);
    std::int64_t total = 0;
    for (const auto& entry : entries.value_or(std::vector<std::string>{})) {
        total += getFileSizeWithPath(path + "/" + entry);
    }
    return total;
}

bool FileManager::createDirectory(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    bool isDirectory = false;
    if (files()->fileExists(path, &isDirectory)) {
        // An existing folder is success, so created() can run on each access; a plain file of that
        // name is failure.
        return isDirectory;
    }
    return files()->createDirectory(path, true);
}

bool FileManager::moveFileDest(const std::string& source, const std::string& destination) {
    return !source.empty() && !destination.empty() && files()->moveItem(source, destination);
}

// Measures the same folder that deleteLocalCache empties; the interface cache is not included.
std::int64_t FileManager::getLocalCacheSize() {
    return getFileSizeWithDir(appNormalPicCachePath());
}

void FileManager::deleteLocalCache() {
    deleteAllFileInFolder(appNormalPicCachePath());
}

void FileManager::deleteInterfaceCache() {
    deleteAllFileInFolder(appUrlDataCachePath());
}

// Empties the folder but keeps it. Each entry passes the sandbox check on its own, and subfolders
// go with all their contents.
void FileManager::deleteAllFileInFolder(const std::string& path) {
    const auto entries = path.empty() ? std::nullopt : files()->contentsOfDirectory(path);
    for (const auto& entry : entries.value_or(std::vector<std::string>{})) {
        deleteFileWithPath(path + "/" + entry);
    }
}

bool FileManager::isNeedSaveInApplicationSupport() {
    const std::string version = ns::DeviceFacts::shared()->systemVersion();
    // strtod stops at the second dot: "5.1.1" reads 5.1 and passes, while "5.0.1" reads 5.0 and
    // needs the exact comparison.
    return std::strtod(version.c_str(), nullptr) > 5.09 || version == "5.0.1";
}

int FileManager::getFileLocation() {
    // These are the location numbers getFilePath understands: 3 is application support, 2 the
    // caches.
    return isNeedSaveInApplicationSupport() ? 3 : 2;
}

// Tries Documents, then caches, then application support, and answers the first that holds the
// file. 0 means not found, which includes a name that is not a bare file name.
int FileManager::fileExistLocation(const std::string& name) {
    for (int location = 1; location <= 3; ++location) {
        if (exists(joinName(getFilePath(location), name))) {
            return location;
        }
    }
    return 0;
}

std::string FileManager::getCacheMoviePath() {
    return isNeedSaveInApplicationSupport() ? appSupportPath() : appCachePath();
}

std::string FileManager::getFilePath(int location) {
    switch (location) {
    case 1:
        return appDocumentPath();
    case 2:
        return appCachePath();
    case 3:
        return appSupportPath();
    default:
        return {};
    }
}

std::optional<ns::Date> FileManager::getFileCreateDateWithPath(const std::string& path) {
    const auto seconds = path.empty() ? std::nullopt : files()->creationDate(path);
    if (!seconds) {
        return std::nullopt;
    }
    return ns::Date::fromSecondsSince1970(*seconds);
}

bool FileManager::addSkipBackupAttributeToItemAtURL(const std::string& url) {
    const std::string prefix = "file://";
    const std::string path = url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
    if (path.empty()) {
        return false;
    }
    // An item already marked is not written again.
    return files()->isExcludedFromBackup(path) || files()->setExcludedFromBackup(path, true);
}
