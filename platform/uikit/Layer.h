#pragma once

// ui::Layer: the drawing attributes a view carries besides its own (corner radius, border, shadow, opacity,
// clipping) and the animation records added to it. Owned by its view (View::layer()); every change counts as a
// visual change of the view's tree. A view may bring a subclass (a GL layer) through its constructor.
// Thread: main thread only. Animation delegates are called on the main run loop.

#include "platform/uikit/Animation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class View;

class Layer {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The view this layer belongs to (null until the view adopts it).
    View* view() const { return view_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    // The same value as the view's alpha.
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    // Adds (or replaces, stopping the old one with finished = false) the animation under key; the delegate
    // hears did-stop(true) after its active duration unless it repeats forever.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The records in the order added (the renderer interpolates them).
    const std::vector<std::pair<std::string, std::shared_ptr<Animation>>>& animations() const { return animations_; }

private:
    friend class View;
    void changed();
    void finish(const std::shared_ptr<Animation>& animation);

    View* view_ = nullptr;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    Color shadowColor_ = Color::blackColor();
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    double shadowOpacity_ = 0;
    double opacity_ = 1;
    std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

} // namespace ui
