#include "statistics/NQDataCenter.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQApiClient.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

namespace {

// Login tokens, and what identifies the device or its owner: the device id, the device name and positions.
constexpr std::array<std::string_view, 9> kSecretKeys = {"sso_tk", "dev_token", "tk",       "devid",    "dev_id",
                                                         "uuid",   "name",      "latitude", "longitude"};

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool endsValue(char c, bool pathForm) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        return true;
    }
    switch (c) {
    case '&':
    case '#':
    case '"':
    case '\'':
    case ',':
    case ';':
    case ')':
    case ']':
    case '}':
    case '<':
    case '>':
        return true;
    case '/':
    case '?':
        return pathForm;
    default:
        return false;
    }
}

// Length of the value starting at `from`.
std::size_t valueLength(std::string_view text, std::size_t from, bool pathForm) {
    std::size_t end = from;
    while (end < text.size() && !endsValue(text[end], pathForm)) {
        ++end;
    }
    return end - from;
}

} // namespace

std::string NQDataCenter::textByRedactingSecrets(const std::string& input) {
    const std::string_view text = input;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const std::string_view key : kSecretKeys) {
            // "/key/value"
            if (text[i] == '/' && text.substr(i + 1, key.size()) == key && i + 1 + key.size() < text.size() &&
                text[i + 1 + key.size()] == '/') {
                const std::size_t start = i + key.size() + 2;
                const std::size_t length = valueLength(text, start, true);
                if (length > 0) {
                    out.append(text.substr(i, start - i)).append("***");
                    i = start + length;
                    replaced = true;
                    break;
                }
            }
            // "key=value", the key standing on its own
            if ((i == 0 || !isKeyChar(text[i - 1])) && text.substr(i, key.size()) == key &&
                i + key.size() < text.size() && text[i + key.size()] == '=') {
                const std::size_t start = i + key.size() + 1;
                const std::size_t length = valueLength(text, start, false);
                if (length > 0) {
                    out.append(text.substr(i, start - i)).append("***");
                    i = start + length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

std::string NQDataCenter::errorLogFilePath() {
    const std::string folder = FileManager::appQiroProtectedPath();
    return folder.empty() ? std::string() : folder + "/" + kErrorLogFileName;
}

bool NQDataCenter::writeToErrorLogFile(const std::string& text) {
    const std::string entry = ns::Date::now().description() + "##" + textByRedactingSecrets(text) + " \r\n\n";
    const std::string path = errorLogFilePath();
    if (path.empty()) {
        return false;
    }
    const auto files = ns::FileManager::shared();
    std::lock_guard<std::mutex> lock(logMutex());
    bool isDirectory = false;
    if (files->fileExists(path, &isDirectory) && !isDirectory &&
        static_cast<std::uintmax_t>(files->fileSize(path)) > kErrorLogLimitBytes) {
        files->removeRegularFile(path);
    }
    if (files->fileExists(path)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry.data());
        return files->append(path, std::span<const std::uint8_t>(bytes, entry.size()));
    }
    return files->writeAtomically(path, std::string_view(entry));
}

namespace {

std::string sessionId() {
    return safeString(SettingManager::getStringValueFromUserDefaults(SettingManager::kVirtualLoginUUIDKey));
}

// A "/", "?" or "#" would end the path segment or the path itself, and a "%" would be read as an escape.
std::string pathSegment(const std::string& text) {
    return text.find_first_of("/?#%") == std::string::npos ? text : encodedURLParameterString(text);
}

} // namespace

std::string NQDataCenter::errorLogUploadPath(const std::string& phoneNumber, const std::string& feedback) {
    const std::string uuid = sessionId();
    const auto config = ServiceConfiguration::shared();
    return "android/mod/mob/ctl/uploader/act/uploadedfile/uuid/" + uuid + "/mobile/" + pathSegment(phoneNumber) +
           "/feedback/" + pathSegment(feedback) + "/key/" + md5(uuid + config->salt("logUpload")) + "/pcode/" +
           config->productCode() + "/version/" + ns::Bundle::shared()->version() + ".mindex.html";
}

void NQDataCenter::uploadErrorLogFileWithPhoneNumWithFeedBackContent(const std::string& phoneNumber,
                                                                     const std::string& feedback,
                                                                     std::function<void(const ns::Value&)> completion,
                                                                     std::function<void()> error) {
    const std::string path = errorLogUploadPath(phoneNumber, feedback);
    const std::string logPath = errorLogFilePath();
    if (!logPath.empty() && !ns::FileManager::shared()->fileExists(logPath)) {
        writeToErrorLogFile("");
    }
    const std::string base = ServiceConfiguration::shared()->logUploadBase();
    if (logPath.empty() || !ns::FileManager::shared()->fileExists(logPath) || base.empty()) {
        ns::dispatchAsyncMain([error = std::move(error)] {
            if (error) {
                error();
            }
        });
        return;
    }
    // The client is held by its own callbacks until the upload ends.
    auto client = std::make_shared<NQApiClient>(base);
    client->uploadFileWithUrlPathWithFilePathSuccessFailure(
        path, logPath,
        [client, completion, error](const std::shared_ptr<net::HTTPRequestOperation>&, const ns::Value& answer) {
            if ((answer.isDictionary() || answer.isArray()) && ns::JSONSerialization::isValidJSONObject(answer)) {
                if (completion) {
                    completion(answer);
                }
            } else if (error) {
                error();
            }
        },
        [client, error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error&) {
            if (error) {
                error();
            }
        });
}

namespace {

// The play records waiting to be sent; the first one is out. Main thread only.
struct PlayRecord {
    int type;
    std::string query;
};

struct PlayRecordQueue {
    std::deque<PlayRecord> records;
    std::uint64_t generation = 0;      // bumped when the record out is given up
    std::weak_ptr<NQApiClient> client; // the client the record out went through
};

PlayRecordQueue& playRecords() {
    static PlayRecordQueue queue;
    return queue;
}

void sendNextPlayRecord() {
    auto& queue = playRecords();
    if (queue.records.empty())
        return;
    queue.client = NQApiClient::sharedDataCenterKVClient();
    const std::uint64_t generation = queue.generation;
    auto next = [generation] {
        auto& queue = playRecords();
        if (queue.generation != generation || queue.records.empty())
            return; // an answer of a record already given up
        ++queue.generation;
        queue.records.pop_front();
        sendNextPlayRecord();
    };
    NQDataModelEngine::sendStatisticsWithUrlPath(queue.records.front().type, queue.records.front().query, next,
                                                 [next](const std::optional<net::Error>&) { next(); });
}

void queuePlayRecord(int type, std::string query) {
    auto& queue = playRecords();
    // The clients were replaced (another service configuration): the records kept for the old one are dropped,
    // and the one out will never be answered.
    if (!queue.records.empty() && queue.client.lock() != NQApiClient::sharedDataCenterKVClient()) {
        ++queue.generation;
        queue.records.clear();
    }
    queue.records.push_back({type, std::move(query)});
    if (queue.records.size() == 1)
        sendNextPlayRecord();
}

std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

std::string escaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string query(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    std::string out;
    for (const auto& [key, value] : pairs)
        out += (out.empty() ? "" : "&") + std::string(key) + "=" + escaped(value);
    return out;
}

} // namespace

void NQDataCenter::addNormalPlay(int action, int error, double usedTime, const std::string& cid, const std::string& pid,
                                 const std::string& vid, double videoLength, int retryCount, const std::string& playUrl,
                                 const std::string& playUUID, int codeRate, bool offline, bool pay) {
    queuePlayRecord(10, query({{"ac", std::to_string(action)},
                               {"err", std::to_string(error)},
                               {"ut", number(usedTime)},
                               {"cid", cid},
                               {"pid", pid},
                               {"vid", vid},
                               {"vlen", number(videoLength)},
                               {"ry", std::to_string(retryCount)},
                               {"pt", "0"},
                               {"purl", playUrl},
                               {"uuid", playUUID},
                               {"vt", std::to_string(codeRate)},
                               {"offline", offline ? "1" : ""},
                               {"pay", pay ? "1" : ""}}));
}

void NQDataCenter::addBufferTimeWithAdtime(float adTime, int playType, float videoListTime, float videoFileTime,
                                           float canPlayTime, float albumPayInfoTime, float adPinTime,
                                           float playUrlTime, const std::string& cid, const std::string& pid,
                                           const std::string& vid) {
    queuePlayRecord(6, query({{"code", "22"},
                              {"adtime", number(adTime)},
                              {"pt", std::to_string(playType)},
                              {"vlisttime", number(videoListTime)},
                              {"vfiletime", number(videoFileTime)},
                              {"canplaytime", number(canPlayTime)},
                              {"paytime", number(albumPayInfoTime)},
                              {"adpintime", number(adPinTime)},
                              {"urltime", number(playUrlTime)},
                              {"cid", cid},
                              {"pid", pid},
                              {"vid", vid}}));
}

void NQDataCenter::addPlayFailedData(int kind, int cid, const std::string& pid, const std::string& vid,
                                     const std::string& currentUrl) {
    queuePlayRecord(6, query({{"code", "20"},
                              {"kind", std::to_string(kind)},
                              {"cid", cid < 0 ? "" : std::to_string(cid)},
                              {"pid", pid},
                              {"vid", vid},
                              {"url", currentUrl}}));
}

std::string NQDataCenter::getActionCodeByActionCategory(int category) {
    static constexpr std::array<std::string_view, 56> kCodes = {
        "11",   "12",  "13",  "14", "a9", "21",  "219",  "211", "212",  "213", "2116", "52",  "511", "512",
        "513",  "66",  "712", "41", "94", "a13", "a132", "a16", "a17",  "a31", "32",   "31",  "92",  "a133",
        "41",   "42",  "43",  "44", "45", "72",  "a2",   "121", "1212", "71",  "81",   "a42", "a41", "a43",
        "a422", "a53", "a6",  "a8", "a7", "a9",  "b1",   "b2",  "a3",   "a4",  "a5",   "a6",  "a54", "215"};
    if (category < 1 || category > static_cast<int>(kCodes.size()))
        return {};
    return std::string(kCodes[static_cast<std::size_t>(category - 1)]);
}

void NQDataCenter::addActionPositionNameCidPidVidCurrentUrlIsSuccess(int action, int position, const std::string& name,
                                                                     int cid, const std::string& pid,
                                                                     const std::string& vid,
                                                                     const std::string& currentUrl, bool isSuccess) {
    queuePlayRecord(6, query({{"code", "0"},
                              {"fl", getActionCodeByActionCategory(action)},
                              {"wz", std::to_string(position)},
                              {"name", name},
                              {"cid", cid < 0 ? "" : std::to_string(cid)},
                              {"pid", pid},
                              {"vid", vid},
                              {"url", currentUrl},
                              {"ar", isSuccess ? "0" : "1"}}));
}

void NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
    const std::string& albumId, const std::string& title, const std::string& videoType, const std::string& originalUrl,
    const std::string& ddUrl, int action, int errorType) {
    if (!NetworkReachability::connectedToNetwork()) {
        return;
    }
    writeToErrorLogFile("aid=" + albumId + "&title=" + title + "&vtype=" + videoType + "&url=" + originalUrl +
                        "&ddurl=" + ddUrl + "&action=" + std::to_string(action) +
                        "&error_type=" + std::to_string(errorType) + "&nt=" + NetworkReachability::currentNetType());
}

std::string NQDataCenter::urlFlagForStatisticsType(int type) {
    return NQDataModelEngine::urlFlagForStatisticsType(type);
}
