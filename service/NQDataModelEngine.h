#pragma once
// The one road from features to the service API. A request names a URL module and its dynamic values; the
// engine sends it on the module's shared client and calls one callback chosen by the answer envelope's status:
// completion (1), empty (2), error (3 and unknown), not changed (4), token expired (5). The full request also
// answers at once from the response cache (a stored status-1 answer), calls nothing when the fresh body equals
// the one delivered from the cache, stores changed status-1 answers, answers from the cache only while offline,
// and writes empty, expired and failed answers to the error log. The engine keeps no state of its own.
//
// Threads: the main thread. Every callback runs on the main thread; the cached completion runs synchronously
// inside the call, before anything is sent.
#include "platform/foundation/Value.h"
#include "platform/network/Error.h"
#include "service/NQJSONModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class NQDataModelEngine {
public:
    using DynamicValues = std::vector<std::string>;
    using AnswerHandler = std::function<void(const ns::Value& answer)>;
    using BodyHandler = std::function<void(const ns::Value& body, const OptionalText& markid)>;
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const std::optional<net::Error>& error)>;
    using ErrorLogWriter = std::function<void(const std::string& entry)>;

    // Response cache.
    static bool writeToFileAndUrlPath(const ns::Value& answer, const std::string& url);
    static bool isLocalDataExisted(const std::string& url);
    static std::optional<ns::Value> getLocalData(const std::string& url);
    static std::optional<ns::Value> getLocalDataBody(const std::string& url);
    static bool isDataCachedAndDynamicValues(int urlModule, const DynamicValues& values);

    // Plain request: completion gets the JSON object (map or list). A GET sends no parameters; a GET transfer
    // failure hands the layer's error on, every other failure gives none.
    static void refreshTaskWithUrlModule(int urlModule, const DynamicValues& values, const std::string& httpMethod,
                                         const ns::Value& parameters, AnswerHandler completion, ErrorHandler error);
    // Full request, dispatched by status, with the response cache when `needCache`.
    static void refreshTaskWithUrlModule(int urlModule, const DynamicValues& values, bool needCache,
                                         const std::string& httpMethod, const ns::Value& parameters,
                                         BodyHandler completion, Handler nochange, Handler empty, Handler tokenExpired,
                                         ErrorHandler error);
    // The full request with the cache on, "GET", no parameters and no token-expired callback.
    static void refreshTaskWithUrlModule(int urlModule, const DynamicValues& values, BodyHandler completion,
                                         Handler nochange, Handler empty, ErrorHandler error);
    // A GET of an absolute URL whose answer body parses as a JSON object.
    static void requestWithUrl(const std::string& url, AnswerHandler completion, ErrorHandler error);

    // Sends one statistics record: types 6 to 12 to the data-collection root, the others to its "/m/" client, the
    // path being the type's flag followed by the record. A blank record or an unknown type fails with none.
    static void sendStatisticsWithUrlPath(int type, const std::string& record, Handler completion, ErrorHandler error);

    // Asks the merge service for one stream address playing the ads around the video: a POST of "ahl" and "atl"
    // (the ad URLs, each with "&tss=ios", joined by "|"; a non-list gives the empty text) and "vl" (the stream).
    static void playUrlMergeWithAhlAndVlAndAts(const ns::Value& frontAds, const std::string& streamUrl,
                                               const ns::Value& tailAds, AnswerHandler completion, ErrorHandler error);

    // Cancelled requests reach their error callback with the layer's error.
    static void cancelAllHttpOperationWithUrlModule(int urlModule);
    static void cancelAllHttpOperationWithUrlModuleAndDynamicValues(int urlModule, const DynamicValues& values);
    static void cancelPlayUrlMergeOperation();

    // Where the entries of failed answers go ("url:<full URL> errorDict:<answer JSON>"). The statistics centre's
    // error log is above this layer: the app installs it at launch (tests may install their own); with none
    // installed the entries are dropped. Main thread.
    static void setErrorLogWriter(ErrorLogWriter writer);
    // The flag that starts a statistics record's request path ("l?", "p?", ...); "" for an unknown type.
    static std::string urlFlagForStatisticsType(int type);
    // Tests only: called on the main thread after a full request has handled its fresh answer or transfer
    // failure, so a test can tell that nothing was called.
    static void setAnswerObserverForTesting(Handler observer);
};
