// FFmpeg's functions, each opening its library at the first call (see DeferredLibraries.h).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/media/DeferredLibraries.h"
#include "platform/media/LibraryLogs.h"

#include <cerrno>
#include <cstdarg>
#include <type_traits>

namespace media::ffmpeg {

namespace {

// The values index kSonames, and the names double as the first argument of QIRO_FORWARD, which
// pastes them after media::ffmpeg:: to pick the library<> instance.
enum Library { avutil, avcodec, avformat, swscale, swresample, avdevice };

// Matched to Library by position alone: swscale is 3, so its name must stand fourth. The array's
// length comes from this list, so an enumerator added without a name here would read past its end.
// Reorder both together.
constexpr const char* kSonames[] = {QIRO_AVUTIL_SONAME,  QIRO_AVCODEC_SONAME,    QIRO_AVFORMAT_SONAME,
                                    QIRO_SWSCALE_SONAME, QIRO_SWRESAMPLE_SONAME, QIRO_AVDEVICE_SONAME};

// Set on the thread putting the log route in place while libavutil opens: the route's own calls use the library
// at once instead of waiting for the opening they are part of.
thread_local void* avutilBeingOpened = nullptr;

// Declared ahead so that avutil can have its own specialization, which must be known before the
// general version below calls it.
template <Library L> void* library();

// FFmpeg may log from its first call on, so the route is in place before any other call gets a library of it.
template <> void* library<avutil>() {
    // Not null only on the thread that is inside the initializer below. Going on to the static
    // from there would re-enter its own initialization, which C++ leaves undefined and which in
    // practice hangs or aborts. Other threads see their own null copy, go on to the static and
    // wait there until the log route is in place.
    if (avutilBeingOpened) {
        return avutilBeingOpened;
    }
    // A function-local static is initialized once, with concurrent first callers waiting for the
    // result. A null result is kept as well, so a library that failed to open isn't tried again in
    // this process.
    static void* const handle = [] {
        void* opened = openLibrary(kSonames[avutil]);
        if (opened) {
            // Set before the route is installed, because the FFmpeg calls made by routeFFmpegLog()
            // come back through library<avutil>() while handle has no value yet. They get the same
            // pointer that handle is about to receive.
            avutilBeingOpened = opened;
            routeFFmpegLog();
            // From here on this thread takes the static like the others. Both hold the same
            // pointer, so nothing changes for the caller.
            avutilBeingOpened = nullptr;
        }
        return opened;
    }();
    return handle;
}

// The others log through libavutil: it opens first.
template <Library L> void* library() {
    // The comma operator finishes the left side first, so libavutil is open and its log route set
    // before this library is loaded; the left result is dropped. If libavutil failed to open, this
    // one is still tried. Each L has its own static, so avcodec and swscale open independently,
    // each at its own first use.
    static void* const handle = (library<avutil>(), openLibrary(kSonames[L]));
    return handle;
}

// The answer of a forwarder whose function has no address, chosen by return type alone so that
// callers' ordinary error checks catch it. A function returning void simply does nothing.
template <typename R> R unavailable() {
    if constexpr (std::is_same_v<R, int>) {
        // A negative code, like FFmpeg's own errors: ENOSYS is 38 on Linux, so callers get -38 and
        // a test such as avformat_open_input(...) < 0 takes its failure path. The same value goes
        // to int functions that don't report errors: avio_feof() then answers non-zero, which
        // reads as end of file, and av_log_get_level() gives a negative level.
        return AVERROR(ENOSYS);
    } else if constexpr (std::is_same_v<R, const char*>) {
        // Real text rather than null, since av_version_info() and avcodec_license() return strings
        // that callers may print or build a std::string from.
        return "(not available)";
    } else if constexpr (!std::is_void_v<R>) {
        // Zero of the type: a null pointer from av_frame_alloc() or avcodec_find_decoder(), 0 from
        // av_rescale_q(), and 0/0 from av_guess_frame_rate(), so a caller must check the
        // denominator before dividing.
        return R{};
    }
}

} // namespace

} // namespace media::ffmpeg

// Each function gets its library before resolving its address once: the log route, put in place as libavutil
// opens, calls av_log_set_callback, which must not be inside its own first resolution then.
#define QIRO_FORWARD(lib, R, name, params, args)                                                                       \
    extern "C" R name params {                                                                                         \
        void* const opened = media::ffmpeg::library<media::ffmpeg::lib>();                                             \
        static const auto address = reinterpret_cast<R(*) params>(media::librarySymbol(opened, #name));                \
        if (!address) {                                                                                                \
            return media::ffmpeg::unavailable<R>();                                                                    \
        }                                                                                                              \
        return address args;                                                                                           \
    }

// Written by hand because a variadic function can't pass its "..." on to another one. It collects
// the arguments in a va_list and resolves av_vlog, the variant that takes one, instead of av_log.
// As in the macro, the library comes before the address, so the log route is already set when the
// first message goes out. Without an address the message is dropped.
extern "C" void av_log(void* avcl, int level, const char* fmt, ...) {
    void* const opened = media::ffmpeg::library<media::ffmpeg::avutil>();
    static const auto address =
        reinterpret_cast<void (*)(void*, int, const char*, va_list)>(media::librarySymbol(opened, "av_vlog"));
    if (address) {
        va_list args;
        va_start(args, fmt);
        address(avcl, level, fmt, args);
        va_end(args);
    }
}

// Each entry defines a function under FFmpeg's own name, so callers include the usual headers and
// need no change. The parameter list must match the header's declaration, args must repeat the
// names in the same order, and lib must be the library that exports the symbol, because the lookup
// uses the handle of that library. The parentheses round params and args keep their commas inside
// one macro argument. As an example, a first call to avcodec_open2() opens libavutil, sets the log
// route, opens libavcodec, looks up "avcodec_open2" and calls it; later calls go straight to the
// stored address.
QIRO_FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src), (dst, src))
QIRO_FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
             (ch_layout, nb_channels))
QIRO_FORWARD(avutil, int, av_channel_layout_from_mask, (AVChannelLayout * channel_layout, uint64_t mask),
             (channel_layout, mask))
QIRO_FORWARD(avutil, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout), (channel_layout))
QIRO_FORWARD(avutil, void, av_dict_free, (AVDictionary * *m), (m))
QIRO_FORWARD(avutil, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
             (pm, key, value, flags))
QIRO_FORWARD(avutil, AVFrame*, av_frame_alloc, (), ())
QIRO_FORWARD(avutil, void, av_frame_free, (AVFrame * *frame), (frame))
QIRO_FORWARD(avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
QIRO_FORWARD(avutil, void, av_frame_move_ref, (AVFrame * dst, AVFrame* src), (dst, src))
QIRO_FORWARD(avutil, int, av_frame_ref, (AVFrame * dst, const AVFrame* src), (dst, src))
QIRO_FORWARD(avutil, void, av_frame_unref, (AVFrame * frame), (frame))
QIRO_FORWARD(avutil, void, av_freep, (void* ptr), (ptr))
QIRO_FORWARD(avutil, int, av_get_bytes_per_sample, (enum AVSampleFormat sample_fmt), (sample_fmt))
QIRO_FORWARD(avutil, int, av_image_alloc,
             (uint8_t * pointers[4], int linesizes[4], int w, int h, enum AVPixelFormat pix_fmt, int align),
             (pointers, linesizes, w, h, pix_fmt, align))
QIRO_FORWARD(avutil, void, av_image_copy,
             (uint8_t * dst_data[4], int dst_linesizes[4], const uint8_t* src_data[4], const int src_linesizes[4],
              enum AVPixelFormat pix_fmt, int width, int height),
             (dst_data, dst_linesizes, src_data, src_linesizes, pix_fmt, width, height))
QIRO_FORWARD(avutil, int, av_image_get_buffer_size, (enum AVPixelFormat pix_fmt, int width, int height, int align),
             (pix_fmt, width, height, align))
QIRO_FORWARD(avutil, int, av_log_format_line2,
             (void* ptr, int level, const char* fmt, va_list vl, char* line, int line_size, int* print_prefix),
             (ptr, level, fmt, vl, line, line_size, print_prefix))
QIRO_FORWARD(avutil, int, av_log_get_level, (), ())
QIRO_FORWARD(avutil, void, av_log_set_callback, (void (*callback)(void*, int, const char*, va_list)), (callback))
QIRO_FORWARD(avutil, void, av_log_set_level, (int level), (level))
QIRO_FORWARD(avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
QIRO_FORWARD(avutil, int, av_samples_get_buffer_size,
             (int* linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align),
             (linesize, nb_channels, nb_samples, sample_fmt, align))
QIRO_FORWARD(avutil, const char*, av_version_info, (), ())

QIRO_FORWARD(avcodec, int, av_new_packet, (AVPacket * pkt, int size), (pkt, size))
QIRO_FORWARD(avcodec, AVPacket*, av_packet_alloc, (), ())
QIRO_FORWARD(avcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
QIRO_FORWARD(avcodec, void, av_packet_move_ref, (AVPacket * dst, AVPacket* src), (dst, src))
QIRO_FORWARD(avcodec, int, av_packet_ref, (AVPacket * dst, const AVPacket* src), (dst, src))
QIRO_FORWARD(avcodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
QIRO_FORWARD(avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
QIRO_FORWARD(avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
QIRO_FORWARD(avcodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
QIRO_FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
QIRO_FORWARD(avcodec, const char*, avcodec_license, (), ())
QIRO_FORWARD(avcodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
             (avctx, codec, options))
QIRO_FORWARD(avcodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),
             (codec, par))
QIRO_FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
QIRO_FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))

QIRO_FORWARD(avformat, const AVInputFormat*, av_demuxer_iterate, (void** opaque), (opaque))
QIRO_FORWARD(avformat, int, av_find_best_stream,
             (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
              const AVCodec** decoder_ret, int flags),
             (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
QIRO_FORWARD(avformat, const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))
QIRO_FORWARD(avformat, AVRational, av_guess_frame_rate, (AVFormatContext * ctx, AVStream* stream, AVFrame* frame),
             (ctx, stream, frame))
QIRO_FORWARD(avformat, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
QIRO_FORWARD(avformat, AVFormatContext*, avformat_alloc_context, (), ())
QIRO_FORWARD(avformat, void, avformat_close_input, (AVFormatContext * *s), (s))
QIRO_FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options), (ic, options))
QIRO_FORWARD(avformat, void, avformat_free_context, (AVFormatContext * s), (s))
QIRO_FORWARD(avformat, int, avformat_open_input,
             (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
             (ps, url, fmt, options))
QIRO_FORWARD(avformat, int, avformat_seek_file,
             (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),
             (s, stream_index, min_ts, ts, max_ts, flags))
QIRO_FORWARD(avformat, int, avio_feof, (AVIOContext * s), (s))

QIRO_FORWARD(swscale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
QIRO_FORWARD(swscale, struct SwsContext*, sws_getCachedContext,
             (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
              enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
             (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
QIRO_FORWARD(swscale, struct SwsContext*, sws_getContext,
             (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat,
              int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
             (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
QIRO_FORWARD(swscale, int, sws_scale,
             (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]),
             (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

QIRO_FORWARD(swresample, int, swr_alloc_set_opts2,
             (struct SwrContext * *ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
              int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate,
              int log_offset, void* log_ctx),
             (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
              log_offset, log_ctx))
QIRO_FORWARD(swresample, int, swr_convert,
             (struct SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
             (s, out, out_count, in, in_count))
QIRO_FORWARD(swresample, void, swr_free, (struct SwrContext * *s), (s))
QIRO_FORWARD(swresample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples), (s, in_samples))
QIRO_FORWARD(swresample, int, swr_init, (struct SwrContext * s), (s))

QIRO_FORWARD(avdevice, void, avdevice_register_all, (), ())

#undef QIRO_FORWARD
