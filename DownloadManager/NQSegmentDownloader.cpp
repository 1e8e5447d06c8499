#include "DownloadManager/NQSegmentDownloader.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQFileDownloadManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Strings.h"
#include "platform/network/NetworkTransferQueue.h"

#include <future>
#include <mutex>

namespace {

std::mutex queueMutex;
std::shared_ptr<net::NetworkTransferQueue> installedQueue; // queueMutex

std::atomic<bool> rangeFlushes{true};

std::shared_ptr<net::NetworkTransferQueue> transferQueue() {
    std::lock_guard lock(queueMutex);
    return installedQueue ? installedQueue : net::NetworkTransferQueue::shared();
}

} // namespace

NQSegmentDownloader::NQSegmentDownloader(std::string downloadUrl, std::string vid, std::string filePath,
                                         std::int64_t filePosition, std::int64_t fileSize, int segmentIndex)
    : downloadUrl_(std::move(downloadUrl)), vid_(std::move(vid)), baseFilePath_(std::move(filePath)),
      filePosition_(filePosition), fileSize_(fileSize), segmentIndex_(segmentIndex),
      live_(std::make_shared<std::atomic<bool>>(false)) {
    downloadSize_ = getDownloadSize();
    isFinish_ = downloadSize_.load() >= fileSize_;
    // The body goes to the file, never to the operation's own buffer.
    setDefaultResponseSize(256 * 1024);
    setMaximumResponseSize(1024 * 1024);
    setFirstDataFlag(true);
    // Pieces larger than the transport's own: a chunk to write takes one or two, not a dozen.
    setReceivePieceSize(kReceivePieceBytes);
}

NQSegmentDownloader::~NQSegmentDownloader() {
    closeFile();
}

void NQSegmentDownloader::setRangeFlushesForBenchmarks(bool on) {
    rangeFlushes = on;
}

void NQSegmentDownloader::setTransferQueue(std::shared_ptr<net::NetworkTransferQueue> queue) {
    std::lock_guard lock(queueMutex);
    installedQueue = std::move(queue);
}

std::int64_t NQSegmentDownloader::getDownloadSize() const {
    if (segmentIndex_ < 0 || segmentIndex_ > 2) {
        return 0;
    }
    const auto row = NQDownloadCommand::searchByVID(vid_);
    if (!row) {
        return 0;
    }
    const std::string& stored =
        segmentIndex_ == 0 ? row->download_size0 : (segmentIndex_ == 1 ? row->download_size1 : row->download_size2);
    return std::max<std::int64_t>(0, ns::integerValue(stored));
}

void NQSegmentDownloader::startDownload(const std::string& url) {
    stopReceiveWithStatus("restart");
    live_ = std::make_shared<std::atomic<bool>>(true);
    const std::int64_t count = downloadSize_.load();
    if (isBlankString(url)) {
        report(count, NQSegmentDownloaderDelegate::kStatusFailed);
        return;
    }
    if (count >= fileSize_) {
        isFinish_ = true;
        report(count, NQSegmentDownloaderDelegate::kStatusComplete);
        return;
    }
    // No transfer runs now, so the network-thread state is ours to reset.
    bufferData_.clear();
    accepted_ = false;
    ended_ = false;
    isFinish_ = false;
    durableCount_ = count;
    lastDurable_ = std::chrono::steady_clock::now();
    flush_ = {};
    overlapChecked_ = 0;
    overlap_.clear();
    if (validator_.empty() && count > 0) {
        // Nothing names the file the bytes on disk came from: the answer must begin with the last of them.
        const std::int64_t overlap = std::min(count, kOverlapBytes);
        auto file = ns::FileHandle::forReading(baseFilePath_);
        std::optional<std::vector<std::uint8_t>> bytes;
        if (file && file->seekToOffset(std::uint64_t(filePosition_ + count - overlap))) {
            bytes = file->readData(std::size_t(overlap));
        }
        if (!bytes || std::int64_t(bytes->size()) != overlap) {
            ns::log::error("download: range " + std::to_string(segmentIndex_) + " of " + vid_ +
                           " cannot read the movie file back");
            report(count, NQSegmentDownloaderDelegate::kStatusNotWritable);
            return;
        }
        overlap_.assign(bytes->begin(), bytes->end());
    }
    net::URLRequest request(url, net::URLRequest::ReloadIgnoringLocalCacheData, kTimeoutSeconds);
    request.setValueForHTTPHeaderField(
        "bytes=" + std::to_string(filePosition_ + count - std::int64_t(overlap_.size())) + "-" +
            std::to_string(filePosition_ + fileSize_ - 1),
        "Range");
    if (!validator_.empty()) {
        request.setValueForHTTPHeaderField(validator_, "If-Range");
    }
    setRequest(std::move(request));
    queue_ = transferQueue();
    // The queue's finished action does nothing: the hooks report everything.
    queue_->addNetworkTransferOperation(shared_from_this());
}

void NQSegmentDownloader::stopReceiveWithStatus(const std::string& /*reason*/) {
    live_->store(false);
    if (queue_) {
        queue_->cancelOperation(shared_from_this()); // returns once the network thread let go
    }
    queue_.reset();
    // No hook runs now: the file is ours to close.
    closeFile();
    // Buffered bytes are not written: they are fetched again on the next start.
}

int NQSegmentDownloader::fileCheck(int status, const net::HTTPHeaders& headers, std::string& why) const {
    if (!validator_.empty() && (status == 200 || status == 206) && !net::hasRangeValidator(headers, validator_)) {
        why = status == 200 ? "answers the whole file to If-Range" : "answers another validator";
        return NQSegmentDownloaderDelegate::kStatusValidatorMismatch;
    }
    if (wholeFileSize_ <= 0 || (status != 200 && status != 206 && status != 416)) {
        return 0;
    }
    const auto whole = net::rangeResponseFileLength(status, headers);
    if (whole && *whole == wholeFileSize_) {
        return 0;
    }
    if (!whole) {
        // A 416 without a size is just a refusal; an answer without one names no file to compare with.
        why = "names no size of the whole file";
        return status == 416 ? 0 : NQSegmentDownloaderDelegate::kStatusNoTotal;
    }
    why = "names a file of " + std::to_string(*whole) + " bytes, not " + std::to_string(wholeFileSize_);
    return NQSegmentDownloaderDelegate::kStatusFileChanged;
}

void NQSegmentDownloader::connectionDidReceiveResponse(const net::HTTPURLResponse& response) {
    const std::int64_t count = downloadSize_.load();
    const int status = response.statusCode();
    const auto& headers = response.allHeaderFields();
    if (std::string why; const int other = fileCheck(status, headers, why)) {
        accepted_ = false;
        ns::log::warning("download: range " + std::to_string(segmentIndex_) + " of " + vid_ + " " + why);
        endWithStatus(other);
        return;
    }
    const std::int64_t first = filePosition_ + count - std::int64_t(overlap_.size());
    accepted_ = net::checkRangeResponse(status, headers, first, filePosition_ + fileSize_ - 1);
    if (!accepted_) {
        ns::log::warning("download: range " + std::to_string(segmentIndex_) + " of " + vid_ + " refused (HTTP " +
                         std::to_string(status) + ", " + response.valueForHTTPHeaderField("Content-Range") + ")");
        endWithStatus(NQSegmentDownloaderDelegate::kStatusRefused);
        return;
    }
    if (validator_.empty()) {
        reportValidators(net::strongETag(headers),
                         ns::trimWhitespace(response.valueForHTTPHeaderField("Last-Modified")));
    }
    const std::int64_t length = ns::integerValue(response.valueForHTTPHeaderField("Content-Length"));
    if (length > 0 && count <= 0 && contentLength_.load() != length) {
        contentLength_ = length;
        reportContentLength(length);
    }
}

bool NQSegmentDownloader::checkOverlap(std::string_view& data) {
    const std::size_t n = std::min(data.size(), overlap_.size() - overlapChecked_);
    if (data.substr(0, n) != std::string_view(overlap_).substr(overlapChecked_, n)) {
        ns::log::warning("download: range " + std::to_string(segmentIndex_) + " of " + vid_ +
                         " answers other bytes than those on disk");
        endWithStatus(NQSegmentDownloaderDelegate::kStatusFileChanged);
        return false;
    }
    overlapChecked_ += n;
    data.remove_prefix(n);
    return true;
}

void NQSegmentDownloader::connectionDidReceiveData(std::string_view data) {
    if (!accepted_ || ended_) {
        return;
    }
    if (overlapChecked_ < overlap_.size() && (!checkOverlap(data) || data.empty())) {
        return;
    }
    const std::int64_t room = fileSize_ - downloadSize_.load() - std::int64_t(bufferData_.size());
    const std::int64_t size = std::int64_t(data.size());
    const bool reachesEnd = size >= room;
    bufferData_.append(data.substr(0, std::size_t(std::max<std::int64_t>(0, std::min(room, size)))));
    if (reachesEnd) {
        // The range is whole: whatever the server sends after its end is not ours.
        writeBuffer();
        if (!ended_) {
            completeRange();
            // From the operation's own hook: no hook of it runs after this.
            if (queue_) {
                queue_->cancelOperation(shared_from_this());
            }
        }
        return;
    }
    if (std::int64_t(bufferData_.size()) >= kBufferBytes) {
        writeBuffer();
    }
}

void NQSegmentDownloader::connectionDidFailWithError(const net::Error& error) {
    if (ended_) {
        return;
    }
    ended_ = true;
    closeFile();
    ns::log::warning("download: range " + std::to_string(segmentIndex_) + " of " + vid_ +
                     " failed: " + error.description());
    report(downloadSize_.load(), NQSegmentDownloaderDelegate::kStatusFailed);
}

void NQSegmentDownloader::connectionDidFinishLoading() {
    if (!accepted_ || ended_) {
        return;
    }
    if (!bufferData_.empty()) {
        writeBuffer();
    }
    if (ended_) {
        return;
    }
    // Also when the server sent fewer bytes than asked: the task's finish check sees the short count.
    completeRange();
}

void NQSegmentDownloader::writeBuffer() {
    if (bufferData_.empty()) {
        return;
    }
    // Looked at before each write rather than each packet: no byte reaches the disk without it. The movie
    // folder may lie on another volume than the app's data.
    const std::string folder = ns::deletingLastPathComponent(baseFilePath_);
    if (DeviceManager::freeSpace(folder) < kMinimumFreeSpace) {
        lowSpace();
        return;
    }
    if (!writeData(bufferData_)) {
        bufferData_.clear();
        if (DeviceManager::freeSpace(folder) < kMinimumFreeSpace) {
            lowSpace();
            return;
        }
        ns::log::error("download: range " + std::to_string(segmentIndex_) + " of " + vid_ +
                       " could not be written to the movie file");
        endWithStatus(NQSegmentDownloaderDelegate::kStatusNotWritable);
        return;
    }
    downloadSize_.fetch_add(std::int64_t(bufferData_.size()));
    bufferData_.clear();
    const auto now = std::chrono::steady_clock::now();
    if (downloadSize_.load() - durableCount_ < kDurableBytes &&
        now - lastDurable_ < std::chrono::duration<double>(kDurableSeconds)) {
        return;
    }
    startFlush();
}

bool NQSegmentDownloader::flushUnderWay() const {
    return flush_.valid() && flush_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool NQSegmentDownloader::awaitFlush() {
    return !flush_.valid() || flush_.get();
}

void NQSegmentDownloader::startFlush() {
    // One flush at a time: the next write looks again once it is done.
    if (flushUnderWay()) {
        return;
    }
    if (!awaitFlush()) {
        flushFailed();
        return;
    }
    const std::int64_t count = downloadSize_.load();
    durableCount_ = count;
    lastDurable_ = std::chrono::steady_clock::now();
    if (!rangeFlushes.load()) {
        report(count, NQSegmentDownloaderDelegate::kStatusWritten);
        return;
    }
    // On a worker while the transfer goes on: the count is reported, and so stored, when the flush returned, and
    // covers only bytes written before it began.
    flushing_ = count;
    latestReported_ = count;
    auto done = std::make_shared<std::promise<bool>>();
    flush_ = done->get_future();
    auto deliver = ns::guard(this, [this, live = live_](std::int64_t durable) {
        if (!live->load()) {
            return;
        }
        if (auto delegate = delegate_.lock()) {
            delegate->segmentDownloaderDownloadedSizeWithStatus(this, durable,
                                                                NQSegmentDownloaderDelegate::kStatusWritten);
        }
    });
    ns::dispatchGlobal(ns::DispatchPriority::High, [file = file_.get(), count, done, deliver]() mutable {
        const bool flushed = file->synchronizeData();
        if (flushed) {
            ns::dispatchAsyncMain([deliver, count]() mutable { deliver(count); });
        }
        done->set_value(flushed);
    });
}

void NQSegmentDownloader::flushFailed() {
    closeFile();
    ns::log::error("download: range " + std::to_string(segmentIndex_) + " of " + vid_ +
                   " could not be flushed to the disk");
    endWithStatus(NQSegmentDownloaderDelegate::kStatusNotWritable);
}

bool NQSegmentDownloader::writeData(const std::string& bytes) {
    if (!file_) {
        if (!ns::FileHandle::createFile(baseFilePath_)) {
            return false;
        }
        file_ = ns::FileHandle::forWriting(baseFilePath_);
        if (!file_) {
            return false;
        }
    }
    const auto offset = std::uint64_t(filePosition_ + downloadSize_.load());
    if (!file_->seekToOffset(offset) || !file_->write(std::string_view(bytes))) {
        closeFile();
        return false;
    }
    // The file is flushed before the download counts as finished: written out as it comes, that flush finds
    // little left to do.
    file_->startWriteback(offset, bytes.size());
    return true;
}

bool NQSegmentDownloader::closeFile() {
    // Not while a flush still uses the handle.
    if (flush_.valid()) {
        flush_.wait();
    }
    auto file = std::move(file_);
    return !file || file->close();
}

void NQSegmentDownloader::completeRange() {
    ended_ = true;
    const std::int64_t count = downloadSize_.load();
    // On a worker, after the flush under way: the other ranges' transfers go on meanwhile, and the range reports
    // complete only once its bytes are on the disk and the file is closed.
    std::shared_ptr<ns::FileHandle> file = std::move(file_);
    auto previous = std::move(flush_).share();
    auto done = std::make_shared<std::promise<bool>>();
    flush_ = done->get_future();
    flushing_ = count;
    auto deliver = ns::guard(this, [this, live = live_, count](int status) {
        if (!live->load()) {
            return;
        }
        if (auto delegate = delegate_.lock()) {
            delegate->segmentDownloaderDownloadedSizeWithStatus(this, count, status);
        }
    });
    const std::string name = "range " + std::to_string(segmentIndex_) + " of " + vid_;
    // This object outlives the worker: its stop and its destructor wait for flush_.
    ns::dispatchGlobal(ns::DispatchPriority::High, [this, file, previous, done, deliver, name]() mutable {
        bool written = (!previous.valid() || previous.get()) && (!file || file->synchronizeData());
        written = (!file || file->close()) && written;
        if (written) {
            isFinish_ = true;
        } else {
            ns::log::error("download: " + name + " could not be flushed to the disk and closed");
        }
        const int status =
            written ? NQSegmentDownloaderDelegate::kStatusComplete : NQSegmentDownloaderDelegate::kStatusNotWritable;
        ns::dispatchAsyncMain([deliver, status]() mutable { deliver(status); });
        done->set_value(written);
    });
}

void NQSegmentDownloader::endWithStatus(int status) {
    ended_ = true;
    closeFile();
    report(downloadSize_.load(), status);
    // From the operation's own hook: no hook of it runs after this. (queue_ changes only while no transfer runs.)
    if (queue_) {
        queue_->cancelOperation(shared_from_this());
    }
}

void NQSegmentDownloader::lowSpace() {
    if (ended_) {
        return;
    }
    ended_ = true;
    bufferData_.clear();
    closeFile();
    ns::log::warning("download: free space is low, every download pauses");
    if (queue_) {
        queue_->cancelOperation(shared_from_this());
    }
    auto live = live_;
    ns::dispatchAsyncMain([live] {
        if (!live->load()) {
            return;
        }
        NQFileDownloadManager::pauseAllForLowSpace();
    });
}

void NQSegmentDownloader::report(std::int64_t count, int status) {
    if (status == NQSegmentDownloaderDelegate::kStatusWritten) {
        latestReported_ = count;
    }
    ns::dispatchAsyncMain(ns::guard(this, [this, live = live_, count, status] {
        if (!live->load()) {
            return;
        }
        if (auto delegate = delegate_.lock()) {
            delegate->segmentDownloaderDownloadedSizeWithStatus(this, count, status);
        }
    }));
}

void NQSegmentDownloader::reportValidators(const std::string& etag, const std::string& lastModified) {
    ns::dispatchAsyncMain(ns::guard(this, [this, live = live_, etag, lastModified] {
        if (!live->load()) {
            return;
        }
        if (auto delegate = delegate_.lock()) {
            delegate->segmentDownloaderValidators(this, etag, lastModified);
        }
    }));
}

void NQSegmentDownloader::reportContentLength(std::int64_t length) {
    ns::dispatchAsyncMain(ns::guard(this, [this, live = live_, length] {
        if (!live->load()) {
            return;
        }
        if (auto delegate = delegate_.lock()) {
            delegate->segmentDownloaderContentLength(this, length);
        }
    }));
}
