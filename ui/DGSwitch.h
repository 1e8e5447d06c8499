#pragma once

// An on/off switch drawn as a sliding background image (tag 430) in a rounded, clipping frame: the image rests at
// x = 0 when on and at switchOffsetOff (negative) when off, follows a dragging finger and snaps to the nearer end
// on lift. The image view is made at the first drawing. Owns it.
// Main thread only; the value-changed event is sent inside the touch dispatch when a lift changed the state.

#include "platform/uikit/Control.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class DGSwitch : public ui::Control {
public:
    static constexpr int kImageTag = 430;
    static constexpr double kSnapDuration = 0.1;

    // The frame keeps the given origin and becomes 90 x 30.
    explicit DGSwitch(const ui::Rect& frame);
    ~DGSwitch() override;

    std::string className() const override { return "DGSwitch"; }

    bool isOn() const { return on_; }
    // Moves the image to its end at once; sends no event.
    void setOn(bool on);
    const std::string& imageBgName() const { return imageBgName_; }
    void setImageBgName(const std::string& name) { imageBgName_ = name; }
    float switchHight() const { return switchHight_; }
    float switchOffsetOff() const { return switchOffsetOff_; }
    ui::Point tapPt() const { return tapPt_; }
    int xPos() const { return xPos_; }

    // Another image, height and width: the off offset becomes width - 90 and the corners round by height / 2.
    void setSwitchBGImageNameAndSwitchHightAndSwitchWidth(const std::string& name, float height, float width);

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void track(const ui::TouchSet& touches);
    void snap(const ui::Event* event);
    void moveImageTo(double x);

    bool on_ = false;
    std::string imageBgName_ = "operator_switch_bg.png";
    float switchHight_ = 30;
    float switchOffsetOff_ = -60;
    ui::Point tapPt_;
    int xPos_ = 0;
};
