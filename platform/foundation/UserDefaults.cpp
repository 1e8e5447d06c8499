/*
 * Holds the settings as one dictionary Value in memory and mirrors it to a file. The constructor
 * fills it through load(); reads copy entries out under mutex_, while writes end in setObject or
 * removeObjectForKey, which bump generation_ and then call changed(). changed() brings the work to
 * the main thread and arms a one-shot timer that calls flush(). flush() compares generation_ with
 * savedGeneration_ and calls synchronize() when they differ. synchronize() snapshots under mutex_
 * but encodes and writes with saveMutex_ alone, so readers do not wait for the disk. Where both
 * locks are needed, saveMutex_ is taken first.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SandboxSharedInstance.h"
#include "platform/foundation/Timer.h"
#include "qiro/BundleInfo.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace ns {

namespace {

// Being the one key of a dictionary is what marks a stored date. Changing this text would make
// dates already on disk read as plain dictionaries.
constexpr const char* kDateMarker = "$date";

// The shared store and, when shared() made it itself, the sandbox root it was made for.
ns::SandboxSharedInstance<UserDefaults>& sharedSlot() {
    // Outlives static destruction: flushed by the atexit hook.
    static auto* slot = new ns::SandboxSharedInstance<UserDefaults>();
    return *slot;
}

void flushSharedAtExit() {
    // The local pointer keeps the store alive through the flush, even if the slot is exchanged
    // meanwhile.
    std::shared_ptr<UserDefaults> store = sharedSlot().current();
    if (store) {
        store->flush(); // touches only the file system, never the run loop
    }
}

void logLine(const std::string& line) {
    log::warning("user defaults: " + line);
}

// The bytes a value takes in the file, about (texts, data and keys); stops counting past `limit`.
std::size_t sizeOf(const Value& v, std::size_t limit) {
    switch (v.kind()) {
    case ValueKind::Text:
        return v.text().size();
    case ValueKind::Data:
        // Base64 writes 4 characters for 3 bytes, so 3000 bytes count as 4000; padding is ignored.
        return v.bytes().size() * 4 / 3;
    case ValueKind::Array: {
        std::size_t total = 0;
        for (const Value& item : v.items()) {
            // One more for the comma. The result may end up beyond `limit`, which is enough for
            // callers that only ask whether it was passed.
            total += sizeOf(item, limit) + 1;
            if (total > limit) {
                break;
            }
        }
        return total;
    }
    case ValueKind::Dictionary: {
        std::size_t total = 0;
        for (const auto& [key, item] : v.entries()) {
            // Two more for the punctuation around an entry: {"a": 5} counts 1 + 8 + 2 = 11.
            total += key.size() + sizeOf(item, limit) + 2;
            if (total > limit) {
                break;
            }
        }
        return total;
    }
    default:
        // A flat guess for numbers and the other small kinds.
        return 8;
    }
}

} // namespace

// values_ starts as an empty dictionary so that a first start already has something to set into
// and to encode. load() takes no lock, since no other thread can hold the object yet.
UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(Value::emptyDictionary()) {
    load();
}

UserDefaults::~UserDefaults() {
    flush();
}

std::shared_ptr<UserDefaults> UserDefaults::shared() {
    static std::once_flag atExit;
    // Registered once, however many threads and calls come through here; the hook looks the store
    // up at exit, so it flushes whichever one is current then.
    std::call_once(atExit, [] { std::atexit(flushSharedAtExit); });
    std::shared_ptr<UserDefaults> previous; // destroyed (and so flushed) outside the lock
    return sharedSlot().get(
        Sandbox::shared()->root(),
        [] {
            std::string folder = Sandbox::shared()->preferences();
            return std::make_shared<UserDefaults>(folder + "/" + QIRO_BUNDLE_ID + ".json");
        },
        &previous);
}

std::shared_ptr<UserDefaults> UserDefaults::exchangeShared(std::shared_ptr<UserDefaults> replacement) {
    return sharedSlot().exchange(std::move(replacement));
}

// Ends in one of three ways: no file leaves the store empty, a readable dictionary is copied entry
// by entry, and anything else is moved aside so that the next save cannot overwrite it.
void UserDefaults::load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link is not taken for a first start;
    // it fails at file_size and is moved aside below.
    if (!fs::exists(fs::symlink_status(path_, ec))) {
        return; // a first start: nothing stored yet
    }
    FileManager files;
    const auto fileSize = fs::file_size(path_, ec);
    std::optional<std::vector<std::uint8_t>> bytes;
    // The size is checked before reading, so an oversized file is never pulled into memory. A file
    // of exactly kMaxFileBytes is still read.
    if (!ec && fileSize <= kMaxFileBytes) {
        bytes = files.contentsAtPath(path_);
    }
    std::optional<Value> tree;
    if (bytes) {
        tree = PropertyList::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    if (tree && tree->isDictionary()) {
        // A value the store could never write back (a null, a tree too deep) or one beyond the bound is dropped,
        // so the rest is kept and saves work again.
        for (const auto& [key, value] : tree->entries()) {
            if (!PropertyList::isPropertyList(value)) {
                logLine("the setting \"" + key + "\" is no property list (a null or nested too deep); dropped");
            } else if (sizeOf(value, kMaxValueBytes) > kMaxValueBytes) {
                logLine("the setting \"" + key + "\" is larger than " + std::to_string(kMaxValueBytes) +
                        " bytes; dropped");
            } else {
                values_.set(key, value);
            }
        }
        // With 10 entries in the file and 1 dropped, 9 differs from 10 and generation_ moves ahead
        // of savedGeneration_, so the next flush() writes. changed() would arm nothing here,
        // because no shared_ptr owns the object inside the constructor.
        if (values_.count() != tree->count()) {
            ++generation_; // the next save writes the file without them
        }
        return;
    }
    if (!ec && fileSize > kMaxFileBytes) {
        logLine("the settings file " + path_ + " is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    // Unreadable, truncated or not a dictionary: keep it for inspection, go on with empty defaults.
    std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // The name holds whole seconds, so a second damaged file within the same second would collide;
    // then "-1", "-2" and so on are tried, up to "-999".
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) {
        aside =
            path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    }
    std::string error;
    if (files.moveItem(path_, aside, &error)) {
        logLine("the settings file " + path_ + " could not be read; kept as " + aside + ", starting empty");
    } else {
        logLine("the settings file " + path_ + " could not be read nor moved aside (" + error + "); starting empty");
    }
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // The copy is taken under the lock, so the caller can go on using it while other threads
    // write.
    Value v = values_.value(key);
    if (v.isAbsent()) {
        return std::nullopt;
    }
    return v;
}

bool UserDefaults::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.hasKey(key);
}

bool UserDefaults::boolForKey(const std::string& key) const {
    // For a missing key the absent Value() takes the default branch of the conversion, which
    // yields false or zero; the number reads below work the same way.
    return objectForKey(key).value_or(Value()).boolValue();
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    return objectForKey(key).value_or(Value()).integerValue();
}

double UserDefaults::doubleForKey(const std::string& key) const {
    return objectForKey(key).value_or(Value()).doubleValue();
}

float UserDefaults::floatForKey(const std::string& key) const {
    return objectForKey(key).value_or(Value()).floatValue();
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    Value v = objectForKey(key).value_or(Value());
    if (v.isText()) {
        return v.text();
    }
    if (v.isNumber()) {
        // A stored integer 42 reads as "42".
        return v.description();
    }
    return {};
}

Value::Bytes UserDefaults::dataForKey(const std::string& key) const {
    // bytes() refers into a temporary Value; returning by value copies the bytes before that
    // temporary is gone.
    return objectForKey(key).value_or(Value()).bytes();
}

Value UserDefaults::arrayForKey(const std::string& key) const {
    Value v = objectForKey(key).value_or(Value());
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(const std::string& key) const {
    Value v = objectForKey(key).value_or(Value());
    return v.isDictionary() ? v : Value();
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) const {
    Value v = objectForKey(key).value_or(Value());
    Value seconds = v.value(kDateMarker);
    // {"$date": 86400} gives 86400, but a second entry beside the marker makes it an ordinary
    // dictionary. Values of other kinds have no entries, so the marker is absent and they end here
    // too.
    if (v.count() != 1 || !seconds.isNumber()) {
        return std::nullopt;
    }
    return seconds.doubleValue();
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    return values_;
}

// All checks come before the lock, so a refused value leaves both the store and generation_
// untouched. Storing a value equal to the old one still counts as a change and leads to a save.
bool UserDefaults::setObject(const Value& value, const std::string& key) {
    if (value.isAbsentOrNull()) {
        removeObjectForKey(key);
        return true;
    }
    if (!PropertyList::isPropertyList(value)) {
        return false;
    }
    if (sizeOf(value, kMaxValueBytes) > kMaxValueBytes) {
        logLine("the setting \"" + key + "\" is larger than " + std::to_string(kMaxValueBytes) + " bytes; refused");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        values_.set(key, value);
        ++generation_;
    }
    // Called after the lock is released: mutex_ is not recursive, and flush() needs it.
    changed();
    return true;
}

void UserDefaults::setBool(bool value, const std::string& key) {
    setObject(Value(value), key);
}
void UserDefaults::setInteger(std::int64_t value, const std::string& key) {
    setObject(Value(value), key);
}
// Unlike setBool and setInteger this reports a result, because a NaN or infinite value is refused.
bool UserDefaults::setDouble(double value, const std::string& key) {
    return setObject(Value(value), key);
}
bool UserDefaults::setFloat(float value, const std::string& key) {
    return setObject(Value(value), key);
}
void UserDefaults::setString(const std::string& value, const std::string& key) {
    setObject(Value(value), key);
}
void UserDefaults::setData(Value::Bytes value, const std::string& key) {
    setObject(Value::data(std::move(value)), key);
}

bool UserDefaults::setDate(double secondsSince1970, const std::string& key) {
    return setObject(Value::dictionaryOf({{kDateMarker, secondsSince1970}}), key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        if (!values_.hasKey(key)) {
            // A key that was not there changes nothing, so no save is arranged.
            return;
        }
        values_.remove(key);
        ++generation_;
    }
    changed();
}

bool UserDefaults::synchronize() {
    // Without this lock a slower save could replace the file with an older snapshot after a newer
    // one was written.
    std::lock_guard save(saveMutex_); // saves happen in snapshot order
    Value snapshot;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        snapshot = values_;
        generation = generation_;
    }
    auto text = PropertyList::encode(snapshot);
    if (!text) {
        logLine("the settings could not be encoded"); // setObject refuses what cannot be: not expected
        return false;
    }
    // A local manager, not the shared one: this also runs from the exit hook, after statics may be gone.
    FileManager files;
    std::string folder = std::filesystem::path(path_).parent_path().string();
    // An empty folder means that path_ is a bare file name. The mode is set only on a folder made
    // here; an existing one keeps its own.
    if (!folder.empty() && !files.fileExists(folder)) {
        files.createDirectory(folder);
        ::chmod(folder.c_str(), 0700);
    }
    std::string error;
    if (!files.writeAtomically(path_, *text, 0600, &error)) {
        logLine("saving failed: " + error);
        return false;
    }
    std::lock_guard lock(mutex_);
    // Records the generation of the snapshot, not the current one. If the snapshot was 7 and a
    // write made it 8 during the save, 7 is stored and the next flush() saves again. A failed save
    // returns earlier and leaves the changes marked unsaved.
    savedGeneration_ = std::max(savedGeneration_, generation);
    return true;
}

bool UserDefaults::flush() {
    {
        // This scope must end before synchronize(), which locks mutex_ itself and takes saveMutex_
        // before it.
        std::lock_guard lock(mutex_);
        if (savedGeneration_ == generation_) {
            return true;
        }
    }
    return synchronize();
}

void UserDefaults::changed() {
    if (RunLoop::isMainThread()) {
        scheduleFlushOnMain();
        return;
    }
    // Off the main thread the first change posts a block; later ones find the flag set and post
    // nothing until the timer clears it.
    if (!flushRequested_.exchange(true)) {
        if (weak_from_this().expired()) {
            return; // not owned by a shared_ptr: no periodic flush
        }
        dispatchAsyncMain(guard(this, [this] { scheduleFlushOnMain(); }));
    }
}

void UserDefaults::scheduleFlushOnMain() {
    // Set here as well, because a change made on the main thread arrives without it; other threads
    // then need not post.
    flushRequested_ = true;
    if (flushTimer_ && flushTimer_->isValid()) {
        return; // the next periodic flush is already due
    }
    if (weak_from_this().expired()) {
        return; // not owned by a shared_ptr: no periodic flush
    }
    // One-shot, and not restarted by later changes: with a change at 0 s and another at 5 s, both
    // are written at 15 s.
    flushTimer_ = Timer::scheduled(kFlushInterval, false,
                                   guard(this,
                                         [this] {
                                             // Cleared before flush(), so that a write from
                                             // another thread during the save can ask for the next
                                             // one. Cleared afterwards, that request would be
                                             // lost.
                                             flushRequested_ = false;
                                             flush();
                                         }),
                                   RunLoopMode::Common);
}

} // namespace ns
