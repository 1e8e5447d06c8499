#include "Player/code/PlayProcess/NQPlayProcess.h"

#include "Player/code/Account/NQUserCenterEngine.h"
#include "Player/code/AppShell/Base/NQServerClock.h"
#include "Player/code/Membership/MoviePayDetail.h"
#include "Player/code/PlayProcess/NQPlayHistoryCommand.h"
#include "Player/code/PlayProcess/NQUrlParser.h"
#include "Player/code/PlayProcess/VideoFileModel.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "advertising/NQADCombineModel.h"
#include "advertising/NQAdView.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/PicCollectionModel.h"
#include "service/ServiceConfiguration.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"
#include "ui/NQAlertView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kVideoDetailModule = 19;
constexpr int kAlbumVideoListModule = 22;
constexpr int kAlbumPayModule = 25;
constexpr int kStreamFileModule = 23;
constexpr int kDispatchModule = 24;
constexpr int kLiveExpiryModule = 46;
constexpr int kVoucherModule = 87;

NQPlayProcess::DownloadedVideoLookup& downloadedVideoLookup() {
    static NQPlayProcess::DownloadedVideoLookup lookup;
    return lookup;
}

std::function<bool(const std::string&)>& systemPlayerSupportTest() {
    static std::function<bool(const std::string&)> test;
    return test;
}

std::function<int()>& initialPlayerStyleLookup() {
    static std::function<int()> lookup;
    return lookup;
}

constexpr int kFrontAdType = 1;
constexpr int kPauseAdType = 2;

bool isBlank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

bool isLocalStatus(int status) {
    return status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ||
           status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer;
}

double now() {
    return ns::Date::now().timeIntervalSince1970();
}

bool networkUsable() {
    return NetworkReachability::connectedToNetworkWithAuditStatus();
}

std::optional<ns::URL> fileURLOf(const OptionalText& path) {
    if (isBlank(path)) {
        return std::nullopt;
    }
    return ns::URL::fileURL(*path);
}

// The position in the album of the video at `index` of page `page`. Pages and totals come from answers, which
// may name ones no int position holds: the position stays below INT_MAX, so one more is still an int.
int positionInAlbum(int index, int page) {
    const std::int64_t position = std::int64_t{index} + std::int64_t{page} * NQPlayProcess::kPageSize;
    return static_cast<int>(std::clamp<std::int64_t>(position, INT_MIN, INT_MAX - 1));
}

// An address from an answer as a stream to play: only http and https addresses, never a local file or a script.
std::optional<ns::URL> webURLOf(const OptionalText& address) {
    if (!address || !NQUrlParser::isWebAddress(*address)) {
        return std::nullopt;
    }
    return ns::URL::parse(*address);
}

// A text of a JSON value as the answers give it: texts as they are, numbers as decimal text.
std::string textOf(const ns::Value& value) {
    if (value.isText()) {
        return value.text();
    }
    if (value.isInteger()) {
        return std::to_string(value.integerValue());
    }
    if (value.isDouble()) {
        return std::to_string(static_cast<long long>(value.doubleValue()));
    }
    return {};
}

// The videos of a loaded page; empty without one.
std::vector<std::shared_ptr<VideoModel>> videosOf(const std::shared_ptr<VideoListModel>& list) {
    return list && list->videoInfo() ? *list->videoInfo() : std::vector<std::shared_ptr<VideoModel>>();
}

bool wasCancelled(const std::optional<net::Error>& error) {
    return error && error->isCancelled();
}

} // namespace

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
    stop();
}

// Lifecycle and requests

void NQPlayProcess::setPlayFlag(PlayFlag flag, bool on) {
    playFlag_ = on ? static_cast<std::uint8_t>(playFlag_ | flag) : static_cast<std::uint8_t>(playFlag_ & ~flag);
}

void NQPlayProcess::reset() {
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    offsetChosenInPlay_ = false;
    setPlayFlag(kIsPlayFromHistory, false);
    setPlayFlag(kIsPauseVia3G, false);
    setPlayFlag(kIsPauseVia3GShowed, false);
    playProcessState_ = 2;
    videoFile_.reset();
    playingInfo_->reset();
    stop();
}

void NQPlayProcess::resetWithMovieTypeAndMovieIdAndVidAndOffset(int type, const std::string& movieId,
                                                                const std::string& vid, int offset) {
    if (isBlankString(movieId) || (type != 1 && type != 3 && type != 4)) {
        playFailedWithCode(13);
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
        playFailedWithCode(13);
        return;
    }
    // The player screen put the stream code and time stamp into the record before a signed live play.
    OptionalText streamCode = playingInfo_->streamCode();
    OptionalText tm = playingInfo_->tm();
    reset();
    if (keepSigning) {
        playingInfo_->setStreamCode(std::move(streamCode));
        playingInfo_->setTm(std::move(tm));
    }
    playingInfo_->setDdUrl(url);
    playingInfo_->setOriginalUrl(url);
    playingInfo_->setPlayStatus(playStatus);
    setPlayFlag(kIsNeedPlayFromHistory, false);
}

void NQPlayProcess::resetWithiTunesFilePath(const std::string& path) {
    if (isBlankString(path)) {
        playFailedWithCode(13);
        return;
    }
    reset();
    const auto& test = systemPlayerSupportTest();
    playingInfo_->setPlayStatus(test && test(path) ? NQPlayingInfo::kStatusImportedSystemPlayer
                                                   : NQPlayingInfo::kStatusImportedOwnEngine);
    playingInfo_->setDdUrl(path);
    playingInfo_->setOriginalUrl(path);
    setPlayFlag(kIsNeedPlayFromHistory, false);
}

void NQPlayProcess::resetWithDownloadedVid(const std::string& vid) {
    if (isBlankString(vid)) {
        playFailedWithCode(13);
        return;
    }
    reset();
    const auto& lookup = downloadedVideoLookup();
    std::optional<DownloadedVideo> record = lookup ? lookup(vid) : std::nullopt;
    if (!record || record->downloadStatus != 4) {
        playFailedWithCode(13);
        return;
    }
    playingInfo_->setOriginalUrl(FileManager::appMovieFullFilePath(record->localeFilePath));
    playingInfo_->setDdUrl(std::nullopt);
    if (!isBlank(record->albumId)) {
        pid_ = record->albumId;
    }
    playingInfo_->setVideoCodeType(record->videoCode);
    playingInfo_->setVid(record->video ? record->video->id() : OptionalText());
    playingInfo_->setVideo(record->video);
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusDownloaded);
    setPlayFlag(kIsNeedPlayFromHistory, true);
}

void NQPlayProcess::start() {
    if (playProcessState_ == 1) {
        return; // a failed process is reset or restarted first
    }
    stop();
    setPlayFlag(kIsProcessStoped, false);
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
    performAction(0);
}

void NQPlayProcess::stop() {
    ns::NotificationCenter::shared()->removeObserver(this);
    ++run_;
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
    for (int module : {kVideoDetailModule, kAlbumVideoListModule, kVoucherModule, kAlbumPayModule, kLiveExpiryModule,
                       kStreamFileModule}) {
        NQDataModelEngine::cancelAllHttpOperationWithUrlModule(module);
    }
    NQDataModelEngine::cancelPlayUrlMergeOperation();
}

std::function<bool()> NQPlayProcess::currentRunTest() const {
    std::weak_ptr<const NQPlayProcess> weak = weak_from_this();
    const std::uint64_t run = run_;
    return [weak, run] {
        auto self = weak.lock();
        return self && self->run_ == run && !self->hasPlayFlag(kIsProcessStoped);
    };
}

void NQPlayProcess::sendToDelegate(const std::function<void(NQPlayProcessDelegate&)>& call) {
    if (auto delegate = delegate_.lock()) {
        call(*delegate);
    }
}

// Stage machinery

void NQPlayProcess::updateState(int state) {
    if (state == 3) {
        auto detail = movieDetail_;
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessMovieDetailDataPrepared(detail); });
    } else if (state == 5) {
        auto list = videoList_;
        const int style = movieDetail_ ? movieDetail_->getMovieShowStyle() : 0;
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            d.NQPlayProcessVideoListDataPreparedAtPageTotalNumAndShowStyle(list, currPage_, totalCount_, style);
        });
    }
    if (playProcessState_ == 13 && !(state == 10 && playTrialState_ != 0)) {
        return;
    }
    // A failed process stays failed until it is reset or restarted (which set the state directly): a detail or
    // page that arrives after the failure only refreshes the screen.
    if (playProcessState_ == 1) {
        return;
    }
    playProcessState_ = state;
}

void NQPlayProcess::performAction(int action) {
    switch (action) {
    case 0:
        onProcessStart();
        break;
    case 1:
        requestVideoDetailWithFinishBlock(ns::guard(weak_from_this(), [this] { onVideoDetailPrepared(); }));
        break;
    case 2:
        preparePlayStartPositonWithFinishBlock(ns::guard(weak_from_this(), [this] { onStartPositionPrepared(); }));
        break;
    case 3:
        checkLocalCopy();
        break;
    case 4:
        checkMovieAvailable();
        break;
    case 5:
        requestEpisodePage();
        break;
    case 6:
        addPlayStatisticsAndErrorAndRetryCount(0, 0, 0);
        requestVideoFile();
        break;
    case 7:
        prepareParseUrl();
        break;
    case 8:
        // Runs inline when the caller is the main thread; from another thread it waits for the main thread.
        ns::dispatchSyncMain([this] { playProcessFinishAction(); });
        break;
    case 9:
        requestSeverTm();
        break;
    default:
        break;
    }
}

void NQPlayProcess::playFailedWithCode(int code) {
    if (code == 1 && !networkUsable()) {
        code = 5;
    }
    if (code == 6) {
        setPlayFlag(kIsPauseVia3G, true);
    } else if (code == 9) {
        playProcessState_ = 10;
    } else if (code != 10 && code != 11) {
        playProcessState_ = 1;
    }
    sendToDelegate([code](NQPlayProcessDelegate& d) { d.NQPlayProcessPlayFailedWithCode(code); });
    addPlayFailedStatistics(code);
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
        preparePlayStartPositonWithFinishBlock(ns::guard(weak_from_this(), [this] {
            updateState(4);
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
        performAction(9);
        break;
    default:
        performAction(1);
        break;
    }
}

void NQPlayProcess::onPreliminaryDataPrepared() {
    if (isPlayOnline() && !networkUsable()) {
        playFailedWithCode(5);
        return;
    }
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer) {
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        performAction(8);
    } else if (status == NQPlayingInfo::kStatusLiving) {
        playingInfo_->setPlayUrl(webURLOf(playingInfo_->originalUrl()));
        performAction(8);
    } else if (status == NQPlayingInfo::kStatusDownloaded) {
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        performAction(8);
        const int code = playingInfo_->videoCodeType();
        sendToDelegate(
            [code](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoCodeListPreparedAndCurrVideoCode({code}, code); });
        performAction(1); // the album detail and episodes, for the screen
    } else if (isBlank(playingInfo_->originalUrl())) {
        performAction(videoFile_ ? 7 : 6);
    } else {
        onUrlPrepared(false);
    }
}

void NQPlayProcess::onUrlPrepared(bool localCopy) {
    if (localCopy) {
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusLocalCopy);
        setPlayFlag(kIsNeedPlayAdvertise, false);
        playingInfo_->setPlayUrl(fileURLOf(playingInfo_->originalUrl()));
        updateState(12);
        performAction(8);
        return;
    }
    if (!networkUsable()) {
        playFailedWithCode(5);
        return;
    }
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnlineResolved);
    playingInfo_->setPlayUrl(webURLOf(playingInfo_->originalUrl()));
    updateState(12);
    if (!prepareAdFront()) {
        performAction(8);
    }
}

void NQPlayProcess::playProcessFinishAction() {
    addPlayStatisticsAndErrorAndRetryCount(2, 0, 0);
    if (!playingInfo_->playUrl() || !delegate_.lock()) {
        playFailedWithCode(13);
        return;
    }
    getFinalPlayUrl([this](const std::optional<ns::URL>& url, int pinDuration, int pinDurationExceptBrand) {
        if (!url) {
            playFailedWithCode(1);
            return;
        }
        updateState(13);
        const bool localFile = isLocalStatus(playingInfo_->playStatus());
        bool taken = false;
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            taken =
                d.NQPlayProcessReadyPlayerWithUrlAndMovieUrlAndOffsetAndDurationOfPinAdFrontAndDurationOfPinExceptBrandAdFrontAndTrialStateAndVoucherCountAndMediaPlayerTypeIsPlayLocalFile(
                    *url, playingInfo_->playUrl(), playingInfo_->offset(), pinDuration, pinDurationExceptBrand,
                    playTrialState_, voucherCount_, playingInfo_->getPlayerType(), localFile);
        });
        if (!taken) {
            playFailedWithCode(13);
            return;
        }
        requestAsyncVideoDetailData();
    });
}

// Detail, start position and episode page

void NQPlayProcess::requestVideoDetailWithFinishBlock(std::function<void()> block) {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    if (isBlank(vid) || (video && video->id() == vid)) {
        block();
        return;
    }
    if (videoList_) {
        if (auto listed = videoList_->videoWithVid(*vid)) {
            playingInfo_->setVideo(listed);
            // The position in the album follows the video (an episode switch lands here).
            playingInfo_->setVideoIndex(positionInAlbum(videoList_->indexOfVideoWithVid(*vid), currPage_));
            block();
            return;
        }
    }
    playingInfo_->setVideo(nullptr);
    // A cached answer and a different fresh one may both arrive: only the first runs the block.
    auto answered = std::make_shared<bool>(false);
    auto isCurrent = currentRunTest();
    auto finish = [answered, block] {
        if (!*answered) {
            *answered = true;
            block();
        }
    };
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        kVideoDetailModule, {*vid},
        [weak, isCurrent, finish](const ns::Value& body, const OptionalText&) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            auto video = NQJSONModel::modelWithJSON<VideoModel>(body);
            self->playingInfo_->setVideo(video);
            if (video) {
                const bool standAlone = isBlank(self->pid_) && (isBlank(video->pid()) || *video->pid() == "0");
                if (standAlone) {
                    self->pid_.reset();
                    auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(body);
                    if (detail) {
                        detail->setPicCollections(video->picCollections());
                    }
                    self->movieDetail_ = detail;
                    self->updateState(3);
                    self->totalCount_ = 1;
                    self->totalPage_ = 1;
                    self->currPage_ = 0;
                    auto list = std::make_shared<VideoListModel>();
                    list->appendWithVideo(video);
                    self->videoList_ = list;
                    self->updateState(5);
                } else {
                    self->pid_ = video->pid();
                }
            }
            finish();
        },
        [isCurrent, finish] {
            if (isCurrent())
                finish();
        },
        [isCurrent, finish] {
            if (isCurrent())
                finish();
        },
        [isCurrent, finish](const std::optional<net::Error>&) {
            if (isCurrent())
                finish();
        });
}

void NQPlayProcess::onVideoDetailPrepared() {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    const bool known = !isBlank(vid) && video && video->id() == vid;
    if (known && isPlayOnline()) {
        performAction(2);
    }
    if (!isBlank(vid) && videoList_ && videoList_->videoWithVid(*vid) && movieDetail_) {
        updateState(3);
        updateState(5);
        return;
    }
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(
        0, vid.value_or(std::string()), ns::guard(weak_from_this(), [this, known] {
            if (known || !isPlayOnline()) {
                return;
            }
            if (movieDetail_) {
                performAction(2);
            } else if (playingInfo_->playStatus() != NQPlayingInfo::kStatusDownloaded &&
                       playingInfo_->playStatus() != NQPlayingInfo::kStatusLocalCopy) {
                playFailedWithCode(1);
            }
        }));
}

void NQPlayProcess::requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(int page, const std::string& vid,
                                                                               std::function<void()> block) {
    if (isBlank(pid_) || (page < 0 && isBlankString(vid))) {
        getVideoListTime_ = 0;
        block();
        return;
    }
    const bool byVid = !isBlankString(vid);
    const double startTime = now();
    auto answered = std::make_shared<bool>(false);
    auto isCurrent = currentRunTest();
    auto finish = [answered, block] {
        if (!*answered) {
            *answered = true;
            block();
        }
    };
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    NQDataModelEngine::refreshTaskWithUrlModule(
        kAlbumVideoListModule, {*pid_, byVid ? vid : std::string(), byVid ? std::string() : std::to_string(page + 1)},
        [weak, isCurrent, finish, byVid, page, startTime](const ns::Value& body, const OptionalText&) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            if (!self->movieDetail_) {
                self->movieDetail_ = NQJSONModel::modelWithJSON<MovieDetailModel>(body.value("album"));
                self->updateState(3);
            }
            self->getVideoListTime_ = now() - startTime;
            self->videoList_ = NQJSONModel::modelWithJSON<VideoListModel>(body.value("videoList"));
            const int total = self->movieDetail_ ? self->movieDetail_->getTotalCountOfVideoInfo() : 0;
            self->totalCount_ = total < 0 ? 0 : total;
            self->totalPage_ = static_cast<int>((std::int64_t{self->totalCount_} + kPageSize - 1) / kPageSize);
            int current = byVid ? (self->videoList_ ? self->videoList_->pagenum() : 0) : page;
            self->currPage_ = current < 0 ? 0 : current;
            self->updateState(5);
            finish();
        },
        [isCurrent, finish] {
            if (isCurrent())
                finish();
        },
        [isCurrent, finish] {
            if (isCurrent())
                finish();
        },
        [weak, isCurrent, finish, byVid, page, block](const std::optional<net::Error>&) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            if (byVid && page >= 0) {
                self->requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(page, std::string(), block);
            } else {
                finish();
            }
        });
}

void NQPlayProcess::preparePlayStartPositonWithFinishBlock(std::function<void()> block) {
    if (!hasPlayFlag(kIsNeedPlayFromHistory)) {
        block();
        return;
    }
    const OptionalText key = !isBlank(pid_) ? pid_ : playingInfo_->vid();
    if (isBlank(key)) {
        block();
        return;
    }
    if (auto row = NQPlayHistoryCommand::searchByMovieID(*key)) {
        const OptionalText& vid = playingInfo_->vid();
        if (isBlank(vid) || *vid == row->vid.value_or(std::string())) {
            playingInfo_->setVid(row->vid);
            playingInfo_->setOffset(row->offset);
            setPlayFlag(kIsPlayFromHistory, true);
        }
    }
    block();
}

void NQPlayProcess::onStartPositionPrepared() {
    updateState(4);
    if (!playingInfo_->video()) {
        const auto videos = videosOf(videoList_);
        if (isBlank(playingInfo_->vid()) && !videos.empty()) {
            auto first = videos.front();
            playingInfo_->setVideo(first);
            playingInfo_->setVid(first ? first->id() : OptionalText());
            playingInfo_->setOffset(0);
        } else {
            performAction(5);
            return;
        }
    }
    onVideoDataPrepared();
}

void NQPlayProcess::requestEpisodePage() {
    const OptionalText vid = playingInfo_->vid();
    if (!isBlank(vid) && videoList_ && videoList_->videoWithVid(*vid)) {
        onVideoListDataPrepared();
        updateState(5);
        return;
    }
    // The episode's page; without a valid episode the page is asked by vid alone, or page 0 without a vid.
    const int episode = playingInfo_->episode();
    const int page = GlobalInterface::isValidEpisode(episode) ? (episode - 1) / kPageSize : (vid ? -1 : 0);
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(
        page, vid.value_or(std::string()), ns::guard(weak_from_this(), [this] { onVideoListDataPrepared(); }));
}

void NQPlayProcess::onVideoListDataPrepared() {
    if (playProcessState_ == 13) {
        auto video = playingInfo_->video();
        sendToDelegate([&](NQPlayProcessDelegate& d) {
            d.NQPlayProcessUpdateUIDisplay();
            d.NQPlayProcessVideoDataPrepared(video);
        });
        return;
    }
    const auto videos = videosOf(videoList_);
    if (!videos.empty()) {
        int index = videoList_->indexOfVideoWithVid(playingInfo_->vid().value_or(std::string()));
        if (index < 0) {
            index = 0;
        }
        if (static_cast<std::size_t>(index) >= videos.size()) {
            index = 0;
        }
        auto video = videos.at(static_cast<std::size_t>(index));
        playingInfo_->setVideo(video);
        playingInfo_->setVid(video ? video->id() : OptionalText());
        playingInfo_->setVideoIndex(positionInAlbum(index, currPage_));
        onVideoDataPrepared();
        return;
    }
    const int status = playingInfo_->playStatus();
    if (status != NQPlayingInfo::kStatusDownloaded && status != NQPlayingInfo::kStatusLocalCopy) {
        playFailedWithCode(1);
    }
}

void NQPlayProcess::onVideoDataPrepared() {
    auto video = playingInfo_->video();
    if (!video) {
        playFailedWithCode(2);
        return;
    }
    auto goOn = [this] {
        auto current = playingInfo_->video();
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoDataPrepared(current); });
        bool supported = false;
        sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
        setPlayFlag(kIsNeedPlayAdvertise,
                    supported && SettingManager::isAdvertiseConfiged() && current && current->duration() > 60);
        // Play checks, then the local copy and the entitlement.
        if (!current || !current->isPlaySupported()) {
            playFailedWithCode(8);
            return;
        }
        if (current->jump()) {
            playFailedWithCode(4);
            return;
        }
        performAction(3);
        if (playProcessState_ != 6) {
            return; // the local copy was chosen
        }
        if (!current->pay()) {
            onMovieAvailable();
        } else {
            performAction(4);
        }
    };
    const int duration = video->duration();
    const int offset = playingInfo_->offset();
    const bool chosenInPlay = std::exchange(offsetChosenInPlay_, false);
    if (duration < 1 || offset < 1 || chosenInPlay) {
        goOn();
    } else if (duration <= 179) {
        playingInfo_->setOffset(0);
        goOn();
    } else if (duration - offset < 30) {
        startWithNextWithFailureBlock(ns::guard(weak_from_this(), [this, goOn] {
            playingInfo_->setOffset(0);
            goOn();
        }));
    } else {
        goOn();
    }
}

// Local copy and entitlement

void NQPlayProcess::checkLocalCopy() {
    const auto& lookup = downloadedVideoLookup();
    const OptionalText vid = playingInfo_->video() ? playingInfo_->video()->id() : OptionalText();
    std::optional<DownloadedVideo> record = lookup && !isBlank(vid) ? lookup(*vid) : std::nullopt;
    if (record && record->downloadStatus == 4) {
        const std::string path = FileManager::appMovieFullFilePath(record->localeFilePath);
        std::error_code ec;
        if (!isBlankString(record->localeFilePath) && std::filesystem::is_regular_file(path, ec)) {
            playingInfo_->setOriginalUrl(path);
            playingInfo_->setVideoCodeType(record->videoCode);
            if (record->video) {
                playingInfo_->setVideo(record->video);
            }
            auto video = playingInfo_->video();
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
    updateState(6);
}

void NQPlayProcess::checkMovieAvailable() {
    if (!networkUsable()) {
        playFailedWithCode(5);
        return;
    }
    if (isBlank(pid_)) {
        playFailedWithCode(2);
        return;
    }
    const double startTime = now();
    auto isCurrent = currentRunTest();
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    // The check cannot be cancelled: an answer of an earlier run is dropped here.
    NQUserCenterEngine::userCenterEngine()->checkMovieAvailableWithFinishBlock(
        *pid_, [weak, isCurrent, startTime](int availability, int vouchers) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            self->getCanPayTime_ = now() - startTime;
            self->updateMovieAvailableWithVoucherCount(availability, vouchers);
        });
}

void NQPlayProcess::updateMovieAvailableWithVoucherCount(int availability, int vouchers) {
    if (availability == 0) {
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessUpdateUIDisplay(); });
        onPreliminaryDataPrepared();
    } else if (availability == 1 || availability == 2) {
        requestAlbumPayInfo(availability, vouchers);
    } else {
        playFailedWithCode(8);
    }
}

void NQPlayProcess::requestAlbumPayInfo(int availability, int vouchers) {
    if (!networkUsable()) {
        playFailedWithCode(5);
        return;
    }
    auto video = playingInfo_->video();
    std::string albumId = video ? video->pid().value_or(std::string()) : std::string();
    if (isBlankString(albumId) && movieDetail_) {
        albumId = movieDetail_->getAlbumId();
    }
    if (isBlankString(albumId)) {
        playFailedWithCode(2);
        return;
    }
    const double startTime = now();
    auto isCurrent = currentRunTest();
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    auto failed = [weak, isCurrent] {
        auto self = weak.lock();
        if (self && isCurrent()) {
            self->playFailedWithCode(1);
        }
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        kAlbumPayModule, {albumId}, false, "GET", ns::Value(),
        [weak, isCurrent, startTime, availability, vouchers](const ns::Value& body, const OptionalText&) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            self->getAlbumPayInfoTime_ = now() - startTime;
            const MoviePayDetail terms(body);
            if (terms.isPayForMonth()) {
                self->playTrialWithStateAndVoucherCount(availability == 2 ? 3 : 1, -1);
            } else if (terms.isPayForSingle()) {
                if (availability == 2 && SettingManager::isVipUser()) {
                    if (vouchers > 0) {
                        self->playTrialWithStateAndVoucherCount(5, vouchers);
                    } else {
                        self->playTrialWithStateAndVoucherCount(6, 0);
                    }
                } else {
                    self->playTrialWithStateAndVoucherCount(availability == 2 ? 4 : 2, -1);
                }
            } else {
                self->onMovieNotAvailable();
            }
        },
        failed, failed, failed,
        [weak, isCurrent](const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (self && isCurrent() && !wasCancelled(error)) {
                self->playFailedWithCode(1);
            }
        });
}

void NQPlayProcess::playTrialWithStateAndVoucherCount(int state, int count) {
    playTrialState_ = state;
    voucherCount_ = count;
    onMovieAvailable();
}

void NQPlayProcess::onMovieAvailable() {
    updateMovieAvailableWithVoucherCount(0, -1);
}

void NQPlayProcess::onMovieNotAvailable() {
    updateMovieAvailableWithVoucherCount(3, -1);
}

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
    const ns::Value fields = ns::Value::dictionaryOf({{"userid", userId},
                                                      {"pid", albumId},
                                                      {"name", movieDetail_->nameCn().value_or(std::string())},
                                                      {"sign", sign}});
    NQDataModelEngine::refreshTaskWithUrlModule(
        kVoucherModule, {}, "POST", fields,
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

// Stream file, dispatch and live address

void NQPlayProcess::requestVideoFile() {
    const double startTime = now();
    if (!networkUsable()) {
        getVideoFileTime_ = 0;
        playFailedWithCode(5);
        return;
    }
    auto video = playingInfo_->video();
    const OptionalText mid = video ? video->mid() : OptionalText();
    if (isBlank(mid)) {
        getVideoFileTime_ = 0;
        playFailedWithCode(2);
        return;
    }
    auto isCurrent = currentRunTest();
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    const std::string mmsid = *mid;
    NQServerClock::shared()->getRoughSeverTimeStamp([weak, isCurrent, mmsid, startTime](const std::string& tm) {
        auto self = weak.lock();
        if (!self || !isCurrent()) {
            return;
        }
        const std::string salt = ServiceConfiguration::shared()->salt("streamFile");
        const std::string key = isBlankString(tm) ? std::string() : md5(mmsid + "," + tm + "," + salt);
        auto failed = [weak, isCurrent] {
            auto self = weak.lock();
            if (self && isCurrent()) {
                self->playFailedWithCode(1);
            }
        };
        NQDataModelEngine::refreshTaskWithUrlModule(
            kStreamFileModule, {mmsid, "0", "ios", key, tm}, false, "GET", ns::Value(),
            [weak, isCurrent, startTime](const ns::Value& body, const OptionalText&) {
                auto self = weak.lock();
                if (!self || !isCurrent()) {
                    return;
                }
                self->getVideoFileTime_ = now() - startTime;
                self->videoFile_ = NQJSONModel::modelWithJSON<VideoFileModel>(body.value("videofile").value("infos"));
                self->updateState(11);
                self->addPlayStatisticsAndErrorAndRetryCount(1, 0, self->retryCountVideoFile_);
                self->prepareParseUrl();
            },
            failed, failed,
            [weak, isCurrent] {
                auto self = weak.lock();
                if (self && isCurrent()) {
                    self->retryRequestVideoFile();
                }
            },
            [weak, isCurrent](const std::optional<net::Error>& error) {
                auto self = weak.lock();
                if (self && isCurrent() && !wasCancelled(error)) {
                    self->playFailedWithCode(1);
                }
            });
    });
}

void NQPlayProcess::retryRequestVideoFile() {
    if (retryCountVideoFile_ > 0) {
        retryCountVideoFile_ = 0;
        playFailedWithCode(1);
        return;
    }
    ++retryCountVideoFile_;
    NQServerClock::shared()->updateTmServer(0);
    requestVideoFile();
}

void NQPlayProcess::prepareParseUrl() {
    // Each pass either ends or marks at least one more URL invalid, so the walk ends.
    for (;;) {
        if (!networkUsable()) {
            playFailedWithCode(5);
            return;
        }
        // A wish above 3 or below 0 (a stale setting) names no stream file and would be handed back unchanged on
        // every pass: the default code rate is wanted instead.
        int wanted = playingInfo_->videoCodeType();
        if (wanted < 0 || wanted > 3) {
            wanted = 2;
        }
        const int rate = videoFile_ ? videoFile_->verifyCodeType(wanted) : 0;
        playingInfo_->setVideoCodeType(rate);
        if (rate == 0) {
            playingInfo_->setOriginalUrl(std::nullopt);
            playFailedWithCode(7);
            return;
        }
        OptionalText ddUrl = videoFile_->getVerifiedUrlByCodeRate(rate);
        playingInfo_->setDdUrl(ddUrl);
        if (isBlank(ddUrl)) {
            continue;
        }
        // A stream address that is no web address (a local file, a script, a relative path) is never fetched:
        // it is used up like a failed one.
        if (!NQUrlParser::isWebAddress(*ddUrl)) {
            ns::log::warning("play: a stream address that is not http or https was skipped");
            videoFile_->invalidateUrlByCodeRate(*ddUrl, rate);
            continue;
        }
        const std::vector<int> rates = videoFile_->getRealSupportedBitrate();
        sendToDelegate(
            [&](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(rates, rate); });
        const std::string pay = movieDetail_ && movieDetail_->pay() ? "1" : "0";
        const std::string iscpn = SettingManager::isUserLogin() ? "n3977" : "";
        lastDispatchUrl_ =
            NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(kDispatchModule, {*ddUrl, pay, iscpn});
        urlParser_->setDelegate(weak_from_this());
        if (!urlParser_->parserUrl(lastDispatchUrl_)) {
            playingInfo_->setOriginalUrl(std::nullopt);
            playFailedWithCode(7);
        }
        return;
    }
}

void NQPlayProcess::NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                                     const std::string& url) {
    if (parser != urlParser_.get() || hasPlayFlag(kIsProcessStoped)) {
        return;
    }
    if (success && !isBlankString(url)) {
        dispatchReSigned_ = false;
        playingInfo_->setOriginalUrl(url);
        onUrlPrepared(false);
        return;
    }
    // One fresh signature per resolution: a dispatch that keeps answering "expired" uses up its URLs like
    // any other failure instead of asking for new stream-file lists without end.
    if (expired && !dispatchReSigned_) {
        dispatchReSigned_ = true;
        requestVideoFile();
        return;
    }
    if (videoFile_) {
        videoFile_->invalidateUrlByCodeRate(success ? lastDispatchUrl_ : url, playingInfo_->videoCodeType());
    }
    prepareParseUrl();
}

void NQPlayProcess::requestSeverTm() {
    auto isCurrent = currentRunTest();
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    auto liveFailed = [weak, isCurrent] {
        auto self = weak.lock();
        if (!self || !isCurrent()) {
            return;
        }
        self->sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPlayFailedWithCode(7); });
        self->addPlayFailedStatistics(2);
    };
    NQDataModelEngine::refreshTaskWithUrlModule(
        kLiveExpiryModule, {}, "GET", ns::Value(),
        [weak, isCurrent, liveFailed](const ns::Value& answer) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            const std::string expiry = textOf(answer.value("expiretime"));
            std::string address = self->playingInfo_->originalUrl().value_or(std::string());
            if (!isBlankString(address)) {
                address += "&format=1";
                address += "&expect=3";
            }
            const OptionalText& streamCode = self->playingInfo_->streamCode();
            std::string key;
            if (!isBlankString(expiry) && !isBlank(streamCode)) {
                address = replaceTmStringTmValue(address, expiry);
                key = md5(*streamCode + "," + expiry + "," + ServiceConfiguration::shared()->salt("liveStream"));
            }
            if (!isBlankString(key)) {
                address += "&key=" + key;
            }
            self->playingInfo_->setDdUrl(address);
            self->urlParser_->setDelegate(self->weak_from_this());
            if (!self->urlParser_->parserLiveUrl(address)) {
                liveFailed();
            }
        },
        [liveFailed](const std::optional<net::Error>& error) {
            if (!wasCancelled(error)) {
                liveFailed();
            }
        });
}

void NQPlayProcess::NQUrlParserIsSuccessIsExpiredLiveUrls(NQUrlParser* parser, bool success, bool /*expired*/,
                                                          const std::vector<std::string>& liveUrls) {
    if (parser != urlParser_.get() || hasPlayFlag(kIsProcessStoped)) {
        return;
    }
    std::optional<ns::URL> first;
    if (success && !liveUrls.empty() && !isBlankString(liveUrls.front())) {
        first = webURLOf(liveUrls.front());
    }
    if (!first) {
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPlayFailedWithCode(7); });
        addPlayFailedStatistics(2);
        return;
    }
    playingInfo_->setPlayUrl(first);
    performAction(8);
}

// Ads

void NQPlayProcess::observeAdNotification(const char* name) {
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    const bool load = std::string(name) == kNQAdDidLoadNotification;
    ns::NotificationCenter::shared()->removeObserver(this, name); // never twice
    ns::NotificationCenter::shared()->addObserver(this, name, nullptr, [weak, load](const ns::Notification& note) {
        if (auto self = weak.lock()) {
            if (load) {
                self->adDidLoadNotification(note.userInfo);
            } else {
                self->adDidFinishNotification(note.userInfo);
            }
        }
    });
}

ns::Value NQPlayProcess::frontAdParams() const {
    auto video = playingInfo_->video();
    auto safe = [](const OptionalText& text) { return text.value_or(std::string()); };
    const int status = playingInfo_->playStatus();
    return ns::Value::dictionaryOf(
        {{"cid", video ? safe(video->cid()) : std::string()},
         {"pid", safe(pid_)},
         {"vid", safe(playingInfo_->vid())},
         {"mmsid", video ? safe(video->mid()) : std::string()},
         {"Duration", std::to_string(video ? video->duration() : 0)},
         {"IsOffline",
          status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ? "1" : "0"},
         {"IsPay", video && video->pay() ? "1" : "0"},
         {"PlayUUID", getPlayUUID()}});
}

ns::Value NQPlayProcess::pauseAdParams() const {
    auto video = playingInfo_->video();
    const int status = playingInfo_->playStatus();
    // In order; the first missing value ends the list.
    const std::vector<std::pair<const char*, OptionalText>> pairs = {
        {"cid", movieDetail_ ? movieDetail_->cid() : OptionalText()},
        {"pid", movieDetail_ ? OptionalText(movieDetail_->getAlbumId()) : OptionalText()},
        {"vid", playingInfo_->vid()},
        {"mmsid", video ? video->mid() : OptionalText()},
        {"Duration", video ? OptionalText(std::to_string(video->duration())) : OptionalText()},
        {"IsOffline",
         std::string(status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ? "1"
                                                                                                             : "0")},
        {"IsPay", video ? OptionalText(video->pay() ? "1" : "0") : OptionalText()},
        {"PlayUUID", getPlayUUID()}};
    ns::Value params = ns::Value::emptyDictionary();
    for (const auto& [key, value] : pairs) {
        if (!value) {
            break;
        }
        params.set(key, *value);
    }
    return params;
}

bool NQPlayProcess::prepareAdFront() {
    setPlayFlag(kIsAdFrontPin, false);
    if (playTrialState_ != 0 || hasPlayFlag(kIsForcedToSkipAdvertise)) {
        setPlayFlag(kIsNeedPlayAdvertise, false);
    }
    bool supported = false;
    sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
    if (!hasPlayFlag(kIsNeedPlayAdvertise) || !networkUsable() || isBlank(playingInfo_->vid()) || !supported) {
        return false;
    }
    observeAdNotification(kNQAdDidLoadNotification);
    observeAdNotification(kNQAdDidFinishNotification);
    getAdPinBeginTime_ = now();
    // A request the ad manager cannot start would leave the play waiting for an ad that never comes.
    if (!NQAdvertiseManager::sharedManager()->requestADWithType(kFrontAdType, frontAdParams())) {
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
        return false;
    }
    return true;
}

void NQPlayProcess::adDidLoadNotification(const ns::Value& userInfo) {
    if (!userInfo.value("adView").exists()) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    const int type = userInfo.value("adType").intValue();
    if (type == kFrontAdType) {
        const int material = userInfo.value("adMaterialType").intValue();
        const bool merged = SettingManager::isAdvertisePinConfiged() && (material == 1 || material == 2);
        setPlayFlag(kIsAdFrontPin, merged);
        auto view = manager->getNQAdViewWithType(kFrontAdType);
        std::shared_ptr<ui::View> shown = view;
        sendToDelegate([&](NQPlayProcessDelegate& d) { d.NQPlayProcessFrontAdviewPreparedWithPinFlag(shown, merged); });
        getAdTime_ = view && view->adData() ? view->adData()->adDuration() : 0;
        if (merged) {
            const ns::Value addresses = userInfo.value("adAddressArray");
            std::vector<std::string> urls;
            if (addresses.isArray()) {
                for (const auto& address : addresses.items()) {
                    urls.push_back(textOf(address));
                }
            }
            playingInfo_->setAdPlayUrls(urls.empty() ? std::nullopt : std::optional(urls));
            getAdPinEndTime_ = now();
            getAdPinTime_ = getAdPinEndTime_ - getAdPinBeginTime_;
            performAction(8);
        } else {
            pausePlayStageStatistics();
        }
    } else if (type == kPauseAdType) {
        auto view = manager->getAdViewWithType(kPauseAdType);
        bool open = false;
        sendToDelegate([&](NQPlayProcessDelegate& d) { open = d.NQPlayProcessPauseAdviewPrepared(view) == true; });
        if (open) {
            openAdWithType();
        }
    }
    ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
}

void NQPlayProcess::adDidFinishNotification(const ns::Value& userInfo) {
    if (!userInfo.value("adView").exists()) {
        return;
    }
    auto manager = NQAdvertiseManager::sharedManager();
    const int type = userInfo.value("adType").intValue();
    if (type == kPauseAdType) {
        manager->removeAdWithType(kPauseAdType);
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPauseAdviewFinished(); });
    } else if (type == kFrontAdType && hasPlayFlag(kIsAdFrontPin)) {
        manager->removeAdWithType(kFrontAdType);
    } else if (type == kFrontAdType) {
        observeAdNotification(kNQAdDidLoadNotification);
        if (manager->prepareNextAdvertiseWithType(kFrontAdType)) {
            return; // the next ad of the chain plays
        }
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidLoadNotification);
        manager->removeAdWithType(kFrontAdType);
        resumePlayStageStatistics();
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
        bool goesOn = false;
        sendToDelegate(
            [&](NQPlayProcessDelegate& d) { goesOn = d.NQPlayProcessFrontAdviewFinishedWithPinFlag(false) == true; });
        if (!goesOn) {
            performAction(8);
        }
        return;
    }
    if (type == kFrontAdType || type == kPauseAdType) {
        ns::NotificationCenter::shared()->removeObserver(this, kNQAdDidFinishNotification);
    }
}

void NQPlayProcess::cancelAdFront() {
    NQAdvertiseManager::sharedManager()->removeAdWithType(kFrontAdType);
    if (hasPlayFlag(kIsAdFrontPin)) {
        playingInfo_->setAdPlayUrls(std::nullopt);
        performAction(8);
        return;
    }
    bool goesOn = false;
    sendToDelegate(
        [&](NQPlayProcessDelegate& d) { goesOn = d.NQPlayProcessFrontAdviewFinishedWithPinFlag(false) == true; });
    if (!goesOn) {
        performAction(8);
    }
}

void NQPlayProcess::prepareAdPause() {
    bool supported = false;
    sendToDelegate([&](NQPlayProcessDelegate& d) { supported = d.NQPlayProcessAdvertiseSupported() == true; });
    const int status = playingInfo_->playStatus();
    if (!SettingManager::isAdvertiseConfiged() || !supported || !NetworkReachability::connectedToNetwork() ||
        status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLiving ||
        status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer ||
        !movieDetail_ || isBlank(playingInfo_->vid())) {
        return;
    }
    observeAdNotification(kNQAdDidLoadNotification);
    observeAdNotification(kNQAdDidFinishNotification);
    NQAdvertiseManager::sharedManager()->requestADWithType(kPauseAdType, pauseAdParams());
}

void NQPlayProcess::cancelAdPause() {
    NQAdvertiseManager::sharedManager()->removeAdWithType(kPauseAdType);
    sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPauseAdviewFinished(); });
}

void NQPlayProcess::openAdWithType() {
    ns::dispatchSyncMain([] { NQAdvertiseManager::sharedManager()->openAdWithType(kPauseAdType); });
}

void NQPlayProcess::getFinalPlayUrl(const std::function<void(const std::optional<ns::URL>&, int, int)>& block) {
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    // Without merged ads the plain stream plays and no ad of the chain is left to show.
    auto fallBack = [weak, block] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto view = NQAdvertiseManager::sharedManager()->getNQAdViewWithType(kFrontAdType)) {
            view->setAdData(view->adData() ? view->adData()->updateDataByAhsCombineStatus(std::nullopt) : nullptr);
        }
        self->playingInfo_->setAdPlayUrls(std::nullopt);
        block(self->playingInfo_->playUrl(), 0, 0);
    };
    const auto& ads = playingInfo_->adPlayUrls();
    const OptionalText& ddUrl = playingInfo_->ddUrl();
    if (!ads || ads->empty() || isBlank(ddUrl)) {
        fallBack();
        return;
    }
    ns::Value ahl = ns::Value::emptyArray();
    for (const auto& address : *ads) {
        ahl.append(address);
    }
    const double startTime = now();
    auto isCurrent = currentRunTest();
    NQDataModelEngine::playUrlMergeWithAhlAndVlAndAts(
        ahl, *ddUrl, ns::Value(),
        [weak, isCurrent, block, fallBack, startTime](const ns::Value& answer) {
            auto self = weak.lock();
            if (!self || !isCurrent()) {
                return;
            }
            const NQADCombineModel model(answer);
            self->getFinalPlayUrlTime_ = now() - startTime;
            const std::optional<ns::URL> merged = webURLOf(model.muri());
            if (model.isCombineFailed() || !merged) {
                fallBack();
                return;
            }
            int total = 0;
            int exceptBrand = 0;
            if (auto view = NQAdvertiseManager::sharedManager()->getNQAdViewWithType(kFrontAdType)) {
                if (view->adData()) {
                    view->setAdData(view->adData()->updateDataByAhsCombineStatus(model.ahs()));
                }
                if (view->adData()) {
                    total = view->adData()->getAdTotalDuration();
                    exceptBrand = view->adData()->getAdTotalDurationExceptBrand();
                }
            }
            self->getAdTime_ = total;
            block(merged, total, exceptBrand);
        },
        [weak, isCurrent, fallBack](const std::optional<net::Error>& error) {
            auto self = weak.lock();
            if (self && isCurrent() && !wasCancelled(error)) {
                fallBack();
            }
        });
}

// Play statistics: stage records carry the time spent in the stage they close; time while the stage is paused
// (ads, buffering, the player paused) does not count.

namespace {

double nowSeconds() {
    return ns::Date::now().timeIntervalSince1970();
}

std::string textOf(const OptionalText& text) {
    return text.value_or(std::string());
}

} // namespace

void NQPlayProcess::startPlayStageStatistics() {
    dcPlayStageCountBeginTime_ = nowSeconds();
    dcPlayStageCountedTime_ = 0;
}

void NQPlayProcess::stopPlayStageStatistics() {
    if (dcPlayStageCountBeginTime_ > 0) {
        dcPlayStageCountedTime_ += nowSeconds() - dcPlayStageCountBeginTime_;
        dcPlayStageCountBeginTime_ = 0;
    }
}

void NQPlayProcess::pausePlayStageStatistics() {
    stopPlayStageStatistics();
}

void NQPlayProcess::resumePlayStageStatistics() {
    dcPlayStageCountBeginTime_ = nowSeconds();
}

void NQPlayProcess::addPlayStatisticsAndErrorAndRetryCount(int type, int error, int retryCount) {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusImportedOwnEngine || status == NQPlayingInfo::kStatusImportedSystemPlayer)
        return;
    if (type != 5)
        stopPlayStageStatistics();
    double videoLength = 0;
    sendToDelegate([&](NQPlayProcessDelegate& d) { videoLength = d.NQPlayProcessVideoDuration().value_or(0); });
    const double usedTime = (type == 5 || type == 6) ? 0 : dcPlayStageCountedTime_;
    if (type != 4 || usedTime >= 1) {
        const auto video = playingInfo_->video();
        NQDataCenter::addNormalPlay(
            type, error, usedTime, movieDetail_ ? textOf(movieDetail_->cid()) : std::string(),
            movieDetail_ ? movieDetail_->getAlbumId() : std::string(), textOf(playingInfo_->vid()), videoLength,
            retryCount, textOf(playingInfo_->originalUrl()), getPlayUUID(), playingInfo_->videoCodeType(),
            status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy,
            video && video->pay());
    }
    if (type != 5 && type != 6)
        startPlayStageStatistics();
}

void NQPlayProcess::onPlayProgressTimer() {
    const double threshold = dcTimeStageUploadTimes_ == 0 ? 15 : (dcTimeStageUploadTimes_ == 1 ? 60 : 180);
    if (dcPlayStageCountBeginTime_ <= 0)
        return;
    const double elapsed = dcPlayStageCountedTime_ + (nowSeconds() - dcPlayStageCountBeginTime_);
    if (elapsed >= threshold) {
        if (dcTimeStageUploadTimes_ < 2)
            ++dcTimeStageUploadTimes_;
        addPlayStatisticsAndErrorAndRetryCount(4, 0, 0);
    }
}

void NQPlayProcess::addPlayBufferTimeStatistics() {
    NQDataCenter::addBufferTimeWithAdtime(
        static_cast<float>(getAdTime_), 0, static_cast<float>(getVideoListTime_), static_cast<float>(getVideoFileTime_),
        static_cast<float>(getCanPayTime_), static_cast<float>(getAlbumPayInfoTime_), static_cast<float>(getAdPinTime_),
        static_cast<float>(getFinalPlayUrlTime_), movieDetail_ ? textOf(movieDetail_->cid()) : std::string(),
        movieDetail_ ? movieDetail_->getAlbumId() : std::string(), textOf(playingInfo_->vid()));
}

void NQPlayProcess::addPlayFailedStatistics(int code) {
    int kind = 0;
    if (code == 1 || code == 2 || code == 13) {
        const auto videos = videoList_ ? videosOf(videoList_) : decltype(videosOf(videoList_)){};
        if (!movieDetail_)
            kind = 1;
        else if (videos.empty())
            kind = 3;
        else if (!videoFile_ || videoFile_->verifyCodeType(playingInfo_->videoCodeType()) == 0)
            kind = 4;
        else if (isBlank(playingInfo_->originalUrl()))
            kind = 6;
        else
            kind = playingInfo_->playUrl() ? 9 : 6;
    } else if (code == 5) {
        kind = 8;
    } else if (code == 7) {
        kind = 6;
    } else {
        return;
    }
    const OptionalText cid = movieDetail_ ? movieDetail_->cid() : OptionalText();
    NQDataCenter::addPlayFailedData(kind, isBlank(cid) ? -1 : static_cast<int>(NQJSONModel::integerOfText(cid)),
                                    movieDetail_ ? textOf(movieDetail_->pid()) : std::string(),
                                    textOf(playingInfo_->vid()), textOf(playingInfo_->originalUrl()));
}

std::string NQPlayProcess::getPlayUUID() const {
    if (isBlank(dcPlayUUID_))
        dcPlayUUID_ = DeviceManager::getDeviceUUID() + "_" + std::to_string(static_cast<long>(nowSeconds()));
    return *dcPlayUUID_;
}

// Episodes, skipping and the background refresh

void NQPlayProcess::verifyVideoListWithFinishBlock(std::function<void()> block) {
    const OptionalText vid = playingInfo_->vid();
    if (!isBlank(vid) && (!videoList_ || !videoList_->videoWithVid(*vid))) {
        requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(-1, *vid, std::move(block));
        return;
    }
    block();
}

bool NQPlayProcess::hasNextEpisode() const {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer || !movieDetail_ ||
        movieDetail_->getMovieShowStyle() == 2 || !videoList_) {
        return false;
    }
    const int index = videoList_->indexOfVideoWithVid(playingInfo_->vid().value_or(std::string()));
    if (index < 0) {
        return false; // a vid outside the loaded page has no known position
    }
    const int position = positionInAlbum(index, currPage_);
    return position + 1 < movieDetail_->getTotalCountOfVideoInfo();
}

void NQPlayProcess::startWithNextWithFailureBlock(std::function<void()> failureBlock) {
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    std::function<void()> failure = failureBlock ? std::move(failureBlock) : std::function<void()>([weak] {
        if (auto self = weak.lock()) {
            self->playFailedWithCode(12);
        }
    });
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer ||
        (movieDetail_ && movieDetail_->getMovieShowStyle() == 2)) {
        failure();
        return;
    }
    verifyVideoListWithFinishBlock(ns::guard(weak, [this, failure] {
        const auto videos = videosOf(videoList_);
        const OptionalText vid = playingInfo_->vid();
        const int index = isBlank(vid) || !videoList_ ? -1 : videoList_->indexOfVideoWithVid(*vid);
        if (index < 0 || static_cast<std::size_t>(index) >= videos.size()) {
            playFailedWithCode(13);
            return;
        }
        if (static_cast<std::size_t>(index) + 1 < videos.size()) {
            playNextEpisode(videos[static_cast<std::size_t>(index) + 1], failure);
            return;
        }
        if (currPage_ + 1 >= totalPage_) {
            failure();
            return;
        }
        const int nextPage = currPage_ + 1;
        requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(
            nextPage, std::string(), ns::guard(weak_from_this(), [this, failure, nextPage] {
                // A page that did not arrive leaves the old one loaded: never play its first video instead.
                const auto page = videosOf(videoList_);
                if (currPage_ != nextPage || page.empty() || !page.front()) {
                    playFailedWithCode(13);
                    return;
                }
                playNextEpisode(page.front(), failure);
            }));
    }));
}

void NQPlayProcess::playNextEpisode(const std::shared_ptr<VideoModel>& next, const std::function<void()>& failure) {
    const int status = playingInfo_->playStatus();
    const auto& styleLookup = initialPlayerStyleLookup();
    const bool popUpPlayer = styleLookup && styleLookup() == 1;
    const bool localPlay = status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy;
    if (popUpPlayer && localPlay && !next->isAlreadyDownloadComplete() && !NetworkReachability::connectedToNetwork()) {
        failure();
        return;
    }
    switchEpisode(next->id().value_or(std::string()));
}

void NQPlayProcess::switchPage(int page) {
    requestAlbumDetailAndVideoListAtPageOrByVidWithFinishBlock(page, std::string(), [] {});
}

void NQPlayProcess::skipMovieHead(const std::function<void(int)>& block) {
    if (!block) {
        return;
    }
    auto video = playingInfo_->video();
    if (SettingManager::operatorMovieJumpHeadTipIsAllowed() && video && video->btime() >= 1) {
        block(video->btime());
        return;
    }
    block(-1);
}

void NQPlayProcess::skipMovieTailOnPlayBackTimeWithFinishBlock(int playTime,
                                                               const std::function<void(bool, bool)>& block) {
    if (!block) {
        return;
    }
    auto video = playingInfo_->video();
    const int outro = video ? video->etime() : 0;
    if (!SettingManager::operatorMovieJumpHeadTipIsAllowed() || outro <= 0) {
        block(false, false);
    } else if (playTime > outro) {
        block(false, true);
    } else if (playTime >= outro - 5) {
        block(true, false);
    } else {
        block(false, false);
    }
}

void NQPlayProcess::requestAsyncVideoDetailData() {
    const OptionalText vid = playingInfo_->vid();
    auto video = playingInfo_->video();
    if (isBlank(vid) || !video) {
        return;
    }
    const auto& pictures = video->picCollections();
    const std::string channel = video->cid().value_or(std::string());
    const bool lacksPictures = !pictures || isBlank(pictures->pic300_300());
    if (!lacksPictures && channel != "3" && channel != "4") {
        return;
    }
    // Sent and answered on the main thread, where the record's readers are: no lock is needed for the swap.
    std::weak_ptr<NQPlayProcess> weak = weak_from_this();
    auto ignore = [] {};
    NQDataModelEngine::refreshTaskWithUrlModule(
        kVideoDetailModule, {*vid},
        [weak](const ns::Value& body, const OptionalText&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto fresh = NQJSONModel::modelWithJSON<VideoModel>(body);
            auto detail = NQJSONModel::modelWithJSON<MovieDetailModel>(body);
            const OptionalText& current = self->playingInfo_->vid();
            if (!fresh || isBlank(current) || fresh->id() != current) {
                return;
            }
            if (detail) {
                detail->setPicCollections(fresh->picCollections());
            }
            self->playingInfo_->setVideo(fresh);
            self->sendToDelegate(
                [&](NQPlayProcessDelegate& d) { d.NQPlayProcessSingleVideoDetailDataPrepared(detail); });
        },
        ignore, ignore, [](const std::optional<net::Error>&) {});
}

// Restarts and switches. Each edits the record and the flags, sets state 2 directly (so it also works after a
// failure) and starts again from action 0; the stage machine skips what is still valid.

namespace {

void clearAddresses(NQPlayingInfo& info) {
    info.setDdUrl(std::nullopt);
    info.setOriginalUrl(std::nullopt);
    info.setPlayUrl(std::nullopt);
    info.setAdPlayUrls(std::nullopt);
}

bool isOnlineStatus(int status) {
    return status == NQPlayingInfo::kStatusOnline || status == NQPlayingInfo::kStatusOnlineResolved ||
           status == NQPlayingInfo::kStatusLocalCopy;
}

} // namespace

void NQPlayProcess::retryStart() {
    if (isOnlineStatus(playingInfo_->playStatus())) {
        clearAddresses(*playingInfo_);
        videoFile_.reset();
    }
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    playProcessState_ = 2;
    start();
}

void NQPlayProcess::reStartFromHistoryWithOffset(bool fromHistory, int offset) {
    playingInfo_->setOffset(fromHistory || offset < 0 ? -1 : offset);
    offsetChosenInPlay_ = !fromHistory && offset >= 0;
    if (playingInfo_->playStatus() == NQPlayingInfo::kStatusLocalCopy)
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusDownloaded);
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusOnlineResolved || status == NQPlayingInfo::kStatusOnline) {
        clearAddresses(*playingInfo_);
        videoFile_.reset();
    }
    for (PlayFlag flag : {kIsNeedPlayAdvertise, kIsForcedToSkipAdvertise, kIsAdFrontPin, kIsPauseVia3G})
        setPlayFlag(flag, false);
    setPlayFlag(kIsForcedToSkipAdvertise, true);
    setPlayFlag(kIsNeedPlayFromHistory, fromHistory);
    setPlayFlag(kIsPlayFromHistory, !fromHistory);
    playProcessState_ = 2;
    start();
}

// Another video of the album from 0 at the default code rate, with a front ad allowed again.
void NQPlayProcess::switchEpisode(const std::string& vid) {
    playingInfo_->setVid(vid);
    offsetChosenInPlay_ = false;
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnline);
    playingInfo_->setVideoCodeType(SettingManager::getDefaultBitrateOfPlay());
    playingInfo_->setOffset(0);
    clearAddresses(*playingInfo_);
    videoFile_.reset();
    setPlayFlag(kIsForcedToSkipAdvertise, false);
    setPlayFlag(kIsNeedPlayFromHistory, false);
    setPlayFlag(kIsPlayFromHistory, false);
    setPlayFlag(kIsPauseVia3G, false);
    playProcessState_ = 2;
    start();
}

// The same video at another code rate; the stream-file list is kept, so only the dispatch runs again.
void NQPlayProcess::switchVideoCodeTypeFromOffset(int codeRate, int offset) {
    playingInfo_->setVideoCodeType(codeRate);
    offsetChosenInPlay_ = offset >= 0;
    playingInfo_->setOffset(offset < 0 ? 0 : offset);
    playingInfo_->setPlayStatus(NQPlayingInfo::kStatusOnline);
    clearAddresses(*playingInfo_);
    if (offset < 0) {
        setPlayFlag(kIsPlayFromHistory, false);
        setPlayFlag(kIsNeedPlayFromHistory, true);
    } else {
        setPlayFlag(kIsNeedPlayAdvertise, false);
        setPlayFlag(kIsAdFrontPin, false);
        setPlayFlag(kIsNeedPlayFromHistory, false);
        setPlayFlag(kIsPlayFromHistory, true);
    }
    setPlayFlag(kIsForcedToSkipAdvertise, true);
    setPlayFlag(kIsPauseVia3G, false);
    playProcessState_ = 2;
    start();
}

void NQPlayProcess::retryOnPlayBackDidFinishWithError() {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusDownloaded || status == NQPlayingInfo::kStatusLocalCopy ||
        status == NQPlayingInfo::kStatusImportedOwnEngine) {
        playFailedWithCode(13);
        return;
    }
    if (status == NQPlayingInfo::kStatusImportedSystemPlayer) {
        // The system player could not play it after all: the own software engine tries.
        playingInfo_->setPlayStatus(NQPlayingInfo::kStatusImportedOwnEngine);
        playProcessState_ = 2;
        start();
        return;
    }
    const OptionalText& ddUrl = playingInfo_->ddUrl();
    const int codeRate = playingInfo_->videoCodeType();
    if (!ddUrl || isBlankString(*ddUrl) || !videoFile_ || codeRate == 0) {
        playFailedWithCode(13);
        return;
    }
    if (!playingInfo_->vid() || isBlankString(*playingInfo_->vid())) {
        playFailedWithCode(13);
        return;
    }
    const auto& ads = playingInfo_->adPlayUrls();
    if (ads && !ads->empty() && hasPlayFlag(kIsAdFrontPin)) {
        reStartFromHistoryWithOffset(true, -1);
        return;
    }
    videoFile_->invalidateUrlByCodeRate(*ddUrl, codeRate);
    switchVideoCodeTypeFromOffset(videoFile_->verifyCodeType(codeRate), -1);
}

bool NQPlayProcess::shouldKeepOnPlayingVia3G() {
    if (!hasPlayFlag(kIsPauseVia3G)) {
        return false;
    }
    setPlayFlag(kIsPauseVia3G, false);
    return true;
}

// History, favourite and download from the player.

namespace {

NQPlayProcess::DownloadQueue& downloadQueue() {
    static NQPlayProcess::DownloadQueue queue;
    return queue;
}

// The download file is named after the media id inside the movie folder: only a plain name may be used.
bool isPlainName(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

void NQPlayProcess::setDownloadQueue(DownloadQueue queue) {
    downloadQueue() = std::move(queue);
}

void NQPlayProcess::updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(double offset, double duration,
                                                                              bool submit) {
    const int status = playingInfo_->playStatus();
    if (status == NQPlayingInfo::kStatusLiving || status == NQPlayingInfo::kStatusImportedOwnEngine ||
        status == NQPlayingInfo::kStatusImportedSystemPlayer || !playingInfo_->isVidValid())
        return;
    // Not a number fails both comparisons; an endless one is no position either.
    if (!(offset > 0) || !(duration > 0) || std::isinf(offset) || std::isinf(duration))
        return;
    std::shared_ptr<VideoModel> video = playingInfo_->video();
    const std::string videoId = video && video->id() ? *video->id() : std::string();
    const std::string movieId = !isBlank(pid_) ? *pid_ : videoId;
    const std::string kind = movieId == videoId ? "3" : "1";

    auto row = NQPlayHistoryCommand::searchByMovieID(movieId);
    // The stream may be handed over before the album detail arrives: a row written without it takes the album's
    // fields once the detail is there.
    if ((!row || isBlank(row->nameCn)) && movieDetail_ && video)
        row = NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(movieDetail_, video);
    if (!row && playingInfo_->vid()) {
        // A finished download plays without the album detail: its record gives the video.
        if (const auto& lookup = downloadedVideoLookup()) {
            if (auto download = lookup(*playingInfo_->vid()); download && download->video) {
                video = download->video;
                row = std::make_shared<NQPlayHistoryCommand>();
                row->movie_id = movieId;
                row->pid = download->albumId;
                row->cid = video->cid();
                row->type = kind == "3" ? 3 : 1;
            }
        }
    }
    if (!row && video && !movieId.empty()) {
        // No album detail yet: the position is kept under the movie id with what the video tells.
        row = std::make_shared<NQPlayHistoryCommand>();
        row->movie_id = movieId;
        row->pid = pid_;
        row->cid = video->cid();
        row->type = kind == "3" ? 3 : 1;
    }
    if (row && video) {
        // Whole seconds as the table keeps them; a stream may report more than an int holds.
        auto seconds = [](double value) { return static_cast<int>(std::min<double>(value, INT_MAX)); };
        row->updateWithVideoAndDurationAndOffsetAndUpdateTime(*video, seconds(duration), seconds(offset),
                                                              ns::Date::now());
        if (submit)
            NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag(movieId, false);
    }
    char position[64];
    std::snprintf(position, sizeof position, "%f", offset);
    ns::NotificationCenter::shared()->post(
        kMoviePlayerDidPlayNotification, nullptr,
        ns::Value::arrayOf({movieId, playingInfo_->vid().value_or(std::string()), kind, std::string(position)}));
}

bool NQPlayProcess::isAlreadyFavorite() const {
    return movieDetail_ && movieDetail_->isAlreadyFavorited();
}

bool NQPlayProcess::downloadWithVideoAndCodeRateIsHalfPlayer(const std::shared_ptr<VideoModel>& video, int codeRate,
                                                             bool halfPlayer) {
    if (!video || !movieDetail_ || codeRate == 0)
        return false;
    const std::string mediaId = video->mid().value_or(std::string());
    if (!isPlainName(mediaId))
        return false;
    const auto& queue = downloadQueue();
    if (!queue.insert)
        return false; // no download subsystem to take it
    const auto seconds = static_cast<unsigned long long>(ns::Date::now().timeIntervalSince1970());
    const std::string fileName = mediaId + "_" + std::to_string(seconds) + ".mp4";
    NQDataCenter::addActionPositionNameCidCurrentUrlIsSuccess(
        halfPlayer ? 27 : 28, halfPlayer ? 4 : 1, "", static_cast<int>(NQJSONModel::integerOfText(movieDetail_->cid())),
        "", true);
    if (!queue.insert(movieDetail_, video, codeRate, fileName))
        return false;
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr,
                                           ns::Value(video->id().value_or(std::string())));
    if (GlobalInterface::QiroGetIOSDeviceMemoryFreeSpace() <= kLowSpaceBytes) {
        if (auto alert = NQAlertView::alertWithIdentifier(kLowSpaceAlertId, {}, std::string("知道了"), {}))
            alert->show();
    }
    return true;
}

void NQPlayProcess::switchDownloadState(const std::shared_ptr<VideoModel>& video) {
    const auto& queue = downloadQueue();
    if (!video || !video->id() || !queue.statusOfVid)
        return;
    const std::string vid = *video->id();
    switch (queue.statusOfVid(vid).value_or(0)) {
    case 1:
    case 16:
        if (queue.pause)
            queue.pause(vid);
        return;
    case 2:
    case 8:
        ns::NotificationCenter::shared()->post(kNotifyDownloadNotification, nullptr, ns::Value(vid));
        ns::NotificationCenter::shared()->post("downloadSingleFinishForDownloadViewController", nullptr,
                                               ns::Value(vid));
        return;
    default:
        return;
    }
}
