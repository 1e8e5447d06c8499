/*
 * Keeps two address templates in the settings, first filling empty entries with built-in defaults
 * and then replacing them with what the service answers. Both kinds of template go through one
 * shared helper for defaults and one for answers, each called with its own settings key.
 */
#include "WeiBo/NQSharePlayUrlData.h"

#include "Utility/SettingManager.h"
#include "service/NQDataModelEngine.h"
#include "service/URLModule.h"
#include "service/VideoModel.h"

// The host is put in now and the placeholder is left for later. Once stored, this text is no
// longer empty, so a later change of host doesn't replace it.
std::string NQSharePlayUrlData::defaultMoviePlayUrl() {
    return "http://" + VideoModel::webSiteHost() + "/ptv/vplay/{vid}.html";
}

std::string NQSharePlayUrlData::defaultAblumPlayUrl() {
    return "http://" + VideoModel::webSiteHost() + "/ptv/pplay/{aid}.html";
}

void NQSharePlayUrlData::startRequest() {
    // Runs before the request, so a usable template is there while the answer is pending or if
    // none comes.
    setDefaultSharePlayUrl();
    NQDataModelEngine::refreshTaskWithUrlModule(URLModule::kSharePlayUrl, {},
                                                ns::guard(this,
                                                          [this](const ns::Value& body, const auto& /*markid*/) {
                                                              // Must be assigned before saving, because the save
                                                              // methods read their fields from it.
                                                              dataDictionary_ = body;
                                                              saveSharePlayUrl();
                                                          }),
                                                nullptr, nullptr, nullptr);
}

void NQSharePlayUrlData::setDefaultSharePlayUrl() {
    setDefaultShareAblumPlayUrl();
    setDefaultShareMoviePlayUrl();
}

void NQSharePlayUrlData::setDefaultShareAblumPlayUrl() {
    setDefaultSharePlayUrlWithKey(defaultAblumPlayUrl(), SettingManager::kAblumSharePlayUrlKey);
}

void NQSharePlayUrlData::setDefaultShareMoviePlayUrl() {
    setDefaultSharePlayUrlWithKey(defaultMoviePlayUrl(), SettingManager::kMovieSharePlayUrlKey);
}

void NQSharePlayUrlData::setDefaultSharePlayUrlWithKey(const std::string& text, const std::string& key) {
    const ns::Value stored = SettingManager::getStringValueFromUserDefaults(key);
    // A stored value that isn't a text is left alone.
    if (stored.isText() && stored.text().empty()) {
        SettingManager::saveStringValueToUserDefaultsForKey(text, key);
    }
}

void NQSharePlayUrlData::saveSharePlayUrl() {
    saveShareAblumPlayUrl();
    saveShareMoviePlayUrl();
}

void NQSharePlayUrlData::saveShareAblumPlayUrl() {
    saveSharePlayUrlWithKey(dataDictionary_.value("album_url"), SettingManager::kAblumSharePlayUrlKey);
}

void NQSharePlayUrlData::saveShareMoviePlayUrl() {
    saveSharePlayUrlWithKey(dataDictionary_.value("video_url"), SettingManager::kMovieSharePlayUrlKey);
}

// An empty text passes the check and is stored, and the next startRequest then puts the default in
// its place. Comparing first avoids rewriting an unchanged setting.
void NQSharePlayUrlData::saveSharePlayUrlWithKey(const ns::Value& value, const std::string& key) {
    if (!value.isText()) {
        return;
    }
    if (SettingManager::getStringValueFromUserDefaults(key) != value) {
        SettingManager::saveStringValueToUserDefaultsForKey(value.text(), key);
    }
}
