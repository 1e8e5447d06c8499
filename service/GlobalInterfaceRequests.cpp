// GlobalInterface's helpers that need the service's configuration or the request engine. They are declared with
// the rest of GlobalInterface in Utility/ but live in this layer, so Utility/ itself never reaches the service.
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/ExtensionNSString/Version.h"
#include "Utility/GlobalInterface.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Device.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "service/VideoModel.h"

#include <mutex>

namespace {
// The name the configuration is asked for, not the salt itself.
constexpr const char* kASIdentifierSalt = "idfaReport";

// Guards the source below, which one thread may replace while another reports.
std::mutex gSourceLock;
std::function<std::string()> gAdvertisingIdentifierSource; // gSourceLock

// "https://host:port/android/" → "https://host:port"; a base that is no absolute URL with a host stays whole.
std::string schemeAndHost(const std::string& base) {
    const auto url = ns::URL::parse(base);
    if (!url || url->scheme().empty() || url->host().empty()) {
        return base;
    }
    std::string head = url->scheme() + "://";
    if (!url->user().empty() || !url->password().empty()) {
        head += url->user() + (url->password().empty() ? "" : ":" + url->password()) + "@";
    }
    // A colon in the host means an IPv6 literal, which needs brackets to keep its colons apart
    // from the port: ::1 with port 8080 gives [::1]:8080.
    head += url->host().find(':') == std::string::npos ? url->host() : "[" + url->host() + "]";
    if (url->port()) {
        head += ":" + std::to_string(*url->port());
    }
    return head;
}

std::string productCode() {
    return ServiceConfiguration::shared()->productCode();
}

std::string bundleVersion() {
    return ns::Bundle::shared()->version();
}

} // namespace

// Joins server, path and the common parameters; a blank path gives "" rather than a bare server
// address.
std::string GlobalInterface::formatRequestURLWithTestFlag(const std::string& path, bool testFlag) {
    if (isBlankString(path)) {
        return {};
    }
    const auto config = ServiceConfiguration::shared();
    std::string head = schemeAndHost(testFlag ? config->testBase() : config->dynamicBase(0));
    // A path that starts with "http" counts as a full address and keeps its own server.
    if (path.starts_with("http")) {
        head.clear();
    }
    // The tail opens with "&", so it continues a query the path already has: "/list?id=3" becomes
    // server + "/list?id=3&pcode=P&version=V".
    std::string tail = "&pcode=" + productCode() + "&version=" + bundleVersion();
    // A path that already ends in exactly this tail does not get it twice, so an address built
    // here can be passed in again.
    if (path.ends_with(tail)) {
        tail.clear();
    }
    return head + path + tail;
}

std::string GlobalInterface::formatRequestURL(const std::string& path) {
    return formatRequestURLWithTestFlag(path, SettingManager::isTestApi());
}

ns::Value GlobalInterface::formatAdCommonParams() {
    const bool pad = ui::Device::currentDevice()->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    return ns::Value::dictionaryOf({{"device", ns::Value(pad)},
                                    {"pcode", ns::Value(productCode())},
                                    {"version", ns::Value(formatAdVersion(bundleVersion(), 5))},
                                    {"udid", ns::Value(DeviceManager::getDeviceUUID())}});
}

// Only the video id takes part in the address; the first two arguments are ignored.
std::string GlobalInterface::QiroGetJumpOutPlayUrlByMovieTypeMovieAlbumIdVideoID(const std::string&, const std::string&,
                                                                                 const std::string& videoId) {
    if (isBlankString(videoId)) {
        return {};
    }
    return "http://" + VideoModel::webSiteHost() + "/ptv/vplay/" + videoId + ".html";
}

void GlobalInterface::reportASIdentifier() {
    // The advertising identifier exists from iOS 6 on, so older systems send no report.
    if (ns::doubleValue(ui::Device::currentDevice()->systemVersion()) < 6) {
        return;
    }
    std::function<std::string()> source;
    {
        // The source is copied under the lock and called after it is released, so a slow source
        // blocks nobody and one that calls the setter cannot deadlock.
        std::lock_guard lock(gSourceLock);
        source = gAdvertisingIdentifierSource;
    }
    // With no source set the id is "", and the report is still sent, signed over that empty id.
    const std::string id = source ? source() : std::string();
    const std::string salt = ServiceConfiguration::shared()->salt(kASIdentifierSalt);
    // The signature depends on this exact order and on the commas: id, product code, version,
    // salt.
    const std::string sign = md5(id + "," + productCode() + "," + bundleVersion() + "," + salt);
    // The report is fire-and-forget: the callbacks are empty, so neither an answer nor an error
    // has any effect here.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kASIdentifier, {id, sign}, [](const ns::Value&, const OptionalText&) {}, nullptr, [] {},
        [](const std::optional<net::Error>&) {});
}

void GlobalInterface::setAdvertisingIdentifierSource(std::function<std::string()> source) {
    // Replaces the earlier source; a report that has already copied the old one still uses it.
    std::lock_guard lock(gSourceLock);
    gAdvertisingIdentifierSource = std::move(source);
}
