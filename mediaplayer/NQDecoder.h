#pragma once

// NQDecoder: the decoder of one stream of the software player: its packet queue, its thread and the pause,
// finish and flush flags. Subclasses provide prepare() and decode() (the thread's work) and process() (one
// packet).
//
// Owns its packet queue. Borrows the player (which outlives it), the codec context (opened by the player's
// prepare step, freed by the player after the decoder is gone) and takes only the index and time base of the
// stream, so a closed input leaves it nothing to read.
// Thread: the cache thread fills the queue; the decoder's own thread (or the audio output's) empties it; the
// flags are set from any thread.

#include "mediaplayer/NQPacketQueue.h"
#include "mediaplayer/NQThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

struct AVCodecContext;
struct AVPacket;
struct AVStream;
class NQMediaPlayer;

class NQDecoder : public NQThread {
public:
    NQDecoder(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec);
    ~NQDecoder() override;

    // 0 when the queue took the packet (it then holds its own reference), -1 otherwise (the caller still owns it).
    int enqueue(const AVPacket* packet);
    void flush();
    int packets() const;
    virtual void pause();
    virtual void resume();
    // While paused, decodes on all the same until endStep() (a seek while paused shows its target's picture).
    void stepWhilePaused();
    void endStep();
    // Finishes the decoding loop: lowers the pause flag, raises the finish flag and wakes a waiting take.
    void setstop();
    void setNeedFlushPacket();
    // setstop, then flush and abort the queue and join the thread.
    void stop() override;

    virtual bool prepare();
    virtual bool decode(void* arg);
    virtual bool process(AVPacket* packet);
    void handleRun(void* arg) override;

    bool isPaused() const { return mbPause.load(); }
    bool isFinished() const { return mbFinish.load(); }
    bool realFlush() const { return bRealFlush.load(); }
    int streamIndex() const { return mStreamIndex; }

protected:
    bool playerCancelled() const;
    bool playerPaused() const;
    void lowerPlayerQueueSize() const;
    // Seconds of a time in stream units.
    double seconds(long long streamTime) const;
    // Waits while paused, then takes the next packet (blocking): 1 taken, -1 finished, cancelled or aborted.
    int takePacket(AVPacket* packet);

    NQPacketQueue mQueue;
    NQMediaPlayer* mPlayer; // not owned, may be null (tests)
    AVCodecContext* mCodec; // not owned
    int mStreamIndex = -1;
    int mTimeBaseNum = 0;
    int mTimeBaseDen = 1;
    std::atomic<bool> mbPause{false};
    std::atomic<bool> mbFinish{false};
    std::atomic<bool> bRealFlush{false};
    std::atomic<bool> mbStepping{false};

private:
    std::mutex mWakeLock;
    std::condition_variable mWake; // mWakeLock; signalled by resume and setstop
};
