// The stream-file request, the code-rate choice and dispatch through the resolver, and the signed live address.

#include "Player/code/PlayProcess/NQPlayProcess.h"
#include "Player/code/PlayProcess/NQPlayProcessPrivate.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/SettingManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "service/MovieDetailModel.h"
#include "service/NQDataModelEngine.h"
#include "service/NQRequestURLManager.h"
#include "service/NQServerClock.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "service/VideoFileModel.h"

using namespace playprocess;

// Turns the current video into an address the player can open. requestVideoFile takes a server
// time, signs the stream-file request with it and stores the answered list in videoFile_;
// prepareParseUrl picks a code rate and URL from that list and gives a dispatch request to
// urlParser_. The parser's callback hands the resolved URL on, or marks one as used up and walks
// the list again. Live streams take a shorter path: requestSeverTm signs the address already in
// originalUrl, and the live callback hands over the first result. Request answers are dropped once
// the run has changed, parser answers once urlParser_ has been replaced or the process stopped.
void NQPlayProcess::requestVideoFile() {
    const double startTime = now();
    if (!networkUsable()) {
        getVideoFileTime_ = 0;
        playFailedWithCode(kFailureNoNetwork);
        return;
    }
    auto video = playingInfo_->video();
    const OptionalText mid = video ? video->mid() : OptionalText();
    if (isBlank(mid)) {
        getVideoFileTime_ = 0;
        playFailedWithCode(kFailureNoRecord);
        return;
    }
    auto isCurrent = currentRunTest();
    // Captured by value, so the signature and the request name the same video even if playingInfo_
    // changes before the time arrives.
    const std::string mmsid = *mid;
    NQServerClock::shared()->getRoughSeverTimeStamp(
        ns::guard(this, [this, isCurrent, mmsid, startTime](const std::string& tm) {
            if (!isCurrent()) {
                return;
            }
            const std::string salt = ServiceConfiguration::shared()->salt("streamFile");
            // With mid 100 and tm 1700000000 the hashed text is "100,1700000000," followed by the
            // salt. The same tm is sent beside the key, so the two have to stay in step. A blank
            // time gives an empty key, and the request is still sent.
            const std::string key = isBlankString(tm) ? std::string() : md5(mmsid + "," + tm + "," + salt);
            const std::function<void()> failed = ns::guard(this, [this, isCurrent] {
                if (isCurrent()) {
                    playFailedWithCode(kFailureRequest);
                }
            });
            NQDataModelEngine::refreshTaskWithUrlModule(
                URLModule::kStreamFile, {mmsid, "0", "ios", key, tm}, false, "GET", ns::Value(),
                ns::guard(this,
                          [this, isCurrent, startTime](const ns::Value& body, const OptionalText&) {
                              if (!isCurrent()) {
                                  return;
                              }
                              // startTime was taken before the clock was asked, so this covers
                              // both round trips, but only those of the last attempt: a retry
                              // starts a new measurement.
                              getVideoFileTime_ = now() - startTime;
                              // Must be stored before prepareParseUrl runs, which reads the list
                              // from this field; a null list ends there as kFailureNoStream.
                              videoFile_ =
                                  NQJSONModel::modelWithJSON<VideoFileModel>(body.value("videofile").value("infos"));
                              updateState(kStateStreamFilesArrived);
                              addPlayStatisticsAndErrorAndRetryCount(1, 0, retryCountVideoFile_);
                              prepareParseUrl();
                          }),
                failed, failed,
                ns::guard(this,
                          [this, isCurrent] {
                              // The one outcome that is tried again. The two handlers before it
                              // and the error handler after it end in kFailureRequest.
                              if (isCurrent()) {
                                  retryRequestVideoFile();
                              }
                          }),
                ns::guard(this, [this, isCurrent](const std::optional<net::Error>& error) {
                    // A cancelled request is no failure of the playback and is passed over in
                    // silence.
                    if (isCurrent() && !wasCancelled(error)) {
                        playFailedWithCode(kFailureRequest);
                    }
                }));
        }));
}

// Grants a single retry. The first call finds 0, raises the counter to 1 and asks again; a second
// call finds 1, sets it back to 0 and reports the failure.
void NQPlayProcess::retryRequestVideoFile() {
    if (retryCountVideoFile_ > 0) {
        retryCountVideoFile_ = 0;
        playFailedWithCode(kFailureRequest);
        return;
    }
    ++retryCountVideoFile_;
    // Has to come before requestVideoFile, which asks the clock for a time at once.
    NQServerClock::shared()->updateTmServer(0);
    requestVideoFile();
}

// Entered when a new list arrives and again after each failed resolution, so it goes on from
// whatever is still valid in videoFile_.
void NQPlayProcess::prepareParseUrl() {
    // Each pass either ends or marks at least one more URL invalid, so the walk ends.
    for (;;) {
        if (!networkUsable()) {
            playFailedWithCode(kFailureNoNetwork);
            return;
        }
        // A wish above 3 or below 0 (a stale setting) names no stream file and would be handed back unchanged on
        // every pass: the default code rate is wanted instead.
        int wanted = playingInfo_->videoCodeType();
        if (wanted < 0 || wanted > 3) {
            wanted = 2;
        }
        // A stored wish of 7 is asked for as 2. Whatever rate comes back is stored as the new
        // wish, so the next pass starts from it and the parser's callback invalidates under the
        // same rate. A missing list counts as 0, like a list with nothing left to play.
        const int rate = videoFile_ ? videoFile_->verifyCodeType(wanted) : 0;
        playingInfo_->setVideoCodeType(rate);
        if (rate == 0) {
            playingInfo_->setOriginalUrl(std::nullopt);
            playFailedWithCode(kFailureNoStream);
            return;
        }
        OptionalText ddUrl = videoFile_->getVerifiedUrlByCodeRate(rate);
        playingInfo_->setDdUrl(ddUrl);
        // A blank address is not marked in this loop, so the end of the walk rests on
        // getVerifiedUrlByCodeRate having marked what it passed over.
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
        // Told before the address is resolved, so the delegate can hear this several times in one
        // run, possibly with another rate after a URL has failed.
        sendToDelegate(
            [&](NQPlayProcessDelegate& d) { d.NQPlayProcessVideoCodeListPreparedAndCurrVideoCode(rates, rate); });
        // The condition covers both parts: without a movie detail the value is "0".
        const std::string pay = movieDetail_ && movieDetail_->pay() ? "1" : "0";
        const std::string iscpn = SettingManager::isUserLogin() ? "n3977" : "";
        // Kept in a field because the parser's callback reads it after this method has returned.
        lastDispatchUrl_ =
            NQRequestURLManager::formatRequestURLByModuleAndDynamicValues(URLModule::kDispatch, {*ddUrl, pay, iscpn});
        // Set before the parser starts, so that its answer finds a receiver.
        urlParser_->setDelegate(ns::weakSelf<NQUrlParserDelegate>(this));
        // A refused start is reported here at once; the walk does not go on to the next URL.
        if (!urlParser_->parserUrl(lastDispatchUrl_)) {
            playingInfo_->setOriginalUrl(std::nullopt);
            playFailedWithCode(kFailureNoStream);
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
        // A resolved URL gives back the right to one fresh signature, so a later expiry can ask
        // for a new list again.
        dispatchReSigned_ = false;
        playingInfo_->setOriginalUrl(url);
        // The false says that this is no local copy; checkLocalCopy passes true.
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
        // When success is true here, url is blank and names nothing, so the dispatch address
        // stands in for it. The rate is the one prepareParseUrl stored.
        videoFile_->invalidateUrlByCodeRate(success ? lastDispatchUrl_ : url, playingInfo_->videoCodeType());
    }
    prepareParseUrl();
}

void NQPlayProcess::requestSeverTm() {
    auto isCurrent = currentRunTest();
    // Carries its own guard and run test, so the callers below can use it without testing again.
    const std::function<void()> liveFailed = ns::guard(this, [this, isCurrent] {
        if (isCurrent()) {
            reportFailure(kFailureNoStream, kFailureNoRecord);
        }
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kLiveExpiry, {}, "GET", ns::Value(),
        ns::guard(this,
                  [this, isCurrent, liveFailed](const ns::Value& answer) {
                      if (!isCurrent()) {
                          return;
                      }
                      const std::string expiry = textOf(answer.value("expiretime"));
                      std::string address = playingInfo_->originalUrl().value_or(std::string());
                      if (!isBlankString(address)) {
                          address += "&format=1";
                          address += "&expect=3";
                      }
                      const OptionalText& streamCode = playingInfo_->streamCode();
                      std::string key;
                      // Both values are needed. If one is blank, the address goes to the parser
                      // with its time unchanged and without a key. The expiry written into the
                      // address is the one that is hashed: code abc and expiry 1700000000 give
                      // "abc,1700000000," followed by the salt.
                      if (!isBlankString(expiry) && !isBlank(streamCode)) {
                          address = replaceTmStringTmValue(address, expiry);
                          key = md5(*streamCode + "," + expiry + "," +
                                    ServiceConfiguration::shared()->salt("liveStream"));
                      }
                      if (!isBlankString(key)) {
                          address += "&key=" + key;
                      }
                      playingInfo_->setDdUrl(address);
                      urlParser_->setDelegate(ns::weakSelf<NQUrlParserDelegate>(this));
                      if (!urlParser_->parserLiveUrl(address)) {
                          liveFailed();
                      }
                  }),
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
    // Stays empty on a failed answer, an empty list, a blank first entry or one that webURLOf does
    // not accept, so one test below covers them all. Later entries are not tried.
    std::optional<ns::URL> first;
    if (success && !liveUrls.empty() && !isBlankString(liveUrls.front())) {
        first = webURLOf(liveUrls.front());
    }
    if (!first) {
        reportFailure(kFailureNoStream, kFailureNoRecord);
        return;
    }
    playingInfo_->setPlayUrl(first);
    performAction(kActionHandOver);
}
