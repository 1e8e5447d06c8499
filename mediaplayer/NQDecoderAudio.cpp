/*
 * Decodes audio packets into 16-bit sound and feeds it to an output queue. enqueueBuffer asks
 * decode1 for bytes; decode1 takes packets through readPacket and gives them to process, which
 * turns each frame into a chunk through addChunk; enqueueBuffer then copies chunks from mChunks
 * into the output's buffer. The output's callback brings played buffers back to enqueueBuffer, so
 * playback drives the decoding. A seek raises mSeeks, which makes a fill under way drop its data
 * and begin again. Where locks nest, mClockLock is taken after mOutputLock or decodeLock_.
 */
#include "mediaplayer/NQDecoderAudio.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "mediaplayer/NQMediaLog.h"
#include "platform/media/AudioSession.h"
#include "platform/media/AudioSink.h"

namespace {

// The layout's mask when it is a plain native layout of `channels`, else the default layout of that count.
std::int64_t layoutMask(const AVChannelLayout& layout, int channels) {
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels == channels) {
        return static_cast<std::int64_t>(layout.u.mask);
    }
    AVChannelLayout fallback;
    av_channel_layout_default(&fallback, channels);
    // Some channel counts have no native default layout; the mask is then 0, which setLayout takes
    // as "no mask".
    auto mask = fallback.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<std::int64_t>(fallback.u.mask) : 0;
    av_channel_layout_uninit(&fallback);
    return mask;
}

void setLayout(AVChannelLayout* layout, std::int64_t mask, int channels) {
    // The channel count decides how samples are interleaved, so a mask that names another count is
    // dropped for the default layout of `channels`.
    if (mask == 0 || av_channel_layout_from_mask(layout, static_cast<std::uint64_t>(mask)) < 0 ||
        layout->nb_channels != channels) {
        av_channel_layout_default(layout, channels);
    }
}

// The largest frame the codec announces, with room for decoders that do not say.
std::uint32_t largestChunkBytes(const AVCodecContext* codec, int channels) {
    int frameSize = codec->frame_size > 0 ? codec->frame_size : 4096;
    // Two bytes per 16-bit sample: 1024 samples in stereo need 1024 x 2 x 2 = 4096 bytes, and a
    // codec without a frame size gets 4096 x 2 x 2 = 16384.
    return static_cast<std::uint32_t>(frameSize) * static_cast<std::uint32_t>(std::max(channels, 1)) * 2u;
}

// The output's sink, given sound only while the decoder's gate is open.
class GatedSink final : public media::AudioSink {
public:
    GatedSink(std::shared_ptr<media::AudioSink> inner, std::shared_ptr<NQDecoderAudio::OutputGate> gate)
        : inner_(std::move(inner)), gate_(std::move(gate)) {}
    bool open(int rate, int channels, Pull pull) override {
        // The callback captures the gate itself, not this wrapper, so the gate lives as long as
        // the inner sink keeps the callback.
        return inner_->open(
            rate, channels,
            [gate = gate_, pull = std::move(pull)](std::uint8_t* out, std::size_t bytes) -> std::size_t {
                // Held through the whole pull, so closing the gate waits for a pull in progress,
                // and later pulls give 0 bytes.
                std::lock_guard lock(gate->lock);
                return gate->held ? 0 : pull(out, bytes);
            });
    }
    void start() override { inner_->start(); }
    void pause() override { inner_->pause(); }
    void close() override { inner_->close(); }

private:
    std::shared_ptr<media::AudioSink> inner_;
    std::shared_ptr<NQDecoderAudio::OutputGate> gate_;
};

} // namespace

NQDecoderAudio::BufferSizing NQDecoderAudio::bufferSizing(std::int64_t bitRate, int sampleRate, int frameSize,
                                                          std::uint32_t largestChunk) {
    const std::int64_t seconds = bitRate > 128000 ? 8 : 4;
    BufferSizing sizing;
    // At 192000 bit/s, 44100 Hz and frames of 1024 samples: 8 seconds, 8 x 44100 / 1024 + 1 = 345
    // descriptions and 8 x 192000 / 8 = 192000 bytes.
    sizing.descriptions = frameSize > 0 ? static_cast<std::uint32_t>(seconds * sampleRate / frameSize + 1) : 1;
    std::int64_t bytes = bitRate > 0 ? seconds * bitRate / 8 : 48000;
    // Limited while still 64 bits wide, before the narrowing to 32. The cap is 64 MiB, but a
    // larger `largestChunk` still wins on the next line.
    bytes = std::clamp<std::int64_t>(bytes, 1, 64 * 1024 * 1024);
    sizing.bytes = std::max(static_cast<std::uint32_t>(bytes), largestChunk);
    return sizing;
}

NQDecoderAudio::NQDecoderAudio(NQMediaPlayer* player, AVStream* stream, AVCodecContext* codec)
    : NQDecoder(player, stream, codec), audio_tgt_fmt(AV_SAMPLE_FMT_S16), audio_src_fmt(AV_SAMPLE_FMT_S16) {
    // The output keeps the codec's own rate, layout and channel count and fixes only the sample
    // format, so a frame that is already packed 16-bit needs no converter. Without a codec these
    // fields stay 0 and prepare() fails.
    if (codec) {
        const int channels = codec->ch_layout.nb_channels;
        audio_tgt_channel_layout = layoutMask(codec->ch_layout, channels);
        audio_src_channel_layout = audio_tgt_channel_layout;
        audio_tgt_freq = audio_src_freq = codec->sample_rate;
        audio_tgt_channels = channels;
        nqMediaLog("sample_fmt: %d", codec->sample_fmt);
    }
    // Here, not in prepare(): a resume may fill buffers on the caller's thread before this thread has begun.
    mFrame = av_frame_alloc();
    packet_ = av_packet_alloc();
}

NQDecoderAudio::~NQDecoderAudio() {
    nqMediaLog("NQDecoderAudio dealloc");
    // Unblock every fill (decoder thread, callback thread) before the output and the thread go.
    setstop();
    // Joins the decoder thread before the output is stopped, so that thread cannot still be
    // creating the output in startAudio_.
    NQDecoder::stop();
    stopAudio_();
    if (audioQueue_) {
        audioQueue_->dispose(true);
    }
    // Freed after the queue is disposed of, because a fill on the callback thread uses the
    // converter, the frame and the packet.
    swr_free(&swr_ctx);
    av_frame_free(&mFrame);
    av_packet_free(&packet_);
}

void NQDecoderAudio::setOnDecode(OnDecode fn) {
    onDecode = std::move(fn);
}

void NQDecoderAudio::setAudioSink(std::shared_ptr<media::AudioSink> sink) {
    mSink = std::move(sink);
}

bool NQDecoderAudio::prepare() {
    // Only checks and allocates nothing, since startAudio_ calls it again from other threads.
    return mFrame && packet_ && mCodec;
}

bool NQDecoderAudio::decode(void*) {
    media::AudioSession::shared()->setCategory(media::AudioSessionCategoryPlayback);
    startAudio_();
    return true;
}

std::uint64_t NQDecoderAudio::playedBytes() const {
    std::lock_guard lock(mOutputLock);
    return audioQueue_ ? audioQueue_->playedBytes() : 0;
}

void NQDecoderAudio::forgetPlayingTimes() {
    // Set before mSeeks rises: a fill that sees the new count and starts again then finds this
    // request in decode1. The chunks are not cleared here because they belong to the holder of
    // decodeLock_.
    mDropChunks = true;
    std::lock_guard lock(mOutputLock);
    std::lock_guard clock(mClockLock);
    // enqueueBuffer makes its last comparison and its hand-over under mClockLock. A buffer is
    // therefore either handed over before this point and removed by the reset below, or its fill
    // sees the new count and starts again.
    ++mSeeks;
    mBufferTimes.clear();
    // The buffers the output still holds (up to three, half a second or more) would play before the sound from
    // the target, and the pictures, timed by that sound, would wait for them. They come back through the callback
    // for refilling.
    if (started_ && audioQueue_) {
        audioQueue_->reset();
        // With 150000 bytes handed over and 100000 played, the count goes back to 100000, so the
        // start noted for the next buffer agrees with the output's own count.
        mHandedBytes = audioQueue_->playedBytes();
    }
}

bool NQDecoderAudio::hasPlayedAllHanded() const {
    const std::uint64_t played = playedBytes();
    std::lock_guard clock(mClockLock);
    return played >= mHandedBytes;
}

bool NQDecoderAudio::hasPlayedOut() const {
    std::lock_guard lock(mOutputLock);
    // finished_ alone says only that no more sound will come; the output may still be playing what
    // it holds, so its running state is asked as well.
    return finished_ && (!audioQueue_ || !audioQueue_->isRunning());
}

double NQDecoderAudio::playingTime() const {
    const double bytesPerSecond = 2.0 * audio_tgt_channels * audio_tgt_freq;
    if (bytesPerSecond <= 0) {
        return -1;
    }
    // Read before mClockLock is taken: playedBytes takes mOutputLock, and forgetPlayingTimes takes
    // the output lock first and the clock lock second. The reverse order here could deadlock.
    const std::uint64_t played = playedBytes();
    std::lock_guard lock(mClockLock);
    // Drops the buffers already played through but keeps the last, so the time goes on from it.
    // With starts at 0, 40000 and 80000 and 50000 bytes played, the entry at 40000 becomes the
    // front.
    while (mBufferTimes.size() > 1 && mBufferTimes[1].first <= played) {
        mBufferTimes.pop_front();
    }
    if (mBufferTimes.empty() || mBufferTimes.front().second < 0) {
        return -1;
    }
    const auto [start, time] = mBufferTimes.front();
    // In 44100 Hz stereo a second is 176400 bytes, so 88200 bytes played past the start of a
    // buffer stamped 5.0 give 5.5.
    return played > start ? time + static_cast<double>(played - start) / bytesPerSecond : time;
}

// Called with mOutputLock held, by startAudio_. On false the caller finishes the decoder.
bool NQDecoderAudio::createAudioQueue() {
    state_ = AUDIO_STATE_INITIAL;
    finished_ = false;
    if (audio_tgt_channels <= 0 || audio_tgt_freq <= 0) {
        nqMediaLog("Could not create new output.");
        return false;
    }
    audioStreamBasicDesc_ = media::AudioStreamBasicDescription::pcm16(audio_tgt_freq, audio_tgt_channels);
    int status = 0;
    // The callbacks hold a plain `this`, so the destructor has to stop and dispose of the queue
    // before the members go.
    audioQueue_ = media::AudioQueue::newOutput(
        audioStreamBasicDesc_,
        [this](void*, media::AudioQueue&, media::AudioQueueBuffer* buffer) { audioQueueOutputCallback(buffer); }, this,
        std::make_shared<GatedSink>(mSink ? mSink : media::makeDefaultAudioSink(), mGate), &status);
    if (!audioQueue_) {
        nqMediaLog("Could not create new output.");
        return false;
    }
    if (audioQueue_->addIsRunningListener([this](void*, media::AudioQueue&) { audioQueueIsRunningCallback(); }, this) !=
        media::kAudioQueueNoErr) {
        nqMediaLog("Could not add propery listener. (kAudioQueueProperty_IsRunning)");
        return false;
    }
    nqMediaLog("frame size: %d sample_rate: %d channels: %d frame_number:%d bit rate: %d", mCodec->frame_size,
               mCodec->sample_rate, audio_tgt_channels, mCodec->frame_number, static_cast<int>(mCodec->bit_rate));
    const BufferSizing sizing = bufferSizing(mCodec->bit_rate, mCodec->sample_rate, mCodec->frame_size,
                                             largestChunkBytes(mCodec, audio_tgt_channels));
    for (int i = 0; i < 3; ++i) {
        nqMediaLog("allocate buffer %d, %ld %ld", i, static_cast<long>(sizing.bytes),
                   static_cast<long>(sizing.descriptions));
        audioQueueBuffer_[i] = audioQueue_->allocateBuffer(sizing.bytes, sizing.descriptions);
        if (!audioQueueBuffer_[i]) {
            nqMediaLog("Could not allocate buffer.");
            return false;
        }
    }
    return true;
}

int NQDecoderAudio::startQueue() {
    if (started_) {
        return 0;
    }
    int status = audioQueue_->start();
    if (status != media::kAudioQueueNoErr) {
        nqMediaLog("Could not start audio queue. %ld", static_cast<long>(status));
    } else {
        // Raised only on success, because pauseAudio, stopAudio_ and the reset after a seek use it
        // to tell whether there is a running output to act on.
        started_ = true;
    }
    return status;
}

void NQDecoderAudio::startAudio_() {
    {
        std::lock_guard lock(mOutputLock);
        // Paused before the output ever ran: it starts when playback goes on (start() calls this again).
        if (mbFinish || playerCancelled() || playerPaused() || !prepare()) {
            return;
        }
        // After a pause the queue and its buffers already exist, so the queue is only started
        // again; the first call builds them.
        if (started_) {
            audioQueue_->start();
        } else if (!createAudioQueue() || startQueue() != 0) {
            // Without an output nothing will take this stream's packets: finish, so they are refused rather
            // than queued for good and the engine does not wait for them at the end.
            setstop();
            return;
        }
        // Buffers handed back by a pause are refilled here, not by their callbacks.
        state_ = AUDIO_STATE_PLAYING;
    }
    // Done outside mOutputLock: a fill decodes and may block waiting for packets, which would hold
    // up playedBytes, pauseAudio and stopAudio_. Buffers still with the output are skipped through
    // mBufferQueued.
    for (auto* buffer : audioQueueBuffer_) {
        enqueueBuffer(buffer);
    }
}

void NQDecoderAudio::pause() {
    {
        std::lock_guard lock(mGate->lock);
        mGate->held = true;
    }
    // Decoding halts too: a fill that needs a packet waits in takePacket, still holding
    // decodeLock_, until a resume, a step, a cancel or the finish.
    NQDecoder::pause();
}

void NQDecoderAudio::resume() {
    {
        std::lock_guard lock(mGate->lock);
        mGate->held = false;
    }
    NQDecoder::resume();
}

void NQDecoderAudio::pauseAudio() {
    std::lock_guard lock(mOutputLock);
    if (started_) {
        // Changed before the reset, which hands the buffers back through the callback; the
        // callback must see the paused state, or it would refill them at once.
        state_ = AUDIO_STATE_PAUSED;
        audioQueue_->pause();
        audioQueue_->reset();
        std::lock_guard clock(mClockLock);
        mBufferTimes.clear();
        mHandedBytes = audioQueue_->playedBytes();
    }
}

void NQDecoderAudio::stopAudio_() {
    std::lock_guard lock(mOutputLock);
    if (started_) {
        audioQueue_->stop(true);
        state_ = AUDIO_STATE_STOP;
        // An output stopped on request does not count as played out.
        finished_ = false;
    }
    if (audioQueue_) {
        audioQueue_->removeIsRunningListener(this);
    }
}

int NQDecoderAudio::bufferIndex(const media::AudioQueueBuffer* buffer) const {
    for (int i = 0; i < 3; ++i) {
        if (audioQueueBuffer_[i] == buffer) {
            return i;
        }
    }
    return -1;
}

void NQDecoderAudio::audioQueueOutputCallback(media::AudioQueueBuffer* buffer) {
    {
        // The buffer is marked free in every state, so that startAudio_ can refill it after a
        // pause. The lock is released before enqueueBuffer, which takes the same non-recursive
        // mutex.
        std::lock_guard lock(decodeLock_);
        int index = bufferIndex(buffer);
        if (index >= 0) {
            mBufferQueued[index] = false;
        }
    }
    if (state_ == AUDIO_STATE_PLAYING) {
        enqueueBuffer(buffer);
    }
}

void NQDecoderAudio::audioQueueIsRunningCallback() {
    // The state moves on only from playing, so a pause or stop set elsewhere is kept.
    if (audioQueue_ && !audioQueue_->isRunning() && state_ == AUDIO_STATE_PLAYING) {
        nqMediaLog("AUDIO_STATE_STOP");
        state_ = AUDIO_STATE_STOP;
    }
}

int NQDecoderAudio::enqueueBuffer(media::AudioQueueBuffer* buffer) {
    if (mbFinish) {
        nqMediaLog("enqueueBuffer failed, audio finish");
        return 0;
    }
    // Held for the whole fill, decoding included, so that buffers receive chunks in the order they
    // were decoded even when the callback and a resuming thread both come to fill.
    std::lock_guard lock(decodeLock_);
    const int index = bufferIndex(buffer);
    if (index < 0 || mBufferQueued[index] || finished_) {
        return 0; // already with the output (a pause's hand-back not yet seen), or the output ended
    }
    buffer->audioDataByteSize = 0;
    buffer->packetDescriptionCount = 0;
    auto* out = static_cast<std::uint8_t*>(buffer->audioData);
    const double bytesPerSecond = 2.0 * audio_tgt_channels * audio_tgt_freq;
    double startTime = -1;
    std::uint64_t seeks = mSeeks.load();
    // Sound from before a seek asked while this buffer filled is not played: the fill starts again.
    auto restartedBySeek = [&] {
        // True when a seek came since the last check. It adopts the new count and empties the
        // buffer, so both callers only have to loop again.
        if (seeks == mSeeks.load()) {
            return false;
        }
        seeks = mSeeks.load();
        buffer->audioDataByteSize = 0;
        buffer->packetDescriptionCount = 0;
        startTime = -1;
        return true;
    };
    bool filled = false;
    int result = 0;
    while (!filled) {
        // Ends when the descriptions run out, when the next chunk does not fit, or when nothing
        // more can be decoded.
        while (buffer->packetDescriptionCount < buffer->packetDescriptionCapacity) {
            if (mbFinish) {
                nqMediaLog("decode audio stop, audio finish");
                return 0;
            }
            std::size_t n = decode1();
            // Tested before `n` is used, since decode1 may have blocked across a seek and its
            // answer would then describe old sound.
            if (restartedBySeek()) {
                continue;
            }
            if (n == 0) {
                nqMediaLog("decode data size , <= 0, %ld, %ld", static_cast<long>(buffer->packetDescriptionCount),
                           static_cast<long>(buffer->packetDescriptionCapacity));
                break;
            }
            const std::size_t room = buffer->audioDataBytesCapacity - buffer->audioDataByteSize;
            // With 4096-byte chunks and a buffer of 10000 bytes, two chunks go in and the third
            // waits, as only 1808 bytes are left. An empty buffer takes as much of a larger chunk
            // as it can hold, since that chunk would never fit whole.
            if (room < n && buffer->audioDataByteSize > 0) {
                break; // the chunk opens the next buffer whole
            }
            const std::size_t take = std::min(n, room);
            Chunk& chunk = mChunks.front();
            // Only the first bytes in a buffer set its time. The rest of a split chunk starts
            // later than its pts: at 44100 Hz stereo, an offset of 17640 bytes adds 0.1 s. A pts
            // of 0 counts as unknown and leaves -1.
            if (buffer->audioDataByteSize == 0 && chunk.pts > 0 && bytesPerSecond > 0) {
                startTime = chunk.pts + static_cast<double>(chunk.offset) / bytesPerSecond;
            }
            std::memcpy(out + buffer->audioDataByteSize, chunk.bytes.data() + chunk.offset, take);
            auto& description = buffer->packetDescriptions[buffer->packetDescriptionCount];
            description.startOffset = buffer->audioDataByteSize;
            description.variableFramesInPacket = audioStreamBasicDesc_.framesPerPacket;
            description.dataByteSize = static_cast<std::uint32_t>(take);
            buffer->audioDataByteSize += static_cast<std::uint32_t>(take);
            buffer->packetDescriptionCount += 1;
            chunk.offset += take;
            if (chunk.offset >= chunk.bytes.size()) {
                mChunks.pop_front();
            }
        }
        // Nothing could be decoded. A partly filled buffer still goes out, and it is the next fill
        // that finds nothing and ends the output.
        if (buffer->packetDescriptionCount == 0) {
            break;
        }
        // Noted before the output can start playing it; handed over unless a seek came meanwhile (a seek's reset
        // of the output waits for this lock).
        std::lock_guard clock(mClockLock);
        if (!restartedBySeek()) {
            filled = true;
            mBufferTimes.emplace_back(mHandedBytes, startTime);
            mHandedBytes += buffer->audioDataByteSize;
            result = audioQueue_->enqueueBuffer(buffer);
            if (result != media::kAudioQueueNoErr) {
                nqMediaLog("Could not enqueue buffer.");
                // The output did not take the buffer, so its entry and its bytes are taken back;
                // otherwise the times of later buffers would be shifted.
                mBufferTimes.pop_back();
                mHandedBytes -= buffer->audioDataByteSize;
            } else {
                mBufferQueued[index] = true;
            }
        }
    }
    if (!filled) {
        nqMediaLog("stop audio queue");
        audioQueue_->stop(false);
        // Later fills now return at once, and hasPlayedOut waits only for the output to stop
        // running.
        finished_ = true;
    }
    return result;
}

std::size_t NQDecoderAudio::decode1() {
    // The exchange reads and clears the request in one step, so one made just afterwards stays set
    // for the next call.
    if (mDropChunks.exchange(false)) {
        mChunks.clear(); // decoded before a seek
    }
    for (;;) {
        if (!mChunks.empty()) {
            return mChunks.front().bytes.size() - mChunks.front().offset;
        }
        if (mbFinish || playerCancelled() || mDrained) {
            return 0;
        }
        if (!readPacket()) {
            // readPacket also fails on a finish or a cancel; only a real end of the stream goes on
            // to empty the codec.
            if (!mEndOfStream || mbFinish || playerCancelled()) {
                return 0;
            }
            // The last frames held inside the codec.
            process(nullptr);
            // The codec is emptied once. The loop then serves the chunks this produced, and after
            // them returns 0.
            mDrained = true;
            continue;
        }
        bool ok = process(packet_);
        av_packet_unref(packet_);
        if (!ok) {
            nqMediaLog("process failed");
            setNeedFlushPacket();
            // The failed packet and the queued ones go uncounted by any frame: uncount them, or sound that does not
            // decode would fill the engine's read limit and stop the reading of the pictures.
            for (int dropped = 1 + mQueue.size(); dropped > 0; --dropped) {
                lowerPlayerQueueSize();
            }
            // The queued packets go, but not an END marker among them: the stream must still end.
            const bool hadEnd = mQueue.flush();
            // The flush marker makes readPacket reset the codec before any later packet. It has to
            // go in ahead of the END marker, because nothing is read after END.
            AVPacket* marker = av_packet_alloc();
            if (marker) {
                NQPacketQueue::makeFlush(marker);
                mQueue.put(marker);
                if (hadEnd) {
                    NQPacketQueue::makeEnd(marker);
                    mQueue.put(marker);
                }
                av_packet_free(&marker);
            }
        }
    }
}

bool NQDecoderAudio::readPacket() {
    for (;;) {
        // Once END has been taken no packet is expected, and another blocking take could wait for
        // good.
        if (mEndOfStream || takePacket(packet_) < 0) {
            return false;
        }
        if (NQPacketQueue::isFlush(packet_)) {
            // Clears what the codec keeps from earlier packets, so it does not mix with those that
            // follow. onDecode learns of the flush through bRealFlush, whose address it is given.
            avcodec_flush_buffers(mCodec);
            bRealFlush = true;
            continue;
        }
        if (NQPacketQueue::isEnd(packet_)) {
            mEndOfStream = true;
            return false;
        }
        return true;
    }
}

bool NQDecoderAudio::process(AVPacket* packet) {
    // A null packet asks the codec for its last frames. An empty packet could be taken for the
    // same request, so it is refused here.
    if (packet && packet->size <= 0) {
        nqMediaLog("pkt_temp->size %d", packet->size);
        return false;
    }
    int sent = avcodec_send_packet(mCodec, packet);
    // EAGAIN means the codec wants its frames read before it takes more input; the packet is kept
    // and sent again once the loop below has received them.
    bool retry = sent == AVERROR(EAGAIN);
    if (sent < 0 && !retry && sent != AVERROR_EOF) {
        nqMediaLog("process break 3 avcodec_send_packet %d", sent);
        return false;
    }
    for (;;) {
        if (playerCancelled()) {
            nqMediaLog("process break 1, cancel state %d", 1);
            return true;
        }
        int received = avcodec_receive_frame(mCodec, mFrame);
        // The waiting frames are out, so the codec can take the packet now. Clearing `retry` makes
        // the next EAGAIN end the loop.
        if (received == AVERROR(EAGAIN) && retry) {
            retry = false;
            sent = avcodec_send_packet(mCodec, packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                return false;
            }
            continue;
        }
        // EAGAIN here means the codec needs another packet, EOF that it has given its last frame;
        // both are a normal end.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            nqMediaLog("process break 3 avcodec_receive_frame %d", received);
            return false;
        }
        const int added = addChunk(mFrame);
        // Read before av_frame_unref resets the frame. A frame without a time gets 0, which
        // enqueueBuffer treats as unknown.
        const double pts = mFrame->pts == AV_NOPTS_VALUE ? 0.0 : seconds(mFrame->pts);
        av_frame_unref(mFrame);
        if (added < 0) {
            nqMediaLog("process break 4 , swr_ctx initial failed");
            return true;
        }
        if (added == 0) {
            continue;
        }
        Chunk& chunk = mChunks.back();
        chunk.pts = pts;
        // A chunk before the target of a seek is not played.
        if (onDecode && onDecode(chunk.bytes.data(), static_cast<int>(chunk.bytes.size()), pts, &bRealFlush) < 0) {
            mChunks.pop_back();
        }
        // Lowered for a chunk that onDecode refused as well, since its packet has left the queue
        // all the same.
        lowerPlayerQueueSize();
    }
}

int NQDecoderAudio::addChunk(AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->nb_samples <= 0) {
        return -1;
    }
    const std::int64_t layout = layoutMask(frame->ch_layout, channels);
    const int rate = frame->sample_rate > 0 ? frame->sample_rate : mCodec->sample_rate;
    const bool needsConverter = frame->format != audio_tgt_fmt || layout != audio_tgt_channel_layout ||
                                channels != audio_tgt_channels || rate != audio_tgt_freq;
    // needsConverter compares the frame with the output, while this compares it with the previous
    // frame: the converter is rebuilt only when the source changes or when one is needed and
    // missing. A source that changes to the output's own format ends with no converter and is
    // copied directly.
    if (frame->format != audio_src_fmt || layout != audio_src_channel_layout || rate != audio_src_freq ||
        (needsConverter && !swr_ctx)) {
        swr_free(&swr_ctx);
        if (needsConverter) {
            AVChannelLayout out{};
            AVChannelLayout in{};
            setLayout(&out, audio_tgt_channel_layout, audio_tgt_channels);
            setLayout(&in, layout, channels);
            int made = swr_alloc_set_opts2(&swr_ctx, &out, static_cast<AVSampleFormat>(audio_tgt_fmt), audio_tgt_freq,
                                           &in, static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr);
            av_channel_layout_uninit(&out);
            av_channel_layout_uninit(&in);
            if (made < 0 || swr_init(swr_ctx) < 0) {
                // With no converter and the source fields unchanged, the next frame that needs one
                // tries again.
                swr_free(&swr_ctx);
                return -1;
            }
        }
        audio_src_fmt = frame->format;
        audio_src_channel_layout = layout;
        audio_src_freq = rate;
    }
    Chunk chunk;
    const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(audio_tgt_fmt));
    if (swr_ctx) {
        // Sized from the converter's own output count: no frame is cut short.
        const int capacity = swr_get_out_samples(swr_ctx, frame->nb_samples);
        if (capacity <= 0) {
            return -1;
        }
        chunk.bytes.resize(static_cast<std::size_t>(capacity) * audio_tgt_channels * bytesPerSample);
        // The output format is interleaved, so one plane holds all channels; the input may be
        // planar and is passed through extended_data.
        std::uint8_t* outPlanes[1] = {chunk.bytes.data()};
        int converted = swr_convert(swr_ctx, outPlanes, capacity,
                                    const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted < 0) {
            nqMediaLog("process break 5 , swr_convert failed");
            return -1;
        }
        // The capacity was an upper bound, so the chunk is cut to the samples really written. 1024
        // stereo samples leave 1024 x 2 x 2 = 4096 bytes.
        chunk.bytes.resize(static_cast<std::size_t>(converted) * audio_tgt_channels * bytesPerSample);
    } else {
        // Without a converter the frame is already interleaved 16-bit, so data[0] holds every
        // channel. An alignment of 1 gives the size without padding, which would otherwise be
        // heard as extra samples.
        const int bytes = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples,
                                                     static_cast<AVSampleFormat>(frame->format), 1);
        if (bytes <= 0) {
            return -1;
        }
        chunk.bytes.assign(frame->data[0], frame->data[0] + bytes);
    }
    if (chunk.bytes.empty()) {
        return 0; // a converter holding samples back yields nothing yet
    }
    mChunks.push_back(std::move(chunk));
    return 1;
}
