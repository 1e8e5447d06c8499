/*
 * Rebuilds the URL of a request, lets the resolver map it to a module number and answers with that
 * module's fixture, filled in and wrapped in an envelope where needed. The route handler and the
 * exported helper go through the same answering function, so both give the same reply. The handler
 * keeps a pointer to the service, which must outlive it. The fixture routes are registered before
 * the generated ones, because later routes win.
 */
#include "demo/src/ModuleRoutes.h"

#include "demo/src/AdRoutes.h"
#include "demo/src/BootRoutes.h"
#include "demo/src/CatalogueRoutes.h"
#include "demo/src/KeptFile.h"
#include "demo/src/LaunchRoutes.h"
#include "demo/src/ShakeRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

#include <ctime>
#include <optional>

namespace demo {

namespace {

// "{{NOW}}" in a fixture: the service's current time in whole seconds since 1970 (the server clock's answers).
std::string nowText() {
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}

// Lets a prefix match literally inside a route pattern: "/v1.0/" becomes "/v1\.0/", whose dot no
// longer matches any character.
std::string regexEscaped(const std::string& text) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The body is spliced in as text and not checked, so callers must pass valid JSON.
std::string envelope(const std::string& status, const std::string& markid, const std::string& bodyJSON) {
    auto header = ns::JSONSerialization::write(ns::Value::dictionaryOf({{"status", status}, {"markid", markid}}));
    return "{\"header\":" + header.value_or("{}") + ",\"body\":" + bodyJSON + "}";
}

std::string errorEnvelope(const std::string& message) {
    auto body = ns::JSONSerialization::write(ns::Value::dictionaryOf({{"error", message}}));
    return envelope("3", "", body.value_or("{}"));
}

// The parameters arrive decoded, so they are escaped again: a value "a&b" becomes "a%26b" and
// stays one pair.
std::string requestURL(const std::string& base, const Request& request) {
    std::vector<std::string> pairs;
    for (const auto& [name, value] : request.params) {
        pairs.push_back(ns::escapeUnreserved(name) + "=" + ns::escapeUnreserved(value));
    }
    std::string url = base + request.path;
    if (!pairs.empty()) {
        url += "?" + ns::join(pairs, "&");
    }
    return url;
}

void answerModule(const DemoService& service, const ModuleResolver& resolver, const Request& request,
                  Response& response) {
    // Calling an empty std::function throws, so a missing resolver counts as module 0 and ends in
    // the 404 below.
    int module = resolver ? resolver(requestURL(service.baseURL(), request)) : 0;
    if (module <= 0) {
        response.setJSON(errorEnvelope("no URL module answers " + request.path), 404);
        return;
    }
    const std::string stem = service.fixturesDirectory() + "/modules/" + std::to_string(module);
    const std::string base = service.baseURL();
    // Looked up first, so the raw fixture wins when both files exist; it is never parsed.
    if (auto raw = readWholeFile(stem + ".raw.json")) {
        response.setJSON(ns::replaceAll(ns::replaceAll(*raw, "{{BASE}}", base), "{{NOW}}", nowText()));
        return;
    }
    auto text = readWholeFile(stem + ".json");
    if (!text) {
        response.setJSON(errorEnvelope("no fixture for module " + std::to_string(module)));
        return;
    }
    // Filling comes before parsing, so a fixture may hold an unquoted {{NOW}} as a number.
    std::string filled = ns::replaceAll(ns::replaceAll(*text, "{{BASE}}", base), "{{NOW}}", nowText());
    auto json = ns::JSONSerialization::parse(filled);
    if (!json) {
        response.setJSON(errorEnvelope("the fixture of module " + std::to_string(module) + " is not JSON"));
        return;
    }
    // Both keys are required; a fixture with only one of them is wrapped like any other.
    if (json->isDictionary() && json->hasKey("header") && json->hasKey("body")) {
        response.setJSON(filled);
        return;
    }
    // The digest covers the rewritten text that is sent, so a body containing {{NOW}} changes its
    // markid with the time.
    std::string body = ns::JSONSerialization::write(*json).value_or("{}");
    response.setJSON(envelope("1", ns::md5Hex(body), body));
}

} // namespace

int moduleOfRequest(const DemoService& service, const ModuleResolver& resolver, const Request& request) {
    return resolver ? resolver(requestURL(service.baseURL(), request)) : 0;
}

void answerModuleRequest(const DemoService& service, const ModuleResolver& resolver, const Request& request,
                         Response& response) {
    answerModule(service, resolver, request, response);
}

void addFixtureModuleRoutes(DemoService& service, ModuleResolver resolver, const std::string& apiPrefix) {
    const DemoService* owner = &service; // the routes live and die with the service
    Handler handler = [owner, resolver = std::move(resolver)](const Request& request, Response& response) {
        answerModule(*owner, resolver, request, response);
    };
    const std::string prefix = regexEscaped(apiPrefix);
    service.addRoute("*", prefix + R"(dynamic\.php)", handler);
    service.addRoute("*", prefix + R"(.+\.mindex\.html)", handler);
    // Independent of the API prefix, unlike the two routes above.
    service.addRoute("*", "/dispatch/.*", handler);
}

// The markid depends on the body alone: equal bodies share it even when their statuses differ.
std::string envelopeOf(const std::string& status, const std::string& bodyJSON) {
    return envelope(status, ns::md5Hex(bodyJSON), bodyJSON);
}

void addModuleRoutes(DemoService& service, ModuleResolver resolver, const std::string& apiPrefix) {
    addFixtureModuleRoutes(service, std::move(resolver), apiPrefix);
    // The generated routes receive only the service, so a changed prefix affects just the fixture
    // routes.
    CatalogueRoutes::install(service);
    LaunchRoutes::install(service);
    BootRoutes::install(service);
    ShakeRoutes::install(service);
    AdRoutes::install(service);
}

} // namespace demo
