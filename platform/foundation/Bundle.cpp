/*
 * Finds the folder of read-only resources, then serves the app's information values, resource
 * paths and localized texts. The folder is picked once, at construction, and is const after that,
 * so pathForResource and resourcePath read it without the lock. The information table starts from
 * build macros and may be edited later; it shares one mutex with the table of localized texts,
 * which is loaded by the first lookup. The version, identifier and executable getters go through
 * objectForInfoDictionaryKey, so they see an edit at once.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "qiro/BundleInfo.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace ns {

namespace {

// The first match wins: the environment variable, the installed share folder, the source tree,
// then "resources" beside the executable. The variable's value and the last two fallbacks are
// returned without checking that they exist; a wrong folder shows later as missing files.
std::string findResources() {
    if (const char* env = std::getenv("QIRO_RESOURCES"); env && *env) {
        return env;
    }
    // Passing an error_code makes is_directory answer false on a file system error instead of
    // throwing out of the constructor.
    std::error_code ec;
    char exe[PATH_MAX];
    // readlink writes no closing NUL, so the string is built from the returned length. On failure
    // n is -1 and folder stays empty, which skips the installed case and ends at the relative
    // "resources".
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    fs::path folder = n > 0 ? fs::path(std::string(exe, static_cast<std::size_t>(n))).parent_path() : fs::path();
    // Installed (cmake --install): <prefix>/bin/qiro reads <prefix>/share/qiro, even where the source tree is.
    if (folder.filename() == "bin" && fs::is_directory(folder.parent_path() / "share/qiro", ec)) {
        return (folder.parent_path() / "share/qiro").string();
    }
#ifdef QIRO_SOURCE_RESOURCES
    if (fs::is_directory(QIRO_SOURCE_RESOURCES, ec)) {
        return QIRO_SOURCE_RESOURCES;
    }
#endif
    if (!folder.empty()) {
        return (folder / "resources").string();
    }
    return "resources";
}

Value buildInfo() {
    return Value::dictionaryOf({
        {"CFBundleVersion", QIRO_BUNDLE_VERSION},
        {"CFBundleShortVersionString", QIRO_SHORT_VERSION},
        {"CFBundleIdentifier", QIRO_BUNDLE_ID},
        {"CFBundleExecutable", QIRO_EXECUTABLE},
        {"CFBundleDisplayName", QIRO_DISPLAY_NAME},
        {"CFBundleName", QIRO_DISPLAY_NAME},
    });
}

// Localizable.json: an object of key to text; anything else (missing, malformed, other kinds) is left out.
Value loadLocalizations(const std::string& folder) {
    Value table = Value::emptyDictionary();
    std::ifstream in(folder + "/Localizable.json", std::ios::binary);
    if (!in) {
        return table;
    }
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // the check below covers it too.
    nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) {
        return table;
    }
    for (auto& [key, value] : json.items()) {
        if (value.is_string()) {
            table.set(key, value.get<std::string>());
        }
    }
    return table;
}

} // namespace

Bundle::Bundle() : Bundle(findResources()) {}

Bundle::Bundle(std::string resourcesFolder) : resources_(std::move(resourcesFolder)), info_(buildInfo()) {}

std::shared_ptr<Bundle> Bundle::shared() {
    return ns::sharedInstance<Bundle>().get();
}

std::shared_ptr<Bundle> Bundle::exchangeShared(std::shared_ptr<Bundle> replacement) {
    return ns::sharedInstance<Bundle>().exchange(std::move(replacement));
}

Value Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    return info_;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return info_.value(key);
}

std::string Bundle::version() const {
    return objectForInfoDictionaryKey("CFBundleVersion").text();
}
std::string Bundle::shortVersion() const {
    return objectForInfoDictionaryKey("CFBundleShortVersionString").text();
}
std::string Bundle::bundleIdentifier() const {
    return objectForInfoDictionaryKey("CFBundleIdentifier").text();
}
std::string Bundle::executableName() const {
    return objectForInfoDictionaryKey("CFBundleExecutable").text();
}

void Bundle::setInfoValue(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    info_.set(key, std::move(value));
}

std::string Bundle::pathForResource(const std::string& name, const std::string& ext,
                                    const std::string& subdirectory) const {
    if (name.empty()) {
        return {};
    }
    // Name "icon", ext "png" and subdirectory "images" give the relative path "images/icon.png".
    std::string file = ext.empty() ? name : name + "." + ext;
    std::string relative = subdirectory.empty() ? file : subdirectory + "/" + file;
    auto path = FileManager::resolveInside(resources_, relative);
    if (!path) {
        return {};
    }
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) {
        return {};
    }
    return *path;
}

std::string Bundle::localizedString(const std::string& key, const std::string& fallback) const {
    Value text;
    {
        // The file is read while the lock is held, so threads racing on the first lookup wait and
        // the load happens once.
        std::lock_guard lock(mutex_);
        // A missing or malformed file still fills the optional, with an empty dictionary, so later
        // calls do not try the file again.
        if (!localizations_) {
            localizations_ = loadLocalizations(resources_);
        }
        text = localizations_->value(key);
    }
    if (text.isText()) {
        return text.text();
    }
    return fallback.empty() ? key : fallback;
}

} // namespace ns
