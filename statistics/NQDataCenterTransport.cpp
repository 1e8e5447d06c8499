// The statistics transport: record lines, the one background sender, the cache folder, the session and the
// analytics start.

#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/sdk/Analytics.h"
#include "platform/uikit/Device.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "statistics/NQDataCenter.h"
#include "statistics/NQDataCenterInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace {

// A record on its way: a new one, or one read from the cache folder (`cachedName`), deleted once sent.
struct Pending {
    int type = 0;
    std::string content;
    std::string cachedName;
    double made = 0; // when the record was made, which names its cache file
};

// The one sender: records leave one at a time, each after the answer of the one before, so they arrive in the
// order they were made.
struct Sender {
    std::mutex mutex;
    std::deque<Pending> queue;             // mutex
    bool running = false;                  // mutex: a thread or an answer will take the next record
    double pausedUntil = 0;                // mutex: monotonic seconds; records wait in the cache until then
    std::set<std::string> cachedOut;       // mutex: cache files queued or being sent
    std::uint64_t generation = 0;          // mutex: bumped by a reset, so an answer from before it is ignored
    std::weak_ptr<NQApiClient> client;     // mutex: the collector client of the record out
    std::string analyticsKey;              // mutex
    NQDataCenter::UserTypeAccess userType; // main thread
};

// Never destroyed: sends still running on global threads at exit must not find it gone.
Sender& sender() {
    static Sender* const s = new Sender;
    return *s;
}

bool droppedWhenUnsent(int type) {
    return type == 4 || type == 6;
}

bool isEmptyValue(const std::string& value) {
    return isBlankString(value) || value == "(null)";
}

std::string cacheFolder() {
    return FileManager::appDataCenterCachePath();
}

// The seconds of a cache file's name, for putting the oldest first; -1 when the name is not of the cache form.
long long cachedSeconds(const std::string& name) {
    const auto comma = name.find(',');
    if (comma == std::string::npos || NQDataCenter::getStatisticsTypeByCachedFilename(name) == 0) {
        return -1;
    }
    try {
        return std::stoll(name.substr(comma + 1));
    } catch (...) {
        return -1;
    }
}

// The cache files that may be sent, oldest first.
std::vector<std::string> cachedNames(const std::string& folder) {
    std::vector<std::pair<long long, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.' || !entry.is_regular_file(ec) || entry.is_symlink(ec)) {
            continue;
        }
        if (const long long seconds = cachedSeconds(name); seconds >= 0) {
            found.emplace_back(seconds, name);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [seconds, name] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

// Above the limit the oldest files go, never one that is on its way.
void trimCache(const std::string& folder) {
    auto names = cachedNames(folder);
    if (names.size() <= static_cast<std::size_t>(NQDataCenter::kCacheLimit)) {
        return;
    }
    std::size_t excess = names.size() - NQDataCenter::kCacheLimit;
    const auto files = ns::FileManager::shared();
    for (const auto& name : names) {
        if (excess == 0) {
            break;
        }
        {
            std::lock_guard lock(sender().mutex);
            if (sender().cachedOut.contains(name)) {
                continue;
            }
        }
        files->removeRegularFile(folder + "/" + name);
        --excess;
    }
}

// Writes the record under "<type>,<whole seconds>"; a name already taken moves to the next free second, so records
// made within one second, or failing together while the host is down, all wait.
std::string cacheAt(int type, const std::string& content, double seconds) {
    if (type == 0) {
        return {};
    }
    const std::string folder = cacheFolder();
    if (folder.empty()) {
        return {};
    }
    static std::mutex naming;
    std::string name;
    {
        std::lock_guard lock(naming);
        const auto files = ns::FileManager::shared();
        auto second = static_cast<long long>(std::floor(seconds));
        for (;; ++second) {
            name = std::to_string(type) + "," + std::to_string(second);
            if (!files->fileExists(folder + "/" + name)) {
                break;
            }
        }
        files->writeAtomically(folder + "/" + name, std::string_view(content));
    }
    trimCache(folder);
    return name;
}

void sendNext();

void scheduleNext() {
    ns::dispatchGlobal(ns::DispatchPriority::Default, sendNext);
}

// A new record that was not sent waits in the cache, unless its type is dropped; a cached one stays where it is.
void keepUnsent(const Pending& record) {
    if (!record.cachedName.empty()) {
        std::lock_guard lock(sender().mutex);
        sender().cachedOut.erase(record.cachedName);
        return;
    }
    if (!droppedWhenUnsent(record.type)) {
        cacheAt(record.type, record.content, record.made);
    }
}

void recordSent(const Pending& record) {
    if (record.cachedName.empty()) {
        return;
    }
    if (const std::string folder = cacheFolder(); !folder.empty()) {
        ns::FileManager::shared()->removeRegularFile(folder + "/" + record.cachedName);
    }
    std::lock_guard lock(sender().mutex);
    sender().cachedOut.erase(record.cachedName);
}

// On a global thread: takes the first record and sends it; its answer schedules the next one.
void sendNext() {
    Pending record;
    bool paused = false;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(sender().mutex);
        if (sender().queue.empty()) {
            sender().running = false;
            return;
        }
        record = std::move(sender().queue.front());
        sender().queue.pop_front();
        paused = ns::clock().monotonic() < sender().pausedUntil;
        generation = sender().generation;
    }
    // A new record that can never go out (no content, a type without a path flag) is not cached to wait for ever.
    if (isBlankString(record.content) || NQDataCenter::urlFlagForStatisticsType(record.type).empty()) {
        if (!record.cachedName.empty()) {
            keepUnsent(record);
        }
        scheduleNext();
        return;
    }
    if (paused || !NetworkReachability::connectedToNetwork()) {
        keepUnsent(record);
        scheduleNext();
        return;
    }
    const auto current = [generation] {
        std::lock_guard lock(sender().mutex);
        return sender().generation == generation;
    };
    const int type = record.type;
    const std::string content = record.content;
    NQDataModelEngine::sendStatisticsWithUrlPath(
        type, content,
        [record, current] {
            if (!current()) {
                return;
            }
            ns::dispatchGlobal(ns::DispatchPriority::Default, [record] {
                recordSent(record);
                sendNext();
            });
        },
        [record, current](const std::optional<net::Error>&) {
            if (!current()) {
                return;
            }
            {
                std::lock_guard lock(sender().mutex);
                sender().pausedUntil = ns::clock().monotonic() + NQDataCenter::kSendPauseSeconds;
            }
            ns::dispatchGlobal(ns::DispatchPriority::Default, [record] {
                keepUnsent(record);
                sendNext();
            });
        });
}

// The collector clients were replaced (another service configuration): the record out will never be answered,
// and the pause was the old host's.
void forgetOldHost(Sender& s) {
    s.pausedUntil = 0;
    s.cachedOut.clear();
    s.queue.clear();
    s.running = false;
    ++s.generation;
}

void enqueue(Pending record) {
    bool start = false;
    const auto client = NQApiClient::sharedDataCenterKVClient();
    {
        std::lock_guard lock(sender().mutex);
        if (sender().client.lock() != client) {
            if (sender().running) {
                forgetOldHost(sender());
            } else {
                sender().pausedUntil = 0; // the old host's pause: the new one has not failed
            }
        }
        if (sender().queue.size() < NQDataCenter::kQueueLimit) {
            if (!record.cachedName.empty()) {
                sender().cachedOut.insert(record.cachedName);
            }
            sender().queue.push_back(std::move(record));
            start = !sender().running;
            sender().running = true;
            if (start) {
                sender().client = client;
            }
            record = {};
        }
    }
    if (start) {
        scheduleNext();
    } else if (record.type != 0 && record.cachedName.empty()) {
        // The queue is full: the record waits in the cache (a cached one simply stays).
        ns::dispatchGlobal(ns::DispatchPriority::Default, [record] { keepUnsent(record); });
    }
}

} // namespace

int nq_statistics::userType() {
    const auto& access = sender().userType;
    return access.get ? access.get() : 2;
}

std::string nq_statistics::travelling(const std::string& value) {
    return value.find_first_of("&=?#") == std::string::npos ? value : encodedURLParameterString(value);
}

std::string NQDataCenter::formatContentWithRawDataAndRequiredKeys(const RawData& raw,
                                                                  const std::vector<std::string>& requiredKeys) {
    std::string out;
    for (const auto& [key, value] : raw) {
        std::string text;
        if (isEmptyValue(value)) {
            if (std::find(requiredKeys.begin(), requiredKeys.end(), key) == requiredKeys.end()) {
                continue;
            }
            text = "-";
        } else {
            text = nq_statistics::travelling(value);
        }
        out += (out.empty() ? "" : "&") + key + "=" + text;
    }
    return out;
}

std::string NQDataCenter::generateRandomValue() {
    return std::to_string(static_cast<long long>(std::floor(ns::clock().now() * 1000)));
}

void NQDataCenter::sendStatisticsWithTypeAndUrlContent(int type, const std::string& content) {
    enqueue({type, content, std::string(), ns::clock().now()});
}

void NQDataCenter::sendStatisticsWithTypeAndRawData(int type, const RawData& raw,
                                                    const std::vector<std::string>& requiredKeys) {
    sendStatisticsWithTypeAndUrlContent(type, formatContentWithRawDataAndRequiredKeys(raw, requiredKeys));
}

std::string NQDataCenter::cacheStatisticsWithTypeAndUrlContent(int type, const std::string& content) {
    return cacheAt(type, content, ns::clock().now());
}

std::string NQDataCenter::cacheStatisticsWithTypeAndRawData(int type, const RawData& raw,
                                                            const std::vector<std::string>& requiredKeys) {
    return cacheStatisticsWithTypeAndUrlContent(type, formatContentWithRawDataAndRequiredKeys(raw, requiredKeys));
}

int NQDataCenter::getStatisticsTypeByCachedFilename(const std::string& name) {
    const auto comma = name.find(',');
    if (comma == std::string::npos || name.find(',', comma + 1) != std::string::npos) {
        return 0;
    }
    const std::string first = name.substr(0, comma);
    if (first.empty() || first.size() > 9 ||
        !std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoi(first);
}

void NQDataCenter::sendCachedStatistics() {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    const std::string folder = cacheFolder();
    if (folder.empty()) {
        return;
    }
    const auto files = ns::FileManager::shared();
    for (const auto& name : cachedNames(folder)) {
        {
            std::lock_guard lock(sender().mutex);
            if (sender().cachedOut.contains(name)) {
                continue; // already on its way: an overlapping re-send does not send it twice
            }
        }
        const auto bytes = files->contentsAtPath(folder + "/" + name);
        if (!bytes) {
            continue;
        }
        enqueue({getStatisticsTypeByCachedFilename(name), std::string(bytes->begin(), bytes->end()), name, 0});
    }
}

void NQDataCenter::resetSendingForTests() {
    std::lock_guard lock(sender().mutex);
    forgetOldHost(sender());
}

bool NQDataCenter::sendingIdleForTests() {
    std::lock_guard lock(sender().mutex);
    return !sender().running && sender().queue.empty();
}

void NQDataCenter::login() {
    const double started = SettingManager::getDoubleValueFromUserDefaults(SettingManager::kVirtualLoginTimeKey);
    const double now = ns::clock().now();
    // A clock set back before the session's start begins a new session rather than continuing it for ever.
    if (now - started >= 0 && now - started < kSessionContinuation) {
        removeLastLogoutData();
    } else {
        SettingManager::saveDoubleValueToUserDefaultsForKey(now, SettingManager::kVirtualLoginTimeKey);
        SettingManager::saveStringValueToUserDefaultsForKey(
            ns::Value(DeviceManager::getDeviceUUID() + "_" + std::to_string(static_cast<long long>(std::floor(now)))),
            SettingManager::kVirtualLoginUUIDKey);
        addLoginData(0);
        addEnvData();
    }
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(""), SettingManager::kLastLogoutFileNameKey);
    ns::dispatchGlobal(ns::DispatchPriority::Default, [] { sendCachedStatistics(); });
}

void NQDataCenter::logout() {
    if (sender().userType.set) {
        sender().userType.set(2);
    }
    removeLastLogoutData();
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(""), SettingManager::kLastLogoutFileNameKey);
    const std::string name = addLoginData(1).value_or(std::string());
    SettingManager::saveStringValueToUserDefaultsForKey(ns::Value(name), SettingManager::kLastLogoutFileNameKey);
}

void NQDataCenter::loginToUserCenter() {
    addLoginData(0);
}

void NQDataCenter::removeLastLogoutData() {
    const ns::Value stored = SettingManager::getStringValueFromUserDefaults(SettingManager::kLastLogoutFileNameKey);
    const std::string name = stored.isText() ? stored.text() : std::string();
    if (isBlankString(name) || name.find('/') != std::string::npos || name.front() == '.') {
        return;
    }
    if (const std::string folder = cacheFolder(); !folder.empty()) {
        ns::FileManager::shared()->removeRegularFile(folder + "/" + name);
    }
}

void NQDataCenter::setAnalyticsKey(std::string key) {
    std::lock_guard lock(sender().mutex);
    sender().analyticsKey = std::move(key);
}

NQDataCenter::UserTypeAccess NQDataCenter::setUserTypeAccess(UserTypeAccess access) {
    return std::exchange(sender().userType, std::move(access));
}

void NQDataCenter::addBasicStatics() {
    std::string key;
    {
        std::lock_guard lock(sender().mutex);
        key = sender().analyticsKey;
    }
    sdk::Analytics::setSessionContinueSeconds(0);
    sdk::Analytics::setAppVersion(ns::Bundle::shared()->version());
    sdk::Analytics::setSecureTransport(true);
    sdk::Analytics::startSession(key);
    sdk::Analytics::setSessionReportsOnClose(false);
    sdk::Analytics::setUserId(DeviceManager::getDeviceUUID());
    const auto device = ui::Device::currentDevice();
    sdk::Analytics::logEvent("IOS version", {{"ios systerm version", device ? device->systemVersion() : ""}});
}
