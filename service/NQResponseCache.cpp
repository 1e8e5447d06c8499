#include "service/NQResponseCache.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RegularExpression.h"
#include "service/NQDataModel.h"

#include <openssl/evp.h>

namespace {

// 255 bytes less what the atomic write adds for its temporary file ("." + name + ".tmp-XXXXXX").
constexpr std::size_t kMaxNameBytes = 255 - 12;
constexpr std::size_t kDigestHexBytes = 64;

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

} // namespace

std::string NQResponseCache::folder() {
    return FileManager::appUrlDataCachePath();
}

std::string NQResponseCache::fileNameForUrl(const std::string& url) {
    std::string reduced = subStringByRemoveMutableParams(url);
    std::string name = ns::RegularExpression::replaceAll(reduced, "\\W", "_");
    if (name.size() <= kMaxNameBytes)
        return name;
    std::size_t cut = kMaxNameBytes - kDigestHexBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut; // never split a UTF-8 sequence
    return name.substr(0, cut) + "_" + sha256Hex(name);
}

std::string NQResponseCache::filePathForUrl(const std::string& url) {
    return folder() + "/" + fileNameForUrl(url);
}

bool NQResponseCache::writeAnswer(const ns::Value& answer, const std::string& url) {
    if (isBlankString(url) || !ns::PropertyList::isPropertyList(answer))
        return false;
    return ns::PropertyList::writeToFile(answer, filePathForUrl(url), true);
}

bool NQResponseCache::exists(const std::string& url) {
    if (isBlankString(url))
        return false;
    return ns::FileManager::shared()->fileExists(filePathForUrl(url));
}

std::optional<ns::Value> NQResponseCache::answer(const std::string& url) {
    if (isBlankString(url))
        return std::nullopt;
    auto stored = ns::PropertyList::readFromFile(filePathForUrl(url));
    if (!stored || (stored->isDictionary() && stored->empty()))
        return std::nullopt;
    return stored;
}

std::optional<ns::Value> NQResponseCache::body(const std::string& url) {
    auto stored = answer(url);
    if (!stored)
        return std::nullopt;
    auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*stored);
    if (!envelope || envelope->header()->status() != NQHeaderModel::kStatusSuccess)
        return std::nullopt;
    return envelope->body();
}
