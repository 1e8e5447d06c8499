#pragma once

// What a play process tells its delegate (the player screen), always on the main thread. Every callback is
// optional: the defaults do what "not implemented" means (nothing; NO; no answer).

#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <vector>

class MovieDetailModel;
class VideoListModel;
class VideoModel;
namespace ui {
class View;
}

class NQPlayProcessDelegate {
public:
    virtual ~NQPlayProcessDelegate() = default;

    // The process knows enough to lay out the screen.
    virtual void NQPlayProcessUpdateUIDisplay() {}
    virtual void NQPlayProcessMovieDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& /*detail*/) {}
    // page is 0-based; showStyle 0, 1 or 2 (2: no episode navigation).
    virtual void
    NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(const std::shared_ptr<VideoListModel>& /*list*/,
                                                                 int /*page*/, int /*totalNum*/, int /*showStyle*/) {}
    virtual void NQPlayProcessVideoDataPrepared(const std::shared_ptr<VideoModel>& /*video*/) {}
    virtual void NQPlayProcessSingleVideoDetailDataPrepared(const std::shared_ptr<MovieDetailModel>& /*detail*/) {}
    // The playable code rates and the one chosen.
    virtual void NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(const std::vector<int>& /*codeRates*/,
                                                                    int /*current*/) {}
    // Asked before an ad is requested; no answer means NO.
    virtual std::optional<bool> NQPlayProcessAdvertiseSupported() { return std::nullopt; }
    // Asked for the play statistics, in seconds; no answer means unknown.
    virtual std::optional<double> NQPlayProcessVideoDuration() { return std::nullopt; }
    virtual void NQPlayProcessFrontAdviewPreparedWithPinFlag(const std::shared_ptr<ui::View>& /*adView*/,
                                                             bool /*pinned*/) {}
    // A separate front ad ended: YES = the delegate goes on by itself; NO (or no answer) = the process hands
    // over the final address.
    virtual std::optional<bool> NQPlayProcessFrontAdviewFinishedWithPinFlag(bool /*pinned*/) { return std::nullopt; }
    // A pause ad arrived: YES = open it.
    virtual std::optional<bool> NQPlayProcessPauseAdviewPrepared(const std::shared_ptr<ui::View>& /*adView*/) {
        return std::nullopt;
    }
    virtual void NQPlayProcessPauseAdviewFinished() {}
    // The final address is ready. `url` is what to play (the merged address or the plain one), `movieUrl` the
    // plain stream; offset and the merged-ad lengths in seconds. Answer true when handled; the default (false)
    // means the delegate does not take the address, which the process reports as failure 13.
    virtual bool
    NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
        const ns::URL& /*url*/, const std::optional<ns::URL>& /*movieUrl*/, int /*offset*/, int /*pinAdDuration*/,
        int /*pinAdDurationExceptBrand*/, int /*trialState*/, int /*voucherCount*/, int /*mediaPlayerType*/,
        bool /*isPlayLocalFile*/) {
        return false;
    }
    // Failure codes: see NQPlayProcess.
    virtual void NQPlayProcessPlayFailedWithCode(int /*code*/) {}
    virtual void NQPlayProcessShareToWithVideoModel(int /*shareType*/, const std::shared_ptr<VideoModel>& /*video*/) {}
    virtual void NQPlayProcessShareProcessFinished() {}
};
