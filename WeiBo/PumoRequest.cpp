/*
 * Turns a parameter dictionary into an HTTP request, gathers the answer's bytes and reports the
 * outcome to a weakly held delegate. The factories only fill in the fields; connect() puts the
 * parameters into the query for GET or into the body for POST and opens the connection. Its events
 * then append to responseData_, and the end of loading hands the whole body to
 * handleResponseData(), which judges it by its JSON, not by the HTTP status. Both the failure and
 * the completion event set finished_ and drop the connection before the delegate hears the
 * outcome.
 */
#include "WeiBo/PumoRequest.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Image.h"

namespace {

void appendUTF8Body(std::string& body, const std::string& text) {
    body += text;
}

} // namespace

std::shared_ptr<PumoRequest> PumoRequest::requestWithURL(const std::string& url, const std::string& httpMethod,
                                                         const ns::Value& params, int postDataType,
                                                         const ns::Value& httpHeaderFields,
                                                         std::weak_ptr<PumoRequestDelegate> delegate) {
    auto request = ns::make<PumoRequest>();
    request->url_ = url;
    request->httpMethod_ = httpMethod;
    request->params_ = params;
    request->postDataType_ = postDataType;
    request->httpHeaderFields_ = httpHeaderFields;
    request->delegate_ = std::move(delegate);
    return request;
}

std::shared_ptr<PumoRequest> PumoRequest::requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                                                 const std::string& httpMethod, const ns::Value& params,
                                                                 int postDataType, const ns::Value& httpHeaderFields,
                                                                 std::weak_ptr<PumoRequestDelegate> delegate) {
    // Parameters that are no dictionary, such as a null value, give way to an empty one, so the
    // token can be set.
    ns::Value withToken = params.isDictionary() ? params : ns::Value::emptyDictionary();
    withToken.set("oauth_token", accessToken);
    return requestWithURL(url, httpMethod, withToken, postDataType, httpHeaderFields, std::move(delegate));
}

std::string PumoRequest::stringFromDictionary(const ns::Value& params) {
    std::string query;
    for (const auto& [key, value] : params.entries()) {
        if (!value.isText()) {
            continue;
        }
        // Keys go in unencoded, so they must be plain query characters; values may hold others:
        // uid 42 and nick a&b give uid=42&nick=a%26b.
        query += (query.empty() ? "" : "&") + key + "=" + ns::urlEncodedString(value.text());
    }
    return query;
}

std::string PumoRequest::serializeURL(const std::string& url, const ns::Value& params, const std::string& httpMethod) {
    if (httpMethod != "GET") {
        return url;
    }
    // /a?b=1 with c = 2 becomes /a?b=1&c=2, and /a becomes /a?c=2.
    return url + (url.find('?') != std::string::npos ? "&" : "?") + stringFromDictionary(params);
}

std::string PumoRequest::errorWithCodeUserInfo(int code, const ns::Value& userInfo) {
    return std::string("Error Domain=") + kErrorDomain + " Code=" + std::to_string(code) +
           " UserInfo=" + userInfo.description();
}

std::string PumoRequest::postBody() const {
    std::string body;
    if (postDataType_ == kPostForm) {
        appendUTF8Body(body, stringFromDictionary(params_));
        return body;
    }
    if (postDataType_ != kPostMultipart) {
        return body;
    }
    const std::string delimiter = std::string("--") + kBoundary + "\r\n";
    bool first = true;
    const auto part = [&](const std::string& headers, const std::string& content) {
        // The line break before a delimiter belongs to the delimiter, not to the content ahead of
        // it, so image and data bytes arrive unaltered; the first part has no content ahead and
        // needs none. The extra line break after the headers gives the blank line that ends them.
        appendUTF8Body(body, first ? delimiter : "\r\n" + delimiter);
        first = false;
        appendUTF8Body(body, headers + "\r\n");
        body += content;
    };
    for (const auto& [key, value] : params_.entries()) {
        if (value.isText()) {
            part("Content-Disposition: form-data; name=\"" + key + "\"\r\n", value.text());
        }
    }
    for (const auto& [key, value] : params_.entries()) {
        if (auto image = value.as<ui::Image>()) {
            const auto png = image->pngData();
            part("Content-Disposition: form-data; name=\"" + key +
                     "\"; filename=\"file.png\"\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n",
                 std::string(png.begin(), png.end()));
        }
    }
    for (const auto& [key, value] : params_.entries()) {
        if (value.isData()) {
            const auto& bytes = value.bytes();
            part("Content-Disposition: form-data; name=\"" + key +
                     "\"\r\nContent-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n",
                 std::string(bytes.begin(), bytes.end()));
        }
    }
    // With no parts at all, first is still true and the body is the closing delimiter alone.
    appendUTF8Body(body, std::string(first ? "" : "\r\n") + "--" + kBoundary + "--\r\n");
    return body;
}

void PumoRequest::connect() {
    net::URLRequest request(serializeURL(url_, params_, httpMethod_), net::URLRequest::ReloadIgnoringLocalCacheData,
                            kTimeout);
    request.setHTTPMethod(httpMethod_);
    if (httpMethod_ == "POST") {
        if (postDataType_ == kPostMultipart) {
            request.setValueForHTTPHeaderField(std::string("multipart/form-data; boundary=") + kBoundary,
                                               "Content-Type");
        } else if (postDataType_ == kPostForm) {
            request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        }
        request.setHTTPBody(postBody());
    }
    // Set after Content-Type, so a caller's field of the same name comes last; for multipart it
    // would have to name kBoundary.
    for (const auto& [name, value] : httpHeaderFields_.entries()) {
        request.setValueForHTTPHeaderField(value.description(), name);
    }
    finished_ = false;
    responseData_.clear();
    // The connection gets only a weak reference, so whoever calls connect() must keep the request
    // alive until it has answered.
    connection_ =
        net::URLConnection::connectionWithRequest(request, ns::weakSelf<net::URLConnectionDelegate>(this), true);
}

void PumoRequest::disconnect() {
    finished_ = true;
    dropConnection();
}

void PumoRequest::dropConnection() {
    responseData_.clear();
    // Moving empties connection_ before cancel() runs, so a second call, even one made from within
    // it, finds nothing left to cancel.
    if (auto connection = std::move(connection_)) {
        connection->cancel();
    }
}

void PumoRequest::connectionDidReceiveResponse(net::URLConnection& /*connection*/,
                                               const net::HTTPURLResponse& response) {
    responseData_.clear();
    if (auto receiver = delegate()) {
        receiver->requestDidReceiveResponse(*this, response);
    }
}

void PumoRequest::connectionDidReceiveData(net::URLConnection& /*connection*/, const std::string& data) {
    responseData_ += data;
}

void PumoRequest::connectionDidFailWithError(net::URLConnection& /*connection*/, const net::Error& error) {
    // The delegate may release the last other reference to this request while it is being told;
    // keep holds it until the method returns.
    const auto keep = weak_from_this().lock();
    finished_ = true;
    dropConnection();
    if (auto receiver = delegate()) {
        receiver->requestDidFailWithError(*this, error.description());
    }
}

void PumoRequest::connectionDidFinishLoading(net::URLConnection& /*connection*/) {
    const auto keep = weak_from_this().lock();
    finished_ = true;
    // Taken out first because dropConnection() clears responseData_.
    const std::string data = std::move(responseData_);
    dropConnection();
    handleResponseData(data);
}

void PumoRequest::handleResponseData(const std::string& data) {
    const auto keep = weak_from_this().lock();
    if (auto receiver = delegate()) {
        receiver->requestDidReceiveRawData(*this, data);
    }
    const auto answer = data.empty() ? std::nullopt : ns::JSONSerialization::parse(data, true);
    std::optional<std::string> error;
    if (!answer) {
        // An empty body and one that does not parse both end here.
        error = errorWithCodeUserInfo(101, ns::Value::dictionaryOf({{kErrorCodeKey, "200"}}));
    } else if (answer->isDictionary() && answer->hasKey("code") && answer->value("code").intValue() != 200) {
        // Checked ahead of the state: code 404 with state y still fails, while code 200 or no code
        // goes on to the state check.
        error = errorWithCodeUserInfo(100, *answer);
    }
    // Fetched anew, since the raw data call may have released or replaced the delegate.
    auto receiver = delegate();
    if (!receiver) {
        return;
    }
    if (error) {
        receiver->requestDidFailWithError(*this, *error);
        return;
    }
    if (!answer->isDictionary()) {
        return; // JSON, but nothing this client reads
    }
    if (answer->value("state").description() == "y") {
        receiver->requestDidFinishLoadingWithResult(*this, *answer);
    } else {
        // Here the error is the bare code: code 200 with state n is reported as 200.
        receiver->requestDidFailWithError(*this, answer->value("code").description());
    }
}
