/*
 * Keeps secrets under a class and an identifier in one of three interchangeable stores: memory, a
 * private JSON file, or the desktop's Secret Service. Keychain holds a single store and takes its
 * mutex around each call to it, so the stores do no locking of their own. The shared instance is
 * made on demand: it probes the session bus for a Secret Service and settles for the file when
 * none answers. Stores report "could not answer" apart from "no such item", and the generic and
 * password getters treat that difference differently.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SandboxSharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "qiro/BundleInfo.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

namespace ns {

namespace {

// Errors name the store and the file, never an identifier's secret.
void logLine(const std::string& line) {
    log::warning("keychain: " + line);
}

// These words are part of the stored data: the file store groups items under them and the Secret
// Service matches them as the "class" attribute. Changing one makes items already saved under it
// unfindable.
const char* className(Keychain::ItemClass cls) {
    return cls == Keychain::ItemClass::Generic ? "generic" : "password";
}

// --- In memory (tests) ---

class MemoryStore final : public Keychain::Store {
public:
    // Memory can always answer, so a missing item is an answered lookup without a secret.
    Lookup find(Keychain::ItemClass cls, const std::string& id) override {
        auto it = items_.find({cls, id});
        if (it == items_.end()) {
            return {true, std::nullopt};
        }
        return {true, it->second};
    }
    bool store(Keychain::ItemClass cls, const std::string& id, const std::string& secret) override {
        items_[{cls, id}] = secret;
        return true;
    }
    bool remove(Keychain::ItemClass cls, const std::string& id) override {
        items_.erase({cls, id});
        return true;
    }
    std::string name() const override { return "memory"; }

private:
    // Keyed by class and identifier together, so a generic item and a password with the same id
    // are separate.
    std::map<std::pair<Keychain::ItemClass, std::string>, std::string> items_;
};

// --- A 0600 file in a 0700 folder ---

class FileStore final : public Keychain::Store {
public:
    // path_ is built from folder_ after the argument has been moved away, which relies on folder_
    // being declared before path_. A folder "/a" gives "/a/keychain.json".
    explicit FileStore(std::string folder) : folder_(std::move(folder)), path_(folder_ + "/keychain.json") {}

    // Answers from the tree in items_, a dictionary per class that maps ids to texts. An entry
    // that is not a text counts as missing; only a failed load counts as no answer.
    Lookup find(Keychain::ItemClass cls, const std::string& id) override {
        if (!load()) {
            return {false, std::nullopt};
        }
        Value secret = items_.dict(className(cls)).value(id);
        if (!secret.isText()) {
            return {true, std::nullopt};
        }
        return {true, secret.text()};
    }

    bool store(Keychain::ItemClass cls, const std::string& id, const std::string& secret) override {
        if (!load()) {
            return false;
        }
        // The change is prepared in next, and save assigns it to items_ only once the file is
        // written. The first item of a class finds no group yet and starts an empty one.
        Value next = items_;
        Value group = next.dict(className(cls));
        if (group.isAbsent()) {
            group = Value::emptyDictionary();
        }
        group.set(id, secret);
        next.set(className(cls), group);
        return save(next);
    }

    bool remove(Keychain::ItemClass cls, const std::string& id) override {
        if (!load()) {
            return false;
        }
        Value group = items_.dict(className(cls));
        // Nothing to remove is a success, and it returns before save so the file is not rewritten.
        if (!group.hasKey(id)) {
            return true;
        }
        group.remove(id);
        Value next = items_;
        next.set(className(cls), group);
        return save(next);
    }

    std::string name() const override { return "file"; }

private:
    // Reads the file once. A missing file is an empty keychain; a malformed one is kept aside (logged) and the
    // keychain starts empty; an unreadable one makes the store unable to answer (retried on the next call).
    bool load() {
        if (loaded_) {
            return true;
        }
        namespace fs = std::filesystem;
        std::error_code ec;
        FileManager files;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present and is not mistaken for an empty keychain.
        if (!fs::exists(fs::symlink_status(path_, ec))) {
            items_ = Value::emptyDictionary();
            loaded_ = true;
            return true;
        }
        auto bytes = files.contentsAtPath(path_);
        if (!bytes) {
            logLine("cannot read " + path_ + ": " + std::strerror(errno));
            return false;
        }
        auto tree = PropertyList::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // Text that decodes to something other than a dictionary is handled as malformed too,
        // since the lookups expect class groups at the top.
        if (tree && tree->isDictionary()) {
            items_ = std::move(*tree);
        } else {
            // The current time in seconds goes into the name, so files set aside at different
            // times do not collide: at time 1000 the name ends in ".corrupt-1000". The move has to
            // succeed before the store starts empty, because the next save writes to path_.
            std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
            std::string error;
            if (!files.moveItem(path_, aside, &error)) {
                logLine("malformed " + path_ + " cannot be moved aside: " + error);
                return false; // never overwrite what could not be kept
            }
            logLine("malformed " + path_ + " kept as " + aside + "; starting empty");
            items_ = Value::emptyDictionary();
        }
        loaded_ = true;
        return true;
    }

    // Encodes first, so a tree that cannot be encoded fails before the disk is touched. Then the
    // order matters: the folder exists and is private before the secrets are written into it, and
    // items_ follows last. Each failure returns early with items_ not yet assigned.
    bool save(const Value& next) {
        auto text = PropertyList::encode(next);
        if (!text) {
            return false;
        }
        FileManager files;
        std::string error;
        if (!files.fileExists(folder_) && !files.createDirectory(folder_, true, &error)) {
            logLine(error);
            return false;
        }
        // Done on every save, not just after creating the folder, so a folder that already existed
        // with wider permissions is narrowed before new contents go in.
        if (::chmod(folder_.c_str(), 0700) != 0) {
            logLine("cannot make " + folder_ + " private: " + std::strerror(errno));
            return false;
        }
        if (!files.writeAtomically(path_, *text, 0600, &error)) {
            logLine(error);
            return false;
        }
        items_ = next;
        return true;
    }

    const std::string folder_;
    const std::string path_;
    bool loaded_ = false;
    Value items_;
};

// --- The desktop's Secret Service ---

const SecretSchema* secretSchema() {
    // The schema name and the three attributes are what lookups match, so altering them would
    // leave saved items out of reach. The entry with a null name ends the attribute list. The
    // calls below must pass the same attributes, each name followed by its value.
    static const SecretSchema schema = {QIRO_BUNDLE_ID ".Secret",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"class", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"id", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

class SecretServiceStore final : public Keychain::Store {
public:
    Lookup find(Keychain::ItemClass cls, const std::string& id) override {
        // libsecret returns null both for a missing item and for a failure, so error is examined
        // first: set means the service could not answer, unset with a null secret means there is
        // no such item.
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(secretSchema(), nullptr, &error, "app", QIRO_BUNDLE_ID, "class",
                                                    className(cls), "id", id.c_str(), nullptr);
        if (error) {
            logLine(std::string("Secret Service lookup failed: ") + error->message);
            g_error_free(error);
            return {false, std::nullopt};
        }
        if (!secret) {
            return {true, std::nullopt};
        }
        // Copied out before release, since the buffer belongs to libsecret and must go back
        // through secret_password_free rather than a plain free.
        std::string value(secret);
        secret_password_free(secret);
        return {true, std::move(value)};
    }

    bool store(Keychain::ItemClass cls, const std::string& id, const std::string& secret) override {
        GError* error = nullptr;
        // The label is what keyring tools display. It carries the class and the id but not the
        // secret, and plays no part in lookups, which go by the attributes.
        std::string label = std::string(QIRO_DISPLAY_NAME) + " " + className(cls) + " " + id;
        gboolean ok = secret_password_store_sync(secretSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 secret.c_str(), nullptr, &error, "app", QIRO_BUNDLE_ID, "class",
                                                 className(cls), "id", id.c_str(), nullptr);
        if (error) {
            logLine(std::string("Secret Service store failed: ") + error->message);
            g_error_free(error);
            return false;
        }
        return ok;
    }

    bool remove(Keychain::ItemClass cls, const std::string& id) override {
        GError* error = nullptr;
        // The return value is false both when nothing matched and when the call failed, so only
        // error decides the result.
        secret_password_clear_sync(secretSchema(), nullptr, &error, "app", QIRO_BUNDLE_ID, "class", className(cls),
                                   "id", id.c_str(), nullptr);
        if (error) {
            logLine(std::string("Secret Service delete failed: ") + error->message);
            g_error_free(error);
            return false;
        }
        return true; // cleared, or there was nothing to clear
    }

    std::string name() const override { return "secret-service"; }
};

// Cancels a GIO call that takes longer than `seconds` (GDBus would wait 25 s for a bus that does not answer).
class Deadline {
public:
    // The thread starts during construction and uses mutex_, ended_ and done_ at once, so watcher_
    // must stay the last member declared. wait_for answers false only if the time ran out with
    // done_ still unset, and then the call is cancelled; the predicate also covers spurious
    // wakeups and a finish that comes before the wait begins.
    Deadline(GCancellable* cancellable, double seconds)
        : watcher_([this, cancellable, seconds] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) {
                  g_cancellable_cancel(cancellable);
              }
          }) {}
    // Wakes the watcher early and joins it, so once the destructor returns the thread no longer
    // touches the cancellable.
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        watcher_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false; // mutex_
    std::thread watcher_;
};

// Does a Secret Service answer on the session bus? Connects to the given address only (no auto-launch) and pings
// the service; the whole probe is cut off after a short time (a service the bus can activate gets that time).
bool secretServiceAnswers(const char* address, double probeSeconds) {
    GCancellable* cancellable = g_cancellable_new();
    bool answered = false;
    {
        // The inner scope ends this object, and with it the watcher thread, before the cancellable
        // is released below. It bounds the probe as a whole, while timeoutMs starts afresh for
        // each call.
        Deadline deadline(cancellable, probeSeconds);
        GError* error = nullptr;
        // Not flagged as a message-bus connection: GDBus would then say Hello without a time limit. Saying it
        // here keeps it under the deadline.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancellable, &error);
        if (error) {
            g_error_free(error);
            // GLib expects the error pointer to be null on entry, so it is cleared before it is
            // passed to another call.
            error = nullptr;
        }
        if (bus) {
            // The added millisecond rounds up: 3.0 s gives 3001, and a tiny 0.0004 s gives 1
            // instead of 0.
            const int timeoutMs = static_cast<int>(probeSeconds * 1000) + 1;
            // A message bus requires Hello as a client's first call and drops one that sends
            // something else, so the ping is tried only after it succeeds.
            GVariant* hello = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "Hello", nullptr, nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &error);
            const bool registered = hello != nullptr;
            if (hello) {
                g_variant_unref(hello);
            }
            if (error) {
                g_error_free(error);
                error = nullptr;
            }
            GVariant* reply =
                !registered ? nullptr
                            : g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                          "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable, &error);
            answered = reply != nullptr;
            if (reply) {
                g_variant_unref(reply);
            }
            if (error) {
                g_error_free(error);
            }
            // Passes no cancellable, because the probe's own may already be cancelled and the
            // connection should still be closed. The result is ignored: the answer is settled by
            // now.
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }
    g_object_unref(cancellable);
    return answered;
}

ns::SandboxSharedInstance<Keychain>& sharedSlot() {
    static ns::SandboxSharedInstance<Keychain> slot;
    return slot;
}

} // namespace

// A null store is replaced by a memory store, so store_ is never null and the methods below use it
// unchecked.
Keychain::Keychain(std::unique_ptr<Store> store) : store_(store ? std::move(store) : makeMemoryStore()) {}

std::shared_ptr<Keychain> Keychain::shared() {
    // The store is chosen once, when the keychain is made. If the Secret Service fails later,
    // calls report failure instead of turning to the file, and items are not carried from one
    // store to the other. The default probe allows 3 seconds, so the call that makes the keychain
    // can block about that long.
    return sharedSlot().get(Sandbox::shared()->root(), [] {
        auto store = makeSecretServiceStore();
        if (!store) {
            store = makeFileStore(Sandbox::shared()->library() + "/Keychain");
        }
        return std::make_shared<Keychain>(std::move(store));
    });
}

std::shared_ptr<Keychain> Keychain::exchangeShared(std::shared_ptr<Keychain> replacement) {
    return sharedSlot().exchange(std::move(replacement));
}

std::unique_ptr<Keychain::Store> Keychain::makeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<Keychain::Store> Keychain::makeFileStore(std::string folder) {
    return std::make_unique<FileStore>(std::move(folder));
}

std::unique_ptr<Keychain::Store> Keychain::makeSecretServiceStore(double probeSeconds) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty address counts as unset, so neither case spends time on a probe.
    if (!address || !*address || !secretServiceAnswers(address, probeSeconds)) {
        return nullptr;
    }
    return std::make_unique<SecretServiceStore>();
}

std::string Keychain::storeName() const {
    std::lock_guard lock(mutex_);
    return store_->name();
}

std::optional<std::string> Keychain::genericSecret(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto found = store_->find(ItemClass::Generic, id);
    if (!found.answered) {
        return std::nullopt;
    }
    // An item saved as an empty text reads the same as one that does not exist.
    return found.secret.value_or(std::string());
}

bool Keychain::setGenericSecret(const std::string& id, const std::string& secret) {
    std::lock_guard lock(mutex_);
    return store_->store(ItemClass::Generic, id, secret);
}

bool Keychain::deleteGenericSecret(const std::string& id) {
    std::lock_guard lock(mutex_);
    return store_->remove(ItemClass::Generic, id);
}

std::optional<std::string> Keychain::password(const std::string& id) {
    std::lock_guard lock(mutex_);
    // Drops the answered flag, so a caller cannot tell a missing password from a store that
    // failed; genericSecret keeps the two apart.
    return store_->find(ItemClass::Password, id).secret;
}

bool Keychain::setPassword(const std::string& id, const std::string& secret) {
    std::lock_guard lock(mutex_);
    return store_->store(ItemClass::Password, id, secret);
}

bool Keychain::deletePassword(const std::string& id) {
    std::lock_guard lock(mutex_);
    return store_->remove(ItemClass::Password, id);
}

// Goes through password and setPassword, which each take mutex_ themselves. It must not hold that
// mutex while calling them, because a std::mutex cannot be locked twice by one thread.
std::optional<std::string> Keychain::migrateFromDefaults(const std::string& key) {
    // An item already in the keychain wins, and a text left in the defaults is then neither read
    // nor removed.
    if (auto existing = password(key)) {
        return existing;
    }
    auto defaults = UserDefaults::shared();
    auto legacy = defaults->objectForKey(key);
    if (!legacy || !legacy->isText()) {
        return std::nullopt;
    }
    std::string secret = legacy->text();
    if (!setPassword(key, secret)) {
        return secret; // the store refused: the legacy copy stays where it is, nothing is lost
    }
    // Reached only after the keychain has accepted the secret, so a stop between the two steps
    // leaves two copies rather than none.
    defaults->removeObjectForKey(key);
    defaults->synchronize();
    return secret;
}

} // namespace ns
