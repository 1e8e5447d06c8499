#include "statistics/NQDataCenter.h"

#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "service/NQDataModelEngine.h"

#include <array>
#include <cctype>
#include <mutex>
#include <span>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 3> kSecretKeys = {"sso_tk", "dev_token", "tk"};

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

std::string NQDataCenter::urlFlagForStatisticsType(int type) {
    return NQDataModelEngine::urlFlagForStatisticsType(type);
}
