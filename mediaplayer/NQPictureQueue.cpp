#include "mediaplayer/NQPictureQueue.h"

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
    std::lock_guard lock(mLock);
    mPictures.push_back(copy);
    return 0;
}

int NQPictureQueue::get(NQPicture* picture, bool block) {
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
    return 1;
}

int NQPictureQueue::size() const {
    std::lock_guard lock(mLock);
    return static_cast<int>(mPictures.size());
}

void NQPictureQueue::flush() {
    std::deque<NQPicture> dropped;
    {
        std::lock_guard lock(mLock);
        dropped.swap(mPictures);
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
        av_freep(&picture->data[0]);
        for (auto*& plane : picture->data) {
            plane = nullptr;
        }
    }
}
