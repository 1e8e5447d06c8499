#pragma once
// The small launch requests that set up the app's state from the service. So far it asks for the server time
// (for the server clock) and the user's country by IP address; the audit, app configuration and upgrade checks
// are answered by nothing yet: they send no request and change no setting.
//
// Thread: main thread; request answers arrive on the main thread.
#include <functional>
#include <memory>
#include <string>

class NQCheckAppStatusProcess : public std::enable_shared_from_this<NQCheckAppStatusProcess> {
public:
    static constexpr int kServerTimeModule = 112;
    static constexpr const char* kIPCountryPath = "getipgeo";

    void checkAudit() {}
    void checkLoadAppUrl() {}
    void checkUpgrade() {}
    // Only when connected: the API host's "getipgeo"; a non-blank "userCountry" of the answer is stored.
    void checkIPCountry();
    // The server's "time" goes to the server clock (0 on a failure or without "time"); then `ended` runs.
    void requestServerTimeStamp(std::function<void()> ended);

    const std::string& upgradeUrl() const { return upgradeUrl_; }
    void setUpgradeUrl(std::string url) { upgradeUrl_ = std::move(url); }

private:
    std::string upgradeUrl_;
};
