/*
 * Lists the movie files lying in the documents folder, probes each through the software player and
 * keeps one verdict per file: a table record when the probe worked, an in-memory stamp of size and
 * modification time when it failed. A refresh runs on one worker thread: it reads the folder,
 * posts the listing to the main loop, drops records of files no longer listed, then probes one
 * file at a time. A successful probe comes back as a notification, whose handler writes the
 * record. The table is keyed by file name, the failed stamps by full path. lock_ guards the
 * refresh state and the stamps and is never held during a probe.
 */
#include "DownloadManager/NQItunesMovieProcess.h"

#include "DownloadManager/ItunesMovieCommand.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/FileManager/FileManager.h"
#include "mediaplayer/NQMediaPlayerController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

namespace fs = std::filesystem;

// The locks and the values they guard are function-local statics: each is built on its first call,
// so none depends on the order in which globals of other source files are initialised.
std::mutex& classLock() {
    static std::mutex lock;
    return lock;
}

std::mutex& probeHookLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& probeHook() {
    static std::function<void(const std::string&)> hook; // probeHookLock()
    return hook;
}

std::shared_ptr<NQItunesMovieProcess>& sharedSlot() {
    static std::shared_ptr<NQItunesMovieProcess> shared; // classLock()
    return shared;
}

// The path's extension is lowered before the lookup, so "Film.MP4" finds "mp4"; entries in the
// sets must therefore be lower case, or they never match.
bool hasExtension(const std::string& path, const std::set<std::string>& extensions) {
    return extensions.count(ns::lowercase(ns::pathExtension(path))) > 0;
}

bool isOwnPlayerExtension(const std::string& path) {
    static const std::set<std::string> extensions = {"mp3", "ogg",  "wma", "m4a",  "m4v", "mp4", "mov", "avi",
                                                     "mkv", "mpeg", "mpg", "rmvb", "flv", "wmv", "rm",  "vob"};
    return hasExtension(path, extensions);
}

std::string documents() {
    return FileManager::appDocumentPath();
}

// A regular file (not a link to one) whose folder is the documents folder: what the probes may read and the
// removal may delete.
bool isImportedFile(const std::string& path, bool linksToo = false) {
    const std::string folder = documents();
    if (folder.empty() || path.empty() || !ns::FileManager::isSafeFileName(ns::lastPathComponent(path))) {
        return false;
    }
    std::error_code error;
    // symlink_status reports a link as a link instead of following it, which is what keeps a link
    // to a file elsewhere from counting as regular.
    const auto kind = fs::symlink_status(path, error).type();
    if (error || !(kind == fs::file_type::regular || (linksToo && kind == fs::file_type::symlink))) {
        return false;
    }
    // Both folders are resolved before comparing, so two spellings of the documents folder
    // (through a link, or with "..") still match. The first test of error belongs to the parent's
    // resolution, the last to the folder's.
    const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), error);
    return !error && parent == fs::weakly_canonical(folder, error) && !error;
}

} // namespace

std::shared_ptr<NQItunesMovieProcess> NQItunesMovieProcess::sharedItunesMovieProcess() {
    std::lock_guard lock(classLock());
    auto& shared = sharedSlot();
    if (!shared) {
        shared = ns::make<NQItunesMovieProcess>();
    }
    return shared;
}

void NQItunesMovieProcess::destroySharedItunesMovieProcess() {
    std::shared_ptr<NQItunesMovieProcess> gone;
    {
        std::lock_guard lock(classLock());
        // Moving out leaves the slot null, so a later sharedItunesMovieProcess() makes a new
        // instance.
        gone = std::move(sharedSlot());
    }
    // Released outside the lock: its observer ends with it. A refresh still running would probe and write into
    // whatever folder and table come next.
    if (gone) {
        gone->waitForRefreshes();
    }
}

void NQItunesMovieProcess::didMake() {
    // Must be in place before the first probe. Without this observer a probe that worked would
    // leave neither a record nor a failed stamp, and the file would be probed again at each
    // refresh.
    ns::NotificationCenter::shared()->addObserver(ns::weakSelf(this),
                                                  NQMediaPlayerController::kThumbnailImageRequestDidFinishNotification,
                                                  nullptr, ns::guard(this, [this](const ns::Notification& n) {
                                                      mediaPlayerThumbnailImageRequestDidFinishNotification(n);
                                                  }));
}

std::vector<std::string> NQItunesMovieProcess::importedMoviePaths() {
    std::vector<std::string> paths;
    const std::string folder = documents();
    std::error_code error;
    if (folder.empty()) {
        return paths;
    }
    // A failed open or step ends the loop and returns what was gathered so far, possibly nothing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept apart from the loop's own error, so one entry whose type can't be read is skipped
        // without ending the listing. is_regular_file follows links, hence the separate link test.
        std::error_code kindError;
        if (name.empty() || name[0] == '.' || !it->is_regular_file(kindError) || it->is_symlink(kindError)) {
            continue;
        }
        if (isOwnPlayerExtension(name)) {
            paths.push_back(it->path().string());
        }
    }
    return paths;
}

bool NQItunesMovieProcess::isSupportedByQiroLocalPlayer(const std::string& path) const {
    return isOwnPlayerExtension(path);
}

bool NQItunesMovieProcess::isSupportedBySystemPlayer(const std::string& path) const {
    static const std::set<std::string> extensions = {"mp4", "mov", "m4v"};
    return hasExtension(path, extensions);
}

// The rate is compared in thousands of bits: 1200000 gives r = 1200, which passes code 18 (1331.2)
// but not the default (1126.4). Mind the strict comparisons: a height of 300 passes code 16 but
// not 8 or 15. Codes 17, 18, 19 and the default ignore the height, and a bit rate of 0 passes any
// rate limit.
bool NQItunesMovieProcess::isSupportedByPlatform(int platformCode, int bitrate, int height) {
    const float r = static_cast<float>(bitrate) / 1000.0f;
    const int h = height;
    switch (platformCode) {
    case 3:
        return true;
    case 5:
    case 6:
    case 7:
    case 13:
    case 14:
        return false;
    case 8:
    case 15:
        return h < 300 && r < 300;
    case 9:
        return h <= 576 && r <= 1024;
    case 10:
        return h <= 720 && r < 1536;
    case 16:
        return r <= 300 && h <= 300;
    case 17:
        return r <= 1024;
    case 18:
        return r <= 1331.2f;
    case 19:
        return r <= 1843.2f;
    default: // 11, 12 and every other model
        return r <= 1126.4f;
    }
}

bool NQItunesMovieProcess::isSupportedByCurrentDevice(const std::string& path) {
    if (!isSupportedByQiroLocalPlayer(path)) {
        return false;
    }
    const std::string name = ns::lastPathComponent(path);
    const auto record = ItunesMovieCommand::searchByMovieTitle(name);
    if (!record) {
        return true;
    }
    // A path that is not an imported file is not opened; its 0 leads to the stored rate, as a
    // failed read does. A rate that was read also replaces the stored one.
    int bitrate = isImportedFile(path) ? NQMediaPlayerController::getBitrateOfMovie(path) : 0;
    if (bitrate > 0) {
        ItunesMovieCommand::updateBitrateForMovieTitle(bitrate, name);
    } else {
        bitrate = record->movieBitrate;
    }
    // Judged by this machine, not by the pad the app names itself to the service: a computer plays whatever its
    // engine decoded (the record is the probe's success), a device by its model's limits.
    if (DeviceManager::hostIsComputer()) {
        return true;
    }
    return isSupportedByPlatform(DeviceManager::hostPlatform(), bitrate, record->movieHeight);
}

bool NQItunesMovieProcess::requestThumbnailImageOfMovie(const std::string& path, float width) {
    const std::string thumbnail = getThumbnailPathOfItunesMovie(path);
    if (thumbnail.empty()) {
        return false;
    }
    // The record answers before the file is looked at, so a recorded file is not probed twice. It
    // also means a changed file keeps its old record until that is deleted.
    if (ItunesMovieCommand::searchByMovieTitle(ns::lastPathComponent(path))) {
        return true;
    }
    if (!isImportedFile(path)) {
        return false;
    }
    return NQMediaPlayerController::requestThumbnailImageOfMovie(path, kThumbnailPosition, width, thumbnail);
}

// The modification time is folded into nanoseconds: 5 s and 7 ns become 5000000007. That way two
// writes within the same second can still give different stamps. No value means the file could not
// be examined.
std::optional<NQItunesMovieProcess::Stamp> NQItunesMovieProcess::stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Stamp{static_cast<std::uintmax_t>(info.st_size),
                 static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// A missing file is not unplayable, and neither is one whose stamp differs from that of its failed
// probe. The stat call comes before the lock, so a slow disk does not hold up other users of
// lock_.
bool NQItunesMovieProcess::isUnplayable(const std::string& path) const {
    const auto stamp = stampOf(path);
    std::lock_guard lock(lock_);
    const auto it = unplayable_.find(path);
    return stamp && it != unplayable_.end() && it->second == *stamp;
}

bool NQItunesMovieProcess::hasVerdict(const std::string& path) const {
    return isUnplayable(path) || ItunesMovieCommand::searchByMovieTitle(ns::lastPathComponent(path)) != nullptr;
}

void NQItunesMovieProcess::setProbeHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(probeHookLock());
    probeHook() = std::move(hook);
}

// One slot: a second call replaces the first. The path must be spelled as in the listing, since
// updateItunesList compares whole strings.
void NQItunesMovieProcess::probeFirst(const std::string& path) {
    std::lock_guard lock(lock_);
    wanted_ = path;
}

void NQItunesMovieProcess::updateItunesList(const std::vector<std::string>& paths,
                                            const std::function<void(const std::string&)>& judged) {
    // Records are matched by file name alone, which is enough because imported files share one
    // folder. An empty list drops every record with its thumbnail.
    std::set<std::string> listed;
    for (const std::string& path : paths) {
        listed.insert(ns::lastPathComponent(path));
    }
    for (const auto& record : ItunesMovieCommand::searchAll()) {
        if (listed.count(record->movietitle) == 0) {
            FileManager::deleteFileWithPath(getThumbnailPathOfItunesMovie(record->movietitle));
            ItunesMovieCommand::deleteByMovieTitle(record->movietitle);
        }
    }
    {
        std::lock_guard lock(lock_);
        std::erase_if(unplayable_,
                      [&](const auto& entry) { return listed.count(ns::lastPathComponent(entry.first)) == 0; });
    }
    std::vector<std::string> toProbe = paths;
    // The next file is chosen afresh on each turn, so a probeFirst call made during a probe takes
    // effect right after it. With a, b, c, d listed and d wanted while a is probed, the order
    // becomes a, d, b, c.
    while (!toProbe.empty()) {
        auto next = toProbe.begin();
        {
            std::lock_guard lock(lock_);
            if (wanted_) {
                // Kept while not listed here: the refresh that follows may list it.
                const auto wanted = std::find(toProbe.begin(), toProbe.end(), *wanted_);
                if (wanted != toProbe.end()) {
                    next = wanted;
                    wanted_.reset();
                }
            }
        }
        const std::string path = *next;
        toProbe.erase(next);
        // Stamped before the probe: a file that changes while it is probed is probed again.
        const auto stamp = stampOf(path);
        // Skipped files, whether vanished since the listing or known to fail, get no judged call.
        if (!stamp || isUnplayable(path)) {
            continue;
        }
        // Copied under its lock and run outside it, so a slow hook does not block setProbeHook.
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(probeHookLock());
            hook = probeHook();
        }
        if (hook) {
            hook(path);
        }
        // The second test keeps a path that was refused, rather than probed, from being marked
        // unplayable. lock_ is taken only after the probe has returned: isUnplayable takes it too,
        // and a std::mutex must not be locked twice by one thread.
        if (!requestThumbnailImageOfMovie(path, kListThumbnailWidth) && isImportedFile(path)) {
            std::lock_guard lock(lock_);
            unplayable_[path] = *stamp;
        }
        if (judged) {
            judged(path);
        }
    }
}

void NQItunesMovieProcess::refreshInBackground(std::function<void(const std::vector<std::string>&)> listed,
                                               std::function<void()> probed,
                                               std::function<void(const std::string&)> judged) {
    // A pass already running keeps the callbacks it copied at its start; the new ones serve the
    // next pass. Three requests during one pass still lead to a single further pass, as the flag
    // does not count.
    std::lock_guard lock(lock_);
    listedCallback_ = std::move(listed);
    probedCallback_ = std::move(probed);
    judgedCallback_ = std::move(judged);
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    // The captured shared pointer keeps this object alive until the worker is done.
    ns::Thread::detach([self = shared_from_this()] { self->runRefreshes(); }, "imported-files");
}

void NQItunesMovieProcess::runRefreshes() {
    for (;;) {
        std::function<void(const std::vector<std::string>&)> listed;
        std::function<void()> probed;
        std::function<void(const std::string&)> judged;
        {
            std::lock_guard lock(lock_);
            listed = listedCallback_;
            probed = probedCallback_;
            judged = judgedCallback_;
        }
        // Listed anew on each pass, so files added during the previous one are found.
        const auto paths = importedMoviePaths();
        if (listed) {
            // Callbacks are posted with copies and not waited for, so the main thread may block in
            // waitForRefreshes without stopping the worker.
            ns::dispatchAsyncMain([listed, paths] { listed(paths); });
        }
        updateItunesList(paths, [judged](const std::string& path) {
            if (judged) {
                ns::dispatchAsyncMain([judged, path] { judged(path); });
            }
        });
        if (probed) {
            ns::dispatchAsyncMain(probed);
        }
        // Testing refreshAgain_ and clearing refreshing_ happen under one hold of the lock.
        // Otherwise a request arriving between them would set the flag for a worker about to
        // leave, and be lost.
        std::lock_guard lock(lock_);
        if (!refreshAgain_) {
            refreshing_ = false;
            refreshEnded_.notify_all();
            return;
        }
        refreshAgain_ = false;
    }
}

bool NQItunesMovieProcess::isRefreshing() const {
    std::lock_guard lock(lock_);
    return refreshing_;
}

// refreshing_ stays true between a pass and the one that follows it, so this waits for both.
// Calling it on the worker, for instance from the probe hook, would never return.
void NQItunesMovieProcess::waitForRefreshes() {
    std::unique_lock lock(lock_);
    refreshEnded_.wait(lock, [this] { return !refreshing_; });
}

void NQItunesMovieProcess::removeItunesMovie(const std::string& path) {
    // Links are accepted here, unlike for probes, because fs::remove deletes the link itself and
    // not its target. Any failed stamp of the path stays until the next updateItunesList finds it
    // unlisted.
    if (isImportedFile(path, true)) {
        std::error_code error;
        fs::remove(path, error);
    }
    const std::string thumbnail = getThumbnailPathOfItunesMovie(path);
    if (!thumbnail.empty()) {
        FileManager::deleteFileWithPath(thumbnail);
    }
    ItunesMovieCommand::deleteByMovieTitle(ns::lastPathComponent(path));
}

void NQItunesMovieProcess::mediaPlayerThumbnailImageRequestDidFinishNotification(const ns::Notification& notification) {
    const ns::Value& info = notification.userInfo;
    // The name becomes a path in the documents folder and the table's key, so it is checked before
    // either use. The file must still be there as a regular file, or no record is written.
    const std::string name = info.text("MovieTitle");
    if (isBlankString(name) || !ns::FileManager::isSafeFileName(name)) {
        return;
    }
    const std::string path = ns::appendPathComponent(documents(), name);
    if (!isImportedFile(path)) {
        return;
    }
    // The size is read from the file on disk; the other facts come from the notification.
    ItunesMovieCommand::
        insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
            name, info.text("ThumbnailTitle"), info.value("MovieBitrate").intValue(),
            info.value("MovieWidth").intValue(), info.value("MovieHeight").intValue(),
            FileManager::getFileSizeWithPath(path), info.value("MovieDuration").intValue());
}
