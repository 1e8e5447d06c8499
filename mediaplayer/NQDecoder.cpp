/*
 * Runs the decoding thread of one stream: handleRun calls prepare() and, if that succeeds,
 * decode(), while takePacket feeds packets to the subclass. Pause, step and finish are atomic
 * flags that takePacket reads again on each turn. Changes that must wake its sleep are made under
 * mWakeLock and then signalled. Stopping has a fixed order: raise the finish flag, abort the
 * queue, flush it, then join the thread.
 */
#include "mediaplayer/NQDecoder.h"

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
}

#include "mediaplayer/NQMediaLog.h"
#include "mediaplayer/NQMediaPlayer.h"

NQDecoder::NQDecoder(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec) : mPlayer(player), mCodec(codec) {
    if (stream) {
        mStreamIndex = stream->index;
        mTimeBaseNum = stream->time_base.num;
        // Keeps the divisor in seconds() above zero.
        mTimeBaseDen = stream->time_base.den > 0 ? stream->time_base.den : 1;
    }
}

NQDecoder::~NQDecoder() {
    nqMediaLog("NQDecoder dealloc");
    // The class is named because a subclass's override is already out of reach in this destructor.
    NQDecoder::stop();
}

int NQDecoder::enqueue(const AVPacket* packet) {
    return mQueue.put(packet);
}

void NQDecoder::flush() {
    mQueue.flush();
}

int NQDecoder::packets() const {
    return mQueue.size();
}

void NQDecoder::pause() {
    mbStepping = false;
    mbPause = true;
}

void NQDecoder::resume() {
    std::lock_guard lock(mWakeLock);
    mbStepping = false;
    mbPause = false;
    mWake.notify_all();
}

void NQDecoder::stepWhilePaused() {
    std::lock_guard lock(mWakeLock);
    mbStepping = true;
    mWake.notify_all();
}

void NQDecoder::endStep() {
    mbStepping = false;
}

void NQDecoder::setstop() {
    {
        std::lock_guard lock(mWakeLock);
        mbPause = false;
        mbFinish = true;
        mWake.notify_all();
    }
    // A take blocked on an empty queue would never see the flag.
    mQueue.abort();
}

void NQDecoder::setNeedFlushPacket() {
    bRealFlush = false;
}

void NQDecoder::stop() {
    setstop();
    mQueue.flush();
    wait();
}

bool NQDecoder::prepare() {
    return false;
}
bool NQDecoder::decode(void*) {
    return false;
}
bool NQDecoder::process(AVPacket*) {
    return false;
}

void NQDecoder::handleRun(void* arg) {
    if (prepare()) {
        decode(arg);
    }
}

bool NQDecoder::playerCancelled() const {
    return mPlayer && mPlayer->GetCancelState() != 0;
}

bool NQDecoder::playerPaused() const {
    return mPlayer && mPlayer->currentState() == MEDIA_PLAYER_PAUSED;
}

void NQDecoder::lowerPlayerQueueSize() const {
    if (mPlayer) {
        mPlayer->lowerMainQueueSize();
    }
}

double NQDecoder::seconds(long long streamTime) const {
    // With a time base of 1/90000, a time of 180000 gives 2.0. The cast comes first, so the
    // product is not computed in integers.
    return static_cast<double>(streamTime) * mTimeBaseNum / mTimeBaseDen;
}

int NQDecoder::takePacket(AVPacket* packet) {
    for (;;) {
        if (mbFinish || playerCancelled()) {
            return -1;
        }
        if (mbPause && !mbStepping) {
            // The player's cancel flag is not signalled here, so look again now and then.
            std::unique_lock lock(mWakeLock);
            mWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return !mbPause || mbStepping || mbFinish; });
            // The wait may have ended by timeout with the pause still on, so every condition is
            // checked again.
            continue;
        }
        return mQueue.get(packet, true) == 1 ? 1 : -1;
    }
}
