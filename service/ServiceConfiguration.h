#pragma once

// The service's addresses and shared secrets: the API base table (a static and a dynamic base per domain type
// 0-6, the test base, the recommendation replacement base), the data-collection hosts, the play-URL merge host, the
// product code sent as "pcode" and the named salts. Every base carries its scheme, so a deployment may use https.
//
// The app installs one at start-up: read from the JSON file given with --config, or, without a file, pointing
// every host at the in-process demo service. A file with "service" gives every base and host, the product code,
// every salt and the texts the pages show (a missing one is an error); only multiScreenLinkPort has a default. A
// port given in an address is from 1 to 65535. The salts kept in the repository are dummies for the demo service
// and tests.
//
// File form (with "service" every key is required but multiScreenLinkPort; an unknown key of "service" is an
// error):
//   {"service": {"staticBases": [7 base URLs], "dynamicBases": [7 base URLs], "testBase": URL,
//                "recommendationReplacementBase": URL, "dataCollectionHost": "https://host[:port]",
//                "dataCollectionTestHost": ..., "playUrlMergeHost": ..., "multiScreenHost": ...,
//                "logUploadHost": ..., "accountHost": ..., "multiScreenLinkPort": 1-65535,
//                "multiScreenServerAddress": host, "accountWebDomain": text, "passwordResetSmsNumber": text,
//                "customerServicePhone": text,
//                "productCode": text,
//                "salts": {"streamFile": .., "liveStream": .., "idfaReport": .., "scanLogin": .., "loginSign": ..,
//                          "feedback": .., "voucher": .., "logUpload": ..}}}
//
// Threads: a configuration is a plain value (build it on one thread, then share it read-only); shared() and
// exchangeShared() from any thread. Clients read their bases once, when first made (NQApiClient).

#include <array>
#include <map>
#include <memory>
#include <string>

class ServiceConfiguration {
public:
    static constexpr int kDomainCount = 7;

    ServiceConfiguration() = default; // every base empty: nothing is reachable until configured

    // Every host at the demo service: `serviceBaseURL` is "http://127.0.0.1:PORT"; the API bases are its "/android/".
    static std::shared_ptr<ServiceConfiguration> forDemoService(const std::string& serviceBaseURL);
    // The file's values over those of forDemoService(demoServiceBaseURL). nullptr, with `error` set, when the file
    // cannot be read, is not JSON or holds a value of the wrong kind (a base that is no absolute http(s) URL).
    static std::shared_ptr<ServiceConfiguration>
    loadFromFile(const std::string& path, const std::string& demoServiceBaseURL, std::string* error = nullptr);
    static std::shared_ptr<ServiceConfiguration>
    loadFromJSONText(const std::string& text, const std::string& demoServiceBaseURL, std::string* error = nullptr);

    // The installed configuration (an empty one until the app installs its own).
    static std::shared_ptr<ServiceConfiguration> shared();
    static std::shared_ptr<ServiceConfiguration> exchangeShared(std::shared_ptr<ServiceConfiguration> replacement);

    // Domain types outside 0-6 answer "".
    std::string staticBase(int domainType) const;
    std::string dynamicBase(int domainType) const;
    void setStaticBase(int domainType, std::string base);
    void setDynamicBase(int domainType, std::string base);
    const std::string& testBase() const { return testBase_; }
    void setTestBase(std::string base) { testBase_ = std::move(base); }
    const std::string& recommendationReplacementBase() const { return recommendationReplacementBase_; }
    void setRecommendationReplacementBase(std::string base) { recommendationReplacementBase_ = std::move(base); }

    // Hosts are "scheme://host[:port]"; the bases add the fixed paths "/m/", "/" and "/m3u8api/".
    void setDataCollectionHost(std::string host) { dataCollectionHost_ = trimSlash(std::move(host)); }
    void setDataCollectionTestHost(std::string host) { dataCollectionTestHost_ = trimSlash(std::move(host)); }
    void setPlayUrlMergeHost(std::string host) { playUrlMergeHost_ = trimSlash(std::move(host)); }
    std::string dataCollectionBase() const;         // host + "/m/"
    std::string dataCollectionRootBase() const;     // host + "/"
    std::string dataCollectionTestBase() const;     // test host + "/m/"
    std::string dataCollectionTestRootBase() const; // test host + "/"
    std::string playUrlMergeBase() const;           // merge host + "/m3u8api/"
    // The multi-screen service: its HTTP interface at the host's root, its load balancer on the host's name at the
    // link port, and the device server assumed before a load balancer names one.
    void setMultiScreenHost(std::string host) { multiScreenHost_ = trimSlash(std::move(host)); }
    std::string multiScreenBase() const;     // host + "/"
    std::string multiScreenLinkHost() const; // the host's name, without scheme, port or path
    int multiScreenLinkPort() const { return multiScreenLinkPort_; }
    void setMultiScreenLinkPort(int port) { multiScreenLinkPort_ = port; }
    const std::string& multiScreenServerAddress() const { return multiScreenServerAddress_; }
    void setMultiScreenServerAddress(std::string address) { multiScreenServerAddress_ = std::move(address); }
    // The host that takes problem reports with the error log, at its root.
    void setLogUploadHost(std::string host) { logUploadHost_ = trimSlash(std::move(host)); }
    std::string logUploadBase() const; // host + "/"
    // The account service's web pages (external-account authorisation, user agreement, password recovery), at the
    // host's root; the web domain named in the login page's forgotten-password line; the SMS number that takes
    // password resets, as shown to the user.
    void setAccountHost(std::string host) { accountHost_ = trimSlash(std::move(host)); }
    const std::string& accountHost() const { return accountHost_; }
    const std::string& accountWebDomain() const { return accountWebDomain_; }
    void setAccountWebDomain(std::string domain) { accountWebDomain_ = std::move(domain); }
    const std::string& passwordResetSmsNumber() const { return passwordResetSmsNumber_; }
    // The customer-service number the payment result names.
    const std::string& customerServicePhone() const { return customerServicePhone_; }
    void setCustomerServicePhone(std::string number) { customerServicePhone_ = std::move(number); }
    void setPasswordResetSmsNumber(std::string number) { passwordResetSmsNumber_ = std::move(number); }
    // The four bases on which request paths keep every character a URL may hold as given.
    bool isDataCollectionBase(const std::string& base) const;

    const std::string& productCode() const { return productCode_; }
    void setProductCode(std::string code) { productCode_ = std::move(code); }
    // "" for a name never configured.
    std::string salt(const std::string& name) const;
    void setSalt(const std::string& name, std::string value) { salts_[name] = std::move(value); }

private:
    static std::string trimSlash(std::string host);

    std::array<std::string, kDomainCount> staticBases_;
    std::array<std::string, kDomainCount> dynamicBases_;
    std::string testBase_;
    std::string recommendationReplacementBase_;
    std::string dataCollectionHost_;
    std::string dataCollectionTestHost_;
    std::string playUrlMergeHost_;
    std::string multiScreenHost_;
    std::string logUploadHost_;
    std::string accountHost_;
    std::string accountWebDomain_;
    std::string passwordResetSmsNumber_;
    std::string customerServicePhone_;
    int multiScreenLinkPort_ = 8080;
    std::string multiScreenServerAddress_;
    std::string productCode_;
    std::map<std::string, std::string> salts_;
};
