/*
 * Turns queued video packets into pictures. decode() takes packets one by one and tells flush and
 * end markers from real data, which process() sends to the codec; receiveFrames() then passes each
 * finished frame to the callback. prepare() must succeed first, since it allocates the one frame
 * reused for every picture.
 */
#include "mediaplayer/NQDecoderVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "mediaplayer/NQMediaLog.h"

NQDecoderVideo::NQDecoderVideo(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec)
    : NQDecoder(player, stream, codec) {}

NQDecoderVideo::~NQDecoderVideo() {
    nqMediaLog("NQDecoderVideo dealloc");
    // The thread uses mFrame and onDecode: end it before they go.
    NQDecoder::stop();
    av_frame_free(&mFrame);
}

void NQDecoderVideo::setOnDecode(OnDecode fn) {
    onDecode = std::move(fn);
}

bool NQDecoderVideo::prepare() {
    if (!mFrame) {
        mFrame = av_frame_alloc();
    }
    return mFrame != nullptr && mCodec != nullptr;
}

bool NQDecoderVideo::decode(void*) {
    nqMediaLog("decoding video");
    AVPacket* packet = av_packet_alloc();
    while (packet && !mbFinish) {
        if (takePacket(packet) < 0) {
            break;
        }
        if (NQPacketQueue::isFlush(packet)) {
            avcodec_flush_buffers(mCodec);
            // After a seek the player drops pictures until this flag is up, and lowers it at the
            // first picture it accepts.
            bRealFlush = true;
            continue;
        }
        if (NQPacketQueue::isEnd(packet)) {
            // Frames still inside the codec (reordering, frame threads) come out only when it is drained.
            process(nullptr);
            mbFinish = true;
            break;
        }
        process(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    nqMediaLog("decoding video ended");
    return true;
}

int NQDecoderVideo::receiveFrames() {
    int produced = 0;
    while (!playerCancelled() && avcodec_receive_frame(mCodec, mFrame) == 0) {
        ++produced;
        long long stamp = mFrame->best_effort_timestamp;
        double pts = stamp == AV_NOPTS_VALUE ? 0.0 : seconds(stamp);
        if (onDecode) {
            onDecode(mFrame, pts, &bRealFlush);
        }
        av_frame_unref(mFrame);
    }
    return produced;
}

bool NQDecoderVideo::process(AVPacket* packet) {
    // Decode errors are ignored: the packet only yields no picture.
    int produced = 0;
    int sent = avcodec_send_packet(mCodec, packet);
    // The codec takes no input until its finished frames are collected, so they are drained and
    // the same packet is sent again.
    if (sent == AVERROR(EAGAIN)) {
        produced += receiveFrames();
        sent = avcodec_send_packet(mCodec, packet);
    }
    produced += receiveFrames();
    // The player counts one queued packet off per picture, so a packet that gave none is counted
    // off here; the null drain packet was never counted.
    if (produced == 0 && packet) {
        lowerPlayerQueueSize();
    }
    return true;
}
