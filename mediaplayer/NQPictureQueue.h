#pragma once

// NQPictureQueue: FIFO of decoded pictures between the video decoder and the render thread. put() deep-copies
// a bare picture into planes the queue allocates; a picture that carries its decoded frame is queued as a new
// reference to that frame, without a copy (the decoder's buffer pool reuses its planes once every reference is
// gone). get() hands the picture to the taker, who frees it with NQPictureQueue::freePicture. The queue never
// waits; bytes() tells the producer how much it holds, so a queue of large pictures stays short.
//
// Thread: one producer and one consumer at a time; size, flush and abort from any thread.

#include <cstdint>
#include <deque>
#include <mutex>

struct AVCodecContext;
struct AVFrame;

// A picture: up to 8 planes with their line sizes, and its presentation time in seconds. width, height and
// format describe the planes; put() takes them from the owner (the codec context) when they are unset (0, 0,
// -1), as a picture from the codec that owns the queue always matches it.
struct NQPicture {
    std::uint8_t* data[8] = {};
    int linesize[8] = {};
    double pts = 0;
    int width = 0;
    int height = 0;
    int format = -1;
    std::uint64_t seeks = 0; // the engine's seek count when the picture was decoded
    // The decoded frame the planes belong to, when they do: put() then takes a reference instead of a copy. A
    // picture taken out of a queue owns that reference (freePicture releases it).
    AVFrame* frame = nullptr;
};

class NQPictureQueue {
public:
    NQPictureQueue() = default;
    ~NQPictureQueue();
    NQPictureQueue(const NQPictureQueue&) = delete;
    NQPictureQueue& operator=(const NQPictureQueue&) = delete;

    // The video codec context (not owned); its size and pixel format describe pictures that carry none.
    void setCodecContext(AVCodecContext* owner);
    // 0, or -1 without an owner or memory (nothing queued).
    int put(const NQPicture& picture);
    // 1 taken; -1 empty or aborted (0 only when the queue emptied between the test and the lock and blocking
    // was not asked for).
    int get(NQPicture* picture, bool block);
    int size() const;
    // The bytes of the planes queued.
    std::int64_t bytes() const;
    void flush();
    void abort();

    // Frees the planes of a picture taken out of a queue.
    static void freePicture(NQPicture* picture);

private:
    int push(NQPicture& picture);
    static std::int64_t planeBytes(const NQPicture& picture);

    mutable std::mutex mLock;
    AVCodecContext* owner = nullptr; // mLock
    std::deque<NQPicture> mPictures; // mLock
    std::int64_t mBytes = 0;         // mLock
    bool mAbortRequest = false;      // mLock
};
