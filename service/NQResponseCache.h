#pragma once
// The response cache: one property-list file per request URL in the app's URL-data cache folder
// (FileManager::appUrlDataCachePath). A URL's file name is the URL without its changing parameters ("markid",
// "pcode", "version") with every non-word character turned into "_", so URLs differing only in those share one
// file. A name too long for the file system (255 bytes, less the 12 the atomic write's temporary name adds) becomes
// a prefix of it, "_" and the SHA-256 hex of the whole name. Entries never expire; answers holding a JSON null are
// never written.
//
// Threads: the main thread (the request engine's callbacks write here); reads are safe from any thread.
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

class NQResponseCache {
public:
    static std::string folder(); // made on demand
    static std::string fileNameForUrl(const std::string& url);
    static std::string filePathForUrl(const std::string& url);
    // False for a blank URL and for an answer that is no property list; else whether the atomic write succeeded.
    static bool writeAnswer(const ns::Value& answer, const std::string& url);
    static bool exists(const std::string& url);
    // The stored answer; nullopt when missing, unreadable or an empty map.
    static std::optional<ns::Value> answer(const std::string& url);
    // The body of the stored answer when it is an envelope of status 1.
    static std::optional<ns::Value> body(const std::string& url);
};
