#pragma once

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/network/HTTPHeaders.h"
#include "platform/network/HTTPRequestOperation.h"
#include "platform/network/MultipartFormData.h"
#include "platform/network/URLRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// A client of one base URL: builds requests relative to it with default headers and encoded parameters, wraps them
// in request operations and runs them on its own operation queue. There is no local URL cache: built requests
// carry ReloadIgnoringLocalCacheData and the client's time-out.
//
// Threads: build requests and enqueue from any thread (the app uses the main thread); success and failure run on
// the main run loop (see HTTPRequestOperation). Cancel methods walk a snapshot of the queue.
class HttpClient {
public:
    enum ParameterEncoding {
        FormURLParameterEncoding = 0,
        JSONParameterEncoding = 1,
        PropertyListParameterEncoding = 2
    };
    using Success = HTTPRequestOperation::Success;
    using Failure = HTTPRequestOperation::Failure;

    // A request-operation type the client may choose for a request (newest registration first).
    struct OperationType {
        std::string name;
        std::function<bool(const URLRequest&)> canProcess;
        std::function<std::shared_ptr<HTTPRequestOperation>(URLRequest)> make;
    };
    template <class T> static OperationType operationType(std::string name) {
        return {
            std::move(name), [](const URLRequest& r) { return T::canProcessRequest(r); },
            [](URLRequest r) -> std::shared_ptr<HTTPRequestOperation> { return std::make_shared<T>(std::move(r)); }};
    }

    // A base with a non-empty path gets a trailing "/" so paths resolve below it.
    explicit HttpClient(std::string baseURL);
    virtual ~HttpClient(); // operations already queued run on

    const std::string& baseURL() const { return baseURL_; }

    std::optional<std::string> defaultValueForHeader(std::string_view name) const;
    void setDefaultHeader(std::string_view name, std::optional<std::string> value); // nullopt removes
    const HTTPHeaders& defaultHeaders() const { return defaultHeaders_; }
    ParameterEncoding parameterEncoding() const { return parameterEncoding_; }
    void setParameterEncoding(ParameterEncoding e) { parameterEncoding_ = e; }
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    // Paths are percent-escaped as a whole URL (reserved characters and existing escapes stay) unless turned off.
    bool escapesPaths() const { return escapesPaths_; }
    void setEscapesPaths(bool escape) { escapesPaths_ = escape; }

    // A user and password given to every operation the client makes (nullopt: none).
    struct Credential {
        std::string user, password;
    };
    const std::optional<Credential>& defaultCredential() const { return defaultCredential_; }
    void setDefaultCredential(std::optional<Credential> credential) { defaultCredential_ = std::move(credential); }

    // A new client on the same base with copies of the encodings, time-out, operation types and default headers
    // (and the same credential); its queue is its own.
    std::unique_ptr<HttpClient> copy() const;

    // The archived form: a dictionary with "baseURL", "stringEncoding" (4, UTF-8), "parameterEncoding",
    // "registeredHTTPOperationClassNames" and "defaultHeaders". Unarchiving makes a client on the stored base
    // (nullptr without one) and registers the named types it knows (`known`, by name; others are skipped).
    ns::Value archive() const;
    static std::unique_ptr<HttpClient> unarchive(const ns::Value& archived, const std::vector<OperationType>& known);

    void registerHTTPOperationClass(OperationType type);
    void unregisterHTTPOperationClass(const std::string& name);
    std::vector<std::string> registeredHTTPOperationClassNames() const;

    // Parameters: a dictionary (ordered) or absent. GET, HEAD and DELETE put them in the query ("?" or "&");
    // other methods send them as the body in the parameter encoding, with "charset=utf-8".
    URLRequest requestWithMethod(const std::string& method, const std::string& path,
                                 const ns::Value& parameters = {}) const;
    // Form-data parts of the parameters first, then what `build` appends.
    URLRequest multipartFormRequestWithMethod(const std::string& method, const std::string& path,
                                              const ns::Value& parameters,
                                              const std::function<void(MultipartFormData&)>& build) const;

    std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationWithRequest(const URLRequest& request, Success success,
                                                                          Failure failure) const;
    // `tag` labels the operation for cancelOperationsWithTag.
    void enqueueHTTPRequestOperation(const std::shared_ptr<HTTPRequestOperation>& op, std::string tag = {});

    // A batch: each operation keeps its own success and failure; the batch sets their completion blocks. After
    // each finishes, progress gets (finished, total); after the last, completion gets the operations. Both on
    // the main run loop, in that order; an empty batch completes at once (on the main run loop).
    using BatchProgress = std::function<void(std::size_t finished, std::size_t total)>;
    using BatchCompletion = std::function<void(const std::vector<std::shared_ptr<HTTPRequestOperation>>&)>;
    void enqueueBatchOfHTTPRequestOperations(std::vector<std::shared_ptr<HTTPRequestOperation>> operations,
                                             BatchProgress progress, BatchCompletion completion);
    void enqueueBatchOfHTTPRequestOperationsWithRequests(const std::vector<URLRequest>& requests,
                                                         BatchProgress progress, BatchCompletion completion);

    std::shared_ptr<HTTPRequestOperation> getPath(const std::string& path, const ns::Value& parameters, Success success,
                                                  Failure failure, std::string tag = {});
    std::shared_ptr<HTTPRequestOperation> postPath(const std::string& path, const ns::Value& parameters,
                                                   Success success, Failure failure, std::string tag = {});
    // A GET of exactly that absolute URL: default cache policy, the client's time-out, no default headers; the
    // success object is the body (data, or JSON when a JSON type processes it).
    std::shared_ptr<HTTPRequestOperation> getURL(const std::string& absoluteURL, Success success, Failure failure,
                                                 std::string tag = {});
    // A multipart POST of the path whose one part is the file under the form name "file".
    std::shared_ptr<HTTPRequestOperation> uploadFile(const std::string& path, const std::string& filePath,
                                                     Success success, Failure failure, std::string tag = {});

    void cancelAllOperations();
    void cancelOperationsWithTag(const std::string& tag);
    // Operations whose request URL has the path of `path` built on this client (and the method, unless empty).
    void cancelAllHTTPOperationsWithMethodPath(const std::string& method, const std::string& path);
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations() const;
    const std::shared_ptr<ns::OperationQueue>& operationQueue() const { return queue_; }

    // "a=1&b=x%20y&list[]=1&map[k]=v": pairs in order, keys and values percent-escaped; a null value sends the key.
    static std::string queryString(const ns::Value& parameters);

private:
    std::shared_ptr<HTTPRequestOperation> send(const std::string& method, const std::string& path,
                                               const ns::Value& parameters, Success success, Failure failure,
                                               std::string tag);
    std::string resolve(const std::string& path) const;

    std::string baseURL_;
    HTTPHeaders defaultHeaders_;
    ParameterEncoding parameterEncoding_ = FormURLParameterEncoding;
    double timeoutInterval_ = 60;
    bool escapesPaths_ = true;
    std::vector<OperationType> types_;
    std::optional<Credential> defaultCredential_;
    std::shared_ptr<ns::OperationQueue> queue_ = std::make_shared<ns::OperationQueue>();
};

} // namespace net
