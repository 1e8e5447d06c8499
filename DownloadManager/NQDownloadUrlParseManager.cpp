/*
 * Turns a stored download row into a usable file address, one parser per video. The manager
 * creates a parser, which fetches the stream-file list, picks a rate and an address from it, sends
 * that address through the dispatch resolver and reports back over a weak delegate. An address
 * that fails is struck out of the list and the choice runs again, while an expired answer fetches
 * a new list, limited by a counter that all parsers share. The manager handles the report, writes
 * the row where needed, and drops the parser from its map.
 */
#include "DownloadManager/NQDownloadUrlParseManager.h"

#include "DownloadManager/DownloadAddresses.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/MovieInfo.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/NQUrlParser.h"
#include "service/URLModule.h"
#include "service/VideoFileModel.h"
#include "service/VideoModel.h"
#include "statistics/NQDataCenter.h"

namespace {

using Cmd = NQDownloadCommand;

// One counter for the whole process, so expired answers of different videos add up towards the
// same limit.
int& retries() {
    static int count = 0;
    return count;
}

std::string vidOf(const MovieInfo& info) {
    return info.v_ID().value_or("");
}

// The full path of a row's movie file, or "" for a name that would leave the movie folder.
std::string moviePathOf(const Cmd& row) {
    return !isBlankString(row.locale_file_path) && ns::FileManager::isSafeFileName(row.locale_file_path)
               ? FileManager::appMovieFullFilePath(row.locale_file_path)
               : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// One resolution

NQDownloadUrlParser::NQDownloadUrlParser() : urlParser_(std::make_shared<NQUrlParser>()) {}

// The resolver loses its listener first, so an answer still on its way finds no half-destroyed
// parser.
NQDownloadUrlParser::~NQDownloadUrlParser() {
    urlParser_->setDelegate({});
}

int NQDownloadUrlParser::retryCount() {
    return retries();
}

// The delegate must be set before this call, because a missing network is reported from inside it.
// The rate passed in is a wish: prepareParseUrl replaces it with the rate it could really use.
void NQDownloadUrlParser::parserDownloadUrlWithMovieInfoVideoCodeType(std::shared_ptr<MovieInfo> info, int codeType) {
    movieInfo_ = std::move(info);
    currentVideoCodeType_ = codeType;
    requestVideoFile();
}

// Silences both stages: the flag stops the callbacks of the list request and prepareParseUrl, the
// empty delegate stops the resolver's answer. Nothing sets the flag back, so a new resolution
// needs a new parser.
void NQDownloadUrlParser::cancelParser() {
    // The resolver cannot be stopped: it only loses its listener.
    cancelled_ = true;
    urlParser_->setDelegate({});
}

void NQDownloadUrlParser::requestVideoFile() {
    if (!movieInfo_ || cancelled_) {
        return;
    }
    // A missing network is reported apart from a failure, so the manager drops the parser but does
    // not mark the row as failed.
    if (!NetworkReachability::connectedToNetwork()) {
        if (auto delegate = delegate_.lock()) {
            delegate->parserConnectionFailedWithVid(vidOf(*movieInfo_));
        }
        return;
    }
    // Wraps a callback twice: the guard ties it to this object's life, the flag drops answers that
    // come after cancelParser. The generic arguments let one wrapper serve callbacks with and
    // without a body.
    auto live = [this](auto fn) {
        return ns::guard(this, [this, fn](auto&&... args) {
            if (!cancelled_) {
                fn(args...);
            }
        });
    };
    download_addresses::requestStreamFileList(
        movieInfo_->mmsID().value_or(""), live([this](const ns::Value& body) { onVideoFile(body); }),
        live([this] { parserUrlFailed(); }), live([this] { retryVideoFileModelRequest(); }));
}

void NQDownloadUrlParser::onVideoFile(const ns::Value& body) {
    videoFileModel_ = NQJSONModel::modelWithJSON<VideoFileModel>(body.value("videofile").value("infos"));
    // A partial file may only go on with bytes of its own stream file: when the row's stored path is that of its
    // stored rate in the fresh list, only that rate may be chosen.
    const auto row = Cmd::searchByVID(vidOf(*movieInfo_));
    // Example: a row with 5000 stored bytes, rate 2 and the same path as rate 2 in the list gets
    // rates 1 and 3 invalidated. If the paths differ, all rates stay open, and the update after
    // success discards the old bytes unless the file is already complete.
    if (row && videoFileModel_ && ns::integerValue(row->download_size) > 0 && !isBlankString(row->storepath) &&
        videoFileModel_->getStorePathByCodeRate(row->video_code).value_or("") == row->storepath) {
        for (int other = 1; other <= 3; ++other) {
            if (other != row->video_code) {
                videoFileModel_->invalidateAllUrlsByCodeRate(other);
            }
        }
    }
    // Also runs when no list could be read: the rate is then 0 and the resolution fails there.
    prepareParseUrl();
}

void NQDownloadUrlParser::retryVideoFileModelRequest() {
    // With the counter at 0 or 1 a new request goes out and the counter becomes 1 or 2. At 2 this
    // test holds: the counter returns to 0 and the resolution fails.
    if (retries() > 1) {
        retries() = 0;
        parserUrlFailed();
        return;
    }
    ++retries();
    // The clock is updated before the request goes out again, so the order of these two calls
    // matters.
    NQServerClock::shared()->updateTmServer(0);
    requestVideoFile();
}

// Runs after a new list and again after an address that failed at the resolver. The list itself
// remembers what was tried, since used addresses are invalidated in it.
void NQDownloadUrlParser::prepareParseUrl() {
    if (cancelled_) {
        return;
    }
    // Each pass ends or uses up one more address, so the choice ends; a usable rate without any usable address
    // fails rather than being chosen again.
    for (;;) {
        // Rates 1 to 3 are valid. A missing list gives 0, and a rate outside the range gives a
        // blank address, which ends in failure below.
        const int rate = videoFileModel_ ? videoFileModel_->verifyCodeType(currentVideoCodeType_) : 0;
        const std::string address =
            rate >= 1 && rate <= 3 ? videoFileModel_->getVerifiedUrlByCodeRate(rate).value_or("") : "";
        if (isBlankString(address)) {
            parserUrlFailed();
            return;
        }
        if (!NQUrlParser::isWebAddress(address)) {
            videoFileModel_->invalidateUrlByCodeRate(address, rate);
            continue;
        }
        // The next pass starts from this rate, not from the one first asked for. It is also the
        // rate reported to the manager for the row.
        currentVideoCodeType_ = rate;
        lastDispatchUrl_ = NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(
            URLModule::kDispatch, {address, "0", SettingManager::isUserLogin() ? "n3977" : ""});
        // Set before parserUrl, so that even an immediate answer finds its listener.
        urlParser_->setDelegate(ns::weakSelf<NQUrlParserDelegate>(this));
        if (!urlParser_->parserUrl(lastDispatchUrl_)) {
            parserUrlFailed();
        }
        return;
    }
}

void NQDownloadUrlParser::NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                                           const std::string& url) {
    if (parser != urlParser_.get() || cancelled_) {
        return;
    }
    // A "success" with a blank url or one that is no file address falls through to the end, where
    // the address is used up like a failed one.
    if (success && !isBlankString(url) && download_addresses::isFileAddress(url)) {
        // Stored before the delegate is told, because the manager reads the address from the movie
        // info when it writes the row.
        movieInfo_->setDownload_url(url);
        if (auto delegate = delegate_.lock()) {
            delegate->parserSuccessWithMovieInfoVideoFileModelCurrentVideoCodeType(movieInfo_, videoFileModel_,
                                                                                   currentVideoCodeType_);
        }
        return;
    }
    if (!success && expired) {
        retryVideoFileModelRequest();
        return;
    }
    // Without this the next pass could pick the same address again.
    if (videoFileModel_) {
        videoFileModel_->invalidateUrlByCodeRate(lastDispatchUrl_, currentVideoCodeType_);
    }
    prepareParseUrl();
}

// The manager removes the parser from its map during this call, so callers return right after it
// and touch no member.
void NQDownloadUrlParser::parserUrlFailed() {
    if (auto delegate = delegate_.lock()) {
        delegate->parserFailedWithMovieInfo(movieInfo_);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The manager

std::shared_ptr<NQDownloadUrlParseManager> NQDownloadUrlParseManager::sharedManager() {
    static const std::shared_ptr<NQDownloadUrlParseManager> manager = ns::make<NQDownloadUrlParseManager>();
    return manager;
}

NQDownloadUrlParseManager::~NQDownloadUrlParseManager() {
    cancelAllUrlParses();
}

// Registering waits for this step because a weak reference to the object exists only once a shared
// pointer owns it, which is not yet so in the constructor.
void NQDownloadUrlParseManager::didMake() {
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), kTryAgainNotification, nullptr,
        ns::guard(this, [this](const ns::Notification& n) { tryUrlParse(n); }));
}

void NQDownloadUrlParseManager::startUrlParseWithVid(const std::string& vid) {
    const auto row = Cmd::searchByVID(vid);
    if (!row) {
        return;
    }
    // This local pointer keeps the parser alive to the end of the call, even if an immediate
    // report removes it from the map.
    auto parser = ns::make<NQDownloadUrlParser>();
    parser->setDelegate(ns::weakSelf<NQDownloadUrlParserDelegate>(this));
    cancelUrlParseWithVid(vid);
    // Stored before the start: without a network the parser reports at once, and the entry must be
    // there to be removed. Stored later, a finished parser would stay in the map.
    downloadUrlParsers_[vid] = parser;
    parser->parserDownloadUrlWithMovieInfoVideoCodeType(download_addresses::movieInfoOfRow(*row, vid), row->video_code);
}

void NQDownloadUrlParseManager::cancelUrlParseWithVid(const std::string& vid) {
    const auto it = downloadUrlParsers_.find(vid);
    if (it == downloadUrlParsers_.end()) {
        return;
    }
    // Cancelled before it is erased, since erasing drops only the manager's own reference.
    it->second->cancelParser();
    downloadUrlParsers_.erase(it);
}

void NQDownloadUrlParseManager::cancelAllUrlParses() {
    for (const auto& [vid, parser] : downloadUrlParsers_) {
        parser->cancelParser();
    }
    downloadUrlParsers_.clear();
}

void NQDownloadUrlParseManager::tryUrlParse(const ns::Notification& notification) {
    const std::string vid = notification.object.text();
    // Without a video id there is nothing to resolve, so the queue is told to go on.
    if (isBlankString(vid)) {
        ns::NotificationCenter::shared()->post(kNotifyNextTask);
        return;
    }
    startUrlParseWithVid(vid);
}

bool NQDownloadUrlParseManager::checkDownloadCompleteOrNotWithInfo(const NQDownloadCommand& row) {
    const std::string vid = row.videoModel ? row.videoModel->id().value_or("") : "";
    const std::string path = moviePathOf(row);
    // Example: with a stored size of 1000, a file of 1000 bytes is finished and one of 999 is not.
    // A size of 0 means the total is unknown, so the row cannot count as finished.
    const std::int64_t size = ns::integerValue(row.file_size);
    if (vid.empty() || path.empty() || size <= 0 || ns::FileManager::shared()->fileSize(path) < size) {
        return false;
    }
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusFinished);
    ns::NotificationCenter::shared()->post(kNotifyDownloadNotification);
    return true;
}

void NQDownloadUrlParseManager::updateDatabaseWithMovieInfoVideoFileModelCurrentVideoCodeType(
    const MovieInfo& info, const VideoFileModel& files, int codeType) {
    const std::string vid = vidOf(info);
    const auto row = Cmd::searchByVID(vid);
    if (!row) {
        return;
    }
    // Only a row with stored bytes has to prove that they fit the new address; a fresh row goes
    // straight to the three updates at the end.
    if (ns::integerValue(row->download_size) > 0) {
        if (checkDownloadCompleteOrNotWithInfo(*row)) {
            return;
        }
        std::string kept = row->storepath;
        // Without a stored path, the old address supplies one, so the comparison below has
        // something to work with.
        if (isBlankString(kept) && !isBlankString(row->download_url)) {
            kept = download_addresses::storePathOfAddress(row->download_url);
            if (!kept.empty()) {
                Cmd::updateByVidStorePath(vid, kept);
            }
        }
        const std::string fresh = files.getStorePathByCodeRate(row->video_code).value_or("");
        if (isBlankString(kept) || isBlankString(fresh) || kept != fresh) {
            // The partial file belongs to another stream file: the transfer starts again at byte 0.
            if (!moviePathOf(*row).empty()) {
                Cmd::removeMovieFileAndResumeData(row->locale_file_path);
            }
            Cmd::updateByVidFieldFieldValue(vid, "file_size", "0");
            Cmd::updateByVidDownloadSize(vid, "0");
        }
    }
    // Path, address and rate are written together, so the next resolution compares against the
    // file that the coming bytes belong to.
    Cmd::updateByVidStorePath(vid, files.getStorePathByCodeRate(codeType).value_or(""));
    Cmd::updateByVidDownload_url(vid, info.download_url().value_or(""));
    Cmd::updateByVidCodeRate(vid, codeType);
}

void NQDownloadUrlParseManager::parserSuccessWithMovieInfoVideoFileModelCurrentVideoCodeType(
    const std::shared_ptr<MovieInfo>& info, const std::shared_ptr<VideoFileModel>& files, int codeType) {
    if (!info) {
        return;
    }
    if (files) {
        updateDatabaseWithMovieInfoVideoFileModelCurrentVideoCodeType(*info, *files, codeType);
    }
    // The id is copied because info refers to the parser's own member, and the cancel below may
    // destroy that parser. Nothing reads info after it.
    const std::string vid = vidOf(*info);
    cancelUrlParseWithVid(vid);
    ns::NotificationCenter::shared()->post(kSuccessNotification, nullptr, ns::Value(vid));
}

void NQDownloadUrlParseManager::parserFailedWithMovieInfo(const std::shared_ptr<MovieInfo>& info) {
    if (!info) {
        return;
    }
    // The row is marked failed and the parser dropped before the queue notice goes out, so
    // listeners find the final state. As on success, info is not read after the cancel.
    const std::string vid = vidOf(*info);
    Cmd::updateByVidDownloadStatus(vid, Cmd::kStatusFailed);
    NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
        info->movie_ID().value_or(""), info->title().value_or(""), std::to_string(info->vType()),
        info->download_url().value_or(""), "", kErrorAction, kErrorType);
    ns::log::warning("download: the address of " + vid + " could not be resolved");
    cancelUrlParseWithVid(vid);
    ns::NotificationCenter::shared()->post(kNotifyNextTask, nullptr, ns::Value(vid));
}

// The row keeps its status, so a lost network does not count against the video.
void NQDownloadUrlParseManager::parserConnectionFailedWithVid(const std::string& vid) {
    cancelUrlParseWithVid(vid);
}
