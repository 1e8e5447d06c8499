/*
 * Builds requests against one base URL, wraps them in operations and runs those on the client's
 * own queue. A call such as getPath goes through send: requestWithMethod makes the request,
 * HTTPRequestOperationWithRequest picks the operation type, enqueueHTTPRequestOperation hands it
 * to the queue. Headers, encoding, time-out and credential are read while a request or operation
 * is being built, so set them first. Batches add a shared counter on top of the same queue, and
 * the cancel methods find their targets by listing that queue.
 */
#include "platform/network/HttpClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace net {

namespace {

// Keys and values of a query: everything reserved is escaped; "[]" stay readable for nested keys.
std::string escapeQueryPart(std::string_view text) {
    // "%" is in the escaped set, so text that is already escaped is escaped again: "a%20b" goes
    // out as "a%2520b". Pass raw text only. Escaping "&" and "=" keeps a value from splitting into
    // further pairs.
    return ns::percentEscape(text, ":/?&=;+!@#$()',*%", "[]");
}

// Data is taken byte for byte; every other leaf uses its description. The result is still
// unescaped, and appendPairs escapes it.
std::string leafText(const ns::Value& v) {
    if (v.isData()) {
        return std::string(v.bytes().begin(), v.bytes().end());
    }
    return v.description();
}

// Walks the value depth first and carries the key unescaped until a leaf is reached, so each key
// is escaped exactly once. {"list": [1, 2], "map": {"k": "v"}} gives list[]=1, list[]=2 and
// map[k]=v. An empty dictionary or array adds no pair at all, so its key is not sent.
void appendPairs(const std::string& key, const ns::Value& value, std::vector<std::string>& out) {
    if (value.isDictionary()) {
        for (const auto& [k, v] : value.entries()) {
            // An empty key marks the top level, where names stand without brackets; deeper names
            // are wrapped, as in map[k].
            appendPairs(key.empty() ? k : key + "[" + k + "]", v, out);
        }
    } else if (value.isArray()) {
        for (const auto& item : value.items()) {
            appendPairs(key + "[]", item, out);
        }
    } else if (value.isAbsentOrNull()) {
        // A null leaf sends the bare key without "=", which differs from an empty text, sent as
        // "key=".
        out.push_back(escapeQueryPart(key));
    } else {
        out.push_back(escapeQueryPart(key) + "=" + escapeQueryPart(leafText(value)));
    }
}

// Gives an empty string when the URL does not parse. cancelAllHTTPOperationsWithMethodPath
// compares these results, so both sides must come from here.
std::string urlPath(const std::string& url) {
    auto parsed = ns::URL::parse(url);
    return parsed ? parsed->path() : std::string();
}

} // namespace

// Relative resolution replaces whatever follows the last "/", so with a base path of "/v1" the
// path "items" would lose "v1"; with "/v1/" it becomes "/v1/items". A base with a query or
// fragment is left alone, because the slash would land inside that part. A base that already ends
// in "/" is unchanged, so copy and unarchive can pass a stored base through here again.
HttpClient::HttpClient(std::string baseURL) : baseURL_(std::move(baseURL)) {
    auto url = ns::URL::parse(baseURL_);
    if (url && !url->path().empty() && !ns::hasSuffix(url->path(), "/") && !url->hasQuery() && !url->hasFragment()) {
        baseURL_ += "/";
    }
    queue_->setName("net.HttpClient");
}

HttpClient::~HttpClient() = default;

std::optional<std::string> HttpClient::defaultValueForHeader(std::string_view name) const {
    return defaultHeaders_.value(name);
}

void HttpClient::setDefaultHeader(std::string_view name, std::optional<std::string> value) {
    // This tests whether a value is present, not whether it has text: an empty string is still
    // stored as the header's value.
    if (value) {
        defaultHeaders_.set(name, std::move(*value));
    } else {
        defaultHeaders_.remove(name);
    }
}

void HttpClient::registerHTTPOperationClass(OperationType type) {
    // Dropping an earlier entry of the same name first keeps names unique in types_. Registering a
    // known name again therefore replaces its functions and moves it to the front, where it is
    // asked first.
    unregisterHTTPOperationClass(type.name);
    types_.insert(types_.begin(), std::move(type));
}

void HttpClient::unregisterHTTPOperationClass(const std::string& name) {
    types_.erase(std::remove_if(types_.begin(), types_.end(), [&](const OperationType& t) { return t.name == name; }),
                 types_.end());
}

std::vector<std::string> HttpClient::registeredHTTPOperationClassNames() const {
    std::vector<std::string> names;
    for (const auto& t : types_) {
        names.push_back(t.name);
    }
    return names;
}

std::string HttpClient::queryString(const ns::Value& parameters) {
    std::vector<std::string> pairs;
    // Pairs need names, so a top-level value that is not a dictionary gives an empty string.
    if (parameters.isDictionary()) {
        appendPairs("", parameters, pairs);
    }
    return ns::join(pairs, "&");
}

// Escapes the path if the client is set to, then resolves it against the base. When no URL can be
// formed, the two strings are simply joined, so the caller still gets a string and no error is
// reported here.
std::string HttpClient::resolve(const std::string& path) const {
    std::string relative = escapesPaths_ ? ns::escapeURL(path) : path;
    auto url = ns::URL::resolve(relative, baseURL_);
    return url ? url->absoluteString() : baseURL_ + relative;
}

URLRequest HttpClient::requestWithMethod(const std::string& method, const std::string& path,
                                         const ns::Value& parameters) const {
    URLRequest request(resolve(path), URLRequest::ReloadIgnoringLocalCacheData, timeoutInterval_);
    request.setHTTPMethod(method);
    // Default headers go in before the body is encoded, so the Content-Type of the chosen encoding
    // is the last one written.
    for (const auto& [name, value] : defaultHeaders_.fields()) {
        request.setValueForHTTPHeaderField(value, name);
    }
    // Anything but a dictionary, an array included, adds neither query nor body, and no
    // Content-Type. multipartFormRequestWithMethod relies on this when it asks for a bare request.
    if (!parameters.isDictionary()) {
        return request;
    }
    // The comparison is exact, so method names must be in upper case to have their parameters put
    // in the query.
    if (method == "GET" || method == "HEAD" || method == "DELETE") {
        std::string query = queryString(parameters);
        if (!query.empty()) {
            // The caller's path decides the separator: "list?page=2" with {"a": 1} ends in
            // "?page=2&a=1", while plain "list" ends in "?a=1". Empty parameters never get this
            // far, so no lone "?" is left behind.
            request.setURL(request.url() + (ns::contains(path, "?") ? "&" : "?") + query);
        }
        return request;
    }
    switch (parameterEncoding_) {
    case FormURLParameterEncoding:
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        // The body has the same form as a query, so a space is sent as %20 and a literal "+" is
        // escaped.
        request.setHTTPBody(queryString(parameters));
        break;
    case JSONParameterEncoding:
        request.setValueForHTTPHeaderField("application/json; charset=utf-8", "Content-Type");
        // The method has no error result: if writing fails, the caller still gets a request, with
        // the JSON Content-Type but no body, and the log is the only sign.
        if (auto json = ns::JSONSerialization::write(parameters)) {
            request.setHTTPBody(*json);
        } else {
            ns::log::error("net::HttpClient " + method + ": the parameters cannot be written as JSON");
        }
        break;
    case PropertyListParameterEncoding:
        request.setValueForHTTPHeaderField("application/x-plist; charset=utf-8", "Content-Type");
        // A failure here ends as in the JSON case: logged, and the request returned without a
        // body.
        if (auto plist = ns::PropertyList::encode(parameters)) {
            request.setHTTPBody(*plist);
        } else {
            ns::log::error("net::HttpClient " + method + ": the parameters cannot be written as a property list");
        }
        break;
    }
    return request;
}

URLRequest HttpClient::multipartFormRequestWithMethod(const std::string& method, const std::string& path,
                                                      const ns::Value& parameters,
                                                      const std::function<void(MultipartFormData&)>& build) const {
    // The bare request supplies URL and default headers. Parameters are kept out of it because
    // they become parts below, so the client's parameter encoding plays no role in a form.
    MultipartFormData form(requestWithMethod(method, path));
    for (const auto& [name, value] : parameters.entries()) {
        if (value.isData()) {
            form.appendPartWithFormData(std::string(value.bytes().begin(), value.bytes().end()), name);
        } else if (value.isAbsentOrNull()) {
            // An empty part keeps the name in the form, as a null value keeps its key in a query.
            form.appendPartWithFormData("", name);
        } else {
            // Nested dictionaries and arrays are not flattened into bracketed names here; each
            // becomes one part holding its description.
            form.appendPartWithFormData(value.description(), name);
        }
    }
    // The callback runs before this method returns, so it may capture the caller's locals by
    // reference, as uploadFile does. Parts must be added before finalize turns the form into the
    // request.
    if (build) {
        build(form);
    }
    return form.finalize();
}

// Asks the registered types in list order, newest first, and takes the first that accepts the
// request. A plain HTTPRequestOperation is the fallback when none accepts, and also when the
// chosen type's make returns null. The result is not queued; the caller does that.
std::shared_ptr<HTTPRequestOperation>
HttpClient::HTTPRequestOperationWithRequest(const URLRequest& request, Success success, Failure failure) const {
    std::shared_ptr<HTTPRequestOperation> op;
    for (const auto& type : types_) {
        if (type.canProcess && type.make && type.canProcess(request)) {
            op = type.make(request);
            break;
        }
    }
    if (!op) {
        op = std::make_shared<HTTPRequestOperation>(request);
    }
    op->setCompletionBlockWithSuccessFailure(std::move(success), std::move(failure));
    if (defaultCredential_) {
        op->setCredential(defaultCredential_->user, defaultCredential_->password);
    }
    return op;
}

// The new client has a separate queue, so cancelling on one never touches operations of the other.
std::unique_ptr<HttpClient> HttpClient::copy() const {
    auto other = std::make_unique<HttpClient>(baseURL_);
    other->defaultHeaders_ = defaultHeaders_;
    other->parameterEncoding_ = parameterEncoding_;
    other->timeoutInterval_ = timeoutInterval_;
    other->escapesPaths_ = escapesPaths_;
    other->types_ = types_;
    other->defaultCredential_ = defaultCredential_;
    return other;
}

// Operation types are stored by name only, since their functions cannot be archived. Time-out,
// path escaping and credential are not written, so an unarchived client starts with 60 seconds,
// escaping on and no credential.
ns::Value HttpClient::archive() const {
    auto headers = ns::Value::emptyDictionary();
    for (const auto& field : defaultHeaders_.fields()) {
        headers.set(field.first, field.second);
    }
    ns::Value::Items names;
    for (const auto& name : registeredHTTPOperationClassNames()) {
        names.push_back(ns::Value(name));
    }
    return ns::Value::dictionaryOf({{"baseURL", baseURL_},
                                    {"stringEncoding", 4},
                                    {"parameterEncoding", static_cast<int>(parameterEncoding_)},
                                    {"registeredHTTPOperationClassNames", ns::Value::arrayOf(std::move(names))},
                                    {"defaultHeaders", std::move(headers)}});
}

std::unique_ptr<HttpClient> HttpClient::unarchive(const ns::Value& archived, const std::vector<OperationType>& known) {
    const ns::Value base = archived.value("baseURL");
    // The base is the one entry that must be there; trouble with the others is skipped over.
    if (!base.isText() || base.text().empty()) {
        return nullptr;
    }
    auto client = std::make_unique<HttpClient>(base.text());
    const int encoding = archived.value("parameterEncoding").intValue();
    // A number outside 0 to 2 would not name an encoding, so the client then keeps its form
    // encoding.
    if (encoding >= FormURLParameterEncoding && encoding <= PropertyListParameterEncoding) {
        client->parameterEncoding_ = static_cast<ParameterEncoding>(encoding);
    }
    const ns::Value headers = archived.value("defaultHeaders");
    if (headers.isDictionary()) {
        client->defaultHeaders_ = HTTPHeaders();
        for (const auto& [name, value] : headers.entries()) {
            // Header values that are not text are skipped, and the rest are still restored.
            if (value.isText()) {
                client->setDefaultHeader(name, value.text());
            }
        }
    }
    // Stored newest first: registered oldest first so the order comes back.
    const ns::Value names = archived.value("registeredHTTPOperationClassNames");
    // The test reads i before lowering it: with three names the body sees 2, 1, 0, and with none
    // it is not entered, which matters because i is unsigned.
    for (std::size_t i = names.count(); i-- > 0;) {
        const std::string name = names.at(i).text();
        auto it = std::find_if(known.begin(), known.end(), [&](const OperationType& t) { return t.name == name; });
        if (it != known.end()) {
            client->registerHTTPOperationClass(*it);
        }
    }
    return client;
}

void HttpClient::enqueueBatchOfHTTPRequestOperations(std::vector<std::shared_ptr<HTTPRequestOperation>> operations,
                                                     BatchProgress progress, BatchCompletion completion) {
    // Null entries are never enqueued and so never finish; counted in total, they would keep the
    // batch from completing.
    std::erase(operations, nullptr);
    struct Batch {
        std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
        // Atomic, so blocks that end at the same moment on different threads still get different
        // counts.
        std::atomic<std::size_t> finished{0};
        BatchProgress progress;
        BatchCompletion completion;
    };
    auto batch = std::make_shared<Batch>();
    batch->operations = operations;
    batch->progress = std::move(progress);
    batch->completion = std::move(completion);
    const std::size_t total = operations.size();
    if (total == 0) {
        // Even an empty batch calls back through the main loop, so a caller can rely on the
        // completion coming the same way in both cases.
        ns::dispatchAsyncMain([batch] {
            if (batch->completion) {
                batch->completion(batch->operations);
            }
        });
        return;
    }
    for (const auto& op : operations) {
        // Main-loop calls keep their order: every progress, then the completion after the last.
        op->setCompletionBlock([batch, total] {
            // Each block takes its own number, so with three operations exactly one sees done == 3
            // and the completion runs once. The number is captured here because the counter may
            // have moved on by the time the main loop runs the call.
            const std::size_t done = ++batch->finished;
            ns::dispatchAsyncMain([batch, done, total] {
                if (batch->progress) {
                    batch->progress(done, total);
                }
                if (done == total && batch->completion) {
                    // Moved out so that the callback and what it captured are released after this
                    // call, even if the batch itself lives on.
                    auto completion = std::move(batch->completion);
                    completion(batch->operations);
                }
            });
        });
    }
    // Enqueueing starts only after every block is set, so an operation that finishes at once is
    // still counted.
    for (const auto& op : operations) {
        enqueueHTTPRequestOperation(op);
    }
}

void HttpClient::enqueueBatchOfHTTPRequestOperationsWithRequests(const std::vector<URLRequest>& requests,
                                                                 BatchProgress progress, BatchCompletion completion) {
    std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
    operations.reserve(requests.size());
    for (const auto& request : requests) {
        // The operations get no handlers of their own; callers read the results from the
        // operations passed to the completion.
        operations.push_back(HTTPRequestOperationWithRequest(request, nullptr, nullptr));
    }
    enqueueBatchOfHTTPRequestOperations(std::move(operations), std::move(progress), std::move(completion));
}

void HttpClient::enqueueHTTPRequestOperation(const std::shared_ptr<HTTPRequestOperation>& op, std::string tag) {
    if (!op) {
        return;
    }
    // An empty tag leaves a tag set earlier on the operation as it is.
    if (!tag.empty()) {
        op->setTag(std::move(tag));
    }
    queue_->addOperation(op);
}

// The returned operation is already queued and may be running, so use it to watch or cancel, not
// to set it up.
std::shared_ptr<HTTPRequestOperation> HttpClient::send(const std::string& method, const std::string& path,
                                                       const ns::Value& parameters, Success success, Failure failure,
                                                       std::string tag) {
    auto op = HTTPRequestOperationWithRequest(requestWithMethod(method, path, parameters), std::move(success),
                                              std::move(failure));
    enqueueHTTPRequestOperation(op, std::move(tag));
    return op;
}

std::shared_ptr<HTTPRequestOperation> HttpClient::getPath(const std::string& path, const ns::Value& parameters,
                                                          Success success, Failure failure, std::string tag) {
    return send("GET", path, parameters, std::move(success), std::move(failure), std::move(tag));
}
std::shared_ptr<HTTPRequestOperation> HttpClient::postPath(const std::string& path, const ns::Value& parameters,
                                                           Success success, Failure failure, std::string tag) {
    return send("POST", path, parameters, std::move(success), std::move(failure), std::move(tag));
}
// Goes around requestWithMethod, so neither the base URL nor path escaping applies. Registered
// types and the default credential still do, because the operation is made the usual way.
std::shared_ptr<HTTPRequestOperation> HttpClient::getURL(const std::string& absoluteURL, Success success,
                                                         Failure failure, std::string tag) {
    URLRequest request(absoluteURL, URLRequest::UseProtocolCachePolicy, timeoutInterval_);
    auto op = HTTPRequestOperationWithRequest(request, std::move(success), std::move(failure));
    enqueueHTTPRequestOperation(op, std::move(tag));
    return op;
}

std::shared_ptr<HTTPRequestOperation> HttpClient::uploadFile(const std::string& path, const std::string& filePath,
                                                             Success success, Failure failure, std::string tag) {
    URLRequest request = multipartFormRequestWithMethod(
        "POST", path, {}, [&](MultipartFormData& form) { form.appendPartWithFileURL(filePath, "file"); });
    auto op = HTTPRequestOperationWithRequest(request, std::move(success), std::move(failure));
    enqueueHTTPRequestOperation(op, std::move(tag));
    return op;
}

std::vector<std::shared_ptr<HTTPRequestOperation>> HttpClient::operations() const {
    std::vector<std::shared_ptr<HTTPRequestOperation>> ops;
    for (auto& op : queue_->operations()) {
        // operationQueue() lets callers add other kinds of operation; those are left out here, so
        // the cancel methods below never touch them.
        if (auto http = std::dynamic_pointer_cast<HTTPRequestOperation>(op)) {
            ops.push_back(std::move(http));
        }
    }
    return ops;
}

// Works on a list that holds its own references, so operations leaving the queue meanwhile do not
// disturb the loop. One enqueued after the list was taken is not cancelled.
void HttpClient::cancelAllOperations() {
    for (auto& op : operations()) {
        op->cancel();
    }
}

void HttpClient::cancelOperationsWithTag(const std::string& tag) {
    for (auto& op : operations()) {
        if (op->tag() == tag) {
            op->cancel();
        }
    }
}

void HttpClient::cancelAllHTTPOperationsWithMethodPath(const std::string& method, const std::string& path) {
    // Builds a real request so that the path gets the same base and escaping as the queued ones.
    // With a base path of "/v1/", "items" gives "/v1/items", which also matches
    // "/v1/items?page=2", since only paths are compared. For an empty method, GET merely serves to
    // build the URL.
    std::string wanted = urlPath(requestWithMethod(method.empty() ? "GET" : method, path).url());
    for (auto& op : operations()) {
        if (urlPath(op->request().url()) != wanted) {
            continue;
        }
        if (!method.empty() && op->request().httpMethod() != method) {
            continue;
        }
        op->cancel();
    }
}

} // namespace net
