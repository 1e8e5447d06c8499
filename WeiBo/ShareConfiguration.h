#pragma once
// The sharing subsystem's settings: the social platforms' app keys and call-back addresses, the community's
// client credentials and hosts, and the addresses that share texts name (the app's store page, the download
// site, the community app's store page). The repository holds dummies of the right forms for the demo service;
// a deployment sets the real values in its configuration file. Keys and secrets are never logged.
//
// Threads: a configuration is a plain value; shared() and exchangeShared() from any thread. Install one before
// the sharing engine is first made.
#include <memory>
#include <string>

struct ShareConfiguration {
    std::string sinaAppKey;      // 10 digits
    std::string sinaAppSecret;   // 32 lower-case hex
    std::string sinaRedirectURI; // an address on the service's mobile web site
    std::string renrenAppId;     // 6 digits
    std::string renrenApiKey;    // 32 lower-case hex
    std::string renrenSecretKey; // 32 lower-case hex
    std::string qqAppIdPad;      // 9 digits
    std::string qqAppIdPhone;    // 9 digits
    std::string tencentRedirectURI;
    std::string weixinAppId; // "wx" and 16 lower-case hex
    std::string pumoAppKey;  // 32 lower-case hex
    std::string pumoAppSecret;
    // The community's API base, ending in "index.php?r=" (scheme included, so https is used where offered), and
    // its token endpoint.
    std::string pumoApiBase;
    std::string pumoTokenURL;
    std::string pumoStorePage; // the community app's store page
    std::string appStorePage;  // the app's download page, named in the composer's download-link text
    std::string downloadSite;  // the download site named by "下载猛戳%@ "
    // Where the platforms' web APIs answer ("http(s)://host[:port][/path]"); "" for a platform not reached.
    std::string sinaHost;
    std::string tencentHost;
    std::string renrenHost;

    // Dummy keys; the community and the platforms the demo plays at `serviceBaseURL` ("http://127.0.0.1:PORT").
    static std::shared_ptr<ShareConfiguration> forDemoService(const std::string& serviceBaseURL);
    // The installed configuration (the demo's dummies with no host until the app installs its own).
    static std::shared_ptr<ShareConfiguration> shared();
    static std::shared_ptr<ShareConfiguration> exchangeShared(std::shared_ptr<ShareConfiguration> replacement);
};
