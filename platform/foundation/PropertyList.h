#pragma once
// ns::PropertyList: property-list trees (dictionaries, arrays, texts, numbers, booleans, data) as files, and the
// one text form that property lists, user defaults and keyed archives share: JSON in which data is written as
// {"$data": "<base64>"}. Dates are dictionaries {"$date": seconds since 1970} already in the tree.
// The files round-trip within this system only; they are not the platform's XML.
//
// Threads: pure functions, any thread. Nothing throws.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace ns {

class PropertyList {
public:
    // True when the tree holds only property-list kinds: no JSON null, no object handle, no absent value, no
    // non-finite number (the platform's writer refused such trees).
    static bool isPropertyList(const Value& v);

    // Writes a dictionary or array; false (and no file made) when the tree is not a property list or the write
    // fails. Atomically: through a temporary file in the same folder, renamed over the target.
    static bool writeToFile(const Value& tree, const std::string& path, bool atomically = true);
    // The dictionary or array stored at path; nullopt when missing, unreadable or malformed.
    static std::optional<Value> readFromFile(const std::string& path);

    // The shared text form. encode answers nullopt for object handles, absent values inside containers and
    // non-finite numbers; JSON null passes only when allowNull.
    static std::optional<std::string> encode(const Value& v, bool allowNull = false);
    // Any JSON value (fragments too); nullopt when malformed.
    static std::optional<Value> decode(std::string_view text);

    // The platform's XML property-list text (version 1.0) of a property list, for peers that expect it (HTTP
    // bodies sent as "application/x-plist"); nullopt when the tree is not a property list.
    static std::optional<std::string> xmlText(const Value& v);
};

} // namespace ns
