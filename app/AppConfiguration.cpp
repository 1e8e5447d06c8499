/*
 * Reads the JSON configuration and checks its values before the application uses them.
 * loadFromFile fetches the text with a size limit and passes it to loadFromText, which walks the
 * "ads", "app" and "sharing" sections and gives up at the first bad value with a message naming
 * the key. The "service" section is only noted here: the whole text is kept, and
 * makeServiceConfiguration passes it on to ServiceConfiguration. Loading does not ask for
 * completeness; hasEveryServerKey is a separate check for configurations that name a service. Keys
 * left out keep the defaults, and Ads::over lays the given ad servers over a set of existing ones.
 */
#include "AppConfiguration.h"

#include "platform/foundation/URL.h"
#include "service/ServiceConfiguration.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using json = nlohmann::json;

// 1-based line and column of a byte offset (nlohmann counts the byte after the error, 1-based).
std::string position(const std::string& text, std::size_t byte) {
    std::size_t offset = byte == 0 ? 0 : byte - 1;
    if (offset > text.size()) {
        // An error at the end of the input can lie past the last byte; the offset is held to the
        // text so the loop stays inside it.
        offset = text.size();
    }
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        // A byte of the form 10xxxxxx continues a UTF-8 character and is not counted, so a
        // three-byte character moves the column by one.
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column; // characters, not bytes
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Lets a caller report and leave in one statement. The error pointer may be null, and the message
// is then dropped.
bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

// True means a stray key was found and reported, the opposite sense of the read functions. Only
// the first one is named, with `where` as its prefix, for example "app.". The callers make sure
// beforehand that the value is an object.
bool unknownKeys(const json& object, std::initializer_list<const char*> known, const std::string& where,
                 std::string* error) {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* k : known) {
            found = found || key == k;
        }
        if (!found) {
            // fail returns false, so the negation gives the true that stands for "found one".
            return !fail(error, "unknown key " + where + key);
        }
    }
    return false;
}

// The forms of the configured values, checked in one pass each (a pattern engine recursing per character would
// overflow the stack on a long value).
bool isLowerHex(const std::string& text, std::size_t digits) {
    // The length is compared first, so a text of the wrong size is refused without looking at its
    // characters. Upper-case digits do not pass.
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isUpperAlnum20(const std::string& text) {
    return text.size() == 20 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

// "http(s)://host[:port]": no path, query, fragment or blank after the scheme.
bool isHostName(const std::string& text) {
    // A bare name of 1 to 253 letters, digits, dots and dashes, starting with neither a dot nor a
    // dash. A scheme, port or path fails on its colon or slash.
    return !text.empty() && text.size() <= 253 && text.front() != '.' && text.front() != '-' &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

bool isAppId(const std::string& text) {
    // The identifier stays text, so leading zeros survive and no number can overflow.
    return !text.empty() && text.size() <= 12 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An address the requests can reach, read as curl reads it: a host, and a port from 1 to 65535 when one is given
// (the service's bases pass the same check).
bool isReachable(std::string_view text) {
    auto url = ns::URL::parse(text);
    // A missing port is replaced by 1 just to pass the comparison, so only an explicit port 0 is
    // refused here.
    return url && url->isHTTP() && !url->host().empty() && url->port().value_or(1) >= 1;
}

// The scheme is matched in lower case and cut off, and the remainder is searched for characters
// that would begin a path, query or fragment. Even a lone slash after the host is refused, unlike
// in isBaseURL, which demands one at the end.
bool isHostURL(const std::string& text) {
    std::string_view rest = text;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (rest.substr(0, scheme.size()) == scheme) {
            rest.remove_prefix(scheme.size());
            // The character is cast to unsigned char because isspace is undefined for negative
            // values, which bytes of non-ASCII text can be.
            return !rest.empty() && isReachable(text) && std::none_of(rest.begin(), rest.end(), [](char c) {
                return c == '/' || c == '?' || c == '#' || std::isspace(static_cast<unsigned char>(c)) != 0;
            });
        }
    }
    return false;
}

// A letter first, then letters, digits, "+", "." or "-"; the colon is not part of the name and
// makes it fail.
bool isURLScheme(const std::string& text) {
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '.' || c == '-';
           });
}

// Reads one optional text of the "app" section. A missing key succeeds and leaves `out` at its
// default; a wrong type or form fails without touching `out`. `form` completes the message, as in
// "app.storeAppId must be 1 to 12 digits".
bool readKey(const json& app, const char* key, const std::function<bool(const std::string&)>& valid, const char* form,
             std::string& out, std::string* error) {
    if (!app.contains(key)) {
        return true;
    }
    const json& v = app.at(key);
    // The type is tested first because get<std::string> throws on anything but a string.
    if (!v.is_string() || !valid(v.get<std::string>())) {
        return fail(error, std::string("app.") + key + " must be " + form);
    }
    out = v.get<std::string>();
    return true;
}

// The section is optional, but once there it must say whether location is allowed. `out` is set
// only at the end, so a failure leaves it as it was.
bool readLocation(const json& app, std::optional<sdk::LocationSettings>& out, std::string* error) {
    if (!app.contains("location")) {
        return true;
    }
    const json& location = app.at("location");
    if (!location.is_object()) {
        return fail(error, "app.location must be an object");
    }
    if (unknownKeys(location, {"allowed", "latitude", "longitude"}, "app.location.", error)) {
        return false;
    }
    if (!location.contains("allowed") || !location.at("allowed").is_boolean()) {
        return fail(error, "app.location.allowed must be true or false");
    }
    sdk::LocationSettings settings;
    settings.servicesEnabled = location.at("allowed").get<bool>();
    // Two booleans that differ mean exactly one of the coordinates was given.
    if (location.contains("latitude") != location.contains("longitude")) {
        return fail(error, "app.location needs both latitude and longitude, or neither");
    }
    if (location.contains("latitude")) {
        const json& latitude = location.at("latitude");
        const json& longitude = location.at("longitude");
        // The type test comes first because get<double> throws on a text. The limits themselves
        // are valid: -90 and 90 both pass.
        if (!latitude.is_number() || latitude.get<double>() < -90 || latitude.get<double>() > 90) {
            return fail(error, "app.location.latitude must be a number from -90 to 90");
        }
        if (!longitude.is_number() || longitude.get<double>() < -180 || longitude.get<double>() > 180) {
            return fail(error, "app.location.longitude must be a number from -180 to 180");
        }
        settings.position = sdk::Coordinate{latitude.get<double>(), longitude.get<double>()};
    }
    out = settings;
    return true;
}

// "http(s)://host[:port]/path/": an ad platform base, to which the request paths are appended.
bool isBaseURL(const std::string& text) {
    // The closing slash is required because request paths are appended directly: "host/" and
    // "host/a/" after the scheme pass, "host" and "host/a" do not.
    std::string_view rest = text;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (rest.substr(0, scheme.size()) == scheme) {
            rest.remove_prefix(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.back() == '/' && isReachable(text) &&
                   std::none_of(rest.begin(), rest.end(), [](char c) {
                       return c == '?' || c == '#' || std::isspace(static_cast<unsigned char>(c)) != 0;
                   });
        }
    }
    return false;
}

// The head of media addresses: a scheme and at least a character of the host.
bool isAddressHead(const std::string& text) {
    // The schemes are 7 and 8 characters long, so the size tests ask for at least one more before
    // the address is parsed.
    return ((text.rfind("http://", 0) == 0 && text.size() > 7) ||
            (text.rfind("https://", 0) == 0 && text.size() > 8)) &&
           isReachable(text);
}

// Fields are written as they are read, so `ads` can be partly filled when this fails; loadFromText
// then discards the whole configuration.
bool readAds(const json& root, AppConfiguration::Ads& ads, std::string* error) {
    if (!root.contains("ads")) {
        return true;
    }
    const json& section = root.at("ads");
    if (!section.is_object()) {
        return fail(error, "\"ads\" must be an object");
    }
    if (unknownKeys(section,
                    {"server", "testingServer", "statisticsServer", "statisticsTestingServer", "cdnPrefix",
                     "measurementDomain", "checkTable"},
                    "ads.", error)) {
        return false;
    }
    constexpr const char* base = "\"http(s)://host[:port]/path/\"";
    // A member pointer ties each key to its field, so that one loop serves all the texts. A new
    // text key needs a row in the table and a place in the list of known keys above.
    struct Entry {
        const char* key;
        std::optional<std::string> AppConfiguration::Ads::*field;
        bool (*valid)(const std::string&);
        const char* form;
    };
    const Entry entries[] = {
        {"server", &AppConfiguration::Ads::server, isBaseURL, base},
        {"testingServer", &AppConfiguration::Ads::testingServer, isBaseURL, base},
        {"statisticsServer", &AppConfiguration::Ads::statisticsServer, isBaseURL, base},
        {"statisticsTestingServer", &AppConfiguration::Ads::statisticsTestingServer, isBaseURL, base},
        {"cdnPrefix", &AppConfiguration::Ads::cdnPrefix, isAddressHead, "the head of an http(s) address"},
        {"measurementDomain", &AppConfiguration::Ads::measurementDomain, isHostName, "a host name"},
    };
    for (const auto& entry : entries) {
        // A missing key leaves the optional empty, which `over` and hasEveryServerKey tell apart
        // from a given one.
        if (!section.contains(entry.key)) {
            continue;
        }
        const json& v = section.at(entry.key);
        if (!v.is_string() || !entry.valid(v.get<std::string>())) {
            return fail(error, std::string("ads.") + entry.key + " must be " + entry.form);
        }
        ads.*entry.field = v.get<std::string>();
    }
    if (!section.contains("checkTable")) {
        return true;
    }
    const json& table = section.at("checkTable");
    std::array<std::uint16_t, 256> values{};
    // A wrong length keeps the loop from running at all, so table.at(i) stays within the list.
    bool ok = table.is_array() && table.size() == values.size();
    for (std::size_t i = 0; ok && i < values.size(); ++i) {
        const json& v = table.at(i);
        // The range is checked before narrowing, as 65536 would otherwise be stored as 0. A
        // fraction such as 1.5 is no integer and fails, and so does a number beyond the signed
        // 64-bit range, which turns negative in the conversion.
        ok = v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 65535;
        if (ok) {
            values[i] = static_cast<std::uint16_t>(v.get<long long>());
        }
    }
    if (!ok) {
        return fail(error, "ads.checkTable must be a list of 256 whole numbers from 0 to 65535");
    }
    // Stored only once all 256 values have passed, so there is never a half-filled table.
    ads.checkTable = values;
    return true;
}

} // namespace

// Works on its own copy of the servers and returns it: a configured address replaces the one
// there, and a missing key keeps it. The check table is not among these addresses and is not
// applied here.
VHMAdServers AppConfiguration::Ads::over(VHMAdServers servers) const {
    for (auto [from, to] :
         {std::pair{&server, &servers.zotServer}, std::pair{&testingServer, &servers.zotTestingServer},
          std::pair{&statisticsServer, &servers.statisticsServer},
          std::pair{&statisticsTestingServer, &servers.statisticsTestingServer},
          std::pair{&cdnPrefix, &servers.cdnPrefix}, std::pair{&measurementDomain, &servers.adMasterDomain}}) {
        if (*from) {
            *to = **from;
        }
    }
    return servers;
}

// Demands the other servers and their keys from a configuration that names its own service;
// without "service" there is nothing to demand. It looks only at whether values are there, since
// their forms were checked while loading. The first gap is reported.
bool AppConfiguration::hasEveryServerKey(std::string* error) const {
    if (!hasService) {
        return true;
    }
    // The ad fields are optionals, so presence is asked of them directly; the sharing and app
    // texts below count as missing when they are empty.
    const std::pair<const char*, bool> keys[] = {{"server", ads.server.has_value()},
                                                 {"testingServer", ads.testingServer.has_value()},
                                                 {"statisticsServer", ads.statisticsServer.has_value()},
                                                 {"statisticsTestingServer", ads.statisticsTestingServer.has_value()},
                                                 {"cdnPrefix", ads.cdnPrefix.has_value()},
                                                 {"measurementDomain", ads.measurementDomain.has_value()},
                                                 {"checkTable", ads.checkTable.has_value()}};
    for (const auto& [key, given] : keys) {
        if (!given) {
            return fail(error, std::string("ads.") + key +
                                   " is missing: a configuration with \"service\" names the ad platform too");
        }
    }
    // The demo's stand-ins are not running: the install ping and the pages the shares and the community name would
    // go nowhere. The platforms' own hosts may be left out, which makes a platform unavailable.
    const std::pair<const char*, const std::string*> addresses[] = {
        {"app.installPingHost", &outside.installPingHost},
        {"sharing.sinaRedirectURI", &sharing.sinaRedirectURI},
        {"sharing.tencentRedirectURI", &sharing.tencentRedirectURI},
        {"sharing.pumoApiBase", &sharing.pumoApiBase},
        {"sharing.pumoTokenURL", &sharing.pumoTokenURL},
        {"sharing.pumoStorePage", &sharing.pumoStorePage},
        {"sharing.appStorePage", &sharing.appStorePage},
        {"sharing.downloadSite", &sharing.downloadSite}};
    for (const auto& [key, value] : addresses) {
        if (value->empty()) {
            return fail(error, std::string(key) + " is missing: a configuration with \"service\" names every server");
        }
    }
    // The demo's keys are never sent to a deployment's servers: the install ping and the community always need
    // theirs, a platform whose host is given its own.
    if (outside.analyticsKey.empty()) {
        return fail(error, "app.analyticsKey is missing: the install ping to app.installPingHost carries it");
    }
    // Each row names the host setting that makes its keys necessary. With an empty tencentHost
    // both qq identifiers may be missing; with one given, the message reads "sharing.qqAppIdPad is
    // missing: the requests to sharing.tencentHost carry it". The first row is always in use
    // because its address was demanded above.
    const struct {
        const char* host;
        bool used;
        std::vector<std::pair<const char*, const std::string*>> keys;
    } features[] = {
        {"sharing.pumoApiBase", true, {{"pumoAppKey", &sharing.pumoAppKey}, {"pumoAppSecret", &sharing.pumoAppSecret}}},
        {"sharing.sinaHost",
         !sharing.sinaHost.empty(),
         {{"sinaAppKey", &sharing.sinaAppKey}, {"sinaAppSecret", &sharing.sinaAppSecret}}},
        {"sharing.tencentHost",
         !sharing.tencentHost.empty(),
         {{"qqAppIdPad", &sharing.qqAppIdPad}, {"qqAppIdPhone", &sharing.qqAppIdPhone}}},
        {"sharing.renrenHost",
         !sharing.renrenHost.empty(),
         {{"renrenAppId", &sharing.renrenAppId},
          {"renrenApiKey", &sharing.renrenApiKey},
          {"renrenSecretKey", &sharing.renrenSecretKey}}},
    };
    for (const auto& feature : features) {
        if (!feature.used) {
            continue; // the platform is not available, and needs no key
        }
        for (const auto& [key, value] : feature.keys) {
            if (value->empty()) {
                return fail(error, std::string("sharing.") + key + " is missing: the requests to " + feature.host +
                                       " carry it");
            }
        }
    }
    return true;
}

// An XDG_CONFIG_HOME that is set and not empty wins over HOME. With only HOME at /home/u the path
// is /home/u/.config/qiro/config.json. The result is empty when neither variable helps or nothing
// is at that path.
std::string AppConfiguration::defaultPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    }
    if (base.empty()) {
        return {};
    }
    std::string path = base + "/qiro/config.json";
    // A link there counts even when it leads nowhere: the start then says so rather than run the demo.
    std::error_code ec;
    // symlink_status looks at the link itself, not its target. The error code keeps a failed
    // look-up from throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) ? path : std::string();
}

namespace {

// A configuration is a few kilobytes: anything much larger is not one, and read whole it would hold the start.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// System messages begin with a capital; here they continue a sentence after a colon.
std::string lowerFirst(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The text of an open file, or why it is none.
std::optional<std::string> readOpenFile(int fd, std::string& reason) {
    struct stat info {};
    // Asks the open descriptor rather than the path, so type and size belong to the very file that
    // is read below, even if the path has meanwhile been given to another.
    if (::fstat(fd, &info) != 0) {
        reason = lowerFirst(std::strerror(errno));
        return std::nullopt;
    }
    // A folder can be opened for reading, so it has to be recognised here to get a message of its
    // own.
    if (S_ISDIR(info.st_mode)) {
        reason = "it is a folder";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISFIFO(info.st_mode) ? "it is a named pipe, not a file" : "it is not a regular file";
        return std::nullopt;
    }
    constexpr const char* tooLarge = "it is larger than 1 MiB, which no configuration is";
    // Exactly 1048576 bytes still pass; one more is refused before anything is read.
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        reason = tooLarge;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data came; that is no failure, and the read
        // is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason = lowerFirst(std::strerror(errno));
            return std::nullopt;
        }
        // read may return less than asked for, so only 0 marks the end of the file.
        if (n == 0) {
            return text;
        }
        // Appended by length, so zero bytes in the file reach the JSON parser instead of cutting
        // the text short.
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileBytes) { // grown since it was looked at
            reason = tooLarge;
            return std::nullopt;
        }
    }
}

// The file's text, or why it cannot be read. Opened without blocking and looked at as opened, so a named pipe (or a
// device) in its place is refused rather than waited on.
std::optional<std::string> readConfigurationFile(const std::string& path, std::string& reason) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
    // terminal at this path from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = lowerFirst(std::strerror(errno));
        return std::nullopt;
    }
    // The reason is already copied out when the descriptor is closed, so close cannot overwrite
    // the errno it came from. Every outcome of readOpenFile passes through that close.
    auto text = readOpenFile(fd, reason);
    ::close(fd);
    return text;
}

} // namespace

// Puts the path in front of whatever went wrong, so that a message reads like "<path>:
// app.storeHost must be a host name". `error` may be null; the inner steps write to the local
// `reason` instead.
std::optional<AppConfiguration> AppConfiguration::loadFromFile(const std::string& path, std::string* error) {
    std::string reason;
    const auto text = readConfigurationFile(path, reason);
    if (!text) {
        fail(error, "cannot read the configuration file " + path + ": " + reason);
        return std::nullopt;
    }
    auto config = loadFromText(*text, &reason);
    if (!config) {
        fail(error, path + ": " + reason);
    }
    return config;
}

// Returns a configuration only when every value it checks has passed. An empty object is valid and
// leaves the defaults; an empty text is not valid JSON.
std::optional<AppConfiguration> AppConfiguration::loadFromText(const std::string& text, std::string* error) {
    json root;
    // The specific exceptions are caught before their base class, or the general handler would
    // take them and the position would be lost. A number too large for a double, such as 1e999,
    // arrives as out_of_range.
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        fail(error, "not valid JSON at " + position(text, e.byte));
        return std::nullopt;
    } catch (const json::out_of_range&) {
        fail(error, "a number in it is out of range");
        return std::nullopt;
    } catch (const json::exception& e) {
        fail(error, std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    // A list or a single number is valid JSON too, but the look-ups by key below need an object.
    if (!root.is_object()) {
        fail(error, "the configuration must be a JSON object");
        return std::nullopt;
    }
    // Top-level names are checked as well, so a misspelt section is reported rather than silently
    // ignored.
    if (unknownKeys(root, {"service", "app", "sharing", "ads"}, "", error)) {
        return std::nullopt;
    }

    AppConfiguration config;
    config.hasService = root.contains("service");
    // The whole text is kept, not just the "service" part, and it is kept even when there is no
    // such part. makeServiceConfiguration takes a non-empty text as the sign of a loaded
    // configuration.
    config.serviceJSON = text;
    if (!readAds(root, config.ads, error)) {
        return std::nullopt;
    }
    if (root.contains("app")) {
        const json& app = root.at("app");
        if (!app.is_object()) {
            fail(error, "\"app\" must be an object");
            return std::nullopt;
        }
        if (unknownKeys(app,
                        {"analyticsKey", "installPingHost", "audienceMeasurementKey", "crashReportingKey",
                         "usageAnalyticsKey", "storeHost", "storeAppId", "location"},
                        "app.", error)) {
            return std::nullopt;
        }
        auto& o = config.outside;
        // Makes a checker for a given length. The inner lambda captures the number by value
        // because it outlives the call that made it.
        const auto hex = [](std::size_t digits) {
            return [digits](const std::string& text) { return isLowerHex(text, digits); };
        };
        // The chain stops at the first failure, so `error` keeps the message of the first bad
        // value in this order and the later keys are not read.
        if (!readKey(app, "analyticsKey", hex(32), "32 lower-case hex digits", o.analyticsKey, error) ||
            !readKey(app, "installPingHost", isHostURL, "\"http(s)://host[:port]\"", o.installPingHost, error) ||
            !readKey(app, "audienceMeasurementKey", hex(16), "16 lower-case hex digits", o.audienceMeasurementKey,
                     error) ||
            !readKey(app, "crashReportingKey", hex(40), "40 lower-case hex digits", o.crashReportingKey, error) ||
            !readKey(app, "usageAnalyticsKey", isUpperAlnum20, "20 upper-case letters and digits", o.usageAnalyticsKey,
                     error) ||
            !readKey(app, "storeHost", isHostName, "a host name", config.storeHost, error) ||
            !readKey(app, "storeAppId", isAppId, "1 to 12 digits", config.storeAppId, error) ||
            !readLocation(app, config.location, error)) {
            return std::nullopt;
        }
    }
    if (root.contains("sharing")) {
        const json& sharing = root.at("sharing");
        if (!sharing.is_object()) {
            fail(error, "\"sharing\" must be an object");
            return std::nullopt;
        }
        // The same pattern as for hex: the count is fixed here, and the returned checker compares
        // length and characters.
        const auto digits = [](std::size_t count) {
            return [count](const std::string& text) {
                return text.size() == count &&
                       std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
            };
        };
        const auto hex = [](std::size_t count) {
            return [count](const std::string& text) { return isLowerHex(text, count); };
        };
        // Looser than isHostURL and isBaseURL: a path and a query may follow, as redirect
        // addresses and pages need them.
        const auto address = [](const std::string& text) {
            return (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) && isReachable(text);
        };
        // A platform's web API root: the request paths follow it.
        const auto webRoot = [](const std::string& text) { return isBaseURL(text + "/") && !text.ends_with("/"); };
        // std::function is needed here, where readAds manages with plain function pointers,
        // because the digits and hex checkers carry their length with them.
        struct Entry {
            const char* key;
            std::string ShareConfiguration::*field;
            std::function<bool(const std::string&)> valid;
            const char* form;
        };
        const std::vector<Entry> entries = {
            {"sinaAppKey", &ShareConfiguration::sinaAppKey, digits(10), "10 digits"},
            {"sinaAppSecret", &ShareConfiguration::sinaAppSecret, hex(32), "32 lower-case hex digits"},
            {"sinaRedirectURI", &ShareConfiguration::sinaRedirectURI, address, "an http(s) address"},
            {"renrenAppId", &ShareConfiguration::renrenAppId, digits(6), "6 digits"},
            {"renrenApiKey", &ShareConfiguration::renrenApiKey, hex(32), "32 lower-case hex digits"},
            {"renrenSecretKey", &ShareConfiguration::renrenSecretKey, hex(32), "32 lower-case hex digits"},
            {"qqAppIdPad", &ShareConfiguration::qqAppIdPad, digits(9), "9 digits"},
            {"qqAppIdPhone", &ShareConfiguration::qqAppIdPhone, digits(9), "9 digits"},
            {"tencentRedirectURI", &ShareConfiguration::tencentRedirectURI, isHostName, "a host name"},
            {"weixinAppId", &ShareConfiguration::weixinAppId,
             [](const std::string& text) {
                 // 18 characters are the two of the prefix and 16 hex digits. The size is tested
                 // first, so substr(2) cannot start past the end.
                 return text.size() == 18 && text.rfind("wx", 0) == 0 && isLowerHex(text.substr(2), 16);
             },
             "\"wx\" and 16 lower-case hex digits"},
            {"pumoAppKey", &ShareConfiguration::pumoAppKey, hex(32), "32 lower-case hex digits"},
            {"pumoAppSecret", &ShareConfiguration::pumoAppSecret, hex(32), "32 lower-case hex digits"},
            {"pumoApiBase", &ShareConfiguration::pumoApiBase, address, "an http(s) address ending in index.php?r="},
            {"pumoTokenURL", &ShareConfiguration::pumoTokenURL, address, "an http(s) address"},
            {"pumoStorePage", &ShareConfiguration::pumoStorePage, address, "an http(s) address"},
            {"appStorePage", &ShareConfiguration::appStorePage, address, "an http(s) address"},
            {"downloadSite", &ShareConfiguration::downloadSite, address, "an http(s) address"},
            {"sinaHost", &ShareConfiguration::sinaHost, webRoot, "\"http(s)://host[:port][/path]\""},
            {"tencentHost", &ShareConfiguration::tencentHost, webRoot, "\"http(s)://host[:port][/path]\""},
            {"renrenHost", &ShareConfiguration::renrenHost, webRoot, "\"http(s)://host[:port][/path]\""},
        };
        // The known names come from the table itself, so a new row is accepted without a second
        // list. callbackSchemes stands apart because it is a list, not a text.
        for (const auto& [key, value] : sharing.items()) {
            const bool known =
                key == "callbackSchemes" ||
                std::any_of(entries.begin(), entries.end(), [&key = key](const Entry& e) { return key == e.key; });
            if (!known) {
                fail(error, "unknown key sharing." + key);
                return std::nullopt;
            }
        }
        for (const auto& entry : entries) {
            if (!sharing.contains(entry.key)) {
                continue;
            }
            const json& v = sharing.at(entry.key);
            if (!v.is_string() || !entry.valid(v.get<std::string>())) {
                fail(error, std::string("sharing.") + entry.key + " must be " + entry.form);
                return std::nullopt;
            }
            // Written straight into the result; a later failure returns none and the half-filled
            // configuration goes with it.
            config.sharing.*entry.field = v.get<std::string>();
        }
        if (sharing.contains("callbackSchemes")) {
            const json& schemes = sharing.at("callbackSchemes");
            bool ok = schemes.is_array();
            // When the value is no list, an empty one is walked instead, and `ok` is already false
            // for the message below.
            for (const auto& s : ok ? schemes : json::array()) {
                // Once false, `ok` stays false and the remaining entries are neither tested nor
                // added. An empty list passes and adds nothing.
                ok = ok && s.is_string() && isURLScheme(s.get<std::string>());
                if (ok) {
                    config.callbackSchemes.push_back(s.get<std::string>());
                }
            }
            if (!ok) {
                fail(error, "sharing.callbackSchemes must be a list of URL schemes");
                return std::nullopt;
            }
        }
    }
    return config;
}

// Builds a configuration without reading any text: the values are set directly and do not pass
// through readKey. serviceJSON stays empty, which leads makeServiceConfiguration to the demo
// service, and the install ping goes to the given base as well.
AppConfiguration AppConfiguration::forDemoService(const std::string& serviceBaseURL) {
    AppConfiguration config;
    config.outside.analyticsKey = "0123456789abcdef0123456789abcdef";
    config.outside.installPingHost = serviceBaseURL;
    config.outside.audienceMeasurementKey = "0123456789abcdef";
    config.outside.crashReportingKey = "0123456789abcdef0123456789abcdef01234567";
    config.outside.usageAnalyticsKey = "DEMO0000000000000000";
    return config;
}

std::shared_ptr<ServiceConfiguration> AppConfiguration::makeServiceConfiguration(const std::string& demoServiceBaseURL,
                                                                                 std::string* error) const {
    // Only a configuration that was not loaded from text has none, so even "{}" takes the second
    // way, where the text, the demo address and `error` are handed on.
    if (serviceJSON.empty()) {
        return ServiceConfiguration::forDemoService(demoServiceBaseURL);
    }
    return ServiceConfiguration::loadFromJSONText(serviceJSON, demoServiceBaseURL, error);
}
