/*
 * Keeps a local text log of errors and posts it to a server on request. An entry is masked first,
 * then written under a process-wide lock that also covers the size check and the restart of a log
 * grown too long. An upload builds its path from the session id, a salt and the caller's texts,
 * makes sure a log file exists, and hands the file to a client that its own callbacks keep alive.
 * Either the completion or the error callback follows later, even when nothing could be posted.
 */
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

// Login tokens, and what identifies the device or its owner: the device id (also as "auid" in play records), the
// device name and positions.
constexpr std::array<std::string_view, 10> kSecretKeys = {"sso_tk", "dev_token", "tk",   "devid",    "dev_id",
                                                          "auid",   "uuid",      "name", "latitude", "longitude"};

// A function-local static is built on first use, and the language makes that thread-safe, so the
// first writers may arrive together.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

// The cast matters: isalnum is undefined for a negative char, which any byte of a non-ASCII UTF-8
// character may be.
bool isKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A "/" or "?" ends a value only in path form. "/tk/ab/x" has the value "ab", while "tk=ab/x&y"
// has "ab/x", so no tail of a token with a slash is left behind.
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
    // A first guess only: replacing a one-character value by "***" makes the text longer, and the
    // string then grows.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // The order of the keys does not matter: the character after the key must be "/" or "=",
        // so "tk" cannot match the start of a longer key.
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
                // In "a=1&tk=xyz&b=2" the key is found at 4, the value starts at 7 and the scan
                // resumes at 10, giving "a=1&tk=***&b=2".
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
        // Also reached when a key has an empty value: its characters are then copied one by one.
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
    // The entry is built and masked before the lock is taken, so the lock covers file work only.
    const std::string entry = ns::Date::now().description() + "##" + textByRedactingSecrets(text) + " \r\n\n";
    const std::string path = errorLogFilePath();
    if (path.empty()) {
        return false;
    }
    const auto files = ns::FileManager::shared();
    std::lock_guard<std::mutex> lock(logMutex());
    bool isDirectory = false;
    // The size is tested before the entry is added, so a log of exactly the limit still grows by
    // one more entry.
    if (files->fileExists(path, &isDirectory) && !isDirectory &&
        static_cast<std::uintmax_t>(files->fileSize(path)) > kErrorLogLimitBytes) {
        files->removeRegularFile(path);
    }
    // Asked again because the file may just have been removed; the entry then starts a new one.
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
    // Read once, so the id in the path and the id inside the md5 key are the same.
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
    // The result is not needed, as the next check looks for the file itself.
    if (!logPath.empty() && !ns::FileManager::shared()->fileExists(logPath)) {
        writeToErrorLogFile("");
    }
    const std::string base = ServiceConfiguration::shared()->logUploadBase();
    if (logPath.empty() || !ns::FileManager::shared()->fileExists(logPath) || base.empty()) {
        // Posted rather than called directly, so the caller has returned before its error callback
        // runs.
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
            // A request that succeeded still ends in the error callback when its answer is, say,
            // plain text.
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

std::string NQDataCenter::urlFlagForStatisticsType(int type) {
    return NQDataModelEngine::urlFlagForStatisticsType(type);
}
