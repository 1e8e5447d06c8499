#include "Player/code/PlayProcess/NQPlayProcess.h"

#include "Player/code/AppShell/Base/NQServerClock.h"
#include "Player/code/PlayProcess/NQUrlParser.h"
#include "Player/code/PlayProcess/VideoFileModel.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/GlobalInterface.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "advertising/NQAdvertiseManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/ServiceConfiguration.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"

#include <filesystem>

namespace {

constexpr int kVideoDetailModule = 19;
constexpr int kAlbumVideoListModule = 22;
constexpr int kAlbumPayModule = 25;
constexpr int kStreamFileModule = 23;
constexpr int kDispatchModule = 24;
constexpr int kLiveExpiryModule = 46;
constexpr int kVoucherModule = 87;
constexpr int kPageSize = 60;

NQPlayProcess::DownloadedVideoLookup& downloadedVideoLookup() {
    static NQPlayProcess::DownloadedVideoLookup lookup;
    return lookup;
}

std::function<bool(const std::string&)>& systemPlayerSupportTest() {
    static std::function<bool(const std::string&)> test;
    return test;
}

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
    retryCountVideoFile_ = 0;
    playTrialState_ = 0;
    voucherCount_ = -1;
    // Times of steps that do not run in this play must not report an earlier play's values.
    getVideoListTime_ = 0;
    getVideoFileTime_ = 0;
    getFinalPlayUrlTime_ = 0;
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
        const OptionalText& address = playingInfo_->originalUrl();
        playingInfo_->setPlayUrl(isBlank(address) ? std::nullopt : ns::URL::parse(*address));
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
    const OptionalText& address = playingInfo_->originalUrl();
    playingInfo_->setPlayUrl(isBlank(address) ? std::nullopt : ns::URL::parse(*address));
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
        }
        // The background refresh of the video record comes with the detail stages.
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
            self->totalPage_ = (self->totalCount_ + kPageSize - 1) / kPageSize;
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
    // The position comes from the local play history; until that table is reachable from here no history
    // row is found and the record's offset stands.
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
    const int episode = playingInfo_->episode();
    int page = GlobalInterface::isValidEpisode(episode) ? (episode - 1) / kPageSize : -1;
    if (!vid) {
        page = 0;
    }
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
        playingInfo_->setVideoIndex(index + currPage_ * kPageSize);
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
            sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessUpdateUIDisplay(); });
            onPreliminaryDataPrepared();
        } else {
            performAction(4);
        }
    };
    const int duration = video->duration();
    const int offset = playingInfo_->offset();
    if (duration < 1 || offset < 1) {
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
    // The entitlement check of the account engine is not reachable from here yet: it answers as a failed
    // check does, so a paid video is not played.
    playFailedWithCode(8);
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
        const int rate = videoFile_ ? videoFile_->verifyCodeType(playingInfo_->videoCodeType()) : 0;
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
        first = ns::URL::parse(liveUrls.front());
    }
    if (!first) {
        sendToDelegate([](NQPlayProcessDelegate& d) { d.NQPlayProcessPlayFailedWithCode(7); });
        addPlayFailedStatistics(2);
        return;
    }
    playingInfo_->setPlayUrl(first);
    performAction(8);
}

// Ads: nothing is available from the ad manager yet, so no front ad is asked for and the plain stream is the
// final address.

bool NQPlayProcess::prepareAdFront() {
    return false;
}

void NQPlayProcess::getFinalPlayUrl(const std::function<void(const std::optional<ns::URL>&, int, int)>& block) {
    block(playingInfo_->playUrl(), 0, 0);
}

void NQPlayProcess::prepareAdPause() {}
void NQPlayProcess::cancelAdPause() {}
void NQPlayProcess::cancelAdFront() {}

// Statistics come with the play statistics.

void NQPlayProcess::addPlayStatisticsAndErrorAndRetryCount(int, int, int) {}
void NQPlayProcess::addPlayBufferTimeStatistics() {}
void NQPlayProcess::onPlayProgressTimer() {}
void NQPlayProcess::pausePlayStageStatistics() {}
void NQPlayProcess::resumePlayStageStatistics() {}
void NQPlayProcess::addPlayFailedStatistics(int) {}

std::string NQPlayProcess::getPlayUUID() const {
    return dcPlayUUID_.value_or(std::string());
}

// Episodes: no next episode is known until the episode stages land.

void NQPlayProcess::startWithNextWithFailureBlock(std::function<void()> failureBlock) {
    if (failureBlock) {
        failureBlock();
    } else {
        playFailedWithCode(12);
    }
}

bool NQPlayProcess::hasNextEpisode() const {
    return false;
}

void NQPlayProcess::switchPage(int) {}

void NQPlayProcess::skipMovieHead(const std::function<void(int)>& block) {
    if (block) {
        block(-1);
    }
}

void NQPlayProcess::skipMovieTailOnPlayBackTimeWithFinishBlock(int, const std::function<void(bool, bool)>& block) {
    if (block) {
        block(false, false);
    }
}

void NQPlayProcess::useVoucher(const std::function<void(bool)>& block) {
    if (block) {
        block(false);
    }
}

// Restarts and switches come later.

void NQPlayProcess::retryStart() {}
void NQPlayProcess::reStartFromHistoryWithOffset(bool, int) {}
void NQPlayProcess::switchEpisode(const std::string&) {}
void NQPlayProcess::switchVideoCodeTypeFromOffset(int, int) {}
void NQPlayProcess::retryOnPlayBackDidFinishWithError() {}

bool NQPlayProcess::shouldKeepOnPlayingVia3G() {
    if (!hasPlayFlag(kIsPauseVia3G)) {
        return false;
    }
    setPlayFlag(kIsPauseVia3G, false);
    return true;
}

// History, sharing, favourite and download come later.

void NQPlayProcess::updatePlayHistoryWithOffsetAndDurationShouldSubmitToCloud(double, double, bool) {}
void NQPlayProcess::share(int) {}
bool NQPlayProcess::isAlreadyFavorite() const {
    return false;
}
bool NQPlayProcess::downloadWithVideoAndCodeRateIsHalfPlayer(const std::shared_ptr<VideoModel>&, int, bool) {
    return false;
}
void NQPlayProcess::switchDownloadState(const std::shared_ptr<VideoModel>&) {}
