#pragma once

// The application's HTTP client base: one instance per base URL, on the HTTP client layer. Beside the layer's
// verbs it gives every request built from a path a 15-second time-out and no local cache, sends the default
// "Accept-Language" and "User-Agent" headers, fetches absolute URLs, uploads one file, and cancels the operations
// of one URL module. The module is recorded on each operation when it is queued, so cancelling a module touches
// exactly the operations queued for it, on whichever host they run.
//
// Paths are percent-escaped for UTF-8 as a whole URL: characters that may not stand in a URL (space, controls,
// non-ASCII, " < > \ ^ ` { | }) are escaped, every other character ("%", "/", "?", "&", "=" included) is sent as
// given. That is also what the data-collection bases need, whose records arrive escaped already.
// Only http and https are fetched (redirects included) and certificates are always verified (the layer's rule).
//
// Threads: the main thread (build, enqueue, cancel). Success and failure callbacks run on the main run loop;
// transfers run on the client's own operation queue.

#include "platform/network/HttpClient.h"
#include "service/URLModule.h"

#include <memory>
#include <string>

class NQHttpClient : public net::HttpClient {
public:
    static constexpr double kRequestTimeout = 15;

    static std::shared_ptr<NQHttpClient> clientWithBaseURL(const std::string& baseURL);
    // A base with a non-empty path gets a trailing "/".
    explicit NQHttpClient(std::string baseURL);

    std::string description() const;

    void setAuthorizationHeaderWithUsernamePassword(const std::string& username, const std::string& password);
    void setAuthorizationHeaderWithToken(const std::string& token);
    void clearAuthorizationHeader();

    net::URLRequest requestWithMethodPathParameters(const std::string& method, const std::string& path,
                                                    const ns::Value& parameters) const;
    net::URLRequest multipartFormRequestWithMethodPathParametersConstructingBodyWithBlock(
        const std::string& method, const std::string& path, const ns::Value& parameters,
        const std::function<void(net::MultipartFormData&)>& build) const;
    std::shared_ptr<net::HTTPRequestOperation>
    HTTPRequestOperationWithRequestSuccessFailure(const net::URLRequest& request, Success success,
                                                  Failure failure) const;
    // Queues the operation recording `urlModule` (0: none) for cancelAllHTTPOperationsByUrlModule.
    void enqueueHTTPRequestOperationOfUrlModule(const std::shared_ptr<net::HTTPRequestOperation>& operation,
                                                int urlModule);

    // Build the request of the path, make its operation and queue it under `urlModule`.
    std::shared_ptr<net::HTTPRequestOperation> getPathParametersSuccessFailure(const std::string& path,
                                                                               const ns::Value& parameters,
                                                                               Success success, Failure failure,
                                                                               int urlModule = URLModule::kNone);
    std::shared_ptr<net::HTTPRequestOperation> postPathParametersSuccessFailure(const std::string& path,
                                                                                const ns::Value& parameters,
                                                                                Success success, Failure failure,
                                                                                int urlModule = URLModule::kNone);
    std::shared_ptr<net::HTTPRequestOperation> putPathParametersSuccessFailure(const std::string& path,
                                                                               const ns::Value& parameters,
                                                                               Success success, Failure failure,
                                                                               int urlModule = URLModule::kNone);
    std::shared_ptr<net::HTTPRequestOperation> deletePathParametersSuccessFailure(const std::string& path,
                                                                                  const ns::Value& parameters,
                                                                                  Success success, Failure failure,
                                                                                  int urlModule = URLModule::kNone);
    std::shared_ptr<net::HTTPRequestOperation> patchPathParametersSuccessFailure(const std::string& path,
                                                                                 const ns::Value& parameters,
                                                                                 Success success, Failure failure,
                                                                                 int urlModule = URLModule::kNone);
    // A GET of exactly that absolute URL: the protocol's default cache policy, 15 seconds, no default headers.
    std::shared_ptr<net::HTTPRequestOperation> getUrlSuccessFailure(const std::string& absoluteURL, Success success,
                                                                    Failure failure, int urlModule = URLModule::kNone);
    // A multipart POST of the path whose only part is the file under the form name "file".
    std::shared_ptr<net::HTTPRequestOperation>
    uploadFileWithUrlPathWithFilePathSuccessFailure(const std::string& path, const std::string& filePath,
                                                    Success success, Failure failure);

    // Cancels the queued and running operations recorded for `urlModule`; module 0 cancels nothing.
    void cancelAllHTTPOperationsByUrlModule(int urlModule);
    // The module recorded when the operation was queued; 0 for none.
    static int urlModuleOfOperation(const net::HTTPRequestOperation& operation);

private:
    // The operation of the request, queued under `urlModule`: what every verb and upload ends with.
    std::shared_ptr<net::HTTPRequestOperation> enqueuedOperation(const net::URLRequest& request, Success success,
                                                                 Failure failure, int urlModule);
    static std::string tagOfUrlModule(int urlModule);
};
