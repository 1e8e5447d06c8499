#pragma once
// The platforms' and the community's login records in the secure credential store, under their key names. A
// record an older version left under the same key in the user defaults is read once, moved into the store and
// removed from the defaults. Values are never logged.
//
// Thread: main thread.
#include <string>

class ShareSecretStore {
public:
    ShareSecretStore() = delete;
    // "" when nothing is stored.
    static std::string read(const std::string& key);
    // An empty value deletes the record.
    static void write(const std::string& key, const std::string& value);
    static void remove(const std::string& key);
};
