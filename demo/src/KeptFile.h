#pragma once

// Files of the demo service: its fixtures, read whole, and what it keeps across its restarts in a data folder (login
// tickets, cloud play records): one JSON document per file, written whole beside the file, synced and renamed over
// it, so a crash or a full disk leaves the previous document, never half of one; only the user reads it (0600).
//
// Threads: any; callers serialise the writes of one file.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace demo {

// The whole text of the file `path`; none when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);
// The document kept in `path`; none when there is no file yet or it is not JSON.
std::optional<ns::Value> readKeptFile(const std::string& path);
// Replaces the document in `path`; false with `error` set when it could not be kept (the old one stays).
bool writeKeptFile(const std::string& path, const ns::Value& document, std::string* error);

} // namespace demo
