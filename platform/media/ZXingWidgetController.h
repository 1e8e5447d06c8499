#pragma once

// media::ZXingWidgetController: the camera scanning screen. While capturing it looks at a picture of its
// CaptureSource five times a second on the main loop, inside the overlay's crop rect, with its readers (QR; one-D
// codes in one-D mode); the first text found stops the decoding, plays the scan sound and goes to the delegate.
// Capturing starts when the view appears and stops when it disappears (restart = stopCapture, viewWillAppear,
// viewDidAppear). Without a source given, the camera is used when there is one.
//
// Thread: main thread only; delegate calls on the main thread. The delegate is held weakly. Own the controller
// with a shared_ptr: its timer and buttons reach it through a weak handle.

#include "platform/media/BarcodeReader.h"
#include "platform/media/SystemSound.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class ImageView;
}

namespace media {

class CaptureSource;
class ZXingWidgetController;

class ZXingDelegate {
public:
    virtual ~ZXingDelegate() = default;
    virtual void zxingControllerDidScanResult(ZXingWidgetController& controller, const std::string& text) = 0;
    virtual void zxingControllerDidCancel(ZXingWidgetController& controller) = 0;
};

class ZXingWidgetController : public ui::ViewController {
public:
    static constexpr double kDecodeInterval = 0.2; // 5 pictures a second

    ZXingWidgetController(std::weak_ptr<ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                          bool showLicense = true);
    ~ZXingWidgetController() override;

    std::string className() const override { return "ZXingWidgetController"; }

    std::shared_ptr<ZXingDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZXingDelegate> delegate) { delegate_ = std::move(delegate); }
    bool showsCancel() const { return showCancel_; }
    bool isOneDMode() const { return oneDMode_; }
    bool showsLicense() const { return showLicense_; }

    const std::vector<BarcodeReader>& readers() const { return readers_; }
    void setReaders(std::vector<BarcodeReader> readers) { readers_ = std::move(readers); }
    // A file URL or path; empty: silent. Played through SystemSound at each result.
    const std::string& soundToPlay() const { return soundToPlay_; }
    void setSoundToPlay(const std::string& url);

    std::shared_ptr<CaptureSource> captureSource() const { return source_; }
    void setCaptureSource(std::shared_ptr<CaptureSource> source);

    // Overlay: where codes are read, in the view's points (the picture is stretched over the bounds); empty =
    // everywhere. resultPoints: corners of the last code found, in view points (at most 4).
    ui::Rect cropRect() const { return cropRect_; }
    void setCropRect(const ui::Rect& rect) { cropRect_ = rect; }
    const std::vector<ui::Point>& resultPoints() const { return resultPoints_; }

    void startCapture();
    void stopCapture();
    bool isCapturing() const { return capturing_; }
    bool isDecoding() const { return decoding_; }
    // The cancel button: stops capturing and tells the delegate.
    void cancelled();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void decodeTick();

    std::weak_ptr<ZXingDelegate> delegate_;
    bool showCancel_;
    bool oneDMode_;
    bool showLicense_;
    std::vector<BarcodeReader> readers_;
    std::string soundToPlay_;
    SystemSoundID sound_ = 0;
    std::shared_ptr<CaptureSource> source_;
    ui::Rect cropRect_;
    std::vector<ui::Point> resultPoints_;
    bool capturing_ = false;
    bool decoding_ = false;
    std::shared_ptr<ns::Timer> timer_;
    std::shared_ptr<ui::ImageView> preview_;
};

} // namespace media
