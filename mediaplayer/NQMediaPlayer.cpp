#include "mediaplayer/NQMediaPlayer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "mediaplayer/NQDecoderAudio.h"
#include "mediaplayer/NQDecoderVideo.h"
#include "mediaplayer/NQMediaLog.h"
#include "platform/media/LibraryLogs.h"
#include "platform/media/SingleMediaFormats.h"

namespace {

std::mutex gInstanceLock;
std::shared_ptr<NQMediaPlayer> gInstance; // gInstanceLock

// Buffering ends when this many packets are queued; reading pauses above the read limit.
constexpr int kCacheTarget = 800;
constexpr int kReadLimit = 1999;
// Larger pictures are refused: a hundred queued copies of one would not fit in memory.
constexpr int kMaxVideoSide = 8192;
constexpr std::int64_t kPictureQueueBytes = 32LL << 20;
constexpr std::int64_t kMaxVideoPixels = 8192LL * 4320LL;

// A picture of a decoded frame's planes: the frame stays the owner, and a queue that takes the picture takes a
// reference of its own.
NQPicture pictureOfFrame(AVFrame* frame, double pts) {
    NQPicture picture;
    for (int i = 0; i < 8; ++i) {
        picture.data[i] = frame->data[i];
        picture.linesize[i] = frame->linesize[i];
    }
    picture.pts = pts;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.format = frame->format;
    picture.frame = frame;
    return picture;
}

using Clock = std::chrono::steady_clock;

bool stateEndsLoops(int state) {
    return state == MEDIA_PLAYER_STOPPED || state == MEDIA_PLAYER_FAILED;
}

} // namespace

NQDestinationPicture::~NQDestinationPicture() {
    if (frame) {
        av_frame_free(&frame);
    } else {
        av_freep(&data[0]);
    }
}

bool NQDestinationPicture::reference(const AVFrame* source) {
    if (data[0] || frame) {
        return false; // planes of its own already
    }
    frame = av_frame_alloc();
    if (!frame || av_frame_ref(frame, source) < 0) {
        av_frame_free(&frame);
        return false;
    }
    std::copy(std::begin(frame->data), std::end(frame->data), std::begin(data));
    std::copy(std::begin(frame->linesize), std::end(frame->linesize), std::begin(linesize));
    width = frame->width;
    height = frame->height;
    format = frame->format;
    return true;
}

bool NQDestinationPicture::allocate(int w, int h, int f) {
    if (frame) {
        av_frame_free(&frame);
    } else {
        av_freep(&data[0]);
    }
    std::fill(std::begin(data), std::end(data), nullptr);
    std::fill(std::begin(linesize), std::end(linesize), 0);
    width = height = 0;
    format = -1;
    // Alignment 1: the view uploads rows as packed.
    if (av_image_alloc(data, linesize, w, h, static_cast<AVPixelFormat>(f), 1) < 0) {
        return false;
    }
    width = w;
    height = h;
    format = f;
    return true;
}

std::shared_ptr<NQMediaPlayer> NQMediaPlayer::createMediaPlayer() {
    auto player = std::make_shared<NQMediaPlayer>();
    std::lock_guard lock(gInstanceLock);
    gInstance = player;
    return player;
}

std::shared_ptr<NQMediaPlayer> NQMediaPlayer::sharedMediaPlayer() {
    std::lock_guard lock(gInstanceLock);
    return gInstance;
}

NQMediaPlayer::NQMediaPlayer() : mPictureQueue(std::make_shared<NQPictureQueue>()) {}

NQMediaPlayer::~NQMediaPlayer() {
    mbCancel = 1;
    mCurrentState = MEDIA_PLAYER_STOPPED;
    wake();
    releaseThreadsAndDecoders();
    {
        std::lock_guard lock(mInputLock);
        closeInputLocked();
    }
    freeCodecs();
    finish();
    closeScalerLocked();
    media::summariseDecodeErrors();
}

void NQMediaPlayer::setDelegate(std::weak_ptr<NQMediaPlyerDelegate> value) {
    std::lock_guard lock(mDelegateLock);
    delegate = std::move(value);
}

void NQMediaPlayer::setAudioSinkFactory(std::function<std::shared_ptr<media::AudioSink>()> factory) {
    mAudioSinkFactory = std::move(factory);
}

void NQMediaPlayer::notifyExt1Ext2(int event, int ext1, int ext2) {
    std::shared_ptr<NQMediaPlyerDelegate> receiver;
    {
        std::lock_guard lock(mDelegateLock);
        receiver = delegate.lock();
    }
    if (receiver) {
        receiver->NQMediaPlyerEventExt1Ext2(this, event, ext1, ext2);
    }
}

std::shared_ptr<NQPictureQueue> NQMediaPlayer::pictureQueue() const {
    std::lock_guard lock(mPictureQueueLock);
    return mPictureQueue;
}

std::shared_ptr<NQDecoderAudio> NQMediaPlayer::decoderAudio() const {
    std::lock_guard lock(mDecoderLock);
    return mDecoderAudio;
}

std::shared_ptr<NQDecoderVideo> NQMediaPlayer::decoderVideo() const {
    std::lock_guard lock(mDecoderLock);
    return mDecoderVideo;
}

AVStream* NQMediaPlayer::videoStream() const {
    int index = mVideoStreamIndex;
    return mMovieFile && index >= 0 ? mMovieFile->streams[index] : nullptr;
}

AVStream* NQMediaPlayer::audioStream() const {
    int index = mAudioStreamIndex;
    return mMovieFile && index >= 0 ? mMovieFile->streams[index] : nullptr;
}

void NQMediaPlayer::nap(int micros) {
    std::unique_lock lock(mWakeLock);
    mWake.wait_for(lock, std::chrono::microseconds(micros));
}

void NQMediaPlayer::wake() {
    std::lock_guard lock(mWakeLock);
    mWake.notify_all();
}

void NQMediaPlayer::reSet() {
    mbseek = false;
    mbCache = true;
    mCachePer = 0;
    mHaveSeeked = false;
    mAudioHaveSeeked = false;
    mbCancel = 0;
    mbEndOfFile = false;
    mMainQueueSize = 0;
    mLastDelay = 0;
    mtmpPts = kNoPts;
    mbNoAudio = false;
    mbNoVideo = false;
    mFinishSent = false;
    mEndedEarly = false;
    {
        std::lock_guard presentation(mLock);
        closeScalerLocked();
    }
    auto fresh = std::make_shared<NQPictureQueue>();
    std::shared_ptr<NQPictureQueue> old;
    {
        std::lock_guard lock(mPictureQueueLock);
        old = std::exchange(mPictureQueue, fresh);
    }
    if (old) {
        old->abort();
    }
}

int NQMediaPlayer::setDataSource(const std::string& path) {
    std::lock_guard lock(mInputLock);
    if (!mMovieFile) {
        mMovieFile = avformat_alloc_context();
        if (!mMovieFile) {
            return NQMediaPlayerRefused;
        }
    }
    mHasInput = true;
    mFileUrl = path;
    mCurrentState = MEDIA_PLAYER_INITIALIZED;
    nqMediaLog("setDataSource ok");
    return 0;
}

int NQMediaPlayer::prepareSync() {
    if (mbCancel) {
        return 0;
    }
    std::lock_guard threads(mThreadLock);
    if (mPrepareThread.joinable()) {
        return 0; // this engine prepared its file already
    }
    {
        std::lock_guard lock(mInputLock);
        if (mMovieFile) {
            mCurrentState = MEDIA_PLAYER_INITIALIZED;
        }
        ++mInputUsers;
    }
    mPrepareThread = std::thread([this] { prepareThreadMain(); });
    return 0;
}

void NQMediaPlayer::prepareThreadMain() {
    nqMediaLog("startPrepareSync");
    if (mCurrentState != MEDIA_PLAYER_INITIALIZED) {
        nqMediaLog("no MEDIA_PLAYER_INITIALIZED");
        releaseInput();
        return;
    }
    nqMediaLog("starting preparing thread");
    int result = prepare();
    if (mbCancel) {
        nqMediaLog("prepare canceled");
    } else if (result != 0) {
        nqMediaLog("prepare failed, err = %d", result);
        notifyExt1Ext2(MEDIA_PREPARE_FAILED, 1, result);
    } else {
        int ext1 = mbNoVideo ? -1 : (getVideoPixelFormat() == AV_PIX_FMT_YUV420P ? 1 : 0);
        notifyExt1Ext2(MEDIA_PREPARED, ext1, 0);
    }
    releaseInput();
    nqMediaLog("ending preparing thread");
}

int NQMediaPlayer::openLocalFile(AVFormatContext** input, const std::string& path) {
    // Only a regular file is media here. Opening a named pipe without a writer (or a device) waits in the kernel,
    // where neither the cancel flag nor a release reaches the opening thread. The kind is read from a descriptor
    // opened without waiting, and FFmpeg opens that same file through it, so the path cannot change in between.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int refused = fd < 0 ? AVERROR(errno) : 0;
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        refused = AVERROR(EINVAL);
        nqMediaLog("not a regular file: %s", path.c_str());
    }
    if (refused != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        avformat_free_context(*input); // as a failed avformat_open_input does
        *input = nullptr;
        return refused;
    }
    std::string url = "/proc/self/fd/" + std::to_string(fd);
    if (::access(url.c_str(), R_OK) != 0) {
        url = path; // no /proc: the path itself, checked just now
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", media::singleMediaDemuxers().c_str(), 0);
    // The file protocol by name: a path that looks like an address is still a path.
    int opened = avformat_open_input(input, ("file:" + url).c_str(), nullptr, &options);
    av_dict_free(&options);
    ::close(fd); // FFmpeg holds a descriptor of its own
    return opened;
}

int NQMediaPlayer::interruptCallback(void* opaque) {
    return static_cast<NQMediaPlayer*>(opaque)->GetCancelState();
}

int NQMediaPlayer::prepare() {
    mCurrentState = MEDIA_PLAYER_PREPARING;
    AVFormatContext* input = mMovieFile;
    if (!input) {
        return 1;
    }
    input->interrupt_callback.callback = &NQMediaPlayer::interruptCallback;
    input->interrupt_callback.opaque = this;
    nqMediaLog("to open file %s", mFileUrl.c_str());
    int opened = openLocalFile(&input, mFileUrl);
    if (opened < 0) {
        // avformat_open_input freed the context.
        std::lock_guard lock(mInputLock);
        mMovieFile = nullptr;
        mHasInput = false;
        nqMediaLog("open file error");
        return 1;
    }
    nqMediaLog("open file ok");
    if (mbCancel) {
        return 0;
    }
    if (avformat_find_stream_info(input, nullptr) < 0) {
        return 2;
    }
    if (prepareVideo() != 0) {
        mCurrentState = MEDIA_PLAYER_FAILED;
        mbNoVideo = true;
    }
    if (prepareAudio() != 0) {
        mbNoAudio = true;
    }
    if (mbNoVideo && mbNoAudio) {
        return 5;
    }
    mCurrentState = MEDIA_PLAYER_PREPARED;
    return 0;
}

int NQMediaPlayer::prepareVideo() {
    mVideoStreamIndex = -1;
    AVFormatContext* input = mMovieFile;
    if (!input) {
        return NQMediaPlayerRefused;
    }
    mDuration = input->duration == AV_NOPTS_VALUE ? -1 : input->duration;
    AVStream* stream = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* candidate = input->streams[i];
        // A cover picture of a sound file is no video.
        if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            stream = candidate;
            break;
        }
    }
    if (!stream) {
        return NQMediaPlayerRefused;
    }
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxVideoSide ||
        parameters->height > kMaxVideoSide ||
        static_cast<std::int64_t>(parameters->width) * parameters->height > kMaxVideoPixels) {
        nqMediaLog("video size refused (%dx%d)", parameters->width, parameters->height);
        return NQMediaPlayerRefused;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        return NQMediaPlayerRefused;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0) {
        avcodec_free_context(&context);
        return NQMediaPlayerRefused;
    }
    context->thread_count = 3;
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return NQMediaPlayerRefused;
    }
    avcodec_free_context(&mVideoCodec);
    mVideoCodec = context;
    mVideoStreamIndex = stream->index;
    mVideoWidth = context->width;
    mVideoHeight = context->height;
    mVideoPixelFormat = context->pix_fmt;
    const AVRational rate = av_guess_frame_rate(input, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) {
        mFrameInterval = av_q2d(av_inv_q(rate));
    }
    if (auto pictures = pictureQueue()) { // none after a finish() that came first
        pictures->setCodecContext(context);
    }
    const std::int64_t seconds = mDuration > 0 ? mDuration / AV_TIME_BASE : 0;
    nqMediaLog("total duration (%2d:%02d:%02d), video size (%dx%d), bitrate: %d", static_cast<int>(seconds / 3600),
               static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60), context->width, context->height,
               static_cast<int>(input->bit_rate));
    notifyExt1Ext2(MEDIA_VIDEO_SIZE, context->width, context->height);
    nqMediaLog("prepareVideo ok, %d", context->pix_fmt);
    return 0;
}

int NQMediaPlayer::prepareAudio() {
    mAudioStreamIndex = -1;
    AVFormatContext* input = mMovieFile;
    if (!input) {
        return NQMediaPlayerRefused;
    }
    AVStream* stream = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream = input->streams[i];
            break;
        }
    }
    if (!stream) {
        return NQMediaPlayerRefused;
    }
    nqMediaLog("codec hao, %d", stream->codecpar->codec_id);
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        nqMediaLog("no audio decoder");
        return NQMediaPlayerRefused;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return NQMediaPlayerRefused;
    }
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return NQMediaPlayerRefused;
    }
    nqMediaLog("stream->codec->sample_rate = %d", context->sample_rate);
    // The output plays 1 to 8 channels.
    const int channels = context->ch_layout.nb_channels;
    if (context->sample_rate <= 0 || channels < 1 || channels > 8) {
        avcodec_free_context(&context);
        return NQMediaPlayerRefused;
    }
    avcodec_free_context(&mAudioCodec);
    mAudioCodec = context;
    mAudioStreamIndex = stream->index;
    mAudioBytesPerSecond = 2.0 * channels * context->sample_rate;
    nqMediaLog("prepareAudio ok");
    return 0;
}

int NQMediaPlayer::start() {
    if (mbCancel) {
        return NQMediaPlayerRefused;
    }
    const int state = mCurrentState;
    if (state == MEDIA_PLAYER_PAUSED || state == MEDIA_PLAYER_END_OF_FILE) {
        nqMediaLog("re start");
        resume();
        if (auto audio = decoderAudio()) {
            audio->startAudio_();
        }
        return 0;
    }
    if (state != MEDIA_PLAYER_PREPARED) {
        return NQMediaPlayerRefused;
    }
    std::lock_guard threads(mThreadLock);
    if (mCacheThread.joinable()) {
        return NQMediaPlayerRefused;
    }
    {
        std::lock_guard lock(mInputLock);
        if (mbCancel || !mMovieFile) {
            return NQMediaPlayerRefused;
        }
        ++mInputUsers; // for the cache thread
    }
    nqMediaLog("new start");
    mCurrentState = MEDIA_PLAYER_PLAYING;
    mCacheThread = std::thread([this] {
        nqMediaLog("starting main cache thread");
        decodeMovie();
        releaseInput();
    });
    mRenderThread = std::thread([this] {
        nqMediaLog("starting main render thread");
        Render();
    });
    return 0;
}

int NQMediaPlayer::pause() {
    std::shared_ptr<NQDecoderAudio> audio;
    {
        std::lock_guard order(mStateLock);
        const int state = mCurrentState;
        if (mbCancel || (state != MEDIA_PLAYER_PLAYING && state != MEDIA_PLAYER_END_OF_FILE)) {
            return 0;
        }
        {
            // Under the publish lock: no picture is published once the pause is taken.
            std::lock_guard publishing(mPublishLock);
            mCurrentState = MEDIA_PLAYER_PAUSED;
        }
        ++mPauses;
        // The decoders hold at once, the sound decoder's output sink with them: no sound is handed over from here.
        audio = decoderAudio();
        if (audio) {
            audio->pause();
        }
        if (auto video = decoderVideo()) {
            video->pause();
        }
    }
    if (mOnPauseTaken) {
        mOnPauseTaken();
    }
    // The sound output's own pause (which also hands back what it holds) is not made under the state lock: it can
    // wait for a refill, and a refill for the reading thread, which takes that lock after a seek.
    if (audio) {
        audio->pauseAudio();
    }
    wake();
    return 0;
}

int NQMediaPlayer::resume() {
    std::lock_guard order(mStateLock);
    return resumeLocked();
}

int NQMediaPlayer::resumeLocked() {
    mCurrentState = mbEndOfFile ? MEDIA_PLAYER_END_OF_FILE : MEDIA_PLAYER_PLAYING;
    if (auto audio = decoderAudio()) {
        audio->resume();
    }
    if (auto video = decoderVideo()) {
        video->resume();
    }
    wake();
    return 0;
}

bool NQMediaPlayer::isPlaying() const {
    const int state = mCurrentState;
    return state == MEDIA_PLAYER_PLAYING || state == MEDIA_PLAYER_END_OF_FILE;
}

int NQMediaPlayer::stop() {
    nqMediaLog("stop 1");
    if (mbCancel.exchange(1) != 0) {
        return 0;
    }
    nqMediaLog("stop 2");
    mCurrentState = MEDIA_PLAYER_STOPPED;
    wake();
    if (auto audio = decoderAudio()) {
        audio->flush();
        audio->stopAudio_();
        audio->setstop();
    }
    if (auto video = decoderVideo()) {
        video->flush();
        video->setstop();
    }
    // A thread inside a read or an open is interrupted by the cancel flag and closes the input when it leaves.
    std::lock_guard lock(mInputLock);
    if (mInputUsers == 0) {
        closeInputLocked();
    }
    return 0;
}

int NQMediaPlayer::suspend() {
    if (mbCancel.exchange(1) != 0) {
        nqMediaLog("suspend return, mbCancel");
        return 0;
    }
    if (mCurrentState == MEDIA_PLAYER_IDLE) {
        nqMediaLog("suspend return, MEDIA_PLAYER_IDLE");
        return 0;
    }
    mCurrentState = MEDIA_PLAYER_STOPPED;
    wake();
    releaseThreadsAndDecoders();
    if (auto queue = pictureQueue()) {
        queue->flush();
        queue->abort();
    }
    mMainQueueSize = 0;
    nqMediaLog("end thread finished");
    {
        std::lock_guard lock(mInputLock);
        closeInputLocked();
    }
    freeCodecs();
    return 0;
}

void NQMediaPlayer::releaseThreadsAndDecoders() {
    std::shared_ptr<NQDecoderAudio> audio;
    std::shared_ptr<NQDecoderVideo> video;
    {
        std::lock_guard lock(mDecoderLock);
        audio = std::move(mDecoderAudio);
        video = std::move(mDecoderVideo);
    }
    if (audio) {
        audio->stopAudio_();
        audio->setstop();
    }
    if (video) {
        video->setstop();
    }
    // Their threads end here (unless an engine thread still holds them; it drops them when it leaves).
    audio.reset();
    video.reset();
    std::lock_guard threads(mThreadLock);
    for (std::thread* thread : {&mPrepareThread, &mCacheThread, &mRenderThread}) {
        if (thread->joinable()) {
            if (thread->get_id() == std::this_thread::get_id()) {
                thread->detach();
            } else {
                thread->join();
            }
        }
    }
}

void NQMediaPlayer::finish() {
    std::shared_ptr<NQPictureQueue> old;
    {
        std::lock_guard lock(mPictureQueueLock);
        old = std::move(mPictureQueue);
    }
    if (old) {
        old->flush();
    }
}

void NQMediaPlayer::releaseInput() {
    std::lock_guard lock(mInputLock);
    if (--mInputUsers == 0 && mbCancel) {
        closeInputLocked();
    }
}

void NQMediaPlayer::closeInputLocked() {
    if (mMovieFile) {
        avformat_close_input(&mMovieFile);
    }
    mMovieFile = nullptr;
    mHasInput = false;
}

void NQMediaPlayer::freeCodecs() {
    avcodec_free_context(&mVideoCodec);
    avcodec_free_context(&mAudioCodec);
}

int NQMediaPlayer::seekTo(int milliseconds) {
    if (mCurrentState < MEDIA_PLAYER_PREPARED || mbCancel) {
        return NQMediaPlayerRefused;
    }
    if (milliseconds < 0) {
        return 0;
    }
    std::int64_t target = static_cast<std::int64_t>(milliseconds) * 1000;
    const std::int64_t duration = mDuration;
    // Clamped only against a known duration; an unknown one (-1) would make every target negative.
    if (duration > 0 && target >= duration) {
        target = std::max<std::int64_t>(duration - 100000, 0);
    }
    mSeekPosition.store(target, std::memory_order_release);
    ++mSeeksAsked;
    mbseek.store(true, std::memory_order_release);
    wake();
    return 0;
}

int NQMediaPlayer::getCurrentPosition(int* milliseconds) {
    const int state = mCurrentState;
    if (state < MEDIA_PLAYER_PREPARED || mbCancel || state == MEDIA_PLAYER_STOPPED || !mHasInput) {
        if (milliseconds) {
            *milliseconds = 0;
        }
        return NQMediaPlayerRefused;
    }
    if (!milliseconds) {
        return 0;
    }
    const bool noVideo = mbNoVideo;
    if (mbseek || (noVideo && mAudioHaveSeeked) || (!noVideo && mHaveSeeked)) {
        *milliseconds = static_cast<int>(mSeekPosition.load(std::memory_order_acquire) / 1000);
        return 0;
    }
    const double clock = noVideo ? audioClock() : mCurrentPosition.load();
    int position = static_cast<int>(clock * 1000);
    const std::int64_t duration = mDuration;
    if (duration > 0 && position >= duration / 1000) {
        position = static_cast<int>(duration / 1000);
    }
    *milliseconds = position;
    return 0;
}

int NQMediaPlayer::getDuration(int* milliseconds) {
    const std::int64_t duration = mDuration;
    if (duration <= 0) {
        return NQMediaPlayerRefused;
    }
    if (milliseconds) {
        *milliseconds = static_cast<int>(duration / 1000);
    }
    return 0;
}

ui::Size NQMediaPlayer::getVideoSize() const {
    if (!mHasInput || mVideoStreamIndex < 0) {
        return {0, 0};
    }
    return {static_cast<double>(mVideoWidth.load()), static_cast<double>(mVideoHeight.load())};
}

int NQMediaPlayer::getVideoPixelFormat() const {
    if (!mHasInput || mVideoStreamIndex < 0) {
        return -1;
    }
    return mVideoPixelFormat;
}

void NQMediaPlayer::sendFinished() {
    if (!mFinishSent.exchange(true)) {
        notifyExt1Ext2(MEDIA_PLAYBACK_FINISHED, mEndedEarly ? 1 : 0, 0);
    }
}

void NQMediaPlayer::decodeMovie() {
    // start() set the engine playing before this thread ran; a pause or stop may have come since.
    AVFormatContext* input = mMovieFile; // this thread is a user of the input until it leaves
    std::shared_ptr<NQDecoderAudio> audio;
    std::shared_ptr<NQDecoderVideo> video;
    if (!mbNoAudio && mAudioCodec) {
        audio = std::make_shared<NQDecoderAudio>(this, audioStream(), mAudioCodec);
        audio->setOnDecode([this](const std::uint8_t* samples, int bytes, double pts, std::atomic<bool>* flag) {
            return onAudioDecoded(samples, bytes, pts, flag);
        });
        if (mAudioSinkFactory) {
            audio->setAudioSink(mAudioSinkFactory());
        }
    }
    if (!mbNoVideo && mVideoCodec) {
        video = std::make_shared<NQDecoderVideo>(this, videoStream(), mVideoCodec);
        video->setOnDecode(
            [this](AVFrame* frame, double pts, std::atomic<bool>* flag) { onVideoDecoded(frame, pts, flag); });
    }
    {
        std::lock_guard order(mStateLock);
        std::lock_guard lock(mDecoderLock);
        if (!mbCancel) {
            mDecoderAudio = audio;
            mDecoderVideo = video;
            if (mCurrentState == MEDIA_PLAYER_PAUSED) {
                // Paused before they were made: they start paused, and the sound output is not started.
                if (audio) {
                    audio->pause();
                }
                if (video) {
                    video->pause();
                }
            }
        } else {
            audio.reset();
            video.reset();
        }
    }
    if (audio) {
        audio->startAsync();
    }
    if (video) {
        video->startAsync();
    }
    AVPacket* packet = av_packet_alloc();
    bool readFailed = false; // a read failed with an error other than the end
    double lastRead = -1;    // seconds: the end of the latest packet read
    const int audioIndex = audio ? mAudioStreamIndex.load() : -1;
    const int videoIndex = video ? mVideoStreamIndex.load() : -1;
    while (packet && input && !stateEndsLoops(mCurrentState) && mbCancel == 0) {
        if (mbseek.load(std::memory_order_acquire) && !mbCancel) {
            seekStep();
        }
        // No sleep while no picture is queued: that is when pictures (after a seek, at the start) or sound (a
        // file without video) are wanted soonest. The read limit bounds what is read ahead.
        // A seek, stop or cancel wakes this wait: the time-out only bounds a missed wake.
        if (mbEndOfFile) {
            nap(10000);
            continue;
        }
        if (mMainQueueSize > kReadLimit) {
            nap(10000);
            continue;
        }
        int read = av_read_frame(input, packet);
        if (read < 0) {
            nqMediaLog("av_read_frame failed, %d", read);
            const bool atEnd = read == AVERROR_EOF || avio_feof(input->pb);
            if (read != AVERROR_EOF) {
                readFailed = true;
            }
            if (atEnd) {
                if (mCachePer <= 99) {
                    notifyExt1Ext2(MEDIA_CACHE_PERCENT, 100, 100);
                }
                // A file cut short (a broken download) ends in reads that fail, or before its known duration: its
                // end is an error, not the end of the film.
                // A duration guessed from the bit rate proves nothing.
                const std::int64_t duration = mDuration;
                const double known = duration > 0 && input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE
                                         ? static_cast<double>(duration) / AV_TIME_BASE
                                         : 0;
                const double slack = std::max(0.25, known * 0.02);
                mEndedEarly = readFailed || (known > 0 && lastRead >= 0 && lastRead < known - slack);
                mbEndOfFile = true;
                mbCache = false;
                // A pause holds (start() takes it up again at the end of the file).
                int state = mCurrentState;
                while (!stateEndsLoops(state) && state != MEDIA_PLAYER_PAUSED &&
                       !mCurrentState.compare_exchange_weak(state, MEDIA_PLAYER_END_OF_FILE)) {
                }
            } else {
                int duration = 0;
                int position = 0;
                if (getDuration(&duration) == 0 && duration > 0) {
                    getCurrentPosition(&position);
                    int tolerance = std::max(duration / 120, 3000);
                    if (std::abs(position - duration) < tolerance) {
                        nqMediaLog("set complete, when av_read_frame failed, nearly reach end, skip duration: %d, "
                                   "tolerable skip duration: %d",
                                   std::abs(position - duration), tolerance);
                        sendFinished();
                    }
                }
                nap(120);
            }
            continue;
        }
        if (packet->stream_index == videoIndex || packet->stream_index == audioIndex) {
            const AVStream* stream = input->streams[packet->stream_index];
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (stamp != AV_NOPTS_VALUE) {
                const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
                const double end = static_cast<double>(stamp - start + std::max<std::int64_t>(packet->duration, 0)) *
                                   av_q2d(stream->time_base);
                lastRead = std::max(lastRead, end);
            }
        }
        NQDecoder* target = nullptr;
        if (packet->stream_index == videoIndex) {
            target = video.get();
        } else if (packet->stream_index == audioIndex) {
            target = audio.get();
        }
        // A packet counts only once a decoder's queue has taken it.
        if (!target || target->enqueue(packet) != 0) {
            av_packet_unref(packet);
            continue;
        }
        av_packet_unref(packet);
        if (mMainQueueSize < kCacheTarget) {
            if (mMainQueueSize <= 0) {
                mbCache = true;
                mCachePer = 0;
                nqMediaLog("start cache");
            }
        } else {
            mbCache = false;
        }
        const int queued = ++mMainQueueSize;
        if (mbCache) {
            const int percent = std::min(queued * 100 / kCacheTarget, 100);
            if (percent != mCachePer || percent == 0) {
                mCachePer = percent;
                notifyExt1Ext2(MEDIA_CACHE_PERCENT, percent, percent);
            }
        }
    }
    av_packet_free(&packet);
    nqMediaLog("end of decodeMovie");
}

void NQMediaPlayer::seekStep() {
    const std::int64_t target = mSeekPosition.load(std::memory_order_acquire);
    const std::int64_t seconds = target / AV_TIME_BASE;
    nqMediaLog("start seek mSeekPosition =%lld,seek to (%2d:%02d:%02d) ", static_cast<long long>(target),
               static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    int result = avformat_seek_file(mMovieFile, -1, INT64_MIN, target, INT64_MAX, 0);
    nqMediaLog("seekResult: %d", result);
    auto audio = decoderAudio();
    auto video = decoderVideo();
    if (audio) {
        audio->setNeedFlushPacket();
    }
    if (video) {
        video->setNeedFlushPacket();
    }
    if (audio) {
        audio->flush();
    }
    if (video) {
        video->flush();
    }
    // The clock starts again at the target: pictures after a seek backwards are not late against the sound
    // from before it, nor early after a seek forwards.
    if (audio) {
        audio->forgetPlayingTimes();
    }
    mCurrentAudioPts = static_cast<double>(target) / AV_TIME_BASE;
    mAudioDroppedSeconds = 0;
    mHaveSeeked = true;
    mAudioHaveSeeked = true;
    mbseek = false;
    mbEndOfFile = false;
    if (auto pictures = pictureQueue()) {
        pictures->flush();
    }
    // A paused engine stays paused: the decoders take up the new position when playback goes on. A finished
    // read runs on from the new position.
    {
        std::lock_guard order(mStateLock);
        if (mCurrentState != MEDIA_PLAYER_PAUSED) {
            resumeLocked();
        } else if (video) {
            video->stepWhilePaused(); // up to the picture at the target, which is shown
        }
    }
    AVPacket* marker = av_packet_alloc();
    if (marker) {
        NQPacketQueue::makeFlush(marker);
        if (video) {
            video->enqueue(marker);
        }
        if (audio) {
            audio->enqueue(marker);
        }
        av_packet_free(&marker);
    }
    mMainQueueSize = 0;
    nqMediaLog("seek over");
}

void NQMediaPlayer::onVideoDecoded(AVFrame* frame, double pts, std::atomic<bool>* realFlush) {
    // A seek asked from here on makes this picture stale (tested again before it is drawn or queued).
    const std::uint64_t seeks = mSeeksAsked.load();
    if (mHaveSeeked) {
        if (!realFlush || !realFlush->load()) {
            return; // decoded before the seek
        }
        // The input lands on the key frame before the target: the pictures up to the target are decoded but not
        // shown, so the seek lands on the picture at the target.
        const double target = static_cast<double>(mSeekPosition.load(std::memory_order_acquire)) / AV_TIME_BASE;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE && pts + mFrameInterval / 2 < target) {
            lowerMainQueueSize();
            return;
        }
        *realFlush = false;
        mtmpPts = kNoPts;
        mHaveSeeked = false;
        mCurrentPosition = pts;
        notifyExt1Ext2(MEDIA_SEEK_COMPLETE, 0, 0);
        nqMediaLog("MEDIA_SEEK_COMPLETE");
        // Paused: the picture at the target is shown now, still paused, and decoding stops again (unless a further
        // seek has asked for a step of its own).
        if (mCurrentState == MEDIA_PLAYER_PAUSED) {
            {
                std::lock_guard order(mStateLock);
                auto video = decoderVideo();
                if (video && mSeeksAsked.load() == seeks) {
                    video->endStep();
                }
            }
            std::lock_guard presentation(mLock);
            if (mSeeksAsked.load() != seeks) {
                return;
            }
            if (mCurrentState == MEDIA_PLAYER_PAUSED) {
                lowerMainQueueSize();
                mtmpPts = pts;
                present(frame, pts, true);
                return;
            }
        }
    }
    auto pictures = pictureQueue();
    if (!pictures) {
        return;
    }
    for (;;) {
        if (stateEndsLoops(mCurrentState)) {
            break;
        }
        if (mbCancel || mbseek || mHaveSeeked) {
            return;
        }
        // At most 100 pictures, and no more than kPictureQueueBytes of them (a few at 1080p): a queue of large
        // pictures only costs memory, the decoder keeps well ahead of the clock with a few.
        const int queued = pictures->size();
        if (queued <= 99 && (queued == 0 || pictures->bytes() < kPictureQueueBytes)) {
            break;
        }
        // The render thread wakes this wait when it takes a picture; the time-out only bounds a missed wake.
        nap(10000);
    }
    const double delay = pts - audioClock();
    // A picture decoded as a pause comes is queued, not drawn: nothing shows while paused.
    if (pictures->size() == 0 && !mbCache && mCurrentState != MEDIA_PLAYER_PAUSED &&
        (mFreeRunning || static_cast<int>(delay * 1000) < 5)) {
        mCurrentPosition = pts;
        lowerMainQueueSize();
        mtmpPts = pts;
        if (delay < -0.5 && !mFreeRunning) {
            nqMediaLog("delay_s: %f", delay);
            return;
        }
        if (mCurrentState == MEDIA_PLAYER_STOPPED) {
            nqMediaLog("state is stopped, will not draw directly");
            return;
        }
        if (mSeeksAsked.load() != seeks) {
            return;
        }
        std::lock_guard presentation(mLock);
        nqMediaLog("draw directly");
        present(frame, pts, false);
        return;
    }
    NQPicture picture = pictureOfFrame(frame, pts);
    picture.seeks = seeks;
    if (mSeeksAsked.load() != seeks) {
        return;
    }
    pictures->put(picture);
}

int NQMediaPlayer::onAudioDecoded(const std::uint8_t*, int bytes, double pts, std::atomic<bool>* realFlush) {
    if (mAudioHaveSeeked) {
        if (!realFlush || !realFlush->load()) {
            return -1; // decoded before the seek: not played after it
        }
        // Sound before the target is dropped, as the pictures are.
        const double target = static_cast<double>(mSeekPosition.load(std::memory_order_acquire)) / AV_TIME_BASE;
        const double rate = mAudioBytesPerSecond;
        const double length = rate > 0 ? bytes / rate : 0;
        // A chunk without a time (0) counts as time 0; sound that never carries times stops being dropped after
        // the target's worth.
        const double dropped = mAudioDroppedSeconds.load();
        if (pts + length <= target && dropped <= target + 1) {
            mAudioDroppedSeconds = dropped + length;
            return -1;
        }
        *realFlush = false;
        mAudioHaveSeeked = false;
    }
    if (pts == 0) {
        return 0;
    }
    mCurrentAudioPts = pts;
    // Sound waits while the engine buffers, so sound and pictures start together.
    while (mCurrentState != MEDIA_PLAYER_STOPPED) {
        if (mCurrentState == MEDIA_PLAYER_FAILED || mbCancel || mbseek || mAudioHaveSeeked || !mbCache) {
            break;
        }
        nap(120);
    }
    return 0;
}

double NQMediaPlayer::audioClock() const {
    if (auto audio = decoderAudio()) {
        const double playing = audio->playingTime();
        if (playing >= 0) {
            return playing;
        }
    }
    return mCurrentAudioPts;
}

bool NQMediaPlayer::presentationInterrupted() const {
    return mbCancel != 0 || stateEndsLoops(mCurrentState) || mbseek;
}

bool NQMediaPlayer::waitToPresent(std::unique_lock<std::mutex>&, double seconds, std::uint64_t seeks) {
    std::unique_lock lock(mWakeLock);
    // A seek asked since the picture was decoded makes it stale, and the picture the seek lands on needs the
    // presentation lock while paused.
    auto interrupted = [&] { return presentationInterrupted() || mSeeksAsked.load() != seeks; };
    if (seconds > 0) {
        mWake.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return interrupted() || mCurrentState == MEDIA_PLAYER_PAUSED; });
    }
    mWake.wait(lock, [&] { return interrupted() || mCurrentState != MEDIA_PLAYER_PAUSED; });
    return !interrupted();
}

void NQMediaPlayer::Render() {
    setpriority(PRIO_PROCESS, 0, 0);
    bool endSent = false;
    // Without a sound clock the pictures keep to the wall clock from a picture drawn in time (the last one timed by
    // the sound, or the first one after a start, seek or pause): waiting each picture's interval after the one
    // before added every late wake-up of this thread to the rest of the film.
    auto wallClock = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
    bool anchored = false;
    double anchorWall = 0;
    double anchorPts = 0;
    std::uint64_t anchorSeeks = 0;
    std::uint64_t anchorPauses = 0;
    while (!stateEndsLoops(mCurrentState) && mbCancel == 0) {
        auto audio = decoderAudio();
        auto video = decoderVideo();
        auto pictures = pictureQueue();
        if (!pictures) {
            break;
        }
        if (endSent) {
            // The pictures still inside the video codec come out when it drains after the END marker.
            if ((!video || video->isFinished()) && pictures->size() == 0) {
                break;
            }
        } else if (mbEndOfFile && !mbseek && (!video || video->packets() == 0) && pictures->size() == 0 &&
                   (!audio || audio->packets() == 0 || audio->isFinished())) {
            AVPacket* marker = av_packet_alloc();
            if (marker) {
                NQPacketQueue::makeEnd(marker);
                if (video) {
                    video->enqueue(marker);
                }
                if (audio) {
                    audio->enqueue(marker);
                }
            }
            av_packet_free(&marker);
            endSent = true;
            continue;
        }
        // A pause ends with a resume, which wakes this wait; buffering and a seek end without one, so they poll.
        if (mbCache || mbseek) {
            nap(120);
            continue;
        }
        if (mCurrentState == MEDIA_PLAYER_PAUSED) {
            nap(10000);
            continue;
        }
        if (pictures->size() == 0) {
            nap(5000);
            continue;
        }
        NQPicture picture;
        if (pictures->get(&picture, true) != 1) {
            continue;
        }
        lowerMainQueueSize();
        wake(); // room in the picture queue for a waiting decoder
        mCurrentPosition = picture.pts;
        // A picture at 0 is a real previous time: only "none yet" (start, seek) falls back to the last interval.
        const double previous = mtmpPts;
        double delay = std::isnan(previous) ? -1 : picture.pts - previous;
        if (delay <= 0 || delay >= 10) {
            delay = mLastDelay;
        } else {
            mLastDelay = delay;
        }
        mtmpPts = picture.pts;
        // Timed against the sound being played: the picture waits until the sound reaches its time, at once when
        // the video is behind and at most twice its interval when ahead. Far-apart clocks (10 s or more) are not
        // corrected. The clock follows the stream that plays: while no sound plays (none in the file, sound that
        // does not decode, sound that has ended) each picture keeps to the wall clock from the last one drawn in time.
        // Sound that ended before the pictures (a film's sound is often shorter) is over once the file is read, no
        // sound packet is left and the output has played what it was given; its clock stands still from then on.
        const bool soundOver = !audio || mbNoAudio || audio->isOutputFinished() ||
                               (mbEndOfFile && audio->packets() == 0 && audio->hasPlayedAllHanded());
        const double sound = soundOver ? -1 : audio->playingTime();
        const double since = picture.pts - anchorPts;
        if (sound >= 0) {
            const double diff = picture.pts - sound;
            if (std::fabs(diff) < 10) {
                delay = std::clamp(diff, 0.0, 2 * delay);
            }
            anchored = false; // taken again at this picture
        } else if (anchored && anchorSeeks == picture.seeks && anchorPauses == mPauses.load() && since >= 0 &&
                   since < 10 && anchorWall + since - wallClock() > -1) {
            delay = std::max(anchorWall + since - wallClock(), 0.0);
        } else {
            anchored = false; // a picture more than a second late starts the clock again rather than catch up
        }
        if (mFreeRunning) {
            delay = 0;
        }
        std::unique_lock presentation(mLock);
        // A condition wait, not a sleep: cancel, stop, seek and pause end it, so a release never waits a delay. A
        // picture decoded before a seek asked since is not shown (a paused seek would show it at the resume).
        const std::uint64_t pauses = mPauses.load();
        if (waitToPresent(presentation, delay, picture.seeks)) {
            if (!anchored || pauses != mPauses.load()) {
                anchored = true;
                anchorWall = wallClock();
                anchorPts = picture.pts;
                anchorSeeks = picture.seeks;
                anchorPauses = mPauses.load();
            }
            mPicture = picture;
            onDraw();
            mPicture = NQPicture{};
        }
        presentation.unlock();
        NQPictureQueue::freePicture(&picture);
    }
    // The end is the end of what is heard: the sound still with the output plays out first.
    if (endSent) {
        if (auto audio = decoderAudio()) {
            while (!stateEndsLoops(mCurrentState) && mbCancel == 0 && !audio->isFinished() && !audio->hasPlayedOut()) {
                nap(5000);
            }
        }
    }
    // A seek that came after the video decoder was drained cannot be played: the playback ends all the same.
    if ((mbEndOfFile || endSent) && mCurrentState != MEDIA_PLAYER_STOPPED && mbCancel == 0) {
        sendFinished();
    }
}

void NQMediaPlayer::present(AVFrame* frame, double pts, bool whilePaused) {
    // Drawn on the decoding thread: the destination picture is double-buffered, so nothing needs the main thread,
    // and the frame stays valid because this thread waits for the draw.
    mPicture = pictureOfFrame(frame, pts); // lent for the draw, not owned
    onDraw(whilePaused);
    mPicture = NQPicture{};
}

void NQMediaPlayer::onDraw(bool whilePaused) {
    if (mbCancel) {
        nqMediaLog("mbCancel, will not draw");
        return;
    }
    if (!mPicture.data[0]) {
        return;
    }
    if (mCurrentState == MEDIA_PLAYER_STOPPED) {
        nqMediaLog("state is stopped, will not draw");
        return;
    }
    const int format = mPicture.format >= 0 ? mPicture.format : getVideoPixelFormat();
    const int width = mPicture.width > 0 ? mPicture.width : mVideoWidth.load();
    const int height = mPicture.height > 0 ? mPicture.height : mVideoHeight.load();
    if (format < 0 || width <= 0 || height <= 0) {
        nqMediaLog("invalid pixel format");
        return;
    }
    const int dstFormat = format == AV_PIX_FMT_YUV420P ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB24;
    if (dstFormat == AV_PIX_FMT_RGB24 && !mConvertCtx && !setupScaler()) {
        nqMediaLog("failed to setup video scaler");
        return;
    }
    // A decoded 4:2:0 frame is published as a reference to its planes: no copy, and the decoder reuses the planes
    // once the view has let go of them.
    if (dstFormat == AV_PIX_FMT_YUV420P && mPicture.frame) {
        auto shared = std::make_shared<NQDestinationPicture>();
        if (shared->reference(mPicture.frame)) {
            shared->pts = mPicture.pts;
            publish(std::move(shared), whilePaused);
            return;
        }
    }
    // The buffer not published, unless someone (an upload) still reads it: then a fresh one.
    std::shared_ptr<const NQDestinationPicture> published = pictureDst();
    auto& slot = mDstBuffers[0] == published ? mDstBuffers[1] : mDstBuffers[0];
    if (!slot || slot.use_count() > 1 || slot->width != width || slot->height != height || slot->format != dstFormat) {
        auto fresh = std::make_shared<NQDestinationPicture>();
        if (!fresh->allocate(width, height, dstFormat)) {
            nqMediaLog("failed to create picture");
            return;
        }
        slot = std::move(fresh);
    }
    if (dstFormat == AV_PIX_FMT_YUV420P) {
        av_image_copy(slot->data, slot->linesize, const_cast<const std::uint8_t**>(mPicture.data), mPicture.linesize,
                      AV_PIX_FMT_YUV420P, width, height);
    } else {
        mConvertCtx = sws_getCachedContext(mConvertCtx, width, height, static_cast<AVPixelFormat>(format), width,
                                           height, AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!mConvertCtx) {
            nqMediaLog("failed to setup video scaler");
            return;
        }
        sws_scale(mConvertCtx, mPicture.data, mPicture.linesize, 0, height, slot->data, slot->linesize);
    }
    slot->pts = mPicture.pts;
    publish(slot, whilePaused);
}

void NQMediaPlayer::publish(std::shared_ptr<const NQDestinationPicture> picture, bool whilePaused) {
    {
        std::lock_guard lock(mPublishLock);
        // A picture that was on its way as the pause came is not shown: nothing changes on screen while paused but
        // the picture a seek lands on.
        if (!whilePaused && mCurrentState == MEDIA_PLAYER_PAUSED) {
            return;
        }
        mPictureDst = std::move(picture);
    }
    ++mDrawnPictures;
    notifyExt1Ext2(MEDIA_RENDER, 0, 0);
}

bool NQMediaPlayer::setupScaler() {
    closeScalerLocked();
    const int width = mVideoWidth;
    const int height = mVideoHeight;
    const int format = getVideoPixelFormat();
    if (width <= 0 || height <= 0 || format < 0) {
        return false;
    }
    mConvertCtx = sws_getCachedContext(nullptr, width, height, static_cast<AVPixelFormat>(format), width, height,
                                       AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    return mConvertCtx != nullptr;
}

void NQMediaPlayer::closeScaler() {
    std::lock_guard presentation(mLock);
    closeScalerLocked();
}

void NQMediaPlayer::closeScalerLocked() {
    sws_freeContext(mConvertCtx);
    mConvertCtx = nullptr;
    mDstBuffers[0].reset();
    mDstBuffers[1].reset();
    std::lock_guard lock(mPublishLock);
    mPictureDst.reset();
}

std::shared_ptr<const NQDestinationPicture> NQMediaPlayer::pictureDst() const {
    std::lock_guard lock(mPublishLock);
    return mPictureDst;
}
