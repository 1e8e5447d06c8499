/*
 * Turns a module number and its dynamic values into a request, and the answer into calls of the
 * caller's handlers. The full refreshTaskWithUrlModule first hands out a stored answer, then goes
 * to the network through the plain overload, and dispatchAnswer picks the handler by the
 * envelope's status and updates the cache. Cache and error log use the same URL text as key.
 * Statistics, play-URL merging and requests by absolute URL use neither envelope nor cache. The
 * log writer and the observers are process-wide and empty until set.
 */
#include "service/NQDataModelEngine.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/network/JSONRequestOperation.h"
#include "service/NQApiClient.h"
#include "service/NQDataModel.h"
#include "service/NQDataModelEngineTesting.h"
#include "service/NQRequestURLManager.h"
#include "service/NQResponseCache.h"
#include "service/URLModule.h"

#include <memory>
#include <mutex>

namespace {

// Holds an empty function until setErrorLogWriter() fills it, so users test it before calling.
NQDataModelEngine::ErrorLogWriter& errorLogWriter() {
    static NQDataModelEngine::ErrorLogWriter writer;
    return writer;
}

NQDataModelEngine::Handler& answerObserver() {
    static NQDataModelEngine::Handler observer;
    return observer;
}

std::function<void(int)>& moduleAnswerObserver() {
    static std::function<void(int)> observer;
    return observer;
}

// Runs after the handlers of a full request have returned, on success and failure alike, so an
// observer sees their effects. The observer by module goes first.
void notifyAnswerObserver(int urlModule) {
    if (auto& observer = moduleAnswerObserver()) {
        observer(urlModule);
    }
    if (auto& observer = answerObserver()) {
        observer();
    }
}

void writeErrorLog(const std::string& url, const std::string& answerText) {
    const std::string entry = "url:" + url + " errorDict:" + answerText;
    if (auto& writer = errorLogWriter()) {
        writer(entry);
    }
}

// The service answers some JSON as text/html and the statistics servers with a GIF. The acceptable types are
// process-wide and only grow, so each joins once, before the first request that needs it.
void acceptHtml() {
    static std::once_flag once;
    std::call_once(once, [] { net::JSONRequestOperation::addAcceptableContentTypes({"text/html"}); });
}

void acceptGif() {
    static std::once_flag once;
    std::call_once(once, [] { net::JSONRequestOperation::addAcceptableContentTypes({"image/gif"}); });
}

// Callers may pass an empty handler. The value is nullopt when there is no net::Error to hand on,
// as for a blank path or an answer that is no envelope.
void fail(const NQDataModelEngine::ErrorHandler& error, std::optional<net::Error> value = std::nullopt) {
    if (error) {
        error(value);
    }
}

// A collector answers a record with a one-pixel GIF, JSON or nothing: whatever a 2xx of an acceptable type holds,
// the record arrived. Parsing the body as JSON would turn every GIF into a failure, and a delivered record into
// one sent again at every start.
class StatisticsAnswerOperation : public net::JSONRequestOperation {
public:
    using JSONRequestOperation::JSONRequestOperation;

protected:
    ns::Value responseObject(const net::HTTPURLResponse&, const std::string&, std::optional<net::Error>&) override {
        return {};
    }
};

// Refuses scalars and null before the validity check, so the handlers behind it get a dictionary
// or an array.
bool isJSONObject(const ns::Value& v) {
    return (v.isDictionary() || v.isArray()) && ns::JSONSerialization::isValidJSONObject(v);
}

// The fresh answer of a full request, chosen by its envelope's status.
void dispatchAnswer(const ns::Value& answer, const std::string& key, bool needCache, const ns::Value& deliveredBody,
                    const NQDataModelEngine::BodyHandler& completion, const NQDataModelEngine::Handler& nochange,
                    const NQDataModelEngine::Handler& empty, const NQDataModelEngine::Handler& tokenExpired,
                    const NQDataModelEngine::ErrorHandler& error) {
    // An answer that cannot be written out gives an empty text, so the log entry is still made
    // with its URL.
    const std::string answerText = ns::JSONSerialization::write(answer).value_or(std::string());
    auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(answer);
    // Here only the error handler runs; the log gets no entry, unlike for an unknown status below.
    // Past this point the header is present, because the envelope requires it.
    if (!envelope) {
        fail(error);
        return;
    }
    switch (envelope->header()->status()) {
    case NQHeaderModel::kStatusSuccess: {
        // Asked again now, not when the request started, since the file may have come or gone
        // while it ran.
        const bool cached = needCache && NQResponseCache::exists(key);
        // The caller already has this body from the cache, so a second delivery is spared. Only
        // the bodies are compared: the same body with a new markid calls no handler and leaves the
        // stored answer as it is.
        if (cached && deliveredBody == envelope->body()) {
            return;
        }
        if (!completion) {
            return;
        }
        completion(envelope->body(), envelope->header()->markid());
        if (needCache) {
            // Compares the whole answer, header included, and skips the write if the file already
            // holds it, for example because another request for the same key stored it meanwhile.
            // The write comes after completion, so a handler reading the cache still finds the
            // previous answer.
            auto stored = cached ? NQResponseCache::answer(key) : std::nullopt;
            if (!stored || !(*stored == answer)) {
                NQResponseCache::writeAnswer(answer, key);
            }
        }
        return;
    }
    // This status and those below leave the cache alone, so an earlier successful answer stays
    // available for the next request.
    case NQHeaderModel::kStatusEmpty:
        if (empty) {
            empty();
        }
        writeErrorLog(key, answerText);
        return;
    case NQHeaderModel::kStatusNotChanged:
        if (nochange) {
            nochange();
        }
        return;
    case NQHeaderModel::kStatusTokenExpired:
        if (tokenExpired) {
            tokenExpired();
        }
        writeErrorLog(key, answerText);
        return;
    default:
        fail(error);
        writeErrorLog(key, answerText);
        return;
    }
}

} // namespace

// To be found by a full request, the answer must be stored under the text that
// formatRequestURLByModuleAndDynamicValues() gives, since that is the key looked up there.
bool NQDataModelEngine::writeToFileAndUrlPath(const ns::Value& answer, const std::string& url) {
    return NQResponseCache::writeAnswer(answer, url);
}

bool NQDataModelEngine::isLocalDataExisted(const std::string& url) {
    return NQResponseCache::exists(url);
}

std::optional<ns::Value> NQDataModelEngine::getLocalData(const std::string& url) {
    return NQResponseCache::answer(url);
}

std::optional<ns::Value> NQDataModelEngine::getLocalDataBody(const std::string& url) {
    return NQResponseCache::body(url);
}

// Builds the same key as the full request, but looks only for the file: true does not promise that
// its answer has a success status.
bool NQDataModelEngine::isDataCachedAndDynamicValues(int urlModule, const DynamicValues& values) {
    return NQResponseCache::exists(NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(urlModule, values));
}

// The plain request: completion gets the whole answer, with no envelope, cache or observer
// involved. A module without a client or a blank path calls error at once, before this method
// returns.
void NQDataModelEngine::refreshTaskWithUrlModule(int urlModule, const DynamicValues& values,
                                                 const std::string& httpMethod, const ns::Value& parameters,
                                                 AnswerHandler completion, ErrorHandler error) {
    acceptHtml();
    auto client = NQApiClient::sharedClientWithUrlModule(urlModule);
    if (!client) {
        fail(error);
        return;
    }
    const std::string path = NQRequestURLManager::getRequestPathByModuleAndDynamicValues(urlModule, values);
    if (isBlankString(path)) {
        fail(error);
        return;
    }
    auto success = [completion, error](const std::shared_ptr<net::HTTPRequestOperation>&, const ns::Value& object) {
        if (isJSONObject(object)) {
            if (completion) {
                completion(object);
            }
        } else {
            fail(error);
        }
    };
    // Any method text other than exactly "POST" is sent as a GET, and then parameters is not used.
    if (httpMethod == "POST") {
        client->postPathParametersSuccessFailure(
            path, parameters, success,
            [error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error&) { fail(error); }, urlModule);
    } else {
        // The module number goes with the request so that cancelAllHttpOperationWithUrlModule()
        // can find it later.
        client->getPathParametersSuccessFailure(
            path, ns::Value(), success,
            [error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error& e) { fail(error, e); },
            urlModule);
    }
}

// Completion can run twice, first with the stored body and then with a fresh one that differs. It
// can also be followed by error, when the stored answer was delivered and the request then fails.
void NQDataModelEngine::refreshTaskWithUrlModule(int urlModule, const DynamicValues& values, bool needCache,
                                                 const std::string& httpMethod, const ns::Value& parameters,
                                                 BodyHandler completion, Handler nochange, Handler empty,
                                                 Handler tokenExpired, ErrorHandler error) {
    const std::string key = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(urlModule, values);
    // Remembers what the cache delivered, for two later decisions: offline, an empty value leads
    // to error; online, the fresh body is compared with it.
    ns::Value deliveredBody = ns::Value::emptyDictionary();
    if (needCache && NQResponseCache::exists(key)) {
        auto stored = NQResponseCache::answer(key);
        auto envelope = stored ? NQJSONModel::modelWithJSON<NQDataModel>(*stored) : nullptr;
        // A stored answer that is no envelope or has another status is passed over, and the
        // request goes on as if nothing were cached.
        if (envelope && envelope->header()->status() == NQHeaderModel::kStatusSuccess && completion) {
            deliveredBody = envelope->body();
            completion(envelope->body(), envelope->header()->markid());
        }
    }
    // Offline, a stored body already delivered ends the call quietly. The observers are not told,
    // as no request was made.
    if (!NetworkReachability::connectedToNetwork()) {
        if (deliveredBody.empty()) {
            fail(error);
        }
        return;
    }
    refreshTaskWithUrlModule(
        urlModule, values, httpMethod, parameters,
        [=](const ns::Value& answer) {
            // The lambda keeps copies of the key, the delivered body and the handlers, because
            // this method has returned by the time the answer arrives.
            dispatchAnswer(answer, key, needCache, deliveredBody, completion, nochange, empty, tokenExpired, error);
            notifyAnswerObserver(urlModule);
        },
        [error, urlModule](const std::optional<net::Error>& e) {
            fail(error, e);
            notifyAnswerObserver(urlModule);
        });
}

// Fixes caching on and the method to GET. With no token handler, an expired token leaves only a
// log entry and the call of the observers.
void NQDataModelEngine::refreshTaskWithUrlModule(int urlModule, const DynamicValues& values, BodyHandler completion,
                                                 Handler nochange, Handler empty, ErrorHandler error) {
    refreshTaskWithUrlModule(urlModule, values, true, "GET", ns::Value(), std::move(completion), std::move(nochange),
                             std::move(empty), Handler(), std::move(error));
}

// The URL need not belong to a module, so the answer goes to completion whole, whatever status it
// may carry.
void NQDataModelEngine::requestWithUrl(const std::string& url, AnswerHandler completion, ErrorHandler error) {
    acceptHtml();
    auto client = NQApiClient::sharedClientWithUrl(url);
    if (!client) {
        fail(error);
        return;
    }
    client->getUrlSuccessFailure(
        url,
        [completion, error](const std::shared_ptr<net::HTTPRequestOperation>& operation, const ns::Value&) {
            // Parses the raw response data here and ignores the value the operation passes; data
            // that does not parse goes to error.
            auto parsed = ns::JSONSerialization::parse(operation->responseData());
            if (parsed && isJSONObject(*parsed)) {
                if (completion) {
                    completion(*parsed);
                }
            } else {
                fail(error);
            }
        },
        [error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error& e) { fail(error, e); });
}

// Completion means the collector accepted the record; its answer is not passed on. The record is
// appended to the flag unchanged, so it must already be in query form.
void NQDataModelEngine::sendStatisticsWithUrlPath(int type, const std::string& record, Handler completion,
                                                  ErrorHandler error) {
    acceptGif();
    // Types 6 to 12 have flags that are paths of their own and start at the host's root, the
    // others sit under the other client's base. Type 6 with "a=1" asks for "op/?a=1", type 3 for
    // "p?a=1".
    auto client =
        (type >= 6 && type <= 12) ? NQApiClient::sharedDataCenterKVClient() : NQApiClient::sharedDataCenterClient();
    if (!client || isBlankString(record)) {
        fail(error);
        return;
    }
    const std::string flag = urlFlagForStatisticsType(type);
    // This is where an unknown type ends: 0 or 13 gets a client above but no flag.
    if (isBlankString(flag)) {
        fail(error);
        return;
    }
    // Built by hand instead of through the client's GET call, so that the operation is the one
    // that leaves the body unparsed.
    auto operation = std::make_shared<StatisticsAnswerOperation>(
        client->requestWithMethodPathParameters("GET", flag + record, ns::Value()));
    operation->setCompletionBlockWithSuccessFailure(
        [completion](const std::shared_ptr<net::HTTPRequestOperation>&, const ns::Value&) {
            if (completion) {
                completion();
            }
        },
        [error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error&) { fail(error); });
    client->enqueueHTTPRequestOperationOfUrlModule(operation, URLModule::kNone);
}

void NQDataModelEngine::playUrlMergeWithAhlAndVlAndAts(const ns::Value& frontAds, const std::string& streamUrl,
                                                       const ns::Value& tailAds, AnswerHandler completion,
                                                       ErrorHandler error) {
    auto client = NQApiClient::sharedPlayUrlMergeClient();
    if (!client || isBlankString(streamUrl)) {
        fail(error);
        return;
    }
    // Joins the ads with "|" and marks each one: ["a","b"] becomes "a&tss=ios|b&tss=ios". Anything
    // but an array gives "", so a side without ads still sends its field.
    auto joined = [](const ns::Value& list) {
        std::string out;
        if (!list.isArray()) {
            return out;
        }
        for (std::size_t i = 0; i < list.count(); ++i) {
            if (i > 0) {
                out += "|";
            }
            out += safeString(list.at(i)) + "&tss=ios";
        }
        return out;
    };
    ns::Value fields = ns::Value::dictionaryOf({{"ahl", safeString(ns::Value(joined(frontAds)))},
                                                {"vl", safeString(ns::Value(streamUrl))},
                                                {"atl", safeString(ns::Value(joined(tailAds)))}});
    // The empty path posts to the client's base itself; cancelPlayUrlMergeOperation() has to name
    // the same method and path to find the request.
    client->postPathParametersSuccessFailure(
        "", fields,
        [completion, error](const std::shared_ptr<net::HTTPRequestOperation>&, const ns::Value& object) {
            if (isJSONObject(object)) {
                if (completion) {
                    completion(object);
                }
            } else {
                fail(error);
            }
        },
        [error](const std::shared_ptr<net::HTTPRequestOperation>&, const net::Error& e) { fail(error, e); });
}

// Matches GET requests of this one path, so the values must be those the request was made with. A
// POST to the same path runs on.
void NQDataModelEngine::cancelAllHttpOperationWithUrlModuleAndDynamicValues(int urlModule,
                                                                            const DynamicValues& values) {
    acceptHtml();
    if (auto client = NQApiClient::sharedClientWithUrlModule(urlModule)) {
        client->cancelAllHTTPOperationsWithMethodPath(
            "GET", NQRequestURLManager::getRequestPathByModuleAndDynamicValues(urlModule, values));
    }
}

void NQDataModelEngine::cancelPlayUrlMergeOperation() {
    if (auto client = NQApiClient::sharedPlayUrlMergeClient()) {
        client->cancelAllHTTPOperationsWithMethodPath("POST", "");
    }
}

// Goes by module number rather than path, so it covers the module's requests whatever their
// dynamic values or method.
void NQDataModelEngine::cancelAllHttpOperationWithUrlModule(int urlModule) {
    acceptHtml();
    if (auto client = NQApiClient::sharedClientWithUrlModule(urlModule)) {
        client->cancelAllHTTPOperationsByUrlModule(urlModule);
    }
}

// The split between flags with and without a slash must agree with the type range in
// sendStatisticsWithUrlPath(). An empty result marks an unknown type.
std::string NQDataModelEngine::urlFlagForStatisticsType(int type) {
    switch (type) {
    case 1:
    case 2:
        return "l?";
    case 3:
        return "p?";
    case 4:
        return "d?";
    case 5:
        return "c?";
    case 6:
        return "op/?";
    case 7:
    case 8:
        return "lg/?";
    case 9:
        return "env/?";
    case 10:
        return "pl/?";
    case 11:
        return "pad/?";
    case 12:
        return "qy/?";
    default:
        return {};
    }
}

// An empty writer turns the log off. No lock guards it, so set it on the thread where the answers
// are handled.
void NQDataModelEngine::setErrorLogWriter(ErrorLogWriter writer) {
    errorLogWriter() = std::move(writer);
}

// Separate from the observer by module: both can be set, and then both are called for an answer.
void NQDataModelEngine::setAnswerObserverForTesting(Handler observer) {
    answerObserver() = std::move(observer);
}

void NQDataModelEngineTesting::setModuleAnswerObserver(std::function<void(int urlModule)> observer) {
    moduleAnswerObserver() = std::move(observer);
}
