#pragma once

// ui::PopoverController: shows a content controller's view in a floating box anchored to a rect of a view,
// above the key window. A transparent backdrop catches taps outside the box: such a tap asks should-dismiss
// and then dismisses, calling did-dismiss; dismissPopoverAnimated (the code's own dismissal) does not call
// the delegate. Keeps itself alive while visible; holds its delegate weakly.
// Thread: main thread only; delegate calls happen inside the tap.

#include "platform/uikit/Geometry.h"

#include <memory>

namespace ui {

class PopoverController;
class View;
class ViewController;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1u << 0,
    PopoverArrowDirectionDown = 1u << 1,
    PopoverArrowDirectionLeft = 1u << 2,
    PopoverArrowDirectionRight = 1u << 3,
    PopoverArrowDirectionAny = 0xFu,
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    static constexpr double kArrowHeight = 13;
    static constexpr double kEdgeMargin = 10;

    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController();

    std::shared_ptr<ViewController> contentViewController() const { return content_; }
    void setContentViewControllerAnimated(std::shared_ptr<ViewController> content, bool animated);
    Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(Size size) { setPopoverContentSizeAnimated(size, false); }
    void setPopoverContentSizeAnimated(Size size, bool animated);
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }

    // rect is in view's bounds space.
    void presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(const Rect& rect,
                                                                      const std::shared_ptr<View>& view,
                                                                      unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return visible_; }

    // The box (content view inside) while visible.
    std::shared_ptr<View> containerView() const { return container_; }
    // Taps the backdrop outside the box (through the window's touch path).
    bool tapOutside();

private:
    friend class PopoverBackdrop;
    void backdropTapped();
    void place();

    std::shared_ptr<ViewController> content_;
    Size contentSize_{320, 480};
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    bool visible_ = false;
    std::shared_ptr<View> backdrop_;
    std::shared_ptr<View> container_;
    Rect anchor_; // in the backdrop's space
    unsigned arrows_ = PopoverArrowDirectionAny;
    std::shared_ptr<PopoverController> selfWhileVisible_;
};

} // namespace ui
