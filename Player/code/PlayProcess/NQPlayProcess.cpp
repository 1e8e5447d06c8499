// The play process's lifecycle, its stage machine and the routing from a start to the hand-over of the final
// address. The stages themselves live in the concern files beside this one (NQPlayProcess*.cpp).

#include "Player/code/PlayProcess/NQPlayProcess.h"

#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/FileManager/FileManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQUrlParser.h"
#include "service/URLModule.h"
#include "service/VideoFileModel.h"

using namespace playprocess;

namespace playprocess {

// Kept in a function-local static, which is built on first use, so a lookup can be installed
// during start-up whatever the order of static initialization. Returning a reference lets the
// setter replace the one value that every process reads.
NQPlayProcess::DownloadedVideoLookup& downloadedVideoLookup() {
    static NQPlayProcess::DownloadedVideoLookup lookup;
    return lookup;
}

std::function<int()>& initialPlayerStyleLookup() {
    static std::function<int()> lookup;
    return lookup;
}

} // namespace playprocess

namespace {

std::function<bool(const std::string&)>& systemPlayerSupportTest() {
    static std::function<bool(const std::string&)> test;
    return test;
}

// The stages as --verbose names them.
const char* stageName(NQPlayProcess::Action action) {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // an Action added without a name; a value outside the enum falls through to "?".
    switch (action) {
    case NQPlayProcess::kActionRoute:
        return "route by source";
    case NQPlayProcess::kActionDetail:
        return "video and album detail";
    case NQPlayProcess::kActionStartPosition:
        return "start position";
    case NQPlayProcess::kActionLocalCopy:
        return "local copy";
    case NQPlayProcess::kActionEntitlement:
        return "entitlement";
    case NQPlayProcess::kActionEpisodePage:
        return "episode page";
    case NQPlayProcess::kActionStreamFile:
        return "stream files";
    case NQPlayProcess::kActionDispatch:
        return "dispatch";
    case NQPlayProcess::kActionHandOver:
        return "hand-over";
    case NQPlayProcess::kActionLiveExpiry:
        return "live expiry";
    }
    return "?";
}

} // namespace

// Installs for the whole program and not for one process: a later call replaces the earlier
// lookup, and an empty function makes resetWithDownloadedVid treat the video as having no record.
void NQPlayProcess::setDownloadedVideoLookup(DownloadedVideoLookup lookup) {
    downloadedVideoLookup() = std::move(lookup);
}

void NQPlayProcess::setSystemPlayerSupportTest(std::function<bool(const std::string&)> test) {
    systemPlayerSupportTest() = std::move(test);
}

void NQPlayProcess::setInitialPlayerStyleLookup(std::function<int()> lookup) {
    initialPlayerStyleLookup() = std::move(lookup);
}

NQPlayProcess::NQPlayProcess()
    : playingInfo_(std::make_shared<NQPlayingInfo>()), urlParser_(std::make_shared<NQUrlParser>()) {
    playingInfo_->reset();
}

NQPlayProcess::~NQPlayProcess() {
    // The weak references held by pending answers have already expired here, so what remains is to
    // take this object's address out of the notification center and cancel its requests.
    stop();
}

// Lifecycle and requests

void NQPlayProcess::setPlayFlag(PlayFlag flag, bool on) {
    // The operators promote to int, hence the casts back to eight bits. Clearing
    // kIsNeedPlayFromHistory (8) from 9 gives 9 & ~8 = 1, so kIsNeedPlayAdvertise stays set.
    playFlag_ = on ? static_cast<std::uint8_t>(playFlag_ | flag) : static_cast<std::uint8_t>(playFlag_ & ~flag);
}

// Clears what belongs to one play but leaves pid_, the album detail, the loaded episode page,
// kIsNeedPlayAdvertise and kIsNeedPlayFromHistory alone. The resetWith... operations call this
// first and then fill the emptied record, so values set before the call are lost.
void NQPlayProcess::reset() {
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    offsetChosenInPlay_ = false;
    setPlayFlag(kIsPlayFromHistory, false);
    setPlayFlag(kIsPauseVia3G, false);
    setPlayFlag(kIsPauseVia3GShowed, false);
    // Assigned directly because updateState refuses to leave kStateFailed, and leaves
    // kStateHandedOver only for the end of a preview.
    playProcessState_ = kStateRestarted;
    videoFile_.reset();
    playingInfo_->reset();
    stop();
}

void NQPlayProcess::resetWithMovieTypeAndMovieIdAndVidAndOffset(int type, const std::string& movieId,
                                                                const std::string& vid, int offset) {
    // Checked before reset(), so a refused request keeps the record and pid_ as they were. The
    // process is then in kStateFailed, and start() returns at once until a valid reset follows.
    if (isBlankString(movieId) || (type != 1 && type != 3 && type != 4)) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    reset();
    playingInfo_->setOffset(offset);
    if (type == 1) {
        pid_ = movieId;
        if (!isBlankString(vid)) {
            playingInfo_->setVid(vid);
        }
    } else {
        playingInfo_->setVid(movieId);
    }
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnline);
    // A negative offset asks for the position from the history: -1 sets the flag, while 0 (the
    // beginning) and 90 clear it and are taken as given.
    setPlayFlag(kIsNeedPlayFromHistory, offset < 0);
}

void NQPlayProcess::resetWithLivingUrl(const std::string& url) {
    resetWithLivingAddress(url, NQPlayingInfo::kStatusLiving, false);
}

void NQPlayProcess::resetWithLivingUrlPlayStatus(const std::string& url, int playStatus) {
    resetWithLivingAddress(url, playStatus, true);
}

void NQPlayProcess::resetWithLivingAddress(const std::string& url, int playStatus, bool keepSigning) {
    if (isBlankString(url)) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    // The player screen put the stream code and time stamp into the record before a signed live play.
    OptionalText streamCode = playingInfo_->streamCode();
    // Both values are copied out first because reset() also resets the record they live in; they
    // go back only for the caller that passes keepSigning.
    OptionalText tm = playingInfo_->tm();
    reset();
    if (keepSigning) {
        playingInfo_->setStreamCode(std::move(streamCode));
        playingInfo_->setTm(std::move(tm));
    }
    playingInfo_->setDdUrl(url);
    // The routing of an unsigned live play builds the play address from originalUrl, so this field
    // has to be filled before start().
    playingInfo_->setOriginalUrl(url);
    playingInfo_->setPlayStatus(playStatus);
    setPlayFlag(kIsNeedPlayFromHistory, false);
}

void NQPlayProcess::resetWithiTunesFilePath(const std::string& path) {
    if (isBlankString(path)) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    reset();
    const auto& test = systemPlayerSupportTest();
    // The test for an installed function comes first because calling an empty std::function throws
    // std::bad_function_call.
    playingInfo_->setPlayStatus(test && test(path) ? NQPlayingInfo::kStatusImportedSystemPlayer
                                                   : NQPlayingInfo::kStatusImportedOwnEngine);
    playingInfo_->setDdUrl(path);
    playingInfo_->setOriginalUrl(path);
    setPlayFlag(kIsNeedPlayFromHistory, false);
}

void NQPlayProcess::resetWithDownloadedVid(const std::string& vid) {
    if (isBlankString(vid)) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    reset();
    const auto& lookup = downloadedVideoLookup();
    std::optional<DownloadedVideo> record = lookup ? lookup(vid) : std::nullopt;
    // Only a finished download can be played from its file; a waiting one (status 16), for
    // example, is refused. The reset has already happened by now, so after this failure the record
    // is empty and the earlier play is stopped.
    if (!record || record->downloadStatus != 4) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    playingInfo_->setOriginalUrl(FileManager::appMovieFullFilePath(record->localeFilePath));
    playingInfo_->setDdUrl(std::nullopt);
    if (!isBlank(record->albumId)) {
        pid_ = record->albumId;
    }
    // The file exists in this one code rate, which onPreliminaryDataPrepared later reports to the
    // delegate as the whole list of choices.
    playingInfo_->setVideoCodeType(record->videoCode);
    playingInfo_->setVid(record->video ? record->video->id() : OptionalText());
    playingInfo_->setVideo(record->video);
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusDownloaded);
    setPlayFlag(kIsNeedPlayFromHistory, true);
}

void NQPlayProcess::start() {
    if (playProcessState_ == kStateFailed) {
        return; // a failed process is reset or restarted first
    }
    // Ends the previous run before anything is set up. The stopped flag is cleared after this
    // call, not before: stop() sets it, and with the flag left on, the next stop() would skip its
    // cancelling.
    stop();
    setPlayFlag(kIsProcessStoped, false);
    // Dropped before the stage statistics begin, so that the records of this start get a new play
    // id and not the one of the previous play.
    dcPlayUUID_.reset();
    dcTimeStageUploadTimes_ = 0;
    startPlayStageStatistics();
    retryCountVideoFile_ = 0;
    playTrialState_ = 0;
    voucherCount_ = -1;
    // Times of steps that do not run in this play must not report an earlier play's values.
    getVideoListTime_ = 0;
    getVideoFileTime_ = 0;
    getFinalPlayUrlTime_ = 0;
    getCanPayTime_ = 0;
    getAlbumPayInfoTime_ = 0;
    getAdTime_ = 0;
    getAdPinTime_ = 0;
    dispatchReSigned_ = false;
    NQMoviePlayerManager::prepareForPlay(); // the player's engine is made while the address is resolved
    // Must stay last: the stages can run inline, and a live or imported source may reach the
    // hand-over before start() returns, so values reset after this line would overwrite results.
    performAction(kActionRoute);
}

void NQPlayProcess::stop() {
    ns::NotificationCenter::shared()->removeObserver(this);
    // Done even when the process is already stopped, because requests may have been sent since the
    // last stop. With run_ at 0, reset() makes it 1 and the following start() makes it 2; an
    // answer that carries 1 is then dropped.
    ++run_;
    // Guards the costlier part, so reset() followed by start() removes ads, cancels requests and
    // replaces the resolver once. A new process has the flag off, so its first stop() runs in
    // full.
    if (hasPlayFlag(kIsProcessStoped)) {
        return;
    }
    if (auto ads = NQAdvertiseManager::sharedManager()) {
        ads->removeAdWithType(1);
        ads->removeAdWithType(2);
    }
    cancelAllRequest();
    // The resolver's pending answers cannot be cancelled: a new resolver makes them answers of another one,
    // which the process ignores.
    urlParser_ = std::make_shared<NQUrlParser>();
    lastDispatchUrl_.clear();
    setPlayFlag(kIsProcessStoped, true);
}

void NQPlayProcess::cancelAllRequest() {
    // The modules are those of the process's own stages. The cancel call is given a module and no
    // process, so a stage that uses a further module needs that module added here.
    for (int module : {URLModule::kVideoDetail, URLModule::kAlbumVideoList, URLModule::kVoucher, URLModule::kAlbumPay,
                       URLModule::kLiveExpiry, URLModule::kStreamFile}) {
        NQDataModelEngine::cancelAllHttpOperationWithUrlModule(module);
    }
    NQDataModelEngine::cancelPlayUrlMergeOperation();
}

std::function<bool()> NQPlayProcess::currentRunTest() const {
    const auto weak = ns::weakSelf(this);
    // The number is captured by value at the time of sending and compared when the answer arrives.
    // The weak reference keeps a pending request from prolonging the process's life; a process
    // that is gone makes the test answer NO.
    const std::uint64_t run = run_;
    // Only stop() ends a run: a request sent after it (the next episode's page once the player was released)
    // still belongs to the run that sent it.
    return [weak, run] {
        auto self = weak.lock();
        return self && self->run_ == run;
    };
}

void NQPlayProcess::sendToDelegate(const std::function<void(NQPlayProcessDelegate&)>& call) {
    // The locked pointer keeps the delegate alive for the length of the call. With no delegate the
    // call is silently skipped, so a caller that needs an answer must preset one, as the hand-over
    // does with its taken value.
    if (auto delegate = delegate_.lock()) {
        call(*delegate);
    }
}

// Stage machinery

void NQPlayProcess::updateState(State state) {
    // The delegate is told before the state checks below, so it gets late details and pages even
    // when the state may no longer change. During these calls playProcessState() still gives the
    // old state. The local copies keep the objects alive if the delegate causes them to be
    // replaced.
    if (state == kStateDetailKnown) {
        auto detail = movieDetail_;
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessMovieDetailDataPrepared(detail); });
    } else if (state == kStatePageLoaded) {
        auto list = videoList_;
        const int style = movieDetail_ ? movieDetail_->getMovieShowStyle() : 0;
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            d.NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(list, currPage_, totalCount_, style);
        });
    }
    // After the hand-over only the end of a running preview may change the state. A page that
    // arrives for a download already playing asks for kStatePageLoaded (5), but the state stays at
    // 13.
    if (playProcessState_ == kStateHandedOver && !(state == kStatePreviewEnded && playTrialState_ != 0)) {
        return;
    }
    // A failed process stays failed until it is reset or restarted (which set the state directly): a detail or
    // page that arrives after the failure only refreshes the screen.
    if (playProcessState_ == kStateFailed) {
        return;
    }
    playProcessState_ = state;
}

void NQPlayProcess::performAction(Action action) {
    // The level is tested first so that the text is not put together when debug output is off.
    if (ns::log::enabled(ns::log::Level::Debug)) {
        ns::log::debug(std::string("play: ") + stageName(action) + " (album " + pid_.value_or("-") + ", video " +
                       playingInfo_->vid().value_or("-") + ")");
    }
    switch (action) {
    case kActionRoute:
        onProcessStart();
        break;
    case kActionDetail:
        requestVideoDetailWithFinishBlock(ns::guard(this, [this] { onVideoDetailPrepared(); }));
        break;
    case kActionStartPosition:
        preparePlayStartPositonWithFinishBlock(ns::guard(this, [this] { onStartPositionPrepared(); }));
        break;
    case kActionLocalCopy:
        checkLocalCopy();
        break;
    case kActionEntitlement:
        checkMovieAvailable();
        break;
    case kActionEpisodePage:
        requestEpisodePage();
        break;
    case kActionStreamFile:
        // The record closes the running stage and starts the next one, so it has to precede the
        // request for the request's time to be counted in its own stage.
        addPlayStatisticsAndErrorAndRetryCount(0, 0, 0);
        requestVideoFile();
        break;
    case kActionDispatch:
        prepareParseUrl();
        break;
    case kActionHandOver:
        // Runs inline when the caller is the main thread; from another thread it waits for the main thread.
        ns::dispatchSyncMain([this] { playProcessFinishAction(); });
        break;
    case kActionLiveExpiry:
        requestSeverTm();
        break;
    }
}

void NQPlayProcess::playFailedWithCode(Failure code) {
    // Only the general request failure is translated: offline, code 1 becomes 5, so the screen can
    // name the cause. The more specific codes are reported as given.
    if (code == kFailureRequest && !networkUsable()) {
        code = kFailureNoNetwork;
    }
    // The code decides what happens to the state: 6 only sets the pause flag, 9 moves to
    // kStatePreviewEnded, 10 and 11 change nothing, and the others end in kStateFailed, even after
    // a hand-over. The assignments bypass updateState, which would refuse some of these changes.
    if (code == kFailureCellularPause) {
        setPlayFlag(kIsPauseVia3G, true);
    } else if (code == kFailurePreviewEnded) {
        playProcessState_ = kStatePreviewEnded;
    } else if (code != kFailurePreviewEnding && code != kFailurePreviewRunning) {
        playProcessState_ = kStateFailed;
    }
    ns::log::debug("play: failure " + std::to_string(static_cast<int>(code)));
    // Reported after the state is set, so a delegate that restarts the process from inside this
    // call does not have its new state overwritten by the failure.
    reportFailure(code, code);
}

void NQPlayProcess::reportFailure(Failure code, Failure statisticsCode) {
    sendToDelegate([code](NQPlayProcessDelegate& d) { d.NQPlayProcessPlayFailedWithCode(static_cast<int>(code)); });
    addPlayFailedStatistics(statisticsCode);
}

bool NQPlayProcess::isPlayOnline() const {
    return !isLocalStatus(playingInfo_->playStatus());
}

// Routing and hand-over

void NQPlayProcess::onProcessStart() {
    switch (playingInfo_->playStatus()) {
    case NQPlayingInfo::kStatusDownloaded: {
        auto video = playingInfo_->video();
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            d.NQPlayProcessVideoDataPrepared(video);
            d.NQPlayProcessUpdateUIDisplay();
        });
        // The hand-over passes the record's offset to the player, so a download waits for its
        // start position before it goes on. Its video is already in the record and can be shown
        // without a request.
        preparePlayStartPositonWithFinishBlock(ns::guard(this, [this] {
            updateState(kStateStartPositionKnown);
            onPreliminaryDataPrepared();
        }));
        break;
    }
    case NQPlayingInfo::kStatusLiving:
    case NQPlayingInfo::kStatusImportedOwnEngine:
    case NQPlayingInfo::kStatusImportedSystemPlayer:
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessUpdateUIDisplay(); });
        onPreliminaryDataPrepared();
        break;
    case NQPlayingInfo::kStatusLivingSigned:
        performAction(kActionLiveExpiry);
        break;
    default:
        performAction(kActionDetail);
        break;
    }
}

void NQPlayProcess::onPreliminaryDataPrepared() {
    // Local sources skip this test and can play offline.
    if (isPlayOnline() && !networkUsable()) {
        playFailedWithCode(kFailureNoNetwork);
        return;
    }
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer) {
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        performAction(kActionHandOver);
    } else if (status == NQPlayingInfo::kStatusLiving) {
        playingInfo_->setPlayUrl(webURLOf(playingInfo_->originalUrl()));
        performAction(kActionHandOver);
    } else if (status == NQPlayingInfo::kStatusDownloaded) {
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        // Handed over before the detail is requested, so a file starts without waiting for the
        // network. The detail that follows can refresh the screen but cannot change the state,
        // which is by then handed over or failed.
        performAction(kActionHandOver);
        const int code = playingInfo_->videoCodeType();
        sendToDelegate(
            [code](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoCodeListPreparedAndCurrVideoCode({code}, code); });
        performAction(kActionDetail); // the album detail and episodes, for the screen
    } else if (isBlank(playingInfo_->originalUrl())) {
        // A stream-file list is still present after a code-rate switch, which then goes straight
        // to the dispatch. reset() drops the list, so a newly requested video asks for its own.
        performAction(videoFile_ ? kActionDispatch : kActionStreamFile);
    } else {
        onUrlPrepared(false);
    }
}

void NQPlayProcess::onUrlPrepared(bool localCopy) {
    if (localCopy) {
        // Set before the hand-over, which derives its local-file answer from this status. This
        // branch needs no network and asks for no front ad.
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusLocalCopy);
        setPlayFlag(kIsNeedPlayAdvertise, false);
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        updateState(kStateAddressKnown);
        performAction(kActionHandOver);
        return;
    }
    // Tested again because the requests since the first test take time and the connection may have
    // been lost meanwhile.
    if (!networkUsable()) {
        playFailedWithCode(kFailureNoNetwork);
        return;
    }
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnlineResolved);
    playingInfo_->setPlayUrl(webURLOf(playingInfo_->originalUrl()));
    updateState(kStateAddressKnown);
    // When this answers YES, the hand-over has to wait for the ad's load or end; performing it
    // here as well would hand the address over twice.
    if (!prepareAdFront()) {
        performAction(kActionHandOver);
    }
}

void NQPlayProcess::playProcessFinishAction() {
    addPlayStatisticsAndErrorAndRetryCount(2, 0, 0);
    if (!playingInfo_->playUrl() || !delegate_.lock()) {
        playFailedWithCode(kFailureNothingToHandOver);
        return;
    }
    getFinalPlayUrl([this](const std::optional<ns::URL>& url, int pinDuration, int pinDurationExceptBrand) {
        if (!url) {
            playFailedWithCode(kFailureRequest);
            return;
        }
        // Set before the delegate is called, so the delegate already sees kStateHandedOver while
        // it prepares the player. If it refuses the address, the failure below replaces this
        // state.
        updateState(kStateHandedOver);
        const bool localFile = isLocalStatus(playingInfo_->playStatus());
        // Stays NO when the delegate disappeared while the final address was being made, so that
        // case ends as a failure just like a refusal.
        bool taken = false;
        // Two addresses are passed: the final one to open, which may have an ad merged in front,
        // and the plain address of the movie itself.
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            taken =
                d.NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *url, playingInfo_->playUrl(), playingInfo_->offset(), pinDuration, pinDurationExceptBrand,
                    playTrialState_, voucherCount_, playingInfo_->getPlayerType(), localFile);
        });
        if (!taken) {
            playFailedWithCode(kFailureNothingToHandOver);
            return;
        }
        // Reached only when the delegate took the address, so the refresh of the video record
        // neither delays the start of playback nor runs for a play that failed.
        requestAsyncVideoDetailData();
    });
}
