#pragma once
// One byte range of one movie file, fetched with an HTTP Range request on the shared network-transfer queue and
// written into the movie file at the range's place. A download task makes three, one per range, and drops them
// when it stops.
//
// What is on the disk leads what is counted: received bytes are buffered and written in chunks of at least 200
// KiB (through one handle, open from the first write to the transfer's end or stop); the written bytes are made
// durable (fdatasync) every 16 MiB, or at the first write a second after the last, and at the range's end, on a
// worker while the transfers go on (one flush at a time), and a count is reported only for the bytes written
// before a flush that returned; the task stores the count only when that report reaches it. So a stop
// of any kind (pause, delete, a killed process, a power cut) leaves a stored count that never runs ahead of the
// bytes on the disk; bytes not yet counted are fetched again on the next start.
//
// Only the asked bytes are taken: a 206 whose Content-Range starts at the first byte asked, or a 200 when the
// range starts at byte 0 of the file. Any other answer (another 2xx included) is refused (status 3). Data past
// the range's end is cut off and the range ends there.
//
// The same file or none: the first answer's validators (its strong ETag and its Last-Modified) are reported to the
// task, which keeps one that the answers of all ranges agree on with the row; set again (setValidator), it goes
// with every request as If-Range, and a 200 or a 206 with another validator is status 7, nothing written: the
// task then lets the bytes decide (a server behind a load balancer or a CDN may name the same file otherwise at
// each node). Without a validator a resumed range asks again for up to 64 KiB it already has and compares them
// with the file: any difference is the server's file replaced, status 6. So is an answer whose whole-file size is
// another than the download's (setWholeFileSize), a 416 that names another size included; an answer that names
// no size ("*") is status 8. Once free space on the movie file's volume runs
// low (below 200 MiB, or unreadable) every download pauses with that reason
// (NQFileDownloadManager::pauseAllForLowSpace), and the segment takes nothing more until it is started again, so
// no later byte lands at the place of a dropped one.
//
// Threads: construct, start, stop and set the delegate on the main thread. The connection hooks and the writes
// run on the network-transfer thread, one at a time. Reports reach the delegate on the main thread and never
// after a stop returned. stop returns only when the network-transfer thread has let go of the transfer and a
// flush under way returned: no hook, write or flush follows it, so the caller may delete the file at once. The
// flushes run on the shared worker pool.
#include "DownloadManager/NQSegmentDownloaderDelegate.h"
#include "platform/network/NetworkTransferOperation.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

namespace net {
class NetworkTransferQueue;
}
namespace ns {
class FileHandle;
}

class NQSegmentDownloader : public net::NetworkTransferOperation {
public:
    static constexpr std::int64_t kBufferBytes = 204800;         // 200 KiB written at a time
    static constexpr std::int64_t kReceivePieceBytes = 262144;   // 256 KiB received at a time, at most
    static constexpr std::int64_t kMinimumFreeSpace = 209715200; // 200 MiB
    static constexpr std::int64_t kDurableBytes = 16777216;      // 16 MiB written between two fdatasyncs, at most
    static constexpr double kDurableSeconds = 1;                 // unless a write comes this long after the last
    static constexpr std::int64_t kOverlapBytes = 65536;         // compared again on resume without a validator
    static constexpr double kTimeoutSeconds = 120;
    static constexpr int kLowSpaceAlertId = 2;

    // Reads the stored count of the range (getDownloadSize); the range is finished when that count reaches
    // its length.
    NQSegmentDownloader(std::string downloadUrl, std::string vid, std::string filePath, std::int64_t filePosition,
                        std::int64_t fileSize, int segmentIndex);
    ~NQSegmentDownloader() override;

    const std::string& downloadUrl() const { return downloadUrl_; }
    const std::string& vid() const { return vid_; }
    const std::string& baseFilePath() const { return baseFilePath_; }
    std::int64_t filePosition() const { return filePosition_; }
    std::int64_t fileSize() const { return fileSize_; }
    int segmentIndex() const { return segmentIndex_; }
    // Bytes of the range written to the file (any thread).
    std::int64_t downloadSize() const { return downloadSize_.load(); }
    std::int64_t contentLength() const { return contentLength_.load(); }
    bool isFinish() const { return isFinish_.load(); }
    // The count of the newest write report sent to the main thread (any thread). A report of a lower count
    // that is still on its way is stale: the task stores only the newest, so storing never holds up a range.
    std::int64_t latestReportedCount() const { return latestReported_.load(); }
    // The count the newest flush covers, once begun (any thread; tests look at it when a flush returns).
    std::int64_t flushingCount() const { return flushing_.load(); }

    // The size of the whole movie file the range belongs to (0: not checked). Set before startDownload.
    void setWholeFileSize(std::int64_t size) { wholeFileSize_ = size; }
    // The validator of the file the bytes on disk belong to ("": none known). Set before startDownload.
    void setValidator(std::string validator) { validator_ = std::move(validator); }

    void setSegmentDownloadDelegate(std::weak_ptr<NQSegmentDownloaderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The row's count of this range ("download_size0/1/2" for index 0-2); 0 for another index or no row.
    std::int64_t getDownloadSize() const;

    // Starts the transfer of the missing bytes, or reports the range complete (status 2) without a request; a
    // blank address reports status 4.
    void startDownload(const std::string& url);
    void pauseConnection() { stopReceiveWithStatus("pause"); }
    void deleteConnection() { stopReceiveWithStatus("delete"); }
    void stopReceiveWithStatus(const std::string& reason);

    // Benchmarks only: without the flushes every 16 MiB (off), counts are reported for bytes not yet durable.
    static void setRangeFlushesForBenchmarks(bool on);
    // The queue the transfers run on (the shared one when unset); tests run their own.
    static void setTransferQueue(std::shared_ptr<net::NetworkTransferQueue> queue);

    void connectionDidReceiveResponse(const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(std::string_view data) override;
    void connectionDidFailWithError(const net::Error& error) override;
    void connectionDidFinishLoading() override;

private:
    // Network thread.
    bool writeData(const std::string& bytes);
    void writeBuffer();
    bool closeFile();
    // At the range's end: flushes and closes the file on a worker, then reports the range complete (or not
    // writable).
    void completeRange();
    void endWithStatus(int status);
    void lowSpace();
    // Any thread: hands the report to the main thread.
    void report(std::int64_t count, int status);
    void reportContentLength(std::int64_t length);
    void reportValidators(const std::string& etag, const std::string& lastModified);
    // 0 when the answer may be of the file the bytes on disk are of; else the status that says why not (another
    // validator, another size, no size).
    int fileCheck(int status, const net::HTTPHeaders& headers, std::string& why) const;
    // Network thread: the first bytes of the answer against those asked again; false once they differ.
    bool checkOverlap(std::string_view& data);
    // Flushes what is written on a worker, unless a flush is under way.
    void startFlush();
    bool flushUnderWay() const;
    // Waits for the flush under way, if any: false when it failed.
    bool awaitFlush();
    void flushFailed();

    const std::string downloadUrl_;
    const std::string vid_;
    const std::string baseFilePath_;
    const std::int64_t filePosition_;
    const std::int64_t fileSize_;
    const int segmentIndex_;
    std::int64_t wholeFileSize_ = 0; // set while no transfer runs
    std::string validator_;          // set while no transfer runs

    std::atomic<std::int64_t> downloadSize_{0};  // written by the network thread while a transfer runs
    std::atomic<std::int64_t> contentLength_{0}; // network thread
    std::atomic<bool> isFinish_{false};
    std::atomic<std::int64_t> latestReported_{0};
    std::atomic<std::int64_t> flushing_{0};

    std::weak_ptr<NQSegmentDownloaderDelegate> delegate_; // main thread
    std::shared_ptr<net::NetworkTransferQueue> queue_;    // main thread: the queue of the running transfer
    // Shared with the reports under way: cleared by a stop on the main thread, so none is delivered after it.
    std::shared_ptr<std::atomic<bool>> live_;

    // Network thread, reset by a start while no transfer runs.
    std::string bufferData_;
    std::unique_ptr<ns::FileHandle> file_; // open from the first write to the transfer's end or stop
    bool accepted_ = false;                // the answer is the asked range
    std::string overlap_;                  // the bytes on disk asked again, to compare
    std::size_t overlapChecked_ = 0;       // of overlap_
    std::int64_t durableCount_ = 0;        // bytes of the range flushed or being flushed
    std::future<bool> flush_;              // the flush on a worker, while it runs or is not yet looked at
    std::chrono::steady_clock::time_point lastDurable_;
    bool ended_ = false; // the transfer reported its end (complete, refused, failed, low space)
};
