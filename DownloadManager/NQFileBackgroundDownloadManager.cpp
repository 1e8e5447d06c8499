/*
 * Keeps a settings table from video id to background session identifier, and a map in memory from
 * session identifier to completion handler. The static table functions read or rewrite the whole
 * table under one process-wide lock, while the shared object guards its handlers with a lock of
 * its own. A handler waits for the notification that names its session, is taken out of the map
 * and then called.
 */
#include "DownloadManager/NQFileBackgroundDownloadManager.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace {

// Read-modify-write of the stored table happens under one lock, so two writers never drop each other's entry.
std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::shared_ptr<NQFileBackgroundDownloadManager> NQFileBackgroundDownloadManager::sharedManager() {
    static const auto manager = ns::make<NQFileBackgroundDownloadManager>();
    return manager;
}

void NQFileBackgroundDownloadManager::didMake() {
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), kFinishEventsNotification, nullptr,
        ns::guard(this, [this](const ns::Notification& n) { callCompletionHandlerForSession(n); }));
}

std::optional<std::string> NQFileBackgroundDownloadManager::backgroundSessionIdentifierForVID(const std::string& vid) {
    std::lock_guard lock(storeMutex());
    const ns::Value table = SettingManager::vIDsWithBackgroundIdentifiers();
    // An entry that is not text counts as missing, so a caller never gets a converted number or
    // null as an identifier.
    if (!table.isDictionary() || table.empty() || !table.value(vid).isText()) {
        return std::nullopt;
    }
    return table.text(vid);
}

void NQFileBackgroundDownloadManager::setBackgroundSessionIdentifierForVID(const std::string& identifier,
                                                                           const std::string& vid) {
    std::lock_guard lock(storeMutex());
    ns::Value table = SettingManager::vIDsWithBackgroundIdentifiers();
    // A stored value of another type is also replaced by a new dictionary, so the entry can be
    // set.
    if (!table.isDictionary() || table.empty()) {
        table = ns::Value::emptyDictionary();
    }
    table.set(vid, ns::Value(identifier));
    SettingManager::setVIDsWithBackgroundIdentifiers(table);
}

void NQFileBackgroundDownloadManager::removeBackgroundSessionIdentifierForVID(const std::string& vid) {
    std::lock_guard lock(storeMutex());
    ns::Value table = SettingManager::vIDsWithBackgroundIdentifiers();
    if (!table.isDictionary() || table.empty()) {
        return;
    }
    table.remove(vid);
    SettingManager::setVIDsWithBackgroundIdentifiers(table);
}

void NQFileBackgroundDownloadManager::removeAllBackgroundSessionIdentifiers() {
    std::lock_guard lock(storeMutex());
    // A null value is stored instead of an empty dictionary; the functions above treat both as no
    // table.
    SettingManager::setVIDsWithBackgroundIdentifiers(ns::Value());
}

std::string NQFileBackgroundDownloadManager::sessionIdentifierWithSupportFilePath(const std::string& moviePath) {
    // The result depends only on the bundle identifier and the path, so the same movie gets the
    // same identifier again. Bundle "app" and path "/m/a.mp4" give
    // "app.BackgroundSession./m/a.mp4".
    return ns::Bundle::shared()->bundleIdentifier() + kSessionIdentifierInfix + moviePath;
}

void NQFileBackgroundDownloadManager::addCompletionHandlerForSession(std::function<void()> handler,
                                                                     const std::string& identifier) {
    // Calling an empty std::function throws, so none is stored.
    if (!handler) {
        return;
    }
    std::lock_guard lock(mutex_);
    completionHandlerDictionary_.try_emplace(identifier, std::move(handler));
}

void NQFileBackgroundDownloadManager::callCompletionHandlerForSession(const ns::Notification& notification) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = completionHandlerDictionary_.find(notification.object.description());
        // The lookup uses the object's description, so the type test keeps out an object that
        // merely prints like an identifier.
        if (!notification.object.isText() || found == completionHandlerDictionary_.end()) {
            return;
        }
        // Taken out under the lock, so a second notification finds nothing. The call comes after
        // the lock is released because the handler may add or query handlers, and the mutex is not
        // recursive.
        handler = std::move(found->second);
        completionHandlerDictionary_.erase(found);
    }
    handler();
}

bool NQFileBackgroundDownloadManager::hasCompletionHandlerForSession(const std::string& identifier) const {
    std::lock_guard lock(mutex_);
    return completionHandlerDictionary_.count(identifier) > 0;
}
