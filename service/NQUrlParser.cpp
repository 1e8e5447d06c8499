/*
 * Resolves a dispatch URL into play addresses with one asynchronous GET. Both public starts share
 * one routine that checks the URL and the network, sends the request and parses the answer on the
 * request's queue. The result then hops to the main thread, where the delegate is taken and
 * called. The static parsing functions keep no state and pass each address through the same web
 * address test.
 */
#include "service/NQUrlParser.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"

namespace {

// The text of a value, "" when it is none (a number gives its decimal text).
std::string safeString(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    if (value.isInteger()) {
        return std::to_string(value.integerValue());
    }
    // Other kinds of value, such as a dictionary or an array, count as no text.
    return {};
}

// The location of an answer element, "" when it is not a web address.
std::string webLocation(const ns::Value& element) {
    std::string location = element.isDictionary() ? safeString(element.value("location")) : std::string();
    return NQUrlParser::isWebAddress(location) ? location : std::string();
}

} // namespace

bool NQUrlParser::isWebAddress(const std::string& url) {
    if (isBlankString(url)) {
        return false;
    }
    auto parsed = ns::URL::parse(url);
    return parsed && parsed->isHTTP() && !parsed->host().empty();
}

std::string NQUrlParser::locationOfAnswer(const std::string& data) {
    std::optional<ns::Value> json = ns::JSONSerialization::parse(data);
    return json ? webLocation(*json) : std::string();
}

std::vector<std::string> NQUrlParser::locationsOfLiveAnswer(const std::string& data) {
    std::vector<std::string> urls;
    std::optional<ns::Value> json = ns::JSONSerialization::parse(data);
    if (!json || !json->isDictionary()) {
        return urls;
    }
    ns::Value nodes = json->value("nodelist");
    // A node without a usable address still adds "", so positions in the result match those in the
    // node list. A missing or non-array list gives an empty result.
    for (std::size_t i = 0; nodes.isArray() && i < nodes.count(); ++i) {
        urls.push_back(webLocation(nodes.at(i)));
    }
    return urls;
}

bool NQUrlParser::parserUrl(const std::string& url) {
    return start(url, false);
}

bool NQUrlParser::parserLiveUrl(const std::string& url) {
    return start(url, true);
}

bool NQUrlParser::start(const std::string& url, bool live) {
    // This stops nothing, so an earlier request still in flight also delivers its answer.
    cancelParse();
    if (isBlankString(url) || !NetworkReachability::connectedToNetwork() || !isWebAddress(url)) {
        return false;
    }
    net::URLRequest request(url, net::URLRequest::UseProtocolCachePolicy, kTimeoutSeconds);
    auto queue = std::make_shared<ns::OperationQueue>();
    // The pending request holds the resolver until it has answered.
    auto self = shared_from_this();
    net::URLConnection::sendAsynchronous(
        request, queue,
        [self, url, live](const std::optional<net::HTTPURLResponse>& response, const std::string& data,
                          const std::optional<net::Error>& error) {
            // Only tested here: taking the delegate on this queue could leave it (the play process) to be
            // released, and stopped, off the main thread.
            if (!self->hasDelegate()) {
                return;
            }
            // Without a response the status is 0, which counts as neither success nor expiry.
            const int status = response ? response->statusCode() : 0;
            // Success speaks for the transfer and not the content: status 200 with a body lacking
            // a location reports true with an empty address.
            const bool success = status == 200 && !error && !data.empty();
            const bool expired = status == 424;
            if (live) {
                // A failed live request hands back the requested URL as the single entry, so the
                // delegate can tell which address failed.
                std::vector<std::string> urls = success ? locationsOfLiveAnswer(data) : std::vector<std::string>{url};
                ns::dispatchAsyncMain([self, success, expired, urls = std::move(urls)] {
                    // The delegate may have gone or been replaced since the test on the queue, so
                    // it is looked up again here.
                    if (auto delegate = self->delegate()) {
                        delegate->NQUrlParserIsSuccessIsExpiredLiveUrls(self.get(), success, expired, urls);
                    }
                });
                return;
            }
            std::string answer = success ? locationOfAnswer(data) : url;
            ns::dispatchAsyncMain([self, success, expired, answer = std::move(answer)] {
                if (auto delegate = self->delegate()) {
                    delegate->NQUrlParserIsSuccessIsExpiredUrl(self.get(), success, expired, answer);
                }
            });
        });
    return true;
}
