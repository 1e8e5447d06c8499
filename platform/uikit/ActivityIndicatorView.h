#pragma once

// ui::ActivityIndicatorView: the spinner. Styles as the platform numbers them: white-large 0 (37 x 37),
// white 1 and gray 2 (20 x 20). Hidden while stopped when hidesWhenStopped (the default). While animating
// the spokes turn with the loop clock (the renderer asks again each frame).
// Thread: main thread only.

#include "platform/uikit/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    std::string className() const override { return "UIActivityIndicatorView"; }

    static Size sizeForStyle(ActivityIndicatorViewStyle style);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style); // resizes about the centre
    const Color& color() const { return color_; }
    void setColor(const Color& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size) const override { return sizeForStyle(style_); }
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

private:
    ActivityIndicatorViewStyle style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

} // namespace ui
