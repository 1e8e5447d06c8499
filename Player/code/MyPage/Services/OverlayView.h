#pragma once
// OverlayView: what the scanning controller draws over the camera picture: the crop area where codes are read,
// the marks of a found code's points (at most 4), a title and a message, and optional cancel and licence
// buttons. QR mode reads in a square at the top; one-dimensional mode in the whole view with a guide line.
//
// Ownership: the delegate is held weakly. Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class CancelDelegate {
public:
    virtual ~CancelDelegate() = default;
    virtual void cancelled() = 0;
};

class OverlayView : public ui::View, public ui::AlertViewDelegate, public ns::Object {
public:
    static constexpr std::size_t kMaxPoints = 4;
    static constexpr const char* kLicenseAddress = "https://www.apache.org/licenses/LICENSE-2.0";

    OverlayView(const ui::Rect& frame, bool cancelEnabled, bool oneDMode, bool showLicense = false);
    std::string className() const override { return "OverlayView"; }

    std::shared_ptr<CancelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CancelDelegate> delegate) { delegate_ = std::move(delegate); }
    bool oneDMode() const { return oneDMode_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    ui::Rect cropRect() const { return cropRect_; }
    void setCropRect(const ui::Rect& rect) { cropRect_ = rect; }
    const std::string& displayedMessage() const { return displayedMessage_; }
    void setDisplayedMessage(const std::string& text);
    const std::string& titleMessage() const { return titleMessage_; }
    void setTitleMessage(const std::string& text);
    const std::string& cancelButtonTitle() const { return cancelButtonTitle_; }
    void setCancelButtonTitle(const std::string& title);
    std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_.lock(); }
    std::shared_ptr<ui::Button> licenseButton() const { return licenseButton_.lock(); }
    const std::shared_ptr<ui::ImageView>& scanLine() const { return scanLine_; }

    // The marks: a non-empty list whitens the background a little; setPoint keeps the newest four.
    const std::vector<ui::Point>& points() const { return points_; }
    void setPoints(std::vector<ui::Point> points);
    void setPoint(ui::Point point);
    // A result point mapped into the crop area by a quarter turn about its centre.
    ui::Point map(ui::Point point) const;

    void cancel();
    void showLicenseAlert();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    // Sweeps the scan line down the crop area, over and over; nothing starts it here.
    void scanAnimation();

    void layoutSubviews() override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

protected:
    void didMake() override;

private:
    std::weak_ptr<CancelDelegate> delegate_;
    bool cancelEnabled_;
    bool oneDMode_;
    bool showLicense_;
    ui::Rect cropRect_;
    std::vector<ui::Point> points_;
    std::string displayedMessage_;
    std::string titleMessage_;
    std::string cancelButtonTitle_;
    std::weak_ptr<ui::Button> cancelButton_;
    std::weak_ptr<ui::Button> licenseButton_;
    std::shared_ptr<ui::Label> instructionsLabel_;
    std::shared_ptr<ui::ImageView> scanLine_;
};
