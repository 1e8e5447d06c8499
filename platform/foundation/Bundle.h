#pragma once
// ns::Bundle: the app's information values and its read-only resources.
//
// Information values come from the build (qiro/BundleInfo.h): CFBundleVersion, CFBundleShortVersionString,
// CFBundleIdentifier, CFBundleExecutable, CFBundleDisplayName; tests may change them (a new version to test
// upgrades). Resources live in one folder: $QIRO_RESOURCES when set, else <prefix>/share/qiro for an installed
// <prefix>/bin/qiro, else the source tree's resources/ (builds run from the tree), else resources/ next to the
// executable. Localized texts come from Localizable.json there (a JSON object of key to text), read once.
//
// Threads: any thread; setters are guarded.

#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

class Bundle {
public:
    Bundle();                                     // the resources folder found as above
    explicit Bundle(std::string resourcesFolder); // tests: a folder of their own

    static std::shared_ptr<Bundle> shared();
    static std::shared_ptr<Bundle> mainBundle() { return shared(); }
    static std::shared_ptr<Bundle> exchangeShared(std::shared_ptr<Bundle> replacement);

    Value infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const; // absent when missing
    std::string version() const;                                    // CFBundleVersion
    std::string shortVersion() const;                               // CFBundleShortVersionString
    std::string bundleIdentifier() const;
    std::string executableName() const;
    // Tests: change one information value (an absent value removes it).
    void setInfoValue(const std::string& key, Value value);
    void setVersion(const std::string& version) { setInfoValue("CFBundleVersion", version); }

    const std::string& resourcePath() const { return resources_; }
    // The path of resource "name.ext" ("name" alone when ext is empty) in the resources folder or its
    // `subdirectory`; "" when there is no such file or the name would leave the folder.
    std::string pathForResource(const std::string& name, const std::string& ext,
                                const std::string& subdirectory = {}) const;
    // The localized text of key; `fallback` when there is none, the key itself when fallback is empty too.
    std::string localizedString(const std::string& key, const std::string& fallback = {}) const;

private:
    const std::string resources_;
    mutable std::mutex mutex_;
    Value info_;                                 // mutex_
    mutable std::optional<Value> localizations_; // mutex_; loaded on first use
};

} // namespace ns
