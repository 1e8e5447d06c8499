#pragma once
// The rules of the files the user imports into the documents folder: which player opens a file, whether this
// device decodes it in the software player, the thumbnail of each new file (made by the software player, whose
// notification stores the file's facts in ItunesMovieCommand's table), keeping the table in line with the listed
// files, and removal.
//
// Only regular files directly inside the documents folder are imported files: a symbolic link, a named pipe, a
// folder or a path elsewhere is never probed (its thumbnail request answers NO) and never deleted. The probes
// read the file itself and nothing it names (see NQMediaPlayer::openLocalFile).
//
// A file whose probe fails (or runs out of its time) is unplayable until its size or modification time changes: it
// stays listed and is not probed again before that.
//
// One shared instance, made on first use; it observes the software player's thumbnail notification until it is
// destroyed.
// Thread: the calling thread for the probes (the thumbnail is made, and its record written, on it before
// requestThumbnailImageOfMovie returns): the main thread, or the worker of refreshInBackground. Making and
// destroying the shared instance take a lock; destroying it waits for a running refresh to end.
#include "platform/foundation/Object.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
struct Notification;
}

class NQItunesMovieProcess : public ns::Object, public std::enable_shared_from_this<NQItunesMovieProcess> {
public:
    // The thumbnail's width in the download centre's list, and where in the file it is taken.
    static constexpr float kListThumbnailWidth = 368.0f;
    static constexpr float kThumbnailPosition = 0.33f;

    static std::shared_ptr<NQItunesMovieProcess> sharedItunesMovieProcess();
    static void destroySharedItunesMovieProcess();

    // The imported files the download centre lists: regular files of the documents folder whose names do not start
    // with "." and whose extension the software player accepts, in the folder listing's order (full paths).
    static std::vector<std::string> importedMoviePaths();

    // By the extension, in lower case.
    bool isSupportedByQiroLocalPlayer(const std::string& path) const;
    bool isSupportedBySystemPlayer(const std::string& path) const;
    // Whether the software player can play the file on this machine: YES for a file without a record; otherwise
    // YES on a computer (DeviceManager::hostIsComputer: its engine decoded the file), and on a device by the limits
    // of its model (DeviceManager::hostPlatform, not the pad the app names itself) on the bit rate (read again from
    // the file, the stored one when that fails) and the stored picture height.
    bool isSupportedByCurrentDevice(const std::string& path);
    // The limits alone: `bitrate` in bits per second, `height` in pixels, for a model code of
    // DeviceManager::devicePlatformForMachine.
    static bool isSupportedByPlatform(int platformCode, int bitrate, int height);

    // YES when the file already has a record, or when the software player made its thumbnail (which records it).
    bool requestThumbnailImageOfMovie(const std::string& path, float width);
    // Brings the table in line with the listed files: a record whose file is not listed loses its record and
    // thumbnail (the file itself stays: a listing that missed it deletes nothing of the user's); then each listed
    // file without a record gets its thumbnail.
    // A file that is unplayable and unchanged is skipped; one whose probe fails becomes unplayable. A file asked
    // for with probeFirst is probed before the others still to come; `judged` runs (on this thread) with each file
    // once its verdict is known.
    void updateItunesList(const std::vector<std::string>& paths,
                          const std::function<void(const std::string&)>& judged = {});
    // The listing and updateItunesList on a worker thread, so the main loop never waits on the folder, a probe or
    // the table: `listed` runs on the main loop with the listing once it is read, `judged` with each file as its
    // verdict comes, `probed` once its files are probed. Asked again while a refresh runs, one more follows it,
    // with the newest callbacks. Main thread.
    void refreshInBackground(std::function<void(const std::vector<std::string>&)> listed, std::function<void()> probed,
                             std::function<void(const std::string&)> judged = {});
    // The file (one the user is waiting for) goes before the rest of a refresh's probes still to come: the one
    // being probed finishes first. Any thread.
    void probeFirst(const std::string& path);
    // Runs on the probing thread before each file's probe (tests: a slow probe).
    static void setProbeHook(std::function<void(const std::string&)> hook);
    bool isRefreshing() const;
    // Blocks until no refresh runs.
    void waitForRefreshes();
    // Whether the file's last probe failed and the file has not changed since.
    bool isUnplayable(const std::string& path) const;
    // Whether the file's probe has answered: it has a record, or it is unplayable. Until then the rules above
    // know nothing of it.
    bool hasVerdict(const std::string& path) const;
    // Deletes the file (a regular file or link directly in the documents folder, never a folder), its thumbnail
    // and its record; each step runs whether or not the one before found anything.
    void removeItunesMovie(const std::string& path);
    // Stores the facts the notification carries for a file of the documents folder.
    void mediaPlayerThumbnailImageRequestDidFinishNotification(const ns::Notification& notification);

protected:
    void didMake() override;

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stampOf(const std::string& path);
    void runRefreshes();

    mutable std::mutex lock_;
    std::condition_variable refreshEnded_;
    bool refreshing_ = false;                                             // lock_
    bool refreshAgain_ = false;                                           // lock_
    std::function<void(const std::vector<std::string>&)> listedCallback_; // lock_
    std::function<void()> probedCallback_;                                // lock_
    std::function<void(const std::string&)> judgedCallback_;              // lock_
    std::optional<std::string> wanted_;                                   // lock_: probeFirst's file
    std::map<std::string, Stamp> unplayable_;                             // lock_, by full path
};
