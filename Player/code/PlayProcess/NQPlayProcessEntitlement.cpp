// The local copy of a finished download, the play right of the album, trial states and vouchers.

#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/Membership/Models/MoviePayDetail.h"
#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"

#include <filesystem>

using namespace playprocess;

// Settles whether and how a video may be played before its stream is requested. checkLocalCopy
// goes straight to onUrlPrepared when a finished download has its file, and otherwise moves the
// run to kStatePlaysOnline. For online play, checkMovieAvailable asks the user center, and
// updateMovieAvailableWithVoucherCount goes on, fails or has the album's pay terms fetched; those
// terms set playTrialState_ and voucherCount_ and lead back into the same method. Answers in this
// chain are dropped when the run has changed. useVoucher stands apart and reports through its
// block alone.
void NQPlayProcess::checkLocalCopy() {
    const auto& lookup = downloadedVideoLookup();
    const OptionalText vid = playingInfo_->video() ? playingInfo_->video()->id() : OptionalText();
    std::optional<DownloadedVideo> record = lookup && !isBlank(vid) ? lookup(*vid) : std::nullopt;
    if (record && record->downloadStatus == 4) {
        const std::string path = FileManager::appMovieFullFilePath(record->localeFilePath);
        std::error_code ec;
        // A record alone is not enough, since the file may have been deleted. With ec the test
        // answers false instead of throwing when the path is missing or cannot be read.
        if (!isBlankString(record->localeFilePath) && std::filesystem::is_regular_file(path, ec)) {
            playingInfo_->setOriginalUrl(path);
            playingInfo_->setVideoCodeType(record->videoCode);
            if (record->video) {
                playingInfo_->setVideo(record->video);
            }
            // Read again after the swap, so the delegate gets the record's video where there is
            // one.
            auto video = playingInfo_->video();
            // The file has one fixed code rate, so the list offered holds just that: for rate 2
            // the delegate gets {2} with 2 as the current one.
            const int code = record->videoCode;
            sendToDelegate([&](NQPlayProcessDelegate& d) {
                d.NQPlayProcessVideoDataPrepared(video);
                d.NQPlayProcessVideoCodeListPreparedAndCurrVideoCode({code}, code);
                d.NQPlayProcessUpdateUIDisplay();
            });
            onUrlPrepared(true);
            return;
        }
    }
    updateState(kStatePlaysOnline);
}

void NQPlayProcess::checkMovieAvailable() {
    if (!networkUsable()) {
        playFailedWithCode(kFailureNoNetwork);
        return;
    }
    if (isBlank(pid_)) {
        playFailedWithCode(kFailureNoRecord);
        return;
    }
    const double startTime = now();
    auto isCurrent = currentRunTest();
    // The check cannot be cancelled: an answer of an earlier run is dropped here.
    NQUserCenterEngine::userCenterEngine()->checkMovieAvailableWithFinishBlock(
        *pid_, ns::guard(this, [this, isCurrent, startTime](int availability, int vouchers) {
            if (!isCurrent()) {
                return;
            }
            // Measured before the next step, which may start another request with a start time of
            // its own.
            getCanPayTime_ = now() - startTime;
            updateMovieAvailableWithVoucherCount(availability, vouchers);
        }));
}

// 0 plays on, 1 and 2 depend on the pay terms, and other values end the run. onMovieAvailable and
// onMovieNotAvailable come back in with 0 and 3; coming back with 1 or 2 would request the terms
// again without end. The voucher count matters only for 1 and 2.
void NQPlayProcess::updateMovieAvailableWithVoucherCount(int availability, int vouchers) {
    if (availability == 0) {
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessUpdateUIDisplay(); });
        onPreliminaryDataPrepared();
    } else if (availability == 1 || availability == 2) {
        requestAlbumPayInfo(availability, vouchers);
    } else {
        playFailedWithCode(kFailureNotPlayable);
    }
}

void NQPlayProcess::requestAlbumPayInfo(int availability, int vouchers) {
    if (!networkUsable()) {
        playFailedWithCode(kFailureNoNetwork);
        return;
    }
    auto video = playingInfo_->video();
    std::string albumId = video ? video->pid().value_or(std::string()) : std::string();
    // The video's own album id wins; the movie detail is asked only when that is blank.
    if (isBlankString(albumId) && movieDetail_) {
        albumId = movieDetail_->getAlbumId();
    }
    if (isBlankString(albumId)) {
        playFailedWithCode(kFailureNoRecord);
        return;
    }
    const double startTime = now();
    auto isCurrent = currentRunTest();
    auto failed = ns::guard(this, [this, isCurrent] {
        if (isCurrent()) {
            playFailedWithCode(kFailureRequest);
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kAlbumPay, {albumId}, false, "GET", ns::Value(),
        ns::guard(this,
                  [this, isCurrent, startTime, availability, vouchers](const ns::Value& body, const OptionalText&) {
                      if (!isCurrent()) {
                          return;
                      }
                      getAlbumPayInfoTime_ = now() - startTime;
                      const MoviePayDetail terms(body);
                      // Monthly terms are tested first, so an album with both kinds counts as
                      // monthly. Availability 1 gives state 1 and availability 2 gives state 3.
                      if (terms.isPayForMonth()) {
                          playTrialWithStateAndVoucherCount(availability == 2 ? 3 : 1, -1);
                      } else if (terms.isPayForSingle()) {
                          // For single payment, availability 1 gives state 2 and availability 2
                          // gives state 4, both with count -1, meaning that no voucher count
                          // applies. Availability 2 for a VIP user depends on vouchers instead:
                          // three left give state 5 with count 3, none give state 6 with count 0.
                          if (availability == 2 && SettingManager::isVipUser()) {
                              if (vouchers > 0) {
                                  playTrialWithStateAndVoucherCount(5, vouchers);
                              } else {
                                  playTrialWithStateAndVoucherCount(6, 0);
                              }
                          } else {
                              playTrialWithStateAndVoucherCount(availability == 2 ? 4 : 2, -1);
                          }
                      } else {
                          // Terms of neither kind end as kFailureNotPlayable.
                          onMovieNotAvailable();
                      }
                  }),
        failed, failed, failed, ns::guard(this, [this, isCurrent](const std::optional<net::Error>& error) {
            if (isCurrent() && !wasCancelled(error)) {
                playFailedWithCode(kFailureRequest);
            }
        }));
}

// Both fields are set before onMovieAvailable, because that call updates the display and continues
// the run at once.
void NQPlayProcess::playTrialWithStateAndVoucherCount(int state, int count) {
    playTrialState_ = state;
    voucherCount_ = count;
    onMovieAvailable();
}

void NQPlayProcess::onMovieAvailable() {
    // The -1 is not stored: the branch for 0 ignores it, so voucherCount_ keeps what
    // playTrialWithStateAndVoucherCount has just set.
    updateMovieAvailableWithVoucherCount(0, -1);
}

void NQPlayProcess::onMovieNotAvailable() {
    updateMovieAvailableWithVoucherCount(3, -1);
}

// The block gets true only when the service answers with code "0". A missing album or user id
// gives false before this method returns, without a request. An empty block is allowed.
void NQPlayProcess::useVoucher(const std::function<void(bool)>& block) {
    const std::string albumId = movieDetail_ ? movieDetail_->getAlbumId() : std::string();
    const std::string userId = SettingManager::alreadyLoginUserID();
    if (isBlankString(albumId) || isBlankString(userId)) {
        if (block) {
            block(false);
        }
        return;
    }
    // The service checks this signature of a word it shares with the client (configuration, never logged).
    const std::string sign = md5(ServiceConfiguration::shared()->salt("voucher") + userId + albumId);
    // movieDetail_ cannot be null here: without it the album id is blank and the method has
    // already returned.
    const ns::Value fields = ns::Value::dictionaryOf({{"userid", userId},
                                                      {"pid", albumId},
                                                      {"name", movieDetail_->nameCn().value_or(std::string())},
                                                      {"sign", sign}});
    // The handlers hold only the block and do not touch this object, so the result is delivered
    // even after the run has changed.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kVoucher, {}, "POST", fields,
        [block](const ns::Value& answer) {
            if (block) {
                block(textOf(answer.value("code")) == "0");
            }
        },
        [block](const std::optional<net::Error>&) {
            if (block) {
                block(false);
            }
        });
}
