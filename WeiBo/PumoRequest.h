#pragma once
// PumoRequest: one HTTP exchange with the community's API: a GET with the parameters in the query, or a POST
// whose body is the parameters as a form (post data type 1) or as multipart form data (type 2: texts, then
// images as PNG files, then data). The answer is JSON: a dictionary whose "state" is "y" succeeds; another state
// fails with its "code"; a "code" other than 200 is error 100, a body that is no JSON error 101 (code key "200").
// Failures reach the delegate as texts (an error's description, or the answer's "code" as text).
//
// connect() starts the exchange and returns; its events come later on the main loop (the platform offers no
// nested run loop to wait in). disconnect() ends it and nothing more is told. The answer is never cached; the
// time-out is 180 s. Bodies are never logged.
//
// Made with ns::make. Thread: main thread.
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/network/URLConnection.h"

#include <memory>
#include <string>

class PumoRequest;

class PumoRequestDelegate {
public:
    virtual ~PumoRequestDelegate() = default;
    virtual void requestDidReceiveResponse(PumoRequest& /*request*/, const net::HTTPURLResponse& /*response*/) {}
    virtual void requestDidReceiveRawData(PumoRequest& /*request*/, const std::string& /*data*/) {}
    virtual void requestDidFailWithError(PumoRequest& /*request*/, const std::string& /*error*/) {}
    virtual void requestDidFinishLoadingWithResult(PumoRequest& /*request*/, const ns::Value& /*result*/) {}
};

class PumoRequest : public ns::Object,
                    public net::URLConnectionDelegate,
                    public std::enable_shared_from_this<PumoRequest> {
public:
    static constexpr int kPostForm = 1;
    static constexpr int kPostMultipart = 2;
    static constexpr double kTimeout = 180;
    static constexpr const char* kBoundary = "146dizbxnsyovzltvxba20pptkmr111m83zolzmzcrrc7pa";
    static constexpr const char* kErrorDomain = "PumoSDKErrorDomain";
    static constexpr const char* kErrorCodeKey = "PumoSDKErrorCodeKey";

    static std::shared_ptr<PumoRequest> requestWithURL(const std::string& url, const std::string& httpMethod,
                                                       const ns::Value& params, int postDataType,
                                                       const ns::Value& httpHeaderFields,
                                                       std::weak_ptr<PumoRequestDelegate> delegate);
    // The same with "oauth_token" = the token added to a copy of the parameters.
    static std::shared_ptr<PumoRequest> requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                                               const std::string& httpMethod, const ns::Value& params,
                                                               int postDataType, const ns::Value& httpHeaderFields,
                                                               std::weak_ptr<PumoRequestDelegate> delegate);
    // Text parameters as "key=value" joined by "&", values percent-encoded; other kinds are left out.
    static std::string stringFromDictionary(const ns::Value& params);
    // For GET: the address with the query added ("&" when it has one already, else "?"); otherwise unchanged.
    static std::string serializeURL(const std::string& url, const ns::Value& params, const std::string& httpMethod);
    // The description text of an error of this client: "PumoSDKErrorDomain <code>: <user info>".
    static std::string errorWithCodeUserInfo(int code, const ns::Value& userInfo);

    const std::string& url() const { return url_; }
    const std::string& httpMethod() const { return httpMethod_; }
    const ns::Value& params() const { return params_; }
    int postDataType() const { return postDataType_; }
    bool finished() const { return finished_; }
    std::shared_ptr<PumoRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PumoRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    std::string postBody() const;
    void connect();
    void disconnect();
    // Parses and reports an answer body (tests may hand one in).
    void handleResponseData(const std::string& data);

    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const std::string& data) override;
    void connectionDidFailWithError(net::URLConnection& connection, const net::Error& error) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;

private:
    void dropConnection();

    std::string url_;
    std::string httpMethod_;
    ns::Value params_;
    int postDataType_ = kPostForm;
    ns::Value httpHeaderFields_;
    std::weak_ptr<PumoRequestDelegate> delegate_;
    std::shared_ptr<net::URLConnection> connection_;
    std::string responseData_;
    bool finished_ = true;
};
