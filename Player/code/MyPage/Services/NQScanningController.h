#pragma once
// NQScanningController: the platform's scanning controller as this app uses it: a scan type (1 places the
// overlay below a navigation bar), the title "二维码扫码", a back button that pops it, and the capture started
// again when a movie finished, while its view is on screen. The overlay is drawn over the camera picture on a
// phone only; on a tablet the page that embeds the controller draws its own frame and scan line. Without a
// camera the user picks a picture of a code from the documents folder instead; a picture is read once.
//
// Thread: main thread only. Own it with ns::make.
#include "Player/code/MyPage/Services/OverlayView.h"
#include "platform/foundation/Object.h"
#include "platform/media/ZXingWidgetController.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/NavigationItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {
struct Notification;
} // namespace ns
namespace ui {
class Button;
} // namespace ui

class NQScanningController : public media::ZXingWidgetController,
                             public CancelDelegate,
                             public ui::ActionSheetDelegate,
                             public ns::Object {
public:
    static constexpr const char* kTitle = "二维码扫码";
    static constexpr std::size_t kMaxPictures = 20;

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

    // Without a camera: the button that offers the documents folder's pictures (null with a camera).
    const std::shared_ptr<ui::Button>& pictureButton() const { return pictureButton_; }
    void choosePicture();
    // The documents folder's PNG and JPEG files by name, at most kMaxPictures; links and folders are skipped.
    static std::vector<std::string> pictureFiles();
    // Shows the picture once to the reader; a picture that cannot be read or holds no code says so at once.
    void scanPictureFile(const std::string& path);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    void loadView() override;
    // Pushed on a navigator: the back button sits on its bar while the scanner is shown.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void didMake() override;

private:
    bool isOnScreen();

    std::int32_t scanType_;
    bool showLicense_;
    std::shared_ptr<OverlayView> overlay_;
    ui::NavigationItem navigationItem_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> pictureButton_;
    std::vector<std::string> offeredPictures_;
};
