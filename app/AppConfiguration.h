#pragma once

// The configuration file of `qiro` (--config FILE, else $XDG_CONFIG_HOME/qiro/config.json when it exists):
//
//   {"service": {...the service's servers, see service/ServiceConfiguration.h...},
//    "app": {"analyticsKey": 32 hex, "installPingHost": "https://host[:port]",
//            "audienceMeasurementKey": 16 hex, "crashReportingKey": 40 hex,
//            "usageAnalyticsKey": 20 upper-case letters and digits,
//            "storeHost": a host name, "storeAppId": 1 to 12 digits,
//            "location": {"allowed": true|false, "latitude": -90..90, "longitude": -180..180}},
//    "sharing": {"callbackSchemes": ["wb...", ...], "sinaAppKey": 10 digits, "sinaAppSecret": 32 hex,
//                "sinaRedirectURI", "renrenAppId": 6 digits, "renrenApiKey", "renrenSecretKey": 32 hex,
//                "qqAppIdPad", "qqAppIdPhone": 9 digits, "tencentRedirectURI", "weixinAppId": "wx" + 16 hex,
//                "pumoAppKey", "pumoAppSecret": 32 hex, "pumoApiBase" (ending in "index.php?r="),
//                "pumoTokenURL", "pumoStorePage", "appStorePage", "downloadSite": http(s) addresses,
//                "sinaHost", "tencentHost", "renrenHost": "http(s)://host[:port][/path]", the platforms' web APIs},
//    "ads": {"server", "testingServer", "statisticsServer", "statisticsTestingServer": "http(s)://host[:port]/path/",
//            "cdnPrefix": the head of the media addresses that get the CDN parameters ("http(s)://..."),
//            "measurementDomain": a host name, "checkTable": [256 whole numbers from 0 to 65535]}}
//
// Every section is optional. Without "service" the demo service runs in-process and every host points at it;
// the app's keys then default to dummies of the right form and the install ping goes to the demo service. A
// syntax error names its line and column; an unknown key, or a value of the wrong form, is an error. This
// machine has no location service: "location" stands for the user's permission and a fixed position (the two
// coordinates come together or not at all); without it location stays off. With "service", "ads" gives every one
// of its keys: the ad platform is a destination like the service's hosts, and its check table a shared secret; so
// do "app.installPingHost" and every address of "sharing" but the platforms' hosts, and every key a feature sends
// ("app.analyticsKey", the community's keys, the keys of each platform whose host is given): no demo value reaches
// a deployment's servers. Every address is one curl reads, its port (when given) from 1 to 65535. The file is read
// only when it is a regular file of at most 1 MiB.
//
// Threads: any; plain values.

#include "Player/code/AppShell/QiroZazeClientAppDelegate.h"
#include "WeiBo/ShareConfiguration.h"
#include "advertising/VHMAdRequest.h"
#include "platform/sdk/LocationManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServiceConfiguration;

struct AppConfiguration {
    bool hasService = false; // the file names the servers; no demo service is needed
    std::string serviceJSON; // the whole file's text, read by ServiceConfiguration
    QiroZazeClientAppDelegate::OutsideServices outside;
    std::vector<std::string> callbackSchemes;
    ShareConfiguration sharing;                    // the values the file names; empty ones keep the demo's
    std::optional<sdk::LocationSettings> location; // set when the file has "app.location"
    // "app.storeHost" and "app.storeAppId": the store page the my page's rating button opens (either empty: none).
    std::string storeHost;
    std::string storeAppId;
    // "ads": the ad platform's hosts over the given ones (the demo's), and its check table when given.
    struct Ads {
        std::optional<std::string> server, testingServer, statisticsServer, statisticsTestingServer, cdnPrefix,
            measurementDomain;
        std::optional<std::array<std::uint16_t, 256>> checkTable; // VHMZotTrackingVerifyUtil::Table
        VHMAdServers over(VHMAdServers servers) const;
    };
    Ads ads;

    // The default file when it exists, else "".
    static std::string defaultPath();
    // nullopt, with `error` set to one line naming the file, when it cannot be read (with the reason: not a regular
    // file, larger than 1 MiB, the system's reason) or is not valid.
    static std::optional<AppConfiguration> loadFromFile(const std::string& path, std::string* error);
    static std::optional<AppConfiguration> loadFromText(const std::string& text, std::string* error);
    // The demo's values: dummy keys, install pings to the demo service.
    static AppConfiguration forDemoService(const std::string& serviceBaseURL);

    // With "service", whether "ads" names every key, "app" and "sharing" every address but the platforms' hosts, and
    // both every key their features send; false, with `error` set to one line naming it, when one is missing.
    bool hasEveryServerKey(std::string* error) const;

    // The service's configuration: the file's servers, or every host at `demoServiceBaseURL`.
    std::shared_ptr<ServiceConfiguration> makeServiceConfiguration(const std::string& demoServiceBaseURL,
                                                                   std::string* error) const;
};
