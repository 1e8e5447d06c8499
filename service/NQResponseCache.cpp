/*
 * Stores service answers as files and reads them back by request URL. Writer and readers take the
 * path from filePathForUrl, so they meet at the same file even when the changing parameters
 * differ. Reading has two levels: answer loads what was stored, and body builds on it to unwrap
 * the envelope.
 */
#include "service/NQResponseCache.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "service/CacheFileNames.h"
#include "service/NQDataModel.h"

std::string NQResponseCache::folder() {
    return FileManager::appUrlDataCachePath();
}

std::string NQResponseCache::fileNameForUrl(const std::string& url) {
    return cacheFileNameOfAddress(subStringByRemoveMutableParams(url));
}

std::string NQResponseCache::filePathForUrl(const std::string& url) {
    return folder() + "/" + fileNameForUrl(url);
}

bool NQResponseCache::writeAnswer(const ns::Value& answer, const std::string& url) {
    // Tested before the file is touched, so a refused answer leaves an earlier one in place.
    if (isBlankString(url) || !ns::PropertyList::isPropertyList(answer)) {
        return false;
    }
    return ns::PropertyList::writeToFile(answer, filePathForUrl(url), true);
}

bool NQResponseCache::exists(const std::string& url) {
    if (isBlankString(url)) {
        return false;
    }
    return ns::FileManager::shared()->fileExists(filePathForUrl(url));
}

std::optional<ns::Value> NQResponseCache::answer(const std::string& url) {
    if (isBlankString(url)) {
        return std::nullopt;
    }
    auto stored = ns::PropertyList::readFromFile(filePathForUrl(url));
    // Hence exists can be true where this gives nullopt.
    if (!stored || (stored->isDictionary() && stored->empty())) {
        return std::nullopt;
    }
    return stored;
}

std::optional<ns::Value> NQResponseCache::body(const std::string& url) {
    auto stored = answer(url);
    if (!stored) {
        return std::nullopt;
    }
    auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*stored);
    // A stored envelope with another status stays readable through answer.
    if (!envelope || envelope->header()->status() != NQHeaderModel::kStatusSuccess) {
        return std::nullopt;
    }
    return envelope->body();
}
