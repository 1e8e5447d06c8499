#pragma once
// NQScanningView: my page's QR scanner. It embeds the scanning controller's picture in a frame with a sweeping
// scan line and reads QR codes while it is on screen. A code holding a web address is offered to the browser
// (only http and https addresses open); any other code logs another screen of the service (a television) in as
// the logged-in user. Blank codes are skipped; over-long ones, ones with control characters and addresses of
// other schemes are refused with a tip. Capture starts when the view comes on screen and stops when it leaves.
//
// Ownership: the loading delegate is held weakly. Thread: main thread only. Make it with ns::make.
#include "platform/foundation/Object.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

class NQAddLoadingDelegate;
class NQScanningController;
namespace media {
class CaptureSource;
} // namespace media
namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQScanningView : public ui::View, public media::ZXingDelegate, public ui::AlertViewDelegate, public ns::Object {
public:
    static constexpr int kScanLoginFailedAlertTag = 57;
    static constexpr int kOpenAddressAlertTag = 201;
    static constexpr int kLoadingType = 13;
    static constexpr int kScanLoginFailedAlertId = 16;
    static constexpr double kScanSeconds = 3;

    explicit NQScanningView(const ui::Rect& frame);
    ~NQScanningView() override;
    std::string className() const override { return "NQScanningView"; }

    // Null once the scan was cancelled.
    const std::shared_ptr<NQScanningController>& widController() const { return widController_; }
    const std::string& urlString() const { return urlString_; }
    const std::shared_ptr<ui::ImageView>& scanLine() const { return scanLine_; }
    std::shared_ptr<NQAddLoadingDelegate> loadingDelegate() const { return loadingDelegate_.lock(); }
    void setLoadingDelegate(std::weak_ptr<NQAddLoadingDelegate> delegate) { loadingDelegate_ = std::move(delegate); }
    // Where pictures come from; without one the camera is used when there is one.
    void setCaptureSource(std::shared_ptr<media::CaptureSource> source);

    void zxingControllerDidScanResult(media::ZXingWidgetController& controller, const std::string& text) override;
    void zxingControllerDidCancel(media::ZXingWidgetController& controller) override;
    void handleScanResultErrorCode(bool success, const std::string& errorCode);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void rotateToInterfaceOrientation(ui::InterfaceOrientation orientation);
    void scanAnimation();
    void showTip(const std::string& text);

    void didMoveToWindow() override;

protected:
    void didMake() override;

private:
    void restartScanning();
    void sendScanLogin(const std::string& text);

    std::shared_ptr<NQScanningController> widController_;
    std::string urlString_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> frameView_;
    std::shared_ptr<ui::ImageView> scanLine_;
    std::weak_ptr<NQAddLoadingDelegate> loadingDelegate_;
};
