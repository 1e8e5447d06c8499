#pragma once

// NQMediaPlayer: the software player's engine. It opens one local file (file protocol only, and never through
// a playlist or concatenation demuxer, which would open further files), prepares its video and audio streams
// on a prepare thread, reads packets on a cache thread into one decoder per stream, keeps the pictures for the
// render thread, plays the sound through the audio decoder's output and reports numbered events to its
// delegate.
//
// One engine serves one playback: a new playback takes a new engine, and a released one runs suspend() and
// finish() wherever its owner chooses and is destroyed after them, so nothing of it reaches the next playback.
// The destructor ends every thread of the engine; it must not run on one of them.
//
// Owns: the input, the codec contexts, the decoders, the picture queue, the threads. Holds the delegate
// weakly. Thread: the operations from the owner's thread (one at a time); shared flags, clocks and counters are
// atomics; the input is used by one engine thread at a time and closed by the last one that used it (mInputLock).

#include "mediaplayer/NQMediaPlyerDelegate.h"
#include "mediaplayer/NQPictureQueue.h"
#include "platform/uikit/Geometry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVCodecContext;
struct AVFormatContext;
struct SwsContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
class NQDecoderAudio;
class NQDecoderVideo;
namespace media {
class AudioSink;
}

// States (mCurrentState).
enum NQMediaPlayerState : int {
    MEDIA_PLAYER_FAILED = 0,
    MEDIA_PLAYER_IDLE = 1,
    MEDIA_PLAYER_INITIALIZED = 2,
    MEDIA_PLAYER_PREPARING = 4,
    MEDIA_PLAYER_PREPARED = 8,
    MEDIA_PLAYER_PLAYING = 32,
    MEDIA_PLAYER_PAUSED = 64,
    MEDIA_PLAYER_STOPPED = 128,
    MEDIA_PLAYER_END_OF_FILE = 256,
};

// Events (notify).
enum NQMediaPlayerEvent : int {
    MEDIA_PREPARED = 1,
    MEDIA_PLAYBACK_FINISHED = 2, // ext1 1 when the file ended cut short (an error), else 0
    MEDIA_SEEK_COMPLETE = 4,
    MEDIA_VIDEO_SIZE = 5,
    MEDIA_PREPARE_FAILED = 100,
    MEDIA_CACHE_PERCENT = 400,
    MEDIA_RENDER = 401,
};

// The drawable copy of a presented picture: planar YUV 4:2:0 (format 0) when the video is in that format,
// otherwise packed RGB24 (format 2), rows packed without padding (line size = bytes of one row). Chroma planes
// are (width + 1) / 2 by (height + 1) / 2. Owns its planes.
struct NQDestinationPicture {
    std::uint8_t* data[8] = {};
    int linesize[8] = {};
    int width = 0;
    int height = 0;
    int format = -1;
    double pts = 0;
    // The decoded frame the planes belong to when they are a reference to it rather than planes of their own.
    AVFrame* frame = nullptr;

    NQDestinationPicture() = default;
    ~NQDestinationPicture();
    NQDestinationPicture(const NQDestinationPicture&) = delete;
    NQDestinationPicture& operator=(const NQDestinationPicture&) = delete;
    // Allocates the planes; false when out of memory or the size is refused.
    bool allocate(int width, int height, int format);
    // Takes a new reference to a decoded frame's planes (no copy); false when out of memory.
    bool reference(const AVFrame* source);
};

// Result of a refused operation.
inline constexpr int NQMediaPlayerRefused = -78;

class NQMediaPlayer {
public:
    // A new engine, which becomes the one sharedMediaPlayer() answers. The engine answered before is not
    // touched: whoever holds it releases it.
    static std::shared_ptr<NQMediaPlayer> createMediaPlayer();
    static std::shared_ptr<NQMediaPlayer> sharedMediaPlayer();

    // Opens a local regular file for reading (file protocol only, no demuxer that opens further files; a named pipe,
    // device or folder is refused at once); avformat's result.
    // *input may hold a context made by the caller (its interrupt callback is kept); on failure it is freed.
    static int openLocalFile(AVFormatContext** input, const std::string& path);
    // Probes of a file, without an engine (caller's thread), each ending once reading it took `timeLimit`
    // seconds (a file crafted to send a demuxer scanning, a slow disk). The container's bit rate in bits per
    // second, 0 when the file cannot be read.
    static constexpr double kProbeTimeLimit = 15;
    static int getBitrateOfMovie(const std::string& path, double timeLimit = kProbeTimeLimit);
    // Decodes one picture near `position` (a fraction of the duration), scales it to `width` pixels (height by
    // the video's aspect ratio), writes it as a PNG to `pngPath` and posts the thumbnail notification on the
    // calling thread. True when the notification was posted (also after a failed write, and with a size of 0 x 0
    // for a file without video); false when the file, its decoder or a picture is not available.
    static bool requestThumbnailImageOfMovie(const std::string& path, float position, float width,
                                             const std::string& pngPath, double timeLimit = kProbeTimeLimit);
    static constexpr const char* kThumbnailNotification = "NQMediaPlayerThumbnailImageRequestDidFinishNotification";

    NQMediaPlayer();
    ~NQMediaPlayer();
    NQMediaPlayer(const NQMediaPlayer&) = delete;
    NQMediaPlayer& operator=(const NQMediaPlayer&) = delete;

    void setDelegate(std::weak_ptr<NQMediaPlyerDelegate> delegate);
    // Where the sound goes; the default device when unset. Before start.
    void setAudioSinkFactory(std::function<std::shared_ptr<media::AudioSink>()> factory);

    void reSet();
    int setDataSource(const std::string& path);
    int prepareSync();
    // Opens the file and prepares the streams: 0, 1 (does not open), 2 (no stream information), 5 (no usable
    // stream). Runs on the prepare thread.
    int prepare();
    int prepareVideo();
    int prepareAudio();
    int start();
    int pause();
    int resume();
    bool isPlaying() const;
    // Cancels without waiting: a read in progress is interrupted and the input is closed by the thread using it.
    int stop();
    // Cancels, releases the decoders, joins the threads, closes the input. Blocks: never on the main thread.
    int suspend();
    void finish();
    int seekTo(int milliseconds);
    int getCurrentPosition(int* milliseconds);
    int getDuration(int* milliseconds);
    ui::Size getVideoSize() const;
    int getVideoPixelFormat() const;
    int GetCancelState() const { return mbCancel.load(); }
    void notifyExt1Ext2(int event, int ext1, int ext2);

    // The cache thread's work: reads packets into the decoders, buffering, end of file and seeks.
    void decodeMovie();
    // The render thread's work.
    void Render();
    void onVideoDecoded(AVFrame* frame, double pts, std::atomic<bool>* realFlush);
    // Answers -1 when the chunk is to be dropped (before the target of a seek), else 0.
    int onAudioDecoded(const std::uint8_t* samples, int bytes, double pts, std::atomic<bool>* realFlush);
    // Converts the picture being drawn (mPicture) into a free destination picture, publishes it and sends
    // MEDIA_RENDER; while paused only when `whilePaused` (the picture a seek lands on). The caller holds the
    // presentation lock.
    void onDraw(bool whilePaused = false);
    void publish(std::shared_ptr<const NQDestinationPicture> picture, bool whilePaused = false);
    bool setupScaler();
    void closeScaler();
    // The destination picture published last (null before the first draw). Any thread, never waits for a draw:
    // the render path writes into another buffer and publishes it whole, so what this answers is never rewritten.
    std::shared_ptr<const NQDestinationPicture> pictureDst() const;
    // The time of the sound being played now, in seconds: the presentation time of the chunk the output plays,
    // plus what of it has been played. The last decoded chunk's time without an output.
    double audioClock() const;
    // Benchmarks: pictures are presented as soon as they are decoded, without a clock.
    void setFreeRunning(bool value) { mFreeRunning = value; }
    // Tests: runs on the pausing thread once a pause is taken, before the sound output is paused and emptied.
    void setOnPauseTaken(std::function<void()> hook) { mOnPauseTaken = std::move(hook); }
    // Pictures converted and published so far.
    std::uint64_t drawnPictures() const { return mDrawnPictures.load(); }

    // Read by the decoders, the facade and tests.
    int currentState() const { return mCurrentState.load(); }
    bool hasNoAudio() const { return mbNoAudio.load(); }
    bool hasNoVideo() const { return mbNoVideo.load(); }
    bool isEndOfFile() const { return mbEndOfFile.load(); }
    // An input context exists (from setDataSource until it is closed).
    bool hasInput() const { return mHasInput.load(); }
    int mainQueueSize() const { return mMainQueueSize.load(); }
    void lowerMainQueueSize() { mMainQueueSize.fetch_sub(1); }
    std::shared_ptr<NQPictureQueue> pictureQueue() const;
    // The open input, its streams and their codec contexts: valid from a successful prepare() until the input
    // is closed; for the engine's threads and tests that drive the decoders themselves.
    AVFormatContext* movieFile() const { return mMovieFile; }
    AVStream* videoStream() const;
    AVStream* audioStream() const;
    AVCodecContext* videoCodecContext() const { return mVideoCodec; }
    AVCodecContext* audioCodecContext() const { return mAudioCodec; }

private:
    static int interruptCallback(void* opaque);
    void prepareThreadMain();
    // Hands the input back; the last user after a cancel closes it.
    void releaseInput();
    void closeInputLocked();
    void freeCodecs();
    // Stops and joins everything a playback started; used by suspend and the destructor.
    void releaseThreadsAndDecoders();
    void seekStep();
    int resumeLocked(); // resume() with mStateLock held
    // With the presentation lock held: waits up to `seconds` or until cancel, stop, pause or a seek asked after the
    // picture (decoded at the seek count `seeks`); answers whether the picture should still be drawn (paused: waits
    // for resume first).
    bool waitToPresent(std::unique_lock<std::mutex>& presentation, double seconds, std::uint64_t seeks);
    // Draws a decoded frame through onDraw; the caller holds the presentation lock.
    void present(AVFrame* frame, double pts, bool whilePaused);
    bool presentationInterrupted() const;
    void closeScalerLocked();
    void sendFinished();
    // Waits up to `micros` or until stop, seek, pause or resume wakes the engine.
    void nap(int micros);
    void wake();
    std::shared_ptr<NQDecoderAudio> decoderAudio() const;
    std::shared_ptr<NQDecoderVideo> decoderVideo() const;

    std::string mFileUrl; // owner's thread before prepare, then read-only

    std::mutex mThreadLock;     // guards the three thread handles
    std::thread mCacheThread;   // mThreadLock
    std::thread mPrepareThread; // mThreadLock
    std::thread mRenderThread;  // mThreadLock

    std::mutex mInputLock;
    AVFormatContext* mMovieFile = nullptr; // mInputLock for creating and closing; its current user reads it
    int mInputUsers = 0;                   // mInputLock: engine threads that may read the input
    std::atomic<bool> mHasInput{false};
    AVCodecContext* mVideoCodec = nullptr; // prepare thread; freed after the decoders are gone
    AVCodecContext* mAudioCodec = nullptr; // prepare thread; freed after the decoders are gone
    std::atomic<int> mAudioStreamIndex{-1};
    std::atomic<int> mVideoStreamIndex{-1};
    std::atomic<int> mVideoWidth{0};
    std::atomic<int> mVideoHeight{0};
    std::atomic<int> mVideoPixelFormat{-1};

    // Orders pause and resume with each other and with the cache thread's start, which makes the decoders: a
    // pause that comes before them is handed to them as they are made. Taken before mDecoderLock, mPublishLock and
    // the audio decoder's output gate; never held while waiting for another thread.
    std::mutex mStateLock;
    mutable std::mutex mDecoderLock;
    std::shared_ptr<NQDecoderAudio> mDecoderAudio; // mDecoderLock; created by the cache thread
    std::shared_ptr<NQDecoderVideo> mDecoderVideo; // mDecoderLock; created by the cache thread

    std::atomic<double> mCurrentAudioPts{0};
    static constexpr double kNoPts = std::numeric_limits<double>::quiet_NaN();
    std::atomic<double> mtmpPts{kNoPts}; // the last picture's time; NaN before the first and after a seek
    std::atomic<std::int64_t> mDuration{-1};
    std::atomic<double> mCurrentPosition{0};
    std::atomic<std::int64_t> mSeekPosition{-1};
    std::atomic<double> mLastDelay{0};
    std::atomic<bool> mbseek{false};
    std::atomic<std::uint64_t> mSeeksAsked{0}; // seekTo calls so far
    std::atomic<bool> mHaveSeeked{false};
    std::atomic<bool> mAudioHaveSeeked{false};
    std::atomic<bool> mbEndOfFile{false};
    std::atomic<int> mbCancel{0};
    std::atomic<int> mCurrentState{MEDIA_PLAYER_IDLE};
    std::atomic<bool> mbNoAudio{false};
    std::atomic<bool> mbNoVideo{false};
    std::atomic<bool> mbCache{true};
    std::atomic<int> mCachePer{0};
    std::atomic<bool> mFinishSent{false}; // event 2 goes out once per playback
    std::atomic<bool> mEndedEarly{false}; // the input ended cut short: event 2 reports an error (ext1 1)
    std::atomic<int> mMainQueueSize{0};

    mutable std::mutex mPictureQueueLock;
    std::shared_ptr<NQPictureQueue> mPictureQueue; // mPictureQueueLock

    mutable std::mutex mDelegateLock;
    std::weak_ptr<NQMediaPlyerDelegate> delegate;                         // mDelegateLock
    std::function<std::shared_ptr<media::AudioSink>()> mAudioSinkFactory; // set before start

    std::mutex mWakeLock;
    std::condition_variable mWake; // mWakeLock

    // Presentation: held for the wait before a picture and its draw, so pictures are drawn in order.
    std::mutex mLock;
    NQPicture mPicture;                                      // mLock: the picture being drawn
    SwsContext* mConvertCtx = nullptr;                       // mLock
    std::shared_ptr<NQDestinationPicture> mDstBuffers[2];    // mLock
    mutable std::mutex mPublishLock;                         // held only to swap the pointer below
    std::shared_ptr<const NQDestinationPicture> mPictureDst; // mPublishLock
    std::atomic<std::uint64_t> mDrawnPictures{0};
    std::atomic<double> mFrameInterval{0.04}; // of the video stream, for landing seeks
    std::atomic<bool> mFreeRunning{false};
    std::atomic<std::uint64_t> mPauses{0};       // pauses taken so far
    std::function<void()> mOnPauseTaken;         // set before playback
    std::atomic<double> mAudioBytesPerSecond{0}; // of the output's samples
    std::atomic<double> mAudioDroppedSeconds{0}; // of sound dropped since the last seek
};
