/*
 * Decodes a whole sound file into memory and feeds it to an audio sink on demand. Creation fills
 * the sample vector, which stays unchanged afterwards; playing opens the sink once and hands it a
 * callback into pull, which copies samples on the device thread. The position, playing flag, loop
 * count and volume are shared by both threads under one mutex, which is released before the sink
 * is called. When the last loop ends, pull clears the playing flag and posts the finish handler to
 * the main thread.
 */
#include "platform/media/AudioPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/media/AudioSink.h"
#include "platform/media/MusicPlayerController.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace media {

namespace {

std::string pathOf(const std::string& url) {
    constexpr std::string_view scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) == 0) {
        return url.substr(scheme.size());
    }
    return url;
}

// Decodes the file's first audio stream to interleaved S16 at its own rate (at most 2 channels).
bool decodeFile(const std::string& path, int* rate, int* channels, std::vector<std::int16_t>* out, std::string* error) {
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    // Limits FFmpeg to local files, so a playlist or container that refers to other resources
    // cannot make it open a network connection.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&input, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and on
    // failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        *error = "cannot open " + path;
        return false;
    }
    // Everything from here on is released at the end of the function, whichever step failed; the
    // FFmpeg free functions accept pointers that are still null.
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = false;
    int stream = -1;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        stream = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(input->streams[stream]->codecpar->codec_id) : nullptr;
    if (decoder && (codec = avcodec_alloc_context3(decoder)) &&
        avcodec_parameters_to_context(codec, input->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0 && codec->sample_rate > 0 && codec->ch_layout.nb_channels > 0) {
        *rate = codec->sample_rate;
        *channels = std::min(codec->ch_layout.nb_channels, 2);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, *channels);
        AVChannelLayout inLayout;
        // Some files give only a channel count without an order. The resampler needs a definite
        // layout, so the default one for that count is used.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels);
        } else {
            av_channel_layout_copy(&inLayout, &codec->ch_layout);
        }
        // Input and output rates are equal, so this converts only the sample format and mixes more
        // than two channels down to stereo.
        ok = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, *rate, &inLayout, codec->sample_fmt, *rate, 0,
                                 nullptr) >= 0 &&
             swr_init(swr) >= 0;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        auto drain = [&]() {
            // Ends when the decoder wants more input or has been emptied; one packet may yield
            // several frames or none.
            while (ok && avcodec_receive_frame(codec, frame) >= 0) {
                int room = swr_get_out_samples(swr, frame->nb_samples);
                std::size_t at = out->size();
                // Grows by the upper bound and shrinks to what was really written. With stereo,
                // room for 1100 and 1024 converted, the vector grows by 2200 samples and keeps
                // 2048 of them.
                out->resize(at + static_cast<std::size_t>(room) * *channels);
                auto* dst = reinterpret_cast<std::uint8_t*>(out->data() + at);
                int got = swr_convert(swr, &dst, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
                if (got < 0) {
                    ok = false;
                }
                out->resize(at + static_cast<std::size_t>(std::max(got, 0)) * *channels);
                av_frame_unref(frame);
            }
        };
        while (ok && av_read_frame(input, packet) >= 0) {
            // A packet the decoder rejects is skipped, so a damaged spot does not end the
            // decoding.
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                drain();
            }
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input is over, which releases the frames it
        // still holds back.
        avcodec_send_packet(codec, nullptr);
        drain();
    }
    // A result without samples counts as failure. Every player handed out therefore has samples
    // and a channel count and rate above zero, which the divisions and the loop in pull depend on.
    if (!ok || out->empty()) {
        *error = "no decodable audio in " + path;
        ok = false;
    }
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
    return ok;
}

} // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfURL(const std::string& url, std::string* error,
                                                                  std::shared_ptr<AudioSink> sink) {
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<AudioPlayer> player(new AudioPlayer());
    std::string message;
    if (!decodeFile(pathOf(url), &player->rate_, &player->channels_, &player->samples_, &message)) {
        if (error) {
            *error = message;
        }
        return nullptr;
    }
    player->sink_ = sink ? std::move(sink) : makeDefaultAudioSink();
    player->system_ = MusicPlayerController::applicationMusicPlayer();
    return player;
}

AudioPlayer::~AudioPlayer() {
    // The sink's callback holds a raw pointer to this player, so the sink must be closed before
    // the members are destroyed.
    if (prepared_) {
        sink_->close();
    }
}

bool AudioPlayer::prepareToPlay() {
    if (prepared_) {
        return true;
    }
    AudioPlayer* raw = this; // the sink is closed before this player goes
    prepared_ =
        sink_->open(rate_, channels_, [raw](std::uint8_t* out, std::size_t bytes) { return raw->pull(out, bytes); });
    // A failed open leaves the flag false, so the next call tries again.
    return prepared_;
}

bool AudioPlayer::play() {
    if (!prepareToPlay()) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // At the end, playing starts over; anywhere else it resumes from the current position.
        if (position_ >= samples_.size()) {
            position_ = 0;
        }
        playing_ = true;
    }
    // The sink starts after the flag is set, so its first pull finds the player playing, and
    // outside the lock, which pull takes on the device thread.
    sink_->start();
    return true;
}

void AudioPlayer::pause() {
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
    }
    if (prepared_) {
        sink_->pause();
    }
}

// The output stays open: a stopped sound that plays again starts without re-opening the device.
void AudioPlayer::stop() {
    // Neither the position nor the count of finished loops is reset.
    pause();
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(mutex_);
    // The position counts samples over all channels, so it is first divided into frames: 88200
    // stereo samples at 44100 Hz are 44100 frames, or 1.0 second.
    return static_cast<double>(position_ / static_cast<std::size_t>(channels_)) / rate_;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(mutex_);
    // Working in whole frames keeps the position on the first channel. In stereo at 44100 Hz, 0.5
    // seconds gives frame 22050 and position 44100. Negative times become 0 and times past the end
    // stop at the end.
    auto frame = static_cast<std::size_t>(std::max(0.0, seconds) * rate_);
    position_ = std::min(frame * static_cast<std::size_t>(channels_), samples_.size());
}

double AudioPlayer::duration() const {
    // Needs no lock, because the samples do not change after creation.
    return static_cast<double>(samples_.size() / static_cast<std::size_t>(channels_)) / rate_;
}

double AudioPlayer::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

void AudioPlayer::setVolume(double volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0, 1.0);
}

std::size_t AudioPlayer::pull(std::uint8_t* out, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    if (!playing_) {
        return 0;
    }
    // Read once per call, so a volume change takes effect with the next block the device asks for.
    const double gain = volume_ * (system_ ? system_->volume() : 1.0);
    std::size_t wanted = bytes / 2;
    std::size_t done = 0;
    bool finished = false;
    while (done < wanted) {
        if (position_ >= samples_.size()) {
            // Rewinding inside the copy loop joins the loops without a gap. With 2 loops, the
            // count goes from 0 to 1 to 2 and the sound is heard three times before the else
            // branch ends it.
            if (numberOfLoops_ < 0 || loopsPlayed_ < numberOfLoops_) {
                ++loopsPlayed_;
                position_ = 0;
            } else {
                playing_ = false;
                // Cleared so that the next play gets its full number of loops. The position stays
                // at the end, where play() sees it and rewinds.
                loopsPlayed_ = 0;
                finished = true;
                break;
            }
        }
        std::size_t n = std::min(wanted - done, samples_.size() - position_);
        for (std::size_t i = 0; i < n; ++i) {
            auto sample = static_cast<std::int16_t>(samples_[position_ + i] * gain);
            // The device buffer is a plain byte pointer, so samples are copied in without assuming
            // its alignment.
            std::memcpy(out + (done + i) * 2, &sample, 2);
        }
        done += n;
        position_ += n;
    }
    lock.unlock();
    if (finished) {
        // The handler is read on the main thread when the task runs, so it needs no lock, and one
        // replaced in the meantime is the one called.
        ns::dispatchAsyncMain(ns::guard(this, [this] {
            if (finish_) {
                finish_(true);
            }
        }));
    }
    // Less than requested when the sound ended within this block.
    return done * 2;
}

} // namespace media
