#pragma once

// The one way the host asks the ad platform for the ads of a slot: refuses pre-roll, cue-point and pause requests
// for members and hosts without ads, sends the request, parses the answer and calls exactly one of its two
// blocks, reporting every outcome with its reason to the ad statistics.
//
// Threads: getAdData on the main thread. A refusal calls the error block at once on the caller's thread; every
// other outcome arrives on the request's own queue, never the main thread (the host moves to it itself).

#include "advertising/VHMAdDataParser.h"

#include <cstdint>
#include <functional>

// Why a request gave no ads, as the statistics report it.
enum VHMAdErrorReason : int {
    VHMAdReasonMember = 0,
    VHMAdReasonDisabled = 1,
    VHMAdReasonRequestFailed = 2, // failed, empty, not status 200, or could not be built
    VHMAdReasonUnparsable = 3,
    VHMAdReasonTimedOut = 4,
};

class VHMAdDataService {
public:
    using Completion = std::function<void(const VHMAdItems& items)>;
    using ErrorHandler = std::function<void()>;

    // Where the outcomes go: the ad statistics' data records unless set otherwise.
    struct StatSink {
        std::function<void(const VHMAdItems&, const VHMAdReqParams&)> gotData;
        std::function<void(const VHMAdReqParams&, int reason)> dataError;
    };
    static void setStatSink(StatSink sink);
    static StatSink defaultStatSink();

    void getAdData(const VHMAdReqParams& params, Completion completion, ErrorHandler errorHandler);

    void sendGotAdStat(const VHMAdItems& items, const VHMAdReqParams& params) const;
    void sendAdErrorStat(const VHMAdReqParams& params, int reason) const;

    // An answer holds a few ads in a few kilobytes; a longer one is refused before it is read, as a failed request.
    static constexpr std::int64_t kAnswerLimitBytes = 256 * 1024;

    double timeout = 10; // seconds
};
