#pragma once

// ui::View: a rectangle of the tree the renderer draws and touches are hit-tested in.
//
// Ownership: a view owns its subviews (shared_ptr) and its layer; its superview and its controller are held
// weakly. Views are made with std::make_shared (shared_from_this is used when they join a tree).
// Thread: main thread only. Callbacks (layoutSubviews, move hooks, touches, animation completions) run on the
// main thread; layout passes and completions run on the main run loop, never inside the call that caused them.
//
// Geometry: frame is derived from center, bounds size and transform (about the center); setting it sets the
// center and the bounds size seen through the inverse transform, exact for quarter turns. bounds.origin is
// the content offset (what a scroll view scrolls).

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class GestureRecognizer;
class GraphicsContext;
class Layer;

// Bits of autoresizingMask, numbered as the platform numbers them.
enum ViewAutoresizing : unsigned {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1u << 0,
    ViewAutoresizingFlexibleWidth = 1u << 1,
    ViewAutoresizingFlexibleRightMargin = 1u << 2,
    ViewAutoresizingFlexibleTopMargin = 1u << 3,
    ViewAutoresizingFlexibleHeight = 1u << 4,
    ViewAutoresizingFlexibleBottomMargin = 1u << 5,
};

enum class ViewAnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// For beginAnimations/setAnimationTransitionForView.
enum class ViewAnimationTransition : int { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

// Options of animate() and transition(), as the platform numbers them.
enum ViewAnimationOptions : unsigned {
    ViewAnimationOptionNone = 0,
    ViewAnimationOptionLayoutSubviews = 1u << 0,
    ViewAnimationOptionAllowUserInteraction = 1u << 1,
    ViewAnimationOptionBeginFromCurrentState = 1u << 2,
    ViewAnimationOptionRepeat = 1u << 3,
    ViewAnimationOptionAutoreverse = 1u << 4,
    ViewAnimationOptionCurveEaseInOut = 0u << 16,
    ViewAnimationOptionCurveEaseIn = 1u << 16,
    ViewAnimationOptionCurveEaseOut = 2u << 16,
    ViewAnimationOptionCurveLinear = 3u << 16,
    ViewAnimationOptionTransitionNone = 0u << 20,
    ViewAnimationOptionTransitionFlipFromLeft = 1u << 20,
    ViewAnimationOptionTransitionFlipFromRight = 2u << 20,
    ViewAnimationOptionTransitionCurlUp = 3u << 20,
    ViewAnimationOptionTransitionCurlDown = 4u << 20,
    ViewAnimationOptionTransitionCrossDissolve = 5u << 20,
};

// One property change made inside an animation block, kept until the animation ends so the renderer can
// interpolate from `from` to `to` (the model already holds `to`). Times are on the loop's monotonic clock.
struct ViewPropertyAnimation {
    enum class Property { Bounds, Center, Transform, Alpha, BackgroundColor, Contents }; // Contents: transitions
    using Value = std::variant<Rect, Point, AffineTransform, double, Color>;
    Property property = Property::Alpha;
    Value from;
    Value to;
    double beginTime = 0; // start + delay
    double duration = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    ViewAnimationTransition transition = ViewAnimationTransition::None; // for transition records
    std::uint64_t animationId = 0;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    // A subclass may bring its own layer type (a GL layer).
    View(const Rect& frame, std::unique_ptr<Layer> layer);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The platform's class name ("UIView"); subclasses of the system answer their own.
    virtual std::string className() const { return "UIView"; }
    // Overridden by the window class: a tree whose root is a window is on screen.
    virtual bool isWindow() const { return false; }

    // --- Geometry ---
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    virtual void setCenter(const Point& center);
    const AffineTransform& transform() const { return transform_; }
    virtual void setTransform(const AffineTransform& transform);

    // Conversions between this view's bounds space and another view's; null means the root of the tree (the
    // window's space).
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;
    // Maps this view's bounds space into its superview's bounds space (bounds origin, transform, center).
    AffineTransform toSuperview() const;

    // --- State ---
    double alpha() const;
    virtual void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    virtual void setOpaque(bool opaque);
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color);
    // The same flag as the layer's masksToBounds.
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled);
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }

    // Owned by the view; lives as long as it.
    Layer* layer() const { return layer_.get(); }

    // --- Tree ---
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const;
    View* superviewPointer() const { return superview_; }
    // The root of the tree when it is a window, else null.
    std::shared_ptr<View> window() const;
    // The root of the tree (this view when it has no superview).
    View* rootView() const;

    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t i, std::size_t j);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const; // true for the view itself
    // This view or the first match depth first through the subviews in order.
    std::shared_ptr<View> viewWithTag(int tag);

    // Move hooks; the arguments are only valid during the call.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(View* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // --- Layout ---
    // Marks the view; layoutSubviews runs in a pass posted to the main run loop (after the current event).
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs a pending layout of this view now, then of its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size /*size*/) const { return bounds_.size; }
    virtual void sizeToFit();
    // Ends editing in this subtree: the first responder below resigns. Answers whether it did.
    virtual bool endEditing(bool force);

    // --- Drawing ---
    // The renderer's content hook, drawn after background and layer, before children, in bounds space.
    // Labels, images and buttons override it; the default calls drawRect for custom views.
    virtual void drawContent(GraphicsContext& ctx, const Rect& bounds) { drawRect(ctx, bounds); }
    virtual void drawRect(GraphicsContext& /*ctx*/, const Rect& /*rect*/) {}
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const Rect& /*rect*/) { setNeedsDisplay(); }
    // Texts this view shows (labels, buttons, fields), for tree dumps and expect-text.
    virtual std::vector<std::string> displayedTexts() const { return {}; }
    // Bumped on the root by every visual change anywhere in its tree; the renderer redraws when it moved.
    std::uint64_t changeCount() const;
    // Records a visual change (subclasses call it when their content changes).
    void noteVisualChange();

    // --- Hit testing and events ---
    // Deepest visible, interactive descendant containing p (in this view's bounds space), front to back.
    virtual std::shared_ptr<View> hitTest(Point p, const Event* event);
    virtual bool pointInside(Point p, const Event* event) const;
    // A recognizer attached to this view or an ancestor is about to begin over this view; false makes it fail
    // (controls keep single taps for themselves).
    virtual bool gestureRecognizerShouldBegin(const GestureRecognizer& /*recognizer*/) const { return true; }
    virtual bool preventsGestureRecognizerOfAncestor(const GestureRecognizer& /*recognizer*/) const { return false; }

    Responder* nextResponder() const override;
    // The controller whose view this is (set by the controller); it comes between the view and its superview
    // in the responder chain.
    void setOwningController(std::weak_ptr<Responder> controller) { controller_ = std::move(controller); }
    std::shared_ptr<Responder> owningController() const { return controller_.lock(); }

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // --- Animations ---
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    // Runs `animations` at once (final values set); changes made inside are recorded for the renderer, and
    // `completion` runs with true after delay + duration on the loop clock (duration 0: the next turn).
    static void animate(double duration, double delay, unsigned options, Animations animations,
                        Completion completion = nullptr);
    static void animate(double duration, Animations animations, Completion completion = nullptr);
    // A transition of `view`'s content (flip, curl, dissolve from the options); finishes the same way.
    static void transition(const std::shared_ptr<View>& view, double duration, unsigned options, Animations animations,
                           Completion completion = nullptr);
    // Replaces `from` by `to` in from's superview.
    static void transitionFromViewToView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to,
                                         double duration, unsigned options, Completion completion = nullptr);
    // The older block-less form: begin, set parameters, change properties, commit. Default duration 0.2 s.
    static void beginAnimations(const std::string& animationId = {});
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(ViewAnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationTransitionForView(ViewAnimationTransition transition, const std::shared_ptr<View>& view,
                                              bool cache);
    // Called as the platform's did-stop selector: (animation id, finished).
    static void setAnimationDidStop(std::function<void(const std::string& animationId, bool finished)> fn);
    static void setAnimationWillStart(std::function<void(const std::string& animationId)> fn);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Without animation inside fn even within an animation block.
    static void performWithoutAnimation(const std::function<void()>& fn);
    // Animations begun and not yet completed, over all views (hosts keep redrawing while it is not 0).
    static int runningAnimationCount();

    // Records still running on this view (the renderer interpolates them).
    const std::vector<ViewPropertyAnimation>& propertyAnimations() const { return propertyAnimations_; }

protected:
    // For subclasses that change what they show without a property of View.
    void setNeedsDisplayInternal() { noteVisualChange(); }

private:
    friend class ViewAnimationContext;
    static void runLayoutPass();
    void init(const Rect& frame);
    void applyFrame(const Rect& frame);
    void setBoundsSize(Size size);
    void boundsSizeChanged(Size oldSize);
    void resizeSubviews(Size oldSize);
    void removeSubviewInternal(View* view);
    void insertSubviewInternal(const std::shared_ptr<View>& view, std::size_t index);
    void notifyWindowChange(View* newWindow, bool before);
    void recordAnimation(ViewPropertyAnimation::Property property, ViewPropertyAnimation::Value from,
                         ViewPropertyAnimation::Value to);
    void dropAnimationRecords(std::uint64_t animationId);
    AffineTransform transformToRoot() const; // bounds space of this view -> root's bounds space

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    bool hidden_ = false;
    bool opaque_ = true;
    Color backgroundColor_;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool multipleTouchEnabled_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    int tag_ = 0;
    unsigned autoresizingMask_ = ViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = false;
    bool layoutQueued_ = false; // in the pending list of the posted layout pass

    std::unique_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr; // the superview clears it when it goes or lets this view go
    std::weak_ptr<Responder> controller_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<ViewPropertyAnimation> propertyAnimations_;
    std::uint64_t changeCount_ = 0; // meaningful on the root
};

} // namespace ui
