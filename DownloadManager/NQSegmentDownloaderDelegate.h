#pragma once
// Reports of a segment downloader to its download task, on the main thread. Both are optional.
//
// Statuses: 0 bytes were written and made durable (count = bytes of the range on the disk), 2 the range needs no
// more transfer, 3 the server refused the range (an HTTP status outside 200-299, or a 2xx that is not the asked
// range), 4 failure (no address, a connection error or time-out), 5 the movie file could not be written, 6 the
// answer is of another file than the bytes on disk (the server's file was replaced: another size, or other bytes
// than those on disk), 7 the answer names another validator than the one the range was started with (only the
// bytes can tell whether the file changed: a load-balanced or CDN origin may name each answer its own way), 8 the
// answer names no size of the whole file ("*"), so it cannot be checked against the others. Status 1 is never
// sent. Nothing of an answer with status 6, 7 or 8 is written.
// The validators are those of the first answer to a range that was started without one: its strong ETag and its
// Last-Modified, each "" when it has none.
#include <cstdint>
#include <string>

class NQSegmentDownloader;

class NQSegmentDownloaderDelegate {
public:
    static constexpr int kStatusWritten = 0;
    static constexpr int kStatusComplete = 2;
    static constexpr int kStatusRefused = 3;
    static constexpr int kStatusFailed = 4;
    static constexpr int kStatusNotWritable = 5;
    static constexpr int kStatusFileChanged = 6;
    static constexpr int kStatusValidatorMismatch = 7;
    static constexpr int kStatusNoTotal = 8;

    virtual ~NQSegmentDownloaderDelegate() = default;
    virtual void segmentDownloaderDownloadedSizeWithStatus(NQSegmentDownloader* /*segment*/,
                                                           std::int64_t /*downloadedSize*/, int /*status*/) {}
    virtual void segmentDownloaderContentLength(NQSegmentDownloader* /*segment*/, std::int64_t /*contentLength*/) {}
    virtual void segmentDownloaderValidators(NQSegmentDownloader* /*segment*/, const std::string& /*strongETag*/,
                                             const std::string& /*lastModified*/) {}
};
