/*
 * Builds requests on the HTTP client layer, turns them into operations and queues them under a
 * text tag that names their URL module. The verbs, the absolute-URL fetch and the upload differ
 * only in how they make the request; they then share one private helper that attaches the
 * callbacks, refuses invalid certificates and queues the operation. The tag is the link between an
 * operation and its module: cancelling rebuilds it from the number, and reading the module back
 * parses it. The constructor sets the time-out, encoding, escaping and default headers before any
 * request can be built.
 */
#include "service/NQHttpClient.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/Strings.h"
#include "service/URLModule.h"

#include <cstdio>

namespace {

// Queuing writes this prefix and urlModuleOfOperation parses what follows it, so both must keep to
// one form.
constexpr std::string_view kModuleTagPrefix = "urlModule:";

// The preferred languages with falling weights, down to the first weight of 0.5 or less.
std::string acceptLanguage() {
    std::vector<std::string> entries;
    const auto languages = ns::DeviceFacts::shared()->preferredLanguages();
    for (std::size_t n = 0; n < languages.size(); ++n) {
        double weight = 1.0 - 0.1 * static_cast<double>(n);
        // The weight is printed with one significant digit: the first language gets "q=1", the
        // second "q=0.9".
        entries.push_back(ns::format("%@;q=%0.1g", languages[n], weight));
        // The sixth language has 1.0 - 0.1 * 5 = 0.5 and is the last one listed; the small margin
        // keeps a rounding error from letting a seventh in.
        if (weight <= 0.5 + 1e-9) {
            break;
        }
    }
    return ns::join(entries, ", ");
}

std::string userAgent() {
    auto bundle = ns::Bundle::shared();
    auto device = ns::DeviceFacts::shared();
    std::string name = bundle->executableName();
    if (name.empty()) {
        name = bundle->bundleIdentifier();
    }
    // A scale of zero or less counts as 1.0 and is written as "Scale/1.00".
    double scale = device->scale() > 0 ? device->scale() : 1.0;
    return ns::format("%@/%@ (%@; iOS %@; Scale/%0.2f)", name, bundle->version(), device->model(),
                      device->systemVersion(), scale);
}

} // namespace

// Makes a new client on each call and keeps no reference to it; sharing one client per base is up
// to the caller.
std::shared_ptr<NQHttpClient> NQHttpClient::clientWithBaseURL(const std::string& baseURL) {
    return std::make_shared<NQHttpClient>(baseURL);
}

NQHttpClient::NQHttpClient(std::string baseURL) : net::HttpClient(std::move(baseURL)) {
    setTimeoutInterval(kRequestTimeout);
    setParameterEncoding(FormURLParameterEncoding);
    // Whole-URL escaping on every base: it keeps "%", "&", "=", "/" and "?" as given, so already escaped
    // statistics records reach the data-collection hosts byte for byte, and escapes only what no URL may hold.
    setEscapesPaths(true);
    // Both texts are worked out once per client, here; this class does not refresh them when the
    // preferred languages change later.
    setDefaultHeader("Accept-Language", acceptLanguage());
    setDefaultHeader("User-Agent", userAgent());
}

std::string NQHttpClient::description() const {
    std::vector<std::string> headers;
    for (const auto& [name, value] : defaultHeaders().fields()) {
        // Credentials stay out of the text. The name is compared exactly, so it must match the
        // spelling the authorization setters below use.
        headers.push_back(name + ": " + (name == "Authorization" ? std::string("<hidden>") : value));
    }
    return ns::format("<%@: %p, baseURL: %@, defaultHeaders: {%@}, registeredOperationClasses: (%@), operationQueue: "
                      "%p>",
                      "NQHttpClient", static_cast<const void*>(this), baseURL(), ns::join(headers, "; "),
                      ns::join(registeredHTTPOperationClassNames(), ", "),
                      static_cast<const void*>(operationQueue().get()));
}

// Joins the two with a colon and encodes them: "user" and "pass" give "Basic dXNlcjpwYXNz". It
// writes the same header as the token setter, so the later call wins.
void NQHttpClient::setAuthorizationHeaderWithUsernamePassword(const std::string& username,
                                                              const std::string& password) {
    setDefaultHeader("Authorization", "Basic " + ns::base64Encode(username + ":" + password));
}

void NQHttpClient::setAuthorizationHeaderWithToken(const std::string& token) {
    setDefaultHeader("Authorization", "Token token=\"" + token + "\"");
}

void NQHttpClient::clearAuthorizationHeader() {
    setDefaultHeader("Authorization", std::nullopt);
}

// Only builds the request; nothing is sent until an operation made from it is queued.
net::URLRequest NQHttpClient::requestWithMethodPathParameters(const std::string& method, const std::string& path,
                                                              const ns::Value& parameters) const {
    return requestWithMethod(method, path, parameters);
}

net::URLRequest NQHttpClient::multipartFormRequestWithMethodPathParametersConstructingBodyWithBlock(
    const std::string& method, const std::string& path, const ns::Value& parameters,
    const std::function<void(net::MultipartFormData&)>& build) const {
    return multipartFormRequestWithMethod(method, path, parameters, build);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::HTTPRequestOperationWithRequestSuccessFailure(const net::URLRequest& request, Success success,
                                                            Failure failure) const {
    auto operation = HTTPRequestOperationWithRequest(request, std::move(success), std::move(failure));
    // Set while the operation is still unqueued, so the rule holds before a transfer can start.
    operation->setAllowsInvalidSSLCertificate(false);
    return operation;
}

void NQHttpClient::enqueueHTTPRequestOperationOfUrlModule(const std::shared_ptr<net::HTTPRequestOperation>& operation,
                                                          int urlModule) {
    // No module gives an empty tag, which urlModuleOfOperation reads back as kNone; module 12
    // gives "urlModule:12".
    enqueueHTTPRequestOperation(operation, urlModule == URLModule::kNone ? std::string() : tagOfUrlModule(urlModule));
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::getPathParametersSuccessFailure(const std::string& path, const ns::Value& parameters, Success success,
                                              Failure failure, int urlModule) {
    return enqueuedOperation(requestWithMethod("GET", path, parameters), std::move(success), std::move(failure),
                             urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::postPathParametersSuccessFailure(const std::string& path, const ns::Value& parameters, Success success,
                                               Failure failure, int urlModule) {
    return enqueuedOperation(requestWithMethod("POST", path, parameters), std::move(success), std::move(failure),
                             urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::putPathParametersSuccessFailure(const std::string& path, const ns::Value& parameters, Success success,
                                              Failure failure, int urlModule) {
    return enqueuedOperation(requestWithMethod("PUT", path, parameters), std::move(success), std::move(failure),
                             urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::deletePathParametersSuccessFailure(const std::string& path, const ns::Value& parameters, Success success,
                                                 Failure failure, int urlModule) {
    return enqueuedOperation(requestWithMethod("DELETE", path, parameters), std::move(success), std::move(failure),
                             urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::patchPathParametersSuccessFailure(const std::string& path, const ns::Value& parameters, Success success,
                                                Failure failure, int urlModule) {
    return enqueuedOperation(requestWithMethod("PATCH", path, parameters), std::move(success), std::move(failure),
                             urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::getUrlSuccessFailure(const std::string& absoluteURL, Success success, Failure failure, int urlModule) {
    // Built directly instead of through requestWithMethod, so the time-out set in the constructor
    // does not reach it and must be passed here.
    net::URLRequest request(absoluteURL, net::URLRequest::UseProtocolCachePolicy, kRequestTimeout);
    return enqueuedOperation(request, std::move(success), std::move(failure), urlModule);
}

std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::uploadFileWithUrlPathWithFilePathSuccessFailure(const std::string& path, const std::string& filePath,
                                                              Success success, Failure failure) {
    // The block holds filePath by reference, so it is valid only while this call runs and must not
    // be kept.
    net::URLRequest request = multipartFormRequestWithMethod(
        "POST", path, {}, [&](net::MultipartFormData& form) { form.appendPartWithFileURL(filePath, "file"); });
    // An upload carries no module, so cancelling by module does not reach it; the returned
    // operation is the caller's handle on it.
    return enqueuedOperation(request, std::move(success), std::move(failure), URLModule::kNone);
}

// The callbacks are bound when the operation is made, so they are in place before queuing lets it
// start.
std::shared_ptr<net::HTTPRequestOperation>
NQHttpClient::enqueuedOperation(const net::URLRequest& request, Success success, Failure failure, int urlModule) {
    auto op = HTTPRequestOperationWithRequestSuccessFailure(request, std::move(success), std::move(failure));
    enqueueHTTPRequestOperationOfUrlModule(op, urlModule);
    return op;
}

void NQHttpClient::cancelAllHTTPOperationsByUrlModule(int urlModule) {
    // Operations without a module carry an empty tag, not "urlModule:0", so there is no module tag
    // to cancel by.
    if (urlModule == URLModule::kNone) {
        return;
    }
    cancelOperationsWithTag(tagOfUrlModule(urlModule));
}

int NQHttpClient::urlModuleOfOperation(const net::HTTPRequestOperation& operation) {
    const std::string& tag = operation.tag();
    if (!ns::hasPrefix(tag, kModuleTagPrefix)) {
        return URLModule::kNone;
    }
    return ns::intValue(std::string_view(tag).substr(kModuleTagPrefix.size()));
}

// Tags have to be compared whole: "urlModule:1" is also the beginning of "urlModule:12".
std::string NQHttpClient::tagOfUrlModule(int urlModule) {
    return std::string(kModuleTagPrefix) + std::to_string(urlModule);
}
