#pragma once
// The small launch requests that set up the app's state from the service: the audit flag of this version
// (module 60), the app configuration (module 58: feature switches, preview length, logo, default definitions and
// their names, server time), the user's country by IP address ("getipgeo"), the upgrade offer (module 64, posted
// as "showUpgrade" or "showForceUpgrade" for the home page's prompt) and the server time on demand (module 112).
// Every result is stored through SettingManager or handed to the server clock.
//
// Without a connection the audit, configuration, country and upgrade checks send nothing and change nothing. A
// failed configuration switches off the test base, ads, shake and the ad pin until a later configuration
// arrives; the user's default definitions stay as they are. The test switch ("apistatus") only selects the
// configured test base; SettingManager logs each change of it.
//
// Thread: main thread; request answers arrive on the main thread. Answers reach the object through weak guards,
// so a check may outlive its object.
#include <functional>
#include <memory>
#include <string>

namespace ns {
class Value;
}

class NQCheckAppStatusProcess : public std::enable_shared_from_this<NQCheckAppStatusProcess> {
public:
    static constexpr const char* kIPCountryPath = "getipgeo";
    static constexpr const char* kShowUpgradeNotification = "showUpgrade";
    static constexpr const char* kShowForceUpgradeNotification = "showForceUpgrade";
    static constexpr int kDefaultTrialPlayTime = 360;

    // The app's own page in the platform's store, opened by an upgrade offer without an address (configuration;
    // "" when none is configured).
    static void setAppStorePage(std::string url);
    static const std::string& appStorePage();

    void checkAudit();
    void checkLoadAppUrl();
    // Only when connected: the API host's "getipgeo"; a non-blank "userCountry" of the answer is stored.
    void checkIPCountry();
    void checkUpgrade();
    // The server's "time" goes to the server clock (0 on a failure or without "time"); then `ended` runs.
    void requestServerTimeStamp(std::function<void()> ended);

    const std::string& upgradeUrl() const { return upgradeUrl_; }
    void setUpgradeUrl(std::string url) { upgradeUrl_ = std::move(url); }

    // The body of a configuration answer, applied in the configuration's order.
    static void applyAppConfiguration(const ns::Value& body);
    // The definition code of a bit rate: 1300 -> 3, 1000 -> 2, 350 -> 1, else 0.
    static int definitionCodeForBitRate(int bitRate);
    // The body of an upgrade answer: an offer is kept and posted for the prompt.
    void applyUpgrade(const ns::Value& body);

private:
    std::string upgradeUrl_;
};
