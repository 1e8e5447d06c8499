#pragma once

// media::CaptureSource: where a scanner's camera pictures come from. Three kinds:
// - camera(device): a V4L2 camera read through FFmpeg's libavdevice on the source's own thread; null when the
//   device does not exist or does not open.
// - imageFiles(paths): pictures from PNG/JPEG files (demos and tests); each nextFrame() gives the next file's
//   picture, round and round.
// - injected(): tests hand pictures in with pushFrame().
// The consumer polls nextFrame() at its own pace (the scanner: 5 times a second on main).
//
// Thread: any; the camera thread only replaces the newest frame.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ui {
class Image;
}

namespace media {

class CaptureSource {
public:
    static std::shared_ptr<CaptureSource> camera(const std::string& device = "/dev/video0");
    // Null when no path decodes.
    static std::shared_ptr<CaptureSource> imageFiles(const std::vector<std::string>& paths);
    static std::shared_ptr<CaptureSource> injected();
    ~CaptureSource();
    CaptureSource(const CaptureSource&) = delete;
    CaptureSource& operator=(const CaptureSource&) = delete;

    void start();
    void stop();
    bool isRunning() const { return running_.load(); }

    // The picture to look at now (see above); null while stopped or before the first frame.
    std::shared_ptr<ui::Image> nextFrame();
    void pushFrame(std::shared_ptr<ui::Image> frame);
    // Frames the camera delivered (0 for other kinds).
    std::uint64_t capturedCount() const { return captured_.load(); }

private:
    enum class Kind { Camera, Files, Injected };
    explicit CaptureSource(Kind kind) : kind_(kind) {}
    void cameraLoop();

    const Kind kind_;
    std::string device_;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> captured_{0};
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ui::Image>> files_; // mutex_
    std::size_t nextFile_ = 0;                      // mutex_
    std::shared_ptr<ui::Image> newest_;             // mutex_
    std::thread thread_;                            // the camera reader, started with the first start()
};

} // namespace media
