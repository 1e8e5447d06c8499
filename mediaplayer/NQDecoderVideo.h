#pragma once

// NQDecoderVideo: decodes the video stream on its own thread and hands every picture, with its presentation
// time in seconds, to onDecode. Each picture's time is the decoder's own best-effort time stamp (carried from its
// packet through reordering and frame threads), 0 when there is none.
//
// Thread: onDecode runs on the decoder's thread and may block there.

#include "mediaplayer/NQDecoder.h"

#include <atomic>
#include <functional>

struct AVFrame;

class NQDecoderVideo : public NQDecoder {
public:
    using OnDecode = std::function<void(AVFrame* frame, double pts, std::atomic<bool>* realFlush)>;

    NQDecoderVideo(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec);
    ~NQDecoderVideo() override;

    // Before startAsync.
    void setOnDecode(OnDecode onDecode);
    bool prepare() override;
    bool decode(void* arg) override;
    bool process(AVPacket* packet) override;

private:
    // Hands every frame the codec has ready to onDecode; answers how many.
    int receiveFrames();

    AVFrame* mFrame = nullptr; // the decoder's thread
    OnDecode onDecode;
};
