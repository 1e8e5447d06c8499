#pragma once
// ns::Keychain: the app's secrets (device identifier, saved password, service tokens), as generic items and
// password items, each named by an identifier.
//
// The shared keychain uses the desktop's Secret Service through libsecret when DBUS_SESSION_BUS_ADDRESS is set
// and a Secret Service answers a short probe (the bus is never auto-launched); otherwise a 0600 JSON file in the
// 0700 folder Library/Keychain of the shared sandbox, written atomically. Like ns::UserDefaults, the lazily made
// shared keychain follows a replaced sandbox. Tests install one over an in-memory store.
// Secret values are never logged, not even in errors.
//
// Threads: any thread; calls are serialised.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

class Keychain {
public:
    enum class ItemClass { Generic, Password };

    // A backend. find answers whether the store could answer, and the secret when the item exists.
    class Store {
    public:
        struct Lookup {
            bool answered = false;
            std::optional<std::string> secret;
        };
        virtual ~Store() = default;
        virtual Lookup find(ItemClass cls, const std::string& id) = 0;
        virtual bool store(ItemClass cls, const std::string& id, const std::string& secret) = 0; // replaces
        virtual bool remove(ItemClass cls, const std::string& id) = 0; // true also when there was none
        virtual std::string name() const = 0;                          // "memory", "file", "secret-service"
    };

    explicit Keychain(std::unique_ptr<Store> store);

    static std::shared_ptr<Keychain> shared();
    static std::shared_ptr<Keychain> exchangeShared(std::shared_ptr<Keychain> replacement);

    static std::unique_ptr<Store> makeMemoryStore();
    // The file store keeps `folder`/keychain.json; the folder is made 0700 on the first write.
    static std::unique_ptr<Store> makeFileStore(std::string folder);
    // nullptr unless the session bus address is set and a Secret Service answers within probeSeconds (time for
    // the bus to start an activatable one; a bus that does not answer at all is given no longer).
    static std::unique_ptr<Store> makeSecretServiceStore(double probeSeconds = 3.0);

    std::string storeName() const;

    // "" when the item does not exist; nullopt when the store cannot answer.
    std::optional<std::string> genericSecret(const std::string& id);
    bool setGenericSecret(const std::string& id, const std::string& secret);
    bool deleteGenericSecret(const std::string& id);

    // nullopt when there is no such item (or the store cannot answer).
    std::optional<std::string> password(const std::string& id);
    bool setPassword(const std::string& id, const std::string& secret); // replaces
    bool deletePassword(const std::string& id);

    // The password item `key`; when there is none and the shared user defaults still hold a text under `key`
    // (an older version kept it there), that text is moved into the keychain, removed from the defaults and
    // answered. nullopt when neither holds one.
    std::optional<std::string> migrateFromDefaults(const std::string& key);

private:
    mutable std::mutex mutex_;
    std::unique_ptr<Store> store_; // mutex_
};

} // namespace ns
