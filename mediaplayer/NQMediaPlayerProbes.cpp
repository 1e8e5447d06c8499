// The class operations of NQMediaPlayer that inspect a file without an engine: its bit rate and a thumbnail.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "mediaplayer/NQMediaLog.h"
#include "mediaplayer/NQMediaPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace {

// Largest thumbnail side: the width comes from the caller.
constexpr int kMaxThumbnailSide = 8192;
// Pictures decoded from the key picture before a thumbnail's position at most (40 s at 25 pictures a second).
constexpr int kMaxPicturesToPosition = 1000;

// "/films/a.mp4" gives "a.mp4"; a path ending in a slash gives an empty string.
std::string lastPathComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Writes to a temporary name beside the target and renames it over, so a file already at the path
// stays untouched until the new bytes have been written out. Staying in the same directory keeps
// the rename within one file system. Empty input is refused, which leaves an existing file alone.
bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return false;
    }
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    {
        // The inner block closes the stream, flushing its buffer, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Every number goes out as decimal text: the bit rate in bits per second, the duration in whole
// seconds, and the size of the movie's picture, not of the thumbnail. Paths are reduced to their
// last component.
void postThumbnail(const std::string& moviePath, const std::string& pngPath, int bitrate, int duration, int width,
                   int height) {
    auto d = [](int value) { return ns::Value(std::to_string(value)); };
    ns::NotificationCenter::shared()->post(NQMediaPlayer::kThumbnailNotification, nullptr, {},
                                           ns::Value::dictionaryOf({{"MovieTitle", lastPathComponent(moviePath)},
                                                                    {"ThumbnailTitle", lastPathComponent(pngPath)},
                                                                    {"MovieBitrate", d(bitrate)},
                                                                    {"MovieDuration", d(duration)},
                                                                    {"MovieWidth", d(width)},
                                                                    {"MovieHeight", d(height)}}));
}

// Ends a probe's reads once its time is up.
struct ProbeDeadline {
    // Steady clock time, so a change of the system's date neither shortens nor extends a probe.
    std::chrono::steady_clock::time_point end;
    // The time counts from construction, so opening, stream analysis and packet reads share one
    // allowance instead of getting one each.
    explicit ProbeDeadline(double seconds)
        : end(std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))) {
    }
    // FFmpeg calls this during blocking input work; a nonzero answer makes that operation fail.
    // Decoding and scaling do not ask it.
    static int passed(void* opaque) {
        return std::chrono::steady_clock::now() >= static_cast<ProbeDeadline*>(opaque)->end ? 1 : 0;
    }
    // The context keeps a bare pointer to this object, so the deadline must stay where it is and
    // outlive the input. Set it before opening, or the open itself runs without a limit.
    void watch(AVFormatContext* input) { input->interrupt_callback = {&ProbeDeadline::passed, this}; }
};

} // namespace

// Returns bits per second, or 0 on failure. FFmpeg also leaves 0 where it has no figure, so 0
// means unknown rather than a measured rate.
int NQMediaPlayer::getBitrateOfMovie(const std::string& path, double timeLimit) {
    AVFormatContext* input = avformat_alloc_context();
    if (!input) {
        nqMediaLog("alloc format context error");
        return 0;
    }
    ProbeDeadline deadline(timeLimit);
    deadline.watch(input);
    int result = 0;
    if (openLocalFile(&input, path) < 0) {
        nqMediaLog("open file error");
        input = nullptr; // freed by the failed open
    } else if (avformat_find_stream_info(input, nullptr) < 0) {
        nqMediaLog("find stream info error");
    } else {
        result = static_cast<int>(input->bit_rate);
    }
    // An input whose stream analysis failed is still open and has to be closed here; only the
    // failed open leaves nothing to close.
    if (input) {
        avformat_close_input(&input);
    }
    nqMediaLog("bitrate: %d", result);
    return result;
}

// The position is a fraction of the duration, from 0 to 1, not a time. The steps are: open, pick
// the video stream, seek to a key picture, decode forward, scale to RGB, write the PNG and post
// the notification. Each early return must free what has been acquired up to that point.
bool NQMediaPlayer::requestThumbnailImageOfMovie(const std::string& path, float position, float thumbnailWidth,
                                                 const std::string& pngPath, double timeLimit) {
    AVFormatContext* input = avformat_alloc_context();
    if (!input) {
        nqMediaLog("alloc format context error");
        return false;
    }
    ProbeDeadline deadline(timeLimit);
    deadline.watch(input);
    if (openLocalFile(&input, path) < 0) {
        nqMediaLog("open file error");
        return false;
    }
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return false;
    }
    const int bitrate = static_cast<int>(input->bit_rate);
    // FFmpeg gives the duration in microseconds, cut here to whole seconds: 125,900,000 becomes
    // 125. An unknown duration is negative and becomes 0, which puts the target at the start of
    // the movie.
    const std::int64_t seconds = input->duration > 0 ? input->duration / AV_TIME_BASE : 0;
    AVStream* stream = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream = input->streams[i];
            break;
        }
    }
    // A file without video counts as success: observers get its bit rate and duration with a size
    // of 0 by 0, and no image is written.
    if (!stream) {
        nqMediaLog("do not find a video stream");
        postThumbnail(path, pngPath, bitrate, static_cast<int>(seconds), 0, 0);
        avformat_close_input(&input);
        return true;
    }
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        nqMediaLog("codec not found");
        avformat_close_input(&input);
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context) {
        context->thread_count = 0; // as many as the machine has: the pictures up to the position are decoded
    }
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
        nqMediaLog("can not open codec");
        // Accepts a null context, so one branch serves a failed allocation as well as a failed
        // open.
        avcodec_free_context(&context);
        avformat_close_input(&input);
        return false;
    }
    const int videoWidth = context->width;
    const int videoHeight = context->height;
    const double duration = static_cast<double>(seconds);
    // A fraction outside the range is clamped, and NaN or infinity selects the start; clamp alone
    // would let NaN through. At 0.25 of 125 s the target is 31.25 s.
    const double target = std::isfinite(position) ? std::clamp(static_cast<double>(position), 0.0, 1.0) * duration : 0;
    nqMediaLog("file:%s, duration:%f, thumbnail pos:%f, bitrate:%d", path.c_str(), duration, target, bitrate);
    // Converts to the stream's own ticks, the unit of the picture timestamps it is compared with.
    // For 31.25 s and a time base of 1/90000 this gives 2,812,500.
    std::int64_t streamTarget =
        av_rescale_q(static_cast<std::int64_t>(target * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    // Timestamps need not begin at zero. With a start time of 126,000 ticks the target above moves
    // to 2,938,500; without this the chosen picture would come too early.
    if (stream->start_time != AV_NOPTS_VALUE) {
        streamTarget += stream->start_time;
    }
    AVFrame* frame = av_frame_alloc();
    AVFrame* picture = av_frame_alloc(); // the newest picture decoded
    AVPacket* packet = av_packet_alloc();
    // From where the demuxer stands, up to the first picture at or after the position (or the last one short of it).
    const auto decodeToPosition = [&] {
        bool decoded = false;
        bool reached = false;
        bool draining = false;
        int pictures = 0;
        // The three allocations are checked here: if one failed, nothing is decoded and the
        // function ends through its ordinary failure path.
        while (frame && picture && packet && !reached) {
            if (!draining) {
                // Any read error counts as the end of the file, the deadline's included, so a
                // picture decoded before time ran out can still serve.
                if (av_read_frame(input, packet) < 0) {
                    draining = true; // the pictures held inside the codec
                    avcodec_send_packet(context, nullptr);
                } else {
                    if (packet->stream_index == stream->index) {
                        // The result is ignored, so a damaged packet is passed over. The loop
                        // below takes out all waiting pictures before the next packet goes in,
                        // which keeps room in the decoder.
                        avcodec_send_packet(context, packet);
                    }
                    av_packet_unref(packet);
                }
            }
            while (!reached && avcodec_receive_frame(context, frame) == 0) {
                // av_frame_move_ref() overwrites its destination without releasing it, so the
                // previous picture must be dropped first or its buffers leak.
                av_frame_unref(picture);
                av_frame_move_ref(picture, frame);
                decoded = true;
                const std::int64_t pts = picture->best_effort_timestamp;
                // A file whose key pictures lie far apart stops early with the picture it reached.
                reached = pts == AV_NOPTS_VALUE || pts >= streamTarget || ++pictures >= kMaxPicturesToPosition;
            }
            // One pass is enough when draining: the inner loop has already emptied the codec.
            if (draining) {
                break; // the last picture, short of the position, serves
            }
        }
        return decoded;
    };
    // To the key picture at or before the position, then decoded up to the first picture at or after it.
    avformat_seek_file(input, stream->index, INT64_MIN, streamTarget, streamTarget, 0);
    avcodec_flush_buffers(context);
    bool decoded = decodeToPosition();
    if (!decoded) {
        // A container without an index can land past the last key picture before the position, where nothing
        // decodes: start again from the file's beginning.
        const std::int64_t start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
        // The byte seek goes first because it needs no timestamps or index; a container that
        // refuses it gets a seek by time. Stream -1 means that time is in microseconds, like
        // input->start_time.
        const bool rewound = avformat_seek_file(input, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) >= 0 ||
                             avformat_seek_file(input, -1, INT64_MIN, start, start, 0) >= 0;
        if (rewound) {
            // The first attempt ended by draining, and a drained decoder accepts no more packets
            // until it is flushed.
            avcodec_flush_buffers(context);
            decoded = decodeToPosition();
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    // Both names now mean the same frame, so only frame may be freed from here on.
    frame = picture;
    if (!decoded || videoWidth <= 0 || videoHeight <= 0) {
        av_frame_free(&frame);
        avcodec_free_context(&context);
        avformat_close_input(&input);
        return false;
    }
    // Keeps the proportions: 1920 by 1080 at a width of 320 gives 320 / 1.7778 = 180.
    const float height = thumbnailWidth / (static_cast<float>(videoWidth) / static_cast<float>(videoHeight));
    nqMediaLog("original size: %f * %f", static_cast<double>(videoWidth), static_cast<double>(videoHeight));
    nqMediaLog("thumbnail size: %f * %f", static_cast<double>(thumbnailWidth), static_cast<double>(height));
    const int outWidth = static_cast<int>(thumbnailWidth);
    const int outHeight = static_cast<int>(height);
    // Checked after the cut to whole pixels, so a width of 0.6 becomes 0 and is refused. The
    // height needs its own limit: a 100 by 4000 movie at width 320 would need 12,800 rows.
    bool ok = outWidth > 0 && outHeight > 0 && outWidth <= kMaxThumbnailSide && outHeight <= kMaxThumbnailSide;
    // These start out null so that the shared cleanup at the end works whichever step failed.
    std::uint8_t* rgb[4] = {};
    int rgbLineSize[4] = {};
    SwsContext* scaler = nullptr;
    if (ok) {
        // An alignment of 1 leaves no padding between rows: 320 pixels take 960 bytes. It is a
        // single allocation, which is why only rgb[0] is freed.
        ok = av_image_alloc(rgb, rgbLineSize, outWidth, outHeight, AV_PIX_FMT_RGB24, 1) >= 0;
    }
    if (ok) {
        // The source size and format come from the decoded frame itself, since these describe the
        // data being scaled.
        scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), outWidth,
                                outHeight, AV_PIX_FMT_RGB24, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        ok = scaler != nullptr;
    }
    if (ok) {
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rgb, rgbLineSize);
        nqMediaLog("scale finish");
        // The RGB buffer stays allocated until the image has produced its PNG and gone out of
        // scope.
        auto image = ui::Image::fromRGB24(outWidth, outHeight, rgbLineSize[0], rgb[0]);
        nqMediaLog("to wite:%s", pngPath.c_str());
        // A failed write is only logged: the notification still tells the size and duration.
        const bool written = image && writeAtomically(pngPath, image->pngData());
        nqMediaLog("wite ok %d", written ? 1 : 0);
        postThumbnail(path, pngPath, bitrate, static_cast<int>(seconds), videoWidth, videoHeight);
    }
    // Success and a failed scaling step both end here, and each of these calls accepts a null
    // pointer.
    sws_freeContext(scaler);
    av_freep(&rgb[0]);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    avformat_close_input(&input);
    return ok;
}
