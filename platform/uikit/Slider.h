#pragma once

// ui::Slider: a value between minimum and maximum chosen by dragging the thumb along the track. Continuous
// sliders send value-changed on every move, others once when the finger lifts (if the value moved).
// Thumb and track images per state; without them a plain track and round thumb are drawn.
// Thread: main thread only; actions run inside the touch dispatch.

#include "platform/uikit/Control.h"

#include <map>
#include <memory>

namespace ui {

class Image;

class Slider : public Control {
public:
    static constexpr double kThumbSize = 23;

    Slider();
    explicit Slider(const Rect& frame);
    std::string className() const override { return "UISlider"; }

    double value() const { return value_; }
    void setValue(double value, bool animated = false); // clamped; sends nothing
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    void setThumbImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> thumbImageForState(unsigned state) const;
    void setMinimumTrackImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> maximumTrackImageForState(unsigned state) const;
    const Color& minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(const Color& c);

    // Geometry (bounds space).
    Rect trackRectForBounds(const Rect& bounds) const;
    Rect thumbRectForBoundsTrackRectValue(const Rect& bounds, const Rect& track, double value) const;

    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    using ImageMap = std::map<unsigned, std::shared_ptr<Image>>;
    static std::shared_ptr<Image> lookup(const ImageMap& map, unsigned state);
    void trackTo(const Touch& touch);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    double valueAtBegin_ = 0;
    ImageMap thumb_, minTrack_, maxTrack_;
    Color minTint_ = Color(0, 0.48, 1);
};

} // namespace ui
