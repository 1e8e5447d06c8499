/*
 * Declares a view that holds a progress fraction together with a tint and an optional image for
 * each of its two layers, track and fill. The setters are defined out of line because they also
 * note the change for redrawing, while the getters just return the stored values.
 */
#pragma once

// ui::ProgressView: a bar filled to `progress` (0-1, clamped). Styles default 0 and bar 1; tints and track and
// progress images.
// Thread: main thread only.

#include "platform/uikit/View.h"

#include <memory>

namespace ui {

class Image;

enum class ProgressViewStyle : int { Default = 0, Bar = 1 };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    explicit ProgressView(const Rect& frame);
    std::string className() const override { return "UIProgressView"; }

    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle style);
    const Color& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const Color& c);
    const Color& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const Color& c);
    std::shared_ptr<Image> progressImage() const { return progressImage_; }
    void setProgressImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> trackImage() const { return trackImage_; }
    void setTrackImage(std::shared_ptr<Image> image);

    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    ProgressViewStyle style_ = ProgressViewStyle::Default;
    // Stays within 0 to 1, which drawContent() relies on when it multiplies the width by it.
    double progress_ = 0;
    Color progressTint_ = Color(0, 0.48, 1);
    Color trackTint_ = Color::colorWithWhiteAlpha(0.85, 1);
    // Null by default; while an image is set it is drawn in place of its layer's tint, and setting
    // null brings the tint back.
    std::shared_ptr<Image> progressImage_;
    std::shared_ptr<Image> trackImage_;
};

} // namespace ui
