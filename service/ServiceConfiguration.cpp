/*
 * Lays the values of a JSON text over a full set built for the demo service, and answers lookups
 * from the result. loadFromFile fetches the bytes and leaves the checking to loadFromJSONText,
 * which looks for unknown keys, then for values of the wrong kind or form, and last for missing
 * keys; the first problem found is the one reported. A failed load returns nullptr and drops the
 * half-filled object. The hosts are held without a trailing slash, and the base methods join host
 * and path again on each call.
 */
#include "service/ServiceConfiguration.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Dummy values of the forms the service expects; a deployment sets the real ones in its file.
const std::map<std::string, std::string>& demoSalts() {
    // Besides giving the demo's words, the keys of this map are the list of salt names:
    // loadFromJSONText refuses a name that is not here and demands each one that is. An entry
    // added here therefore becomes mandatory in every file with "service". The static is built
    // once, on first use, even with several threads calling.
    static const std::map<std::string, std::string> salts = {
        {"streamFile", "DemoSalt000014"},       // 14 letters and digits
        {"liveStream", "0123456789abcdef012"},  // 19 lower-case hex digits
        {"idfaReport", "DemoIdfaSalt14"},       // 14 letters and digits
        {"scanLogin", "DemoScan011"},           // 11 characters
        {"loginSign", "DemoLoginSalt00018"},    // 18 letters and digits
        {"feedback", "demofeedback14"},         // 14 lower-case letters and digits
        {"voucher", "DemoVc"},                  // 6 letters
        {"logUpload", "DemoLogUploadKey00021"}, // 21 letters and digits
    };
    return salts;
}

// The names come out in the map's sorted order, "feedback, idfaReport, ...", not in the order
// written above.
std::string saltNames() {
    std::string names;
    for (const auto& [name, value] : demoSalts()) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// A port, when given, from 1 to 65535: curl reads ":0" (or ":00000") as port 0, which no server has.
bool isAbsoluteHTTP(const std::string& text) {
    auto url = ns::URL::parse(text);
    // A missing port counts as 1 here so that it passes the lower bound; a port written as 0 fails
    // it.
    return url && url->isHTTP() && !url->host().empty() && url->port().value_or(1) >= 1;
}

// A bare host, as curl reads one: no scheme, port, path or user.
bool isHostName(const std::string& text) {
    auto url = ns::URL::parse("http://" + text + "/");
    return !text.empty() && url && !url->port() && url->user().empty() && url->password().empty() &&
           url->path() == "/" && !url->hasQuery() && !url->hasFragment();
}

void fail(std::string* error, std::string message) {
    // The loaders take nullptr for `error` by default, so the check is made once here and not at
    // each call.
    if (error) {
        *error = std::move(message);
    }
}

// A base URL entry: an absolute http(s) URL.
bool readBase(const ns::Value& service, const char* key, std::string& out, std::string* error) {
    // True means "no error", not "found": an absent key leaves `out` as it was, which here is the
    // demo value. Whether the key had to be there is decided at the end of loadFromJSONText.
    ns::Value v = service.value(key);
    if (!v.exists()) {
        return true;
    }
    if (!v.isText() || !isAbsoluteHTTP(v.text())) {
        fail(error, std::string("service.") + key + " must be an absolute http or https URL (a port from 1 to 65535)");
        return false;
    }
    // Stored as written, with or without a trailing slash. The host setters trim theirs
    // afterwards; testBase and recommendationReplacementBase go straight into their fields and
    // stay as given.
    out = v.text();
    return true;
}

// The 7 is part of the parameter's type, so a change of kDomainCount stops the calls from
// compiling until this function follows. The error text spells out 7 and "0 to 6" as well and must
// be changed by hand.
bool readBaseList(const ns::Value& service, const char* key, std::array<std::string, 7>& out, std::string* error) {
    ns::Value v = service.value(key);
    if (!v.exists()) {
        return true;
    }
    if (!v.isArray() || v.count() != out.size()) {
        fail(error, std::string("service.") + key + " must be a list of 7 base URLs (domain types 0 to 6)");
        return false;
    }
    // The items are collected in a local array, so a bad entry leaves `out` whole and not half
    // replaced. The index in the message is the domain type: a bad fifth entry is reported as
    // "service.staticBases[4]".
    std::array<std::string, 7> read;
    for (std::size_t i = 0; i < read.size(); ++i) {
        ns::Value item = v.at(i);
        if (!item.isText() || !isAbsoluteHTTP(item.text())) {
            fail(error, std::string("service.") + key + "[" + std::to_string(i) +
                            "] must be an absolute http or https URL (a port from 1 to 65535)");
            return false;
        }
        read[i] = item.text();
    }
    out = read;
    return true;
}

} // namespace

std::string ServiceConfiguration::trimSlash(std::string host) {
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

std::shared_ptr<ServiceConfiguration> ServiceConfiguration::forDemoService(const std::string& serviceBaseURL) {
    auto config = std::make_shared<ServiceConfiguration>();
    std::string host = trimSlash(serviceBaseURL);
    std::string api = host + "/android/";
    for (int d = 0; d < kDomainCount; ++d) {
        config->staticBases_[d] = api;
        config->dynamicBases_[d] = api;
    }
    config->testBase_ = api;
    config->recommendationReplacementBase_ = api;
    // Assigned without the setters, because `host` is trimmed already. multiScreenLinkPort_ is not
    // touched and keeps its initial 8080.
    config->dataCollectionHost_ = host;
    config->dataCollectionTestHost_ = host;
    config->playUrlMergeHost_ = host;
    config->multiScreenHost_ = host;
    config->logUploadHost_ = host;
    config->accountHost_ = host;
    config->accountWebDomain_ = "demo.qiro";
    config->passwordResetSmsNumber_ = "1065 0000 0000";
    config->customerServicePhone_ = "400 000 0000";
    config->multiScreenServerAddress_ = "127.0.0.1";
    config->productCode_ = "demo0001";
    // A copy, so salts read from a file later change this configuration and not the shared demo
    // map.
    config->salts_ = demoSalts();
    return config;
}

std::shared_ptr<ServiceConfiguration>
ServiceConfiguration::loadFromFile(const std::string& path, const std::string& demoServiceBaseURL, std::string* error) {
    // Binary mode hands the bytes to the JSON parser unchanged, without line-end translation on
    // platforms that do it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot read the configuration file " + path);
        return nullptr;
    }
    std::ostringstream text;
    // An empty file inserts no characters, which sets failbit on `text` alone; str() is then ""
    // and goes on to the parser like any other content.
    text << in.rdbuf();
    if (in.bad()) {
        fail(error, "cannot read the configuration file " + path);
        return nullptr;
    }
    // The reason goes into a local first so that the path can be put before it, as in "app.json:
    // service.productCode must be a non-empty text".
    std::string reason;
    auto config = loadFromJSONText(text.str(), demoServiceBaseURL, &reason);
    if (!config) {
        fail(error, path + ": " + reason);
    }
    return config;
}

std::shared_ptr<ServiceConfiguration> ServiceConfiguration::loadFromJSONText(const std::string& text,
                                                                             const std::string& demoServiceBaseURL,
                                                                             std::string* error) {
    auto root = ns::JSONSerialization::parse(text);
    if (!root || !root->isDictionary()) {
        fail(error, "the configuration is not a JSON object");
        return nullptr;
    }
    // Starting from the demo set gives every field a value before the file is looked at. The
    // fields can therefore not tell later whether a key was given, which is why the checks for
    // missing keys ask the JSON.
    auto config = forDemoService(demoServiceBaseURL);
    ns::Value service = root->value("service");
    // An object without "service", even "{}", is valid and yields the demo set unchanged. Other
    // keys beside "service" are not looked at.
    if (!service.exists()) {
        return config;
    }
    if (!service.isDictionary()) {
        fail(error, "\"service\" must be an object");
        return nullptr;
    }
    // A new key needs an entry here as well as its own reading step, and one in the checks at the
    // end if it is required. Without this list a misspelt "multiScreenLinkPort" would go unnoticed
    // and leave the port at 8080.
    static const char* const known[] = {"staticBases",
                                        "dynamicBases",
                                        "testBase",
                                        "recommendationReplacementBase",
                                        "dataCollectionHost",
                                        "dataCollectionTestHost",
                                        "playUrlMergeHost",
                                        "multiScreenHost",
                                        "logUploadHost",
                                        "accountHost",
                                        "accountWebDomain",
                                        "passwordResetSmsNumber",
                                        "customerServicePhone",
                                        "multiScreenLinkPort",
                                        "multiScreenServerAddress",
                                        "productCode",
                                        "salts"};
    for (const auto& key : service.keys()) {
        if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
            fail(error, "unknown key service." + key);
            return nullptr;
        }
    }
    // The hosts take a detour through locals so that the setters can trim them. Each local starts
    // with the demo host, so an absent key writes the same value back.
    std::string dataHost = config->dataCollectionHost_;
    std::string dataTestHost = config->dataCollectionTestHost_;
    std::string mergeHost = config->playUrlMergeHost_;
    std::string multiScreenHost = config->multiScreenHost_;
    std::string logUploadHost = config->logUploadHost_;
    std::string accountHost = config->accountHost_;
    // The chain stops at the first failure, so `error` holds the message of that one entry. When
    // all reads succeed `error` is not written.
    if (!readBaseList(service, "staticBases", config->staticBases_, error) ||
        !readBaseList(service, "dynamicBases", config->dynamicBases_, error) ||
        !readBase(service, "testBase", config->testBase_, error) ||
        !readBase(service, "recommendationReplacementBase", config->recommendationReplacementBase_, error) ||
        !readBase(service, "dataCollectionHost", dataHost, error) ||
        !readBase(service, "dataCollectionTestHost", dataTestHost, error) ||
        !readBase(service, "playUrlMergeHost", mergeHost, error) ||
        !readBase(service, "multiScreenHost", multiScreenHost, error) ||
        !readBase(service, "logUploadHost", logUploadHost, error) ||
        !readBase(service, "accountHost", accountHost, error)) {
        return nullptr;
    }
    config->setDataCollectionHost(dataHost);
    config->setDataCollectionTestHost(dataTestHost);
    config->setPlayUrlMergeHost(mergeHost);
    config->setMultiScreenHost(multiScreenHost);
    config->setLogUploadHost(logUploadHost);
    config->setAccountHost(accountHost);
    // Each pair ties a key to the field it fills. An absent key passes here and is refused further
    // down.
    for (auto [key, field] : {std::pair{"accountWebDomain", &config->accountWebDomain_},
                              std::pair{"passwordResetSmsNumber", &config->passwordResetSmsNumber_},
                              std::pair{"customerServicePhone", &config->customerServicePhone_}}) {
        if (ns::Value text = service.value(key); text.exists()) {
            if (!text.isText() || text.text().empty()) {
                fail(error, std::string("service.") + key + " must be a non-empty text");
                return nullptr;
            }
            *field = text.text();
        }
    }
    // The one key that may be left out. The limits are tested before the value is stored: 1 and
    // 65535 pass, 0 and 65536 do not.
    if (ns::Value port = service.value("multiScreenLinkPort"); port.exists()) {
        if (!port.isInteger() || port.integerValue() < 1 || port.integerValue() > 65535) {
            fail(error, "service.multiScreenLinkPort must be a port number from 1 to 65535");
            return nullptr;
        }
        config->multiScreenLinkPort_ = port.intValue();
    }
    if (ns::Value address = service.value("multiScreenServerAddress"); address.exists()) {
        if (!address.isText() || !isHostName(address.text())) {
            fail(error, "service.multiScreenServerAddress must be a host name or address");
            return nullptr;
        }
        config->multiScreenServerAddress_ = address.text();
    }

    ns::Value code = service.value("productCode");
    if (code.exists()) {
        if (!code.isText() || code.text().empty()) {
            fail(error, "service.productCode must be a non-empty text");
            return nullptr;
        }
        config->productCode_ = code.text();
    }
    // The salts are the service's secrets: a deployment gives each one, none falls back to the demo's word.
    ns::Value salts = service.value("salts");
    // An absent "salts" gets past this test; the loop over the demo names then reports a salt as
    // missing.
    if (salts.exists() && !salts.isDictionary()) {
        fail(error, "service.salts must be an object of texts");
        return nullptr;
    }
    // Only names from the demo map are taken, so a misspelt salt is an error and does not become
    // an entry that nobody asks for.
    for (const auto& [name, value] : salts.entries()) {
        if (!demoSalts().contains(name)) {
            fail(error, "unknown key service.salts." + name);
            return nullptr;
        }
        if (!value.isText() || value.text().empty()) {
            fail(error, "service.salts." + name + " must be a non-empty text");
            return nullptr;
        }
        config->salts_[name] = value.text();
    }
    // This asks the JSON and not config->salts_, where each name already holds at least the demo's
    // word. Once the loop has passed, every one of those words has been overwritten by the file's.
    for (const auto& [name, demoValue] : demoSalts()) {
        if (!salts.hasKey(name)) {
            fail(error, "service.salts." + name + " is missing: a configuration with \"service\" gives every salt (" +
                            saltNames() + ")");
            return nullptr;
        }
    }
    // The login and payment pages name them to the user: a deployment never shows the demo's.
    for (const char* key : {"accountWebDomain", "passwordResetSmsNumber", "customerServicePhone"}) {
        if (!service.hasKey(key)) {
            fail(error, std::string("service.") + key + " is missing: the login and payment pages show it");
            return nullptr;
        }
    }
    // Without the demo service a server left out would be "" and its feature would fail at its first use, unseen.
    for (const char* key : {"staticBases", "dynamicBases", "testBase", "recommendationReplacementBase",
                            "dataCollectionHost", "dataCollectionTestHost", "playUrlMergeHost", "multiScreenHost",
                            "multiScreenServerAddress", "logUploadHost", "accountHost"}) {
        // Only presence is tested, as the form was checked when the value was read.
        if (!service.hasKey(key)) {
            fail(error,
                 std::string("service.") + key + " is missing: a configuration with \"service\" names every server");
            return nullptr;
        }
    }
    // Every request carries it: a deployment never sends the demo's.
    if (!service.hasKey("productCode")) {
        fail(error, "service.productCode is missing: every request to the service carries it");
        return nullptr;
    }
    return config;
}

std::shared_ptr<ServiceConfiguration> ServiceConfiguration::shared() {
    // The caller shares ownership, so a configuration taken here stays alive while it is held,
    // even after exchangeShared has installed another.
    return ns::sharedInstance<ServiceConfiguration>().get();
}

std::shared_ptr<ServiceConfiguration>
ServiceConfiguration::exchangeShared(std::shared_ptr<ServiceConfiguration> replacement) {
    return ns::sharedInstance<ServiceConfiguration>().exchange(std::move(replacement));
}

std::string ServiceConfiguration::staticBase(int domainType) const {
    // operator[] of std::array does not check its index, so the range is tested first: -1 and 7
    // both give "". The result is a copy and stays valid when the base is set again.
    return domainType >= 0 && domainType < kDomainCount ? staticBases_[domainType] : std::string();
}

std::string ServiceConfiguration::dynamicBase(int domainType) const {
    return domainType >= 0 && domainType < kDomainCount ? dynamicBases_[domainType] : std::string();
}

void ServiceConfiguration::setStaticBase(int domainType, std::string base) {
    // A domain type out of range is ignored without a sign to the caller. The base is kept as
    // given: unlike the host setters, this one trims no slash.
    if (domainType >= 0 && domainType < kDomainCount) {
        staticBases_[domainType] = std::move(base);
    }
}

void ServiceConfiguration::setDynamicBase(int domainType, std::string base) {
    if (domainType >= 0 && domainType < kDomainCount) {
        dynamicBases_[domainType] = std::move(base);
    }
}

std::string ServiceConfiguration::dataCollectionBase() const {
    // An unset host must give "" and not "/m/", so that callers can see by empty() that there is
    // no server. The other base methods below keep the same rule.
    return dataCollectionHost_.empty() ? std::string() : dataCollectionHost_ + "/m/";
}

std::string ServiceConfiguration::dataCollectionRootBase() const {
    return dataCollectionHost_.empty() ? std::string() : dataCollectionHost_ + "/";
}

std::string ServiceConfiguration::dataCollectionTestBase() const {
    return dataCollectionTestHost_.empty() ? std::string() : dataCollectionTestHost_ + "/m/";
}

std::string ServiceConfiguration::dataCollectionTestRootBase() const {
    return dataCollectionTestHost_.empty() ? std::string() : dataCollectionTestHost_ + "/";
}

std::string ServiceConfiguration::playUrlMergeBase() const {
    return playUrlMergeHost_.empty() ? std::string() : playUrlMergeHost_ + "/m3u8api/";
}

std::string ServiceConfiguration::multiScreenBase() const {
    return multiScreenHost_.empty() ? std::string() : multiScreenHost_ + "/";
}

std::string ServiceConfiguration::logUploadBase() const {
    return logUploadHost_.empty() ? std::string() : logUploadHost_ + "/";
}

std::string ServiceConfiguration::multiScreenLinkHost() const {
    std::string host = multiScreenHost_;
    if (const auto scheme = host.find("://"); scheme != std::string::npos) {
        host.erase(0, scheme + 3);
    }
    host = host.substr(0, host.find('/'));
    // An IPv6 host has colons of its own, so brackets are handled before the cut at ":", which
    // would leave only "[" of "[::1]:8443". Here ']' is at index 4, and the 3 characters from
    // index 1 are "::1".
    if (!host.empty() && host.front() == '[') {
        return host.substr(1, host.find(']') - 1);
    }
    return host.substr(0, host.find(':'));
}

bool ServiceConfiguration::isDataCollectionBase(const std::string& base) const {
    // Needed because an unset host has "" as its base: without this test an empty `base` would
    // match it.
    if (base.empty()) {
        return false;
    }
    return base == dataCollectionBase() || base == dataCollectionRootBase() || base == dataCollectionTestBase() ||
           base == dataCollectionTestRootBase();
}

std::string ServiceConfiguration::salt(const std::string& name) const {
    // find and not operator[], which would insert an empty entry for an unknown name and is not
    // allowed in a const method.
    auto it = salts_.find(name);
    return it == salts_.end() ? std::string() : it->second;
}
