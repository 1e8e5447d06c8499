#pragma once
// One download task: carries one row of the download table from waiting to a finished movie file. The download
// process makes one per row it starts (movie information, full file path, known sizes, then
// validateBeforeDownload) and drops it when the task announces its end ("downloadFinishedNotification<vid>",
// posted with the task as sender).
//
// The road: the signed stream-file request (module 23, tss "no"), the stream of the row's code rate or its
// fall-back, the dispatch resolver (module 24) to the file address, a size probe when the size is unknown, then
// the file as three byte ranges (L = size / 3: [0, L), [L, 2L), [2L, size)) fetched at once by segment
// downloaders into the one file. A row that holds an address from an earlier start and no bytes yet goes
// straight to the ranges; one with bytes on disk has its stream path checked by the stream-file request first.
// The row keeps status, address, stream path, code rate, size and the three range counts current, so a stopped
// download continues where its ranges stopped.
//
// Sound against any stop: a range count is stored only after its bytes are in the file, and each start checks
// the file against the stored counts (a range whose written end lies past the file's end, or beyond its range,
// starts again from 0). A validator the first answers of all ranges agree on (a strong ETag, else Last-Modified)
// is kept with the row and asked with every range after it; answers that disagree (a load-balanced or CDN origin
// may tag the same bytes per answer or per node) leave the row without one. A range answered under another
// validator than the row's asks again without one and compares the bytes it has (the row's validator goes): only
// an answer of another size or other bytes than those on disk is the server's file replaced, and then the partial
// file, its counts and validator go and the download starts over from a fresh address (a retry). A server that
// names no size of the whole file in its ranges' answers ("*") has the file fetched afresh as one range.
// The row is marked finished ("4") only when all three ranges are whole and the file and its folder were
// flushed to the disk. The task listens for its pause and delete from its start, and goes on to a transfer only
// while its row exists downloading.
//
// Failures: no usable stream ("8", no error record); a dispatch that expired (424), a refused range or a size
// probe that fails or learns no size: re-signed, at most twice, then failure; a dispatch that fails or answers
// something other than an http(s) address uses up the address sent and goes on with the next one or rate; a
// range that fails: failure. Failure is status "8" with an error record (action 1002, type 4003) and its
// reason kept and told (download_stop: no space, not writable, refused, file changed, failed). Three
// completions in a row that bring no new byte (a server that keeps ending early) fail the row too.
//
// Threads: main thread, all of it; the ranges transfer on the network-transfer thread and report here.
#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQSegmentDownloaderDelegate.h"
#include "platform/network/URLConnection.h"
#include "service/NQUrlParserDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MovieInfo;
class NQSegmentDownloader;
class NQUrlParser;
class VideoFileModel;
namespace ns {
struct Notification;
class Value;
} // namespace ns

class NQFileDownloadManager : public NQUrlParserDelegate,
                              public NQSegmentDownloaderDelegate,
                              public net::URLConnectionDelegate,
                              public std::enable_shared_from_this<NQFileDownloadManager> {
public:
    static constexpr double kProbeTimeoutSeconds = 120;
    static constexpr int kMaxTransferRetries = 2;
    static constexpr int kMaxFruitlessRounds = 3;
    static constexpr int kFinishedAction = 43;
    static constexpr int kFinishedPosition = 5;
    static constexpr int kErrorAction = 1002;
    static constexpr int kErrorType = 4003;

    static constexpr const char* kDeleteDownloadPrefix = "deleteDownload";
    static constexpr const char* kFinishedPrefix = "downloadFinishedNotification";

    NQFileDownloadManager();
    ~NQFileDownloadManager() override;

    const std::shared_ptr<MovieInfo>& movieInfo() const { return movieInfo_; }
    void setMovieInfo(std::shared_ptr<MovieInfo> info) { movieInfo_ = std::move(info); }
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }
    std::int64_t fileSize() const { return fileSize_; }
    void setFileSize(std::int64_t size) { fileSize_ = size; }
    std::int64_t downloadSize() const { return downloadSize_; }
    void setDownloadSize(std::int64_t size) { downloadSize_ = size; }
    const std::string& downloadUrl() const { return downloadUrl_; }
    const std::vector<std::shared_ptr<NQSegmentDownloader>>& segmentArray() const { return segments_; }
    int numOfRetries() const { return numOfRetries_; }
    int retryCountVideoFile() const { return retryCountVideoFile_; }
    // Ended: the end was announced; the task does nothing more.
    bool hasEnded() const { return ended_; }
    // Begun: the start found a network and took the row (a task that did not begin did nothing at all).
    bool hasBegun() const { return observing_; }

    // The resume-data file beside a movie file: its path followed by ".resumeData".
    static std::string resumeDataPath(const std::string& path);

    // The process's only call after making the task: begins the download, or does nothing without network.
    void validateBeforeDownload();
    void getDownloadFileData(const std::string& mmsid);
    void prepareParseUrl();
    void NQUrlParserIsSuccessIsExpiredUrl(NQUrlParser* parser, bool success, bool expired,
                                          const std::string& url) override;
    void startDownloadWithUrl(const std::string& url) { startDownload(url); }
    void startDownload(const std::string& url);
    void getContentLength(const std::string& url);
    void startSegmentDownload(const std::string& url);

    void segmentDownloaderDownloadedSizeWithStatus(NQSegmentDownloader* segment, std::int64_t size,
                                                   int status) override;
    void segmentDownloaderValidators(NQSegmentDownloader* segment, const std::string& etag,
                                     const std::string& lastModified) override;
    void handleFinish();
    bool checkFinish() const;
    bool checkSegmentIsFinish(int index) const;
    std::int64_t getSegmentDownloadSize();

    // Signs and resolves again; after kMaxTransferRetries the row fails with `reason`.
    void retryDownload(download_stop::Reason reason);
    void retryRequestVideoFile();
    // Status "8", the error record, and `reason` kept and told (download_stop).
    void onDownloadFailed(download_stop::Reason reason);
    // The server's file was replaced: the partial file and its counts go, and the download starts over from a
    // fresh address (a retry).
    void startOverWithNewFile();
    void stopReceiveWithStatus(const std::string& reason);
    void deleteConnection();
    void pauseConnection(const ns::Notification& notification);
    void notifyNextTask();
    void finishDownload();

    // The size probe's answers (main thread).
    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidFailWithError(net::URLConnection& connection, const net::Error& error) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;

    // Class operations, keyed by video id (also where the name says "Mmsid").
    // Row "2", then "pauseDownload<vid>" with the flag (start the next row or not) and the status broadcast.
    static void pauseDownloadWithVidShouldNotifyNextTask(const std::string& vid, bool shouldNotifyNextTask);
    static void pauseDownloadWithMmsid(const std::string& vid) { pauseDownloadWithVidShouldNotifyNextTask(vid, true); }
    // Every downloading, waiting or failed row becomes paused; running tasks stop without starting others.
    static void pauseAllDownload();
    // pauseAllDownload because the disk is full: the downloading and waiting rows keep that reason, told once.
    static void pauseAllForLowSpace();
    // "deleteDownload<vid>" (a running task removes its file and row and lets the next row start); then a row
    // still there loses its movie file, its resume data and itself. Badge and status broadcast follow.
    static void deleteFileWithMmsid(const std::string& vid);

    // Stops the keep-alive sound (the app delegate's); called when a download ends in review mode and nothing
    // waits or runs. The app installs it at launch.
    static void setBackgroundAudioStopper(std::function<void()> stopper);

private:
    std::string vid() const;
    // The row's counts against the file on disk: counts the file does not hold start again from 0.
    void checkStoredCountsAgainstFile();
    void onVideoFileAnswer(const ns::Value& body);
    // False (and the task ends quietly) unless the row still exists downloading.
    bool rowStillDownloading();
    void observeRow();
    void cancelProbe();
    std::int64_t rangeLength(int index) const;
    std::int64_t rangeStart(int index) const;
    std::shared_ptr<NQSegmentDownloader> makeSegment(const std::string& url, int index, const std::string& validator);
    bool isCurrent(const NQSegmentDownloader* segment) const;
    // A range answered under another validator than the row's asks again without one and compares bytes.
    void compareBytesOfRange(NQSegmentDownloader* segment);
    // The server names no size: the file is fetched afresh as one range from its first byte.
    void startAsOneRange();
    // The movie file, its counts and validator go.
    void discardPartialFile();

    std::shared_ptr<MovieInfo> movieInfo_;
    std::string filePath_;
    std::int64_t fileSize_ = 0;
    std::int64_t downloadSize_ = 0;
    std::string downloadUrl_;
    std::shared_ptr<NQUrlParser> urlParser_;
    std::shared_ptr<VideoFileModel> currentVideoFileData_;
    std::shared_ptr<net::URLConnection> connection_; // the size probe while it runs
    std::vector<std::shared_ptr<NQSegmentDownloader>> segments_;
    // Per range, as its reports reached this thread: the count stored and whether it is complete. A range counts
    // complete only once its last count was stored, so the row is never finished ahead of its counts.
    std::int64_t reportedCounts_[3] = {0, 0, 0};
    bool reportedComplete_[3] = {false, false, false};
    int numOfRetries_ = 0;
    int retryCountVideoFile_ = 0;
    bool shouldNotifyNextTask_ = true;
    int codeRate_ = 0;
    std::string lastDispatchUrl_;      // the address last sent to the resolver
    std::string validator_;            // the row's: the version of the server's file the bytes on disk are of
    std::int64_t roundStartSize_ = -1; // bytes on disk when the ranges last started
    // The validators the ranges of this round answered with, while the row keeps none.
    bool learnValidator_ = false;
    bool awaitsAnswer_[3] = {false, false, false}; // the range transfers in this round
    bool answered_[3] = {false, false, false};
    std::string etags_[3];
    std::string dates_[3];
    bool oneRange_ = false; // the whole file as range 0 (ranges 1 and 2 count empty and complete)
    bool observing_ = false;
    bool ended_ = false;
};
