/*
 * Supplies pictures from a camera, a list of files or a caller's pushes through one polling call,
 * nextFrame(). The camera thread decodes packets, converts them to 32-bit pixels and leaves the
 * result in newest_, the same slot pushFrame() fills for injected sources. The atomics running_
 * and quit_ steer that thread, while mutex_ guards the pictures.
 */
#include "platform/media/CaptureSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/uikit/Image.h"

#include <sys/stat.h>

namespace media {

// Checks only that the path is a character device. The camera itself is opened on the thread of
// the first start(), and a failure there shows as isRunning() turning false.
std::shared_ptr<CaptureSource> CaptureSource::camera(const std::string& device) {
    struct stat info {};
    if (stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return nullptr;
    }
    std::shared_ptr<CaptureSource> source(new CaptureSource(Kind::Camera));
    source->device_ = device;
    return source;
}

// Paths that don't decode are skipped: three paths with one bad give a cycle of two. Refusing an
// empty list keeps the modulo in nextFrame() from dividing by zero.
std::shared_ptr<CaptureSource> CaptureSource::imageFiles(const std::vector<std::string>& paths) {
    std::shared_ptr<CaptureSource> source(new CaptureSource(Kind::Files));
    for (const auto& path : paths) {
        if (auto image = ui::Image::imageWithContentsOfFile(path)) {
            source->files_.push_back(std::move(image));
        }
    }
    return source->files_.empty() ? nullptr : source;
}

std::shared_ptr<CaptureSource> CaptureSource::injected() {
    return std::shared_ptr<CaptureSource>(new CaptureSource(Kind::Injected));
}

// The thread uses this object's members, so it must end first. It looks at quit_ between packets,
// so the join lasts until the current av_read_frame() returns.
CaptureSource::~CaptureSource() {
    quit_ = true;
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CaptureSource::start() {
    if (running_.exchange(true)) {
        return;
    }
    // The thread outlives stop(), so a later start() only sets the flag again.
    if (kind_ == Kind::Camera && !thread_.joinable()) {
        thread_ = std::thread([this] { cameraLoop(); });
    }
}

void CaptureSource::stop() {
    running_ = false;
    std::lock_guard lock(mutex_);
    newest_.reset();
}

std::shared_ptr<ui::Image> CaptureSource::nextFrame() {
    if (!running_) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    if (kind_ == Kind::Files) {
        auto frame = files_[nextFile_];
        nextFile_ = (nextFile_ + 1) % files_.size();
        return frame;
    }
    return newest_;
}

// Doesn't look at running_: a picture pushed while stopped is kept for the next start().
void CaptureSource::pushFrame(std::shared_ptr<ui::Image> frame) {
    std::lock_guard lock(mutex_);
    newest_ = std::move(frame);
}

// Reads the camera while the source lives; frames arriving while stopped are dropped. The device stays open
// between a stop and the next start (opening a camera is slow).
void CaptureSource::cameraLoop() {
    // Must come first, or the video4linux2 format isn't found.
    avdevice_register_all();
    const AVInputFormat* format = av_find_input_format("video4linux2");
    AVFormatContext* input = nullptr;
    if (!format || avformat_open_input(&input, device_.c_str(), format, nullptr) < 0) {
        running_ = false;
        return;
    }
    AVCodecContext* codec = nullptr;
    int streamIndex = -1;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (streamIndex >= 0) {
        const AVCodec* decoder = avcodec_find_decoder(input->streams[streamIndex]->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (!codec || avcodec_parameters_to_context(codec, input->streams[streamIndex]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0) {
            // Also sets codec to null, which skips the read loop and goes straight to the cleanup.
            avcodec_free_context(&codec);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> pixels;
    while (codec && !quit_ && av_read_frame(input, packet) >= 0) {
        // While stopped, packets are still read but not decoded.
        if (packet->stream_index == streamIndex && running_ && avcodec_send_packet(codec, packet) >= 0) {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                // Size stays the same and only the pixel format changes; the context is rebuilt
                // when the camera's size or format does.
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!scaler) {
                    continue;
                }
                int stride = frame->width * 4;
                pixels.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(frame->height));
                std::uint8_t* planes[1] = {pixels.data()};
                int strides[1] = {stride};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                // Every fourth byte is alpha; 255 makes the picture opaque.
                for (std::size_t i = 3; i < pixels.size(); i += 4) {
                    pixels[i] = 255;
                }
                pushFrame(ui::Image::fromARGB32(frame->width, frame->height, stride, pixels.data()));
                ++captured_;
            }
        }
        av_packet_unref(packet);
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&input);
}

} // namespace media
