#pragma once

#include "platform/network/HTTPHeaders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net {

// One piece of a streamed body: bytes held in memory, or the contents of a local file read when sent.
struct BodyPiece {
    std::string bytes;
    std::string filePath; // when not empty, the piece is this file and `bytes` is ignored
};

// A request to send (NSMutableURLRequest). Plain value, any thread.
class URLRequest {
public:
    enum CachePolicy { UseProtocolCachePolicy = 0, ReloadIgnoringLocalCacheData = 1 };
    // Background: a load that fills in (a picture), never what the user waits for; the transport lets such
    // requests hold only part of a host's connections.
    enum NetworkServiceType { NetworkServiceTypeDefault = 0, NetworkServiceTypeBackground = 3 };

    URLRequest() = default;
    explicit URLRequest(std::string url, CachePolicy policy = UseProtocolCachePolicy, double timeout = 60)
        : url_(std::move(url)), cachePolicy_(policy), timeoutInterval_(timeout) {}

    const std::string& url() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    // Header fields; an empty value from valueForHTTPHeaderField means "not set".
    std::string valueForHTTPHeaderField(std::string_view name) const { return headers_.value(name).value_or(""); }
    void setValueForHTTPHeaderField(std::string value, std::string_view name) { headers_.set(name, std::move(value)); }
    void addValueForHTTPHeaderField(std::string_view value, std::string_view name) { headers_.add(name, value); }
    const HTTPHeaders& allHTTPHeaderFields() const { return headers_; }
    HTTPHeaders& mutableHTTPHeaderFields() { return headers_; }

    // The body: bytes, or a stream of pieces (multipart). Setting one clears the other.
    const std::string& httpBody() const { return body_; }
    void setHTTPBody(std::string body) {
        body_ = std::move(body);
        stream_.clear();
    }
    const std::vector<BodyPiece>& httpBodyStream() const { return stream_; }
    void setHTTPBodyStream(std::vector<BodyPiece> pieces) {
        stream_ = std::move(pieces);
        body_.clear();
    }
    bool hasBody() const { return !body_.empty() || !stream_.empty(); }

    // Recorded only: there is no local URL cache.
    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy p) { cachePolicy_ = p; }
    // Seconds without progress before the request fails with ErrorTimedOut.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    NetworkServiceType networkServiceType() const { return serviceType_; }
    void setNetworkServiceType(NetworkServiceType type) { serviceType_ = type; }

private:
    std::string url_;
    std::string method_ = "GET";
    HTTPHeaders headers_;
    std::string body_;
    std::vector<BodyPiece> stream_;
    CachePolicy cachePolicy_ = UseProtocolCachePolicy;
    double timeoutInterval_ = 60;
    NetworkServiceType serviceType_ = NetworkServiceTypeDefault;
};

} // namespace net
