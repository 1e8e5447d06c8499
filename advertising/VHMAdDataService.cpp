/*
 * Carries one ad request from the caller's parameters to an outcome and reports that outcome
 * through a replaceable pair of statistics callbacks. getAdData first tries the refusals that need
 * no network, then builds the URL, sends it and sorts the answer through a chain of checks in
 * which the first match ends the request. On each path the host's block runs before the matching
 * report. The callbacks are shared by the whole process and guarded by a mutex, while the timeout
 * belongs to each service object.
 */
#include "advertising/VHMAdDataService.h"

#include "advertising/VHMAdStatistics.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/network/ServerWarnings.h"
#include "platform/network/URLConnection.h"

#include <mutex>

namespace {

std::mutex sinkMutex;
// Hands out a reference to the one shared sink, so the caller must hold sinkMutex for as long as
// it uses it.
VHMAdDataService::StatSink& statSink() { // sinkMutex
    static VHMAdDataService::StatSink sink = VHMAdDataService::defaultStatSink();
    return sink;
}

// Copies the sink under the lock and releases the lock before a callback runs. A callback may
// therefore call setStatSink without a deadlock, and a swap does not disturb a report already
// under way.
VHMAdDataService::StatSink currentSink() {
    std::lock_guard lock(sinkMutex);
    return statSink();
}

// Splash, focus, banner and the "other" type are not refusable: they go to the network even for a
// member.
bool refusable(int azType) {
    return azType == VHMAdSlotPause || azType == VHMAdSlotCuePoint || azType == VHMAdSlotPreRoll;
}

} // namespace

VHMAdDataService::StatSink VHMAdDataService::defaultStatSink() {
    return {VHMAdDataStatManager::onGotData, VHMAdDataStatManager::onDataError};
}

void VHMAdDataService::setStatSink(StatSink sink) {
    std::lock_guard lock(sinkMutex);
    statSink() = std::move(sink);
}

void VHMAdDataService::sendGotAdStat(const VHMAdItems& items, const VHMAdReqParams& params) const {
    if (const auto sink = currentSink(); sink.gotData) {
        sink.gotData(items, params);
    }
}

void VHMAdDataService::sendAdErrorStat(const VHMAdReqParams& params, int reason) const {
    if (const auto sink = currentSink(); sink.dataError) {
        sink.dataError(params, reason);
    }
}

void VHMAdDataService::getAdData(const VHMAdReqParams& asked, Completion completion, ErrorHandler errorHandler) {
    VHMAdReqParams params = asked;
    if (params.clientInfo) {
        params.filmTime = params.clientInfo->filmTime();
    }
    // The switches are process-wide and choose the server, so they must be set before
    // generateReqURL reads the base address.
    VHMDebugManager::setIsDebug(params.isShowDebugInfo, params.isUseAdTestingServer);
    const auto fail = [this, &params, &errorHandler](const char* why, int reason) {
        VHMDebugManager::showZotErrorInfo(why);
        if (errorHandler) {
            errorHandler();
        }
        sendAdErrorStat(params, reason);
    };
    // Tested before membership, so a member whose ads are also disabled is recorded with reason 1,
    // not 0.
    if (refusable(params.azType) && params.clientInfo && params.clientInfo->isDisableAd) {
        fail("禁用了广告", VHMAdReasonDisabled);
        return;
    }
    if (refusable(params.azType) && params.clientInfo && params.clientInfo->isVIP) {
        fail("VIP不出广告", VHMAdReasonMember);
        return;
    }
    // Both refusals need a client to look at, so a request without one falls through to here
    // whatever its slot.
    if (!params.clientInfo) {
        fail("组装URL出错 no client", VHMAdReasonRequestFailed);
        return;
    }
    const VHMZotReqURLDef def = VHMAdDataUtil::generateReqURL(params);
    const net::URLRequest request(def.url, net::URLRequest::ReloadIgnoringLocalCacheData, timeout);
    // The screen is read here, on the main thread; the answer is parsed on the request's queue.
    const VHMScreenPixels screen = VHMScreenPixels::ofMainScreen();
    // The outcome needs nothing of this service: a copy of it reports, so the host may let go of it meanwhile.
    const VHMAdDataService reporter = *this;
    net::URLConnection::sendAsynchronous(
        request, std::make_shared<ns::OperationQueue>(),
        [params, zot = def.zot, url = def.url, screen, reporter, completion = std::move(completion),
         errorHandler = std::move(errorHandler)](const std::optional<net::HTTPURLResponse>& response,
                                                 const std::string& data,
                                                 const std::optional<net::Error>& error) mutable {
            const auto failWith = [&](const std::string& why, int reason) {
                VHMDebugManager::showZotErrorInfo(why);
                if (errorHandler) {
                    errorHandler();
                }
                reporter.sendAdErrorStat(params, reason);
            };
            // A transport error first: a time-out has a reason of its own, and no answer has no status.
            if (error) {
                failWith("加载错误" + error->description(),
                         error->code == net::ErrorTimedOut ? VHMAdReasonTimedOut : VHMAdReasonRequestFailed);
                return;
            }
            if (!response || response->statusCode() != 200) {
                if (response) { // told once, as for every server the app needs
                    net::Error answered =
                        net::Error::make(net::ErrorBadServerResponse, "an error status", response->statusCode());
                    answered.failingURL = url;
                    net::warnFailedRequest(answered);
                }
                failWith("status " + std::to_string(response ? response->statusCode() : 0), VHMAdReasonRequestFailed);
                return;
            }
            // For the host an empty body means no ads, so it gets the completion block with no
            // items; the statistics still count it as a failed request, reason 2.
            if (data.empty()) {
                VHMDebugManager::showZotErrorInfo("没有数据.不需要播放广告");
                if (completion) {
                    completion({});
                }
                reporter.sendAdErrorStat(params, VHMAdReasonRequestFailed);
                return;
            }
            const VHMAdParseResult result = VHMAdDataParser(screen).parseAdData(data, params, zot);
            // An answer that parses but holds no ads passes this check: the completion block gets
            // an empty list and the outcome is reported as data received.
            if (!result.ok()) {
                failWith("解析数据出错 " + result.error, VHMAdReasonUnparsable);
                return;
            }
            if (completion) {
                completion(result.items);
            }
            reporter.sendGotAdStat(result.items, params);
        },
        kAnswerLimitBytes);
}
