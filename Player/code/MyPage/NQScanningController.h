#pragma once
// NQScanningController: the platform's scanning controller as this app uses it: a scan type (1 places the
// overlay below a navigation bar), the title "二维码扫码", a back button that pops it, and the capture started
// again when a movie finished, while its view is on screen. The overlay is drawn over the camera picture on a
// phone only; on a tablet the page that embeds the controller draws its own frame and scan line.
//
// Thread: main thread only. Own it with ns::make.
#include "Player/code/MyPage/OverlayView.h"
#include "platform/foundation/Object.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/uikit/NavigationItem.h"

#include <cstdint>
#include <memory>

namespace ns {
struct Notification;
} // namespace ns

class NQScanningController : public media::ZXingWidgetController, public CancelDelegate, public ns::Object {
public:
    static constexpr const char* kTitle = "二维码扫码";

    NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode,
                         std::int32_t scanType);
    NQScanningController(std::weak_ptr<media::ZXingDelegate> delegate, bool showCancel, bool oneDMode, bool showLicense,
                         std::int32_t scanType);
    std::string className() const override { return "NQScanningController"; }

    std::int32_t scanType() const { return scanType_; }
    void setScanType(std::int32_t type) { scanType_ = type; }
    const std::shared_ptr<OverlayView>& overlayView() const { return overlay_; }
    ui::NavigationItem& navigationItem() { return navigationItem_; }

    void addBackLeftBarButtonItem();
    void moviePlayerDidFinish(const ns::Notification& notification);
    void cancelled() override { ZXingWidgetController::cancelled(); }

    void loadView() override;

protected:
    void didMake() override;

private:
    bool isOnScreen();

    std::int32_t scanType_;
    bool showLicense_;
    std::shared_ptr<OverlayView> overlay_;
    ui::NavigationItem navigationItem_;
};
