#pragma once
// What is left live of the per-download background transfer that the three ranges replaced: the store of its
// session identifiers per video id (settings key "kVIDsWithBackgroundIdentifiers"), which the store start-up
// reads and clears, and the relay of the completion handlers the system hands over for a background session
// ("URLSessionDidFinishEventsForBackgroundURLSession", object: the session identifier). The desktop has no
// background sessions, so nothing stores a handler or posts that notification; the download process keeps the
// relay for the life of the app.
//
// Store: an empty stored dictionary counts as none (it answers no identifier, and the next set starts a new one).
//
// Threads: the store on any thread (one lock over read-modify-write); the relay's handlers on any thread, each
// called once, outside the lock, on the thread that posts the notification.
#include "platform/foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {
struct Notification;
}

class NQFileBackgroundDownloadManager : public ns::Object,
                                        public std::enable_shared_from_this<NQFileBackgroundDownloadManager> {
public:
    static constexpr const char* kFinishEventsNotification = "URLSessionDidFinishEventsForBackgroundURLSession";
    static constexpr const char* kSessionIdentifierInfix = ".BackgroundSession.";

    // The one relay.
    static std::shared_ptr<NQFileBackgroundDownloadManager> sharedManager();

    static std::optional<std::string> backgroundSessionIdentifierForVID(const std::string& vid);
    static void setBackgroundSessionIdentifierForVID(const std::string& identifier, const std::string& vid);
    static void removeBackgroundSessionIdentifierForVID(const std::string& vid);
    static void removeAllBackgroundSessionIdentifiers();
    // The session identifier of a download: the bundle identifier, ".BackgroundSession." and the movie's path.
    static std::string sessionIdentifierWithSupportFilePath(const std::string& moviePath);

    // Keeps the handler unless the identifier has one already.
    void addCompletionHandlerForSession(std::function<void()> handler, const std::string& identifier);
    // Takes the identifier from the notification's object; its handler, if any, is forgotten and then called.
    void callCompletionHandlerForSession(const ns::Notification& notification);
    bool hasCompletionHandlerForSession(const std::string& identifier) const;

protected:
    void didMake() override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::function<void()>> completionHandlerDictionary_; // mutex_
};
