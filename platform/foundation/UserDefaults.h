#pragma once
// ns::UserDefaults: the app's settings, one 0600 JSON file (in a 0700 folder) per store.
//
// The shared store is Library/Preferences/<bundle id>.json of the shared sandbox and follows it: replacing
// ns::Sandbox (--home, tests) gives the next shared() call the store of the new sandbox, unless a store was
// installed with exchangeShared.
//
// Never-set differs from NO/0/"": objectForKey answers nullopt and hasKey false for a key never set, while the
// typed reads answer NO, 0, "" or an empty value for it. Dates are stored as {"$date": seconds since 1970}; data
// is written base64-encoded with a type marker (see ns::PropertyList).
//
// Durability: synchronize() writes the file now (temporary file, fsync, rename, fsync of the folder). Other
// changes reach the file at the periodic flush, 15 s of run-loop time after the first unsaved change (a one-shot
// ns::Timer on the main loop), at flush() (the app calls it when going to the background and at termination),
// and when the store is destroyed (the shared one at exit).
// A file that cannot be read as a dictionary, or larger than kMaxFileBytes, is moved aside to
// "<file>.corrupt-<unix time>", logged, and the store starts empty. A stored value that could not be written back
// (a null, a tree nested deeper than 256) or larger than kMaxValueBytes is dropped with a warning.
//
// Threads: any thread; reads see writes at once. The periodic flush runs on the main thread. A store must be
// owned by a shared_ptr for the periodic flush (without one, only synchronize/flush/destruction write).

#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

class Timer;

class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    static constexpr double kFlushInterval = 15.0;
    // Settings are small: bounds that keep a damaged or hostile file from stalling the start.
    static constexpr std::size_t kMaxValueBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    // The store kept in file `path`; the file is read now and written on the first save.
    explicit UserDefaults(std::string path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    static std::shared_ptr<UserDefaults> shared();
    static std::shared_ptr<UserDefaults> standardUserDefaults() { return shared(); }
    static std::shared_ptr<UserDefaults> exchangeShared(std::shared_ptr<UserDefaults> replacement);

    const std::string& path() const { return path_; }

    // Reads.
    std::optional<Value> objectForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;                  // texts read as the platform read them
    std::int64_t integerForKey(const std::string& key) const;       // 0 when absent
    double doubleForKey(const std::string& key) const;              // 0 when absent
    float floatForKey(const std::string& key) const;                // 0 when absent
    std::string stringForKey(const std::string& key) const;         // texts; numbers as their text; else ""
    Value::Bytes dataForKey(const std::string& key) const;          // empty unless data
    Value arrayForKey(const std::string& key) const;                // absent unless an array
    Value dictionaryForKey(const std::string& key) const;           // absent unless a dictionary
    std::optional<double> dateForKey(const std::string& key) const; // seconds since 1970
    Value dictionaryRepresentation() const;                         // every entry

    // Writes. setObject with an absent (nil) or null value removes the key; a value that is not a property list (JSON
    // null inside a container, an object handle, a non-finite number anywhere inside) or is larger than
    // kMaxValueBytes is refused: false, nothing changes.
    bool setObject(const Value& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    bool setDouble(double value, const std::string& key);
    bool setFloat(float value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void setData(Value::Bytes value, const std::string& key);
    bool setDate(double secondsSince1970, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the file now; false (logged, changes kept in memory for the next try) when the write fails.
    bool synchronize();
    // Writes the file when something changed since the last write.
    bool flush();

private:
    void load();
    void changed(); // after every write: marks unsaved, arranges the periodic flush
    void scheduleFlushOnMain();

    const std::string path_;
    std::mutex saveMutex_;                    // orders whole saves (snapshot and file write)
    mutable std::mutex mutex_;                // guards the fields below
    Value values_;                            // mutex_; a dictionary
    std::uint64_t generation_ = 0;            // mutex_; bumps on every change
    std::uint64_t savedGeneration_ = 0;       // mutex_; the generation the file holds
    std::atomic<bool> flushRequested_{false}; // a periodic flush is asked for or scheduled
    std::shared_ptr<Timer> flushTimer_;       // main thread only
};

} // namespace ns
