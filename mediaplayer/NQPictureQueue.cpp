/*
 * Pictures enter either as a new reference to their decoded frame or as a packed copy, and both
 * forms share one deque. A byte total moves with the deque under the same lock: push adds a
 * picture's size, get subtracts it and flush clears both. Whichever form was queued, freePicture
 * has to release it, because the two are allocated differently.
 */
#include "mediaplayer/NQPictureQueue.h"

#include <algorithm>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

NQPictureQueue::~NQPictureQueue() {
    flush();
}

void NQPictureQueue::setCodecContext(AVCodecContext* context) {
    std::lock_guard lock(mLock);
    owner = context;
}

int NQPictureQueue::put(const NQPicture& picture) {
    int width = picture.width;
    int height = picture.height;
    int format = picture.format;
    {
        std::lock_guard lock(mLock);
        if (!owner) {
            return -1;
        }
        // One unset field replaces all three: a 640x480 picture with format -1 also takes its
        // width and height from the owner.
        if (width <= 0 || height <= 0 || format < 0) {
            width = owner->width;
            height = owner->height;
            format = owner->pix_fmt;
        }
    }
    if (width <= 0 || height <= 0 || format < 0) {
        return -1;
    }
    NQPicture copy;
    if (picture.frame) {
        copy.frame = av_frame_alloc();
        if (!copy.frame || av_frame_ref(copy.frame, picture.frame) < 0) {
            av_frame_free(&copy.frame);
            return -1;
        }
        // These pointers alias the frame's planes, so they stay valid only while copy.frame holds
        // its reference.
        std::copy(std::begin(copy.frame->data), std::end(copy.frame->data), std::begin(copy.data));
        std::copy(std::begin(copy.frame->linesize), std::end(copy.frame->linesize), std::begin(copy.linesize));
        copy.pts = picture.pts;
        copy.seeks = picture.seeks;
        copy.width = width;
        copy.height = height;
        copy.format = format;
        return push(copy);
    }
    copy.pts = picture.pts;
    copy.seeks = picture.seeks;
    copy.width = width;
    copy.height = height;
    copy.format = format;
    // Alignment 1: packed rows, as the RGB upload of the view expects.
    if (av_image_alloc(copy.data, copy.linesize, width, height, static_cast<AVPixelFormat>(format), 1) < 0) {
        return -1;
    }
    av_image_copy(copy.data, copy.linesize, const_cast<const std::uint8_t**>(picture.data), picture.linesize,
                  static_cast<AVPixelFormat>(format), width, height);
    return push(copy);
}

int NQPictureQueue::push(NQPicture& picture) {
    const std::int64_t size = planeBytes(picture);
    std::lock_guard lock(mLock);
    mPictures.push_back(picture);
    mBytes += size;
    return 0;
}

// Counts packed rows without padding, so a 4x2 RGB24 picture counts 4*3*2 = 24 bytes, even if its
// frame's rows are longer. Put and take use this same formula, so a picture subtracts what it
// added.
std::int64_t NQPictureQueue::planeBytes(const NQPicture& picture) {
    const int size =
        av_image_get_buffer_size(static_cast<AVPixelFormat>(picture.format), picture.width, picture.height, 1);
    return size > 0 ? size : 0;
}

int NQPictureQueue::get(NQPicture* picture, bool block) {
    // size() takes mLock itself, so it must run before the lock below; the mutex is not recursive.
    if (size() == 0) {
        return -1;
    }
    std::lock_guard lock(mLock);
    if (mAbortRequest) {
        return -1;
    }
    if (mPictures.empty()) {
        return block ? -1 : 0;
    }
    *picture = mPictures.front();
    mPictures.pop_front();
    mBytes = std::max<std::int64_t>(mBytes - planeBytes(*picture), 0);
    return 1;
}

int NQPictureQueue::size() const {
    std::lock_guard lock(mLock);
    return static_cast<int>(mPictures.size());
}

std::int64_t NQPictureQueue::bytes() const {
    std::lock_guard lock(mLock);
    return mBytes;
}

void NQPictureQueue::flush() {
    std::deque<NQPicture> dropped;
    {
        std::lock_guard lock(mLock);
        // The deque and its total are reset in one locked step, so bytes() never reports pictures
        // already dropped.
        dropped.swap(mPictures);
        mBytes = 0;
    }
    for (NQPicture& picture : dropped) {
        freePicture(&picture);
    }
}

void NQPictureQueue::abort() {
    std::lock_guard lock(mLock);
    mAbortRequest = true;
}

void NQPictureQueue::freePicture(NQPicture* picture) {
    if (picture) {
        if (picture->frame) {
            av_frame_free(&picture->frame);
        } else {
            // av_image_alloc places all planes in one block starting at data[0], so this single
            // free covers them. Planes of a frame belong to its buffers and must go through
            // av_frame_free instead.
            av_freep(&picture->data[0]);
        }
        // The remaining pointers would dangle into released memory; with all cleared, a second
        // call finds nothing to free.
        for (auto*& plane : picture->data) {
            plane = nullptr;
        }
    }
}
