/*
 * Keeps a tree of views with their geometry, deferred layout, hit testing and records of animated
 * changes. The animatable setters share one path: ignore an equal value, pass the old and new
 * value to recordAnimation, store the new one, then call noteVisualChange. A property therefore
 * holds its final value at once, while ViewAnimationContext times the records at commit and
 * removes them when its finisher runs. Layout marks collect in a queue that a posted pass works
 * through from the top of the tree down. Parents own children through subviews_, while superview_
 * is a raw back pointer that must be cleared when the link ends. The queue and the animation state
 * are statics without locks, so all of this belongs on the main thread.
 */
#include "platform/uikit/View.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/VisualChanges.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Views waiting for the posted layout pass (main thread only).
struct LayoutQueue {
    // Weak, so a view that dies while it waits is skipped by the pass instead of being kept alive
    // for it. A view's layoutQueued_ flag keeps it from being entered twice.
    std::vector<std::weak_ptr<View>> views;
    bool passPosted = false;
};

LayoutQueue& layoutQueue() {
    static LayoutQueue queue;
    return queue;
}

// Clears passPosted when the posted pass ran or was dropped by a run loop reset.
struct PassToken {
    ~PassToken() { layoutQueue().passPosted = false; }
};

// A root has depth 0 and its grandchild depth 2; runLayoutPass sorts by this number.
int depthOf(const View* view) {
    int depth = 0;
    for (const View* v = view->superviewPointer(); v; v = v->superviewPointer()) {
        ++depth;
    }
    return depth;
}

// Solves |linear part| * (w, h) = size for the bounds size whose bounding box is `size`.
Size untransformedSize(const AffineTransform& t, Size size) {
    // With a quarter turn a and d are 0, b and c are 1, and det is -1. A 100 x 40 box then gives w
    // = (0 - 40) / -1 = 40 and h = (0 - 100) / -1 = 100, the sides swapped back.
    const double a = std::fabs(t.a), b = std::fabs(t.b), c = std::fabs(t.c), d = std::fabs(t.d);
    const double det = a * d - c * b;
    // At a 45 degree rotation all four factors are equal and det is 0: many bounds sizes share
    // that bounding box, so there is no single answer and the size is returned unchanged.
    if (std::fabs(det) < 1e-12) {
        return size;
    }
    // Bounding box: W = a w + c h, H = b w + d h.
    return {(d * size.width - c * size.height) / det, (a * size.height - b * size.width) / det};
}

} // namespace

// --- Animation contexts ---

// One animate() call or begin/commit pair while it is open, and its bookkeeping until it completes.
class ViewAnimationContext {
public:
    // The settings sit on the stack while the block is open. Commit moves them into the finisher,
    // which needs the id, the views and the callbacks later.
    struct Open {
        std::uint64_t id = 0;
        std::string name;
        double duration = 0.2;
        double delay = 0;
        ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
        double repeatCount = 0;
        std::function<void(const std::string&, bool)> didStop;
        std::function<void(const std::string&)> willStart;
        View::Completion completion;
        // Views that got a record in this block. Commit and the finisher look for records here and
        // nowhere else, so a view missing from the list would keep its records untimed and never
        // have them dropped.
        std::vector<std::weak_ptr<View>> views;
        ViewAnimationTransition transition = ViewAnimationTransition::None;
        std::weak_ptr<View> transitionView;
    };

    // The innermost block is at the back. The begin/commit style setters edit that entry, and
    // recordAnimation files changes under it.
    static std::vector<Open>& stack() {
        static std::vector<Open> s;
        return s;
    }
    // Counting starts at 1, so no block that has begun carries the 0 of a fresh Open.
    static std::uint64_t nextId() {
        static std::uint64_t id = 0;
        return ++id;
    }
    static bool& enabled() {
        static bool e = true;
        return e;
    }
    // A counter rather than a flag, so that nested performWithoutAnimation calls stay suppressed
    // until the outermost one returns.
    static int& suppressed() {
        static int s = 0;
        return s;
    }
    // Blocks that were committed and have not finished; a block that is still open does not count.
    static int& running() {
        static int r = 0;
        return r;
    }
    // Null means that changes apply without a record. Blocks can still be opened and committed in
    // that state, and their completions still run after the usual time. The pointer goes into the
    // stack's vector, so it must not be kept across a begin or commit.
    static Open* current() {
        if (stack().empty() || !enabled() || suppressed() > 0) {
            return nullptr;
        }
        return &stack().back();
    }

    // Needs a matching commit. Until then, later property changes are recorded under this block.
    static void begin(Open open) {
        open.id = nextId();
        stack().push_back(std::move(open));
    }

    // Completes the innermost context: stamps its records with the timing and schedules the completion.
    static void commit() {
        if (stack().empty()) {
            return;
        }
        // Taken off the stack before the callbacks run, so a change made inside willStart belongs
        // to the enclosing block, or to none, and not to the one being committed.
        Open open = std::move(stack().back());
        stack().pop_back();
        const double now = ns::clock().monotonic();
        // A transition has no property of its own to compare, so it becomes a Contents record
        // running from 0 to 1. It is added before the loop below so that it gets its timing there.
        if (auto view = open.transitionView.lock(); view && open.transition != ViewAnimationTransition::None) {
            ViewPropertyAnimation record;
            record.property = ViewPropertyAnimation::Property::Contents;
            record.from = 0.0;
            record.to = 1.0;
            record.transition = open.transition;
            record.animationId = open.id;
            view->propertyAnimations_.push_back(record);
            open.views.push_back(view);
        }
        // One `now` serves the whole block, so its changes start together however long the block
        // took to run. Records with another id, from blocks still in progress, keep their own
        // timing.
        for (auto& weak : open.views) {
            if (auto view = weak.lock()) {
                for (auto& record : view->propertyAnimations_) {
                    if (record.animationId == open.id) {
                        record.beginTime = now + open.delay;
                        record.duration = open.duration;
                        record.curve = open.curve;
                    }
                }
                view->noteVisualChange();
            }
        }
        if (open.willStart) {
            open.willStart(open.name);
        }
        ++running();
        // The finisher runs once: when the delayed call fires, or when a run loop reset drops it unfired.
        struct Finisher {
            Open open;
            bool fired = false;
            void finish(bool call) {
                if (fired) {
                    return;
                }
                // Set before anything else runs: the destructor calls finish(false) even after a
                // normal finish, and without the flag the running count would drop twice.
                fired = true;
                --running();
                // The records go before the callbacks run, so didStop and completion see views
                // without this block's records and a running count that no longer includes it.
                for (auto& weak : open.views) {
                    if (auto view = weak.lock()) {
                        view->dropAnimationRecords(open.id);
                    }
                }
                // A dropped call cleans up the count and the records but reports nothing to
                // didStop or completion.
                if (!call) {
                    return;
                }
                if (open.didStop) {
                    open.didStop(open.name, true);
                }
                if (open.completion) {
                    open.completion(true);
                }
            }
            ~Finisher() { finish(false); }
        };
        // Copies of the closure share one finisher, so its destructor runs when the last copy goes
        // and not at every copy.
        auto finisher = std::make_shared<Finisher>();
        finisher->open = std::move(open);
        // A delay of 0.5 and a duration of 0.2 repeated 3 times give 0.5 + 0.6 = 1.1 seconds. The
        // default repeat count of 0 counts as one run.
        const double total = finisher->open.delay + finisher->open.duration * std::max(1.0, finisher->open.repeatCount);
        auto fire = [finisher] { finisher->finish(true); };
        // Even with nothing to wait for, the completion is posted and not called from here, so the
        // code that commits a block returns before its completion runs.
        if (total <= 0 || !std::isfinite(total)) {
            ns::RunLoop::main().post(std::move(fire));
        } else {
            ns::RunLoop::main().performAfter(total, std::move(fire), ns::RunLoopMode::Common);
        }
    }
};

// Takes the whole queue in one move, then lays out the views that are still alive, those nearest
// the root first.
void View::runLayoutPass() {
    auto pending = std::move(layoutQueue().views);
    layoutQueue().views.clear();
    std::vector<std::pair<int, std::shared_ptr<View>>> alive;
    for (auto& weak : pending) {
        if (auto view = weak.lock()) {
            // The view has left the queue, so the flag must go too, or setNeedsLayout would take
            // it for queued and not enter it again.
            view->layoutQueued_ = false;
            // std::move is just a cast here; the pointer is taken inside emplace_back, after
            // depthOf has used the view.
            alive.emplace_back(depthOf(view.get()), std::move(view));
        }
    }
    // A parent's layout usually sets its children's frames, so it has to come before theirs.
    // layoutIfNeeded also descends, so a queued child below a queued parent is normally done by
    // the time its own turn comes. Views of equal depth keep the order in which they were queued.
    std::stable_sort(alive.begin(), alive.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, view] : alive) {
        view->layoutIfNeeded();
    }
}

// --- Construction ---

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : layer_(std::make_unique<Layer>()) {
    init(frame);
}

// A null layer is replaced by a plain one, because alpha and clipping are stored in the layer and
// read without a check.
View::View(const Rect& frame, std::unique_ptr<Layer> layer)
    : layer_(layer ? std::move(layer) : std::make_unique<Layer>()) {
    init(frame);
}

// Writes the fields directly: no animation record, change note or layout mark for a view that is
// still being built. A frame of (10, 20, 100, 40) gives the center (60, 40) and the bounds (0, 0,
// 100, 40).
void View::init(const Rect& frame) {
    layer_->view_ = this;
    const Rect f = frame.standardized();
    center_ = f.center();
    bounds_ = Rect(0, 0, f.size.width, f.size.height);
}

// Children and recognizers may live on through other owners, so their way back to this view is cut
// here; otherwise superview_ would point at freed memory.
View::~View() {
    for (auto& child : subviews_) {
        child->superview_ = nullptr;
    }
    for (auto& recognizer : recognizers_) {
        recognizer->detachFromView();
    }
    // Members are destroyed after this body, so the layer outlasts it and must not lead back to a
    // view that is half gone.
    if (layer_) {
        layer_->view_ = nullptr;
    }
}

// --- Geometry ---

Rect View::frame() const {
    // The frame is not stored but derived from center, bounds size and transform; the bounds
    // origin has no part in it. With bounds of 100 x 40, the center (60, 40) and a scale of 2, the
    // box (-50, -20, 100, 40) becomes (-100, -40, 200, 80) and the frame (-40, 0, 200, 80).
    const Size s = bounds_.size;
    if (transform_.isIdentity()) {
        return Rect(center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height);
    }
    return transform_.apply(Rect(-s.width / 2, -s.height / 2, s.width, s.height)).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
    applyFrame(frame);
}

// The inverse of frame(): finds the center and bounds size that would produce this rectangle under
// the current transform. The transform itself and the bounds origin stay as they are.
void View::applyFrame(const Rect& frame) {
    const Rect f = frame.standardized();
    Size size = f.size;
    Point c = f.center();
    if (!transform_.isIdentity()) {
        size = untransformedSize(transform_, size);
        // frame() adds the transform's translation on top of the center, so it is taken off here.
        // With tx = 10, a frame centered on x = 60 needs center_.x = 50.
        c.x -= transform_.tx;
        c.y -= transform_.ty;
    }
    if (!(c == center_)) {
        recordAnimation(ViewPropertyAnimation::Property::Center, center_, c);
        center_ = c;
        noteVisualChange();
    }
    setBoundsSize(size);
}

void View::setBoundsSize(Size size) {
    if (size == bounds_.size) {
        return;
    }
    const Rect old = bounds_;
    const Rect next(bounds_.origin, size);
    recordAnimation(ViewPropertyAnimation::Property::Bounds, old, next);
    // Has to be stored before boundsSizeChanged, because resizeSubviews reads the new size from
    // bounds_ and gets just the old one as an argument.
    bounds_ = next;
    noteVisualChange();
    boundsSizeChanged(old.size);
}

// A change of origin alone scrolls the content: children keep their frames and the superview is
// not marked. A change of size goes on to boundsSizeChanged.
void View::setBounds(const Rect& bounds) {
    const Rect b = bounds.standardized();
    if (b == bounds_) {
        return;
    }
    const Rect old = bounds_;
    recordAnimation(ViewPropertyAnimation::Property::Bounds, old, b);
    bounds_ = b;
    noteVisualChange();
    if (!(old.size == b.size)) {
        boundsSizeChanged(old.size);
    } else {
        // A moved content offset lays the content out again (lists fill in rows).
        setNeedsLayout();
    }
}

// Autoresizing goes first and layoutSubviews comes later in the pass, so a view's own layout has
// the last word over the masks. The superview is marked as well, since its arrangement may depend
// on this size.
void View::boundsSizeChanged(Size oldSize) {
    if (autoresizesSubviews_) {
        resizeSubviews(oldSize);
    }
    setNeedsLayout();
    if (superview_) {
        superview_->setNeedsLayout();
    }
}

// Moves the view without marking any layout, since the size its children see is the same. The
// record is made before the store, while center_ still holds the start value.
void View::setCenter(const Point& center) {
    if (center == center_) {
        return;
    }
    recordAnimation(ViewPropertyAnimation::Property::Center, center_, center);
    center_ = center;
    noteVisualChange();
}

// Center and bounds stay as they are, so frame() gives a different box from now on, though nothing
// is laid out again.
void View::setTransform(const AffineTransform& transform) {
    if (transform == transform_) {
        return;
    }
    recordAnimation(ViewPropertyAnimation::Property::Transform, transform_, transform);
    transform_ = transform;
    noteVisualChange();
}

namespace {

// Shares `delta` among the flexible parts in proportion to their sizes (equally when they are all zero).
void shareDelta(double delta, bool flexLead, bool flexSize, bool flexTrail, double& lead, double& size, double& trail) {
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0) {
        return;
    }
    const double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    // With a delta of 30, a flexible lead of 10 and a flexible size of 20, the lead gains 10 and
    // the size 20. If the flexible parts add up to 0, each gains 15.
    auto share = [&](double part) { return total != 0 ? delta * part / total : delta / count; };
    const double dLead = flexLead ? share(lead) : 0;
    const double dSize = flexSize ? share(size) : 0;
    const double dTrail = flexTrail ? share(trail) : 0;
    lead += dLead;
    size += dSize;
    trail += dTrail;
}

} // namespace

void View::resizeSubviews(Size oldSize) {
    const Size newSize = bounds_.size;
    // A copy, so the loop does not depend on subviews_ staying the same while the children's
    // setFrame runs.
    const auto children = subviews_;
    for (auto& child : children) {
        const unsigned mask = child->autoresizingMask_;
        if (mask == ViewAutoresizingNone) {
            continue;
        }
        Rect f = child->frame();
        // The trailing margins are not part of the new frame but must take their share. In a
        // parent that grows from 200 to 300, a child at x = 20 with width 100 has 80 on its right.
        // If both margins are flexible they gain 20 and 80, and the child moves to x = 40.
        double left = f.origin.x, width = f.size.width, right = oldSize.width - f.maxX();
        double top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.maxY();
        shareDelta(newSize.width - oldSize.width, mask & ViewAutoresizingFlexibleLeftMargin,
                   mask & ViewAutoresizingFlexibleWidth, mask & ViewAutoresizingFlexibleRightMargin, left, width,
                   right);
        shareDelta(newSize.height - oldSize.height, mask & ViewAutoresizingFlexibleTopMargin,
                   mask & ViewAutoresizingFlexibleHeight, mask & ViewAutoresizingFlexibleBottomMargin, top, height,
                   bottom);
        const Rect next(left, top, width, height);
        if (!(next == f)) {
            child->setFrame(next);
        }
    }
}

// Maps the middle of the bounds onto center_, with the transform applied around that middle. With
// bounds (0, 50, 100, 100) and the center (50, 50), the point (0, 50) lands on (0, 0), which is
// how a bounds origin scrolls the content.
AffineTransform View::toSuperview() const {
    const double bcx = bounds_.origin.x + bounds_.size.width / 2;
    const double bcy = bounds_.origin.y + bounds_.size.height / 2;
    return AffineTransform::translation(-bcx, -bcy)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

// Stops before the root, whose own center and transform are left out, so the result is in the
// root's bounds coordinates.
AffineTransform View::transformToRoot() const {
    AffineTransform t;
    for (const View* v = this; v->superview_; v = v->superview_) {
        t = t.concat(v->toSuperview());
    }
    return t;
}

// A direct parent or child takes one step; other pairs go up to the root and down again, which
// assumes that both hang under the same root. A null view means the root's coordinates.
Point View::convertPointToView(Point p, const View* view) const {
    if (view == this) {
        return p;
    }
    if (view && view->superview_ == this) {
        return view->toSuperview().inverted().apply(p);
    }
    if (view && superview_ == view) {
        return toSuperview().apply(p);
    }
    const Point inRoot = transformToRoot().apply(p);
    return view ? view->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFromView(Point p, const View* view) const {
    if (view) {
        return view->convertPointToView(p, this);
    }
    return transformToRoot().inverted().apply(p);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    if (view == this) {
        return r;
    }
    AffineTransform t = transformToRoot();
    if (view) {
        // Both legs are joined before the rectangle is touched, so its bounding box is taken once.
        // Taking a box at the root and another on the way down would enlarge it under rotation.
        t = t.concat(view->transformToRoot().inverted());
    }
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    if (view) {
        return view->convertRectToView(r, this);
    }
    return transformToRoot().inverted().apply(r);
}

// --- State ---

double View::alpha() const {
    return layer_->opacity_;
}

void View::setAlpha(double alpha) {
    if (alpha == layer_->opacity_) {
        return;
    }
    recordAnimation(ViewPropertyAnimation::Property::Alpha, layer_->opacity_, alpha);
    layer_->opacity_ = alpha;
    noteVisualChange();
}

// No record is made, so the switch takes effect at once even inside an animation block.
void View::setHidden(bool hidden) {
    if (hidden == hidden_) {
        return;
    }
    hidden_ = hidden;
    noteVisualChange();
}

void View::setOpaque(bool opaque) {
    if (opaque == opaque_) {
        return;
    }
    opaque_ = opaque;
    noteVisualChange();
}

void View::setBackgroundColor(const Color& color) {
    if (color == backgroundColor_) {
        return;
    }
    recordAnimation(ViewPropertyAnimation::Property::BackgroundColor, backgroundColor_, color);
    backgroundColor_ = color;
    noteVisualChange();
}

bool View::clipsToBounds() const {
    return layer_->masksToBounds();
}

void View::setClipsToBounds(bool clips) {
    layer_->setMasksToBounds(clips);
}

void View::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
}

void View::setContentMode(ContentMode mode) {
    if (mode == contentMode_) {
        return;
    }
    contentMode_ = mode;
    noteVisualChange();
}

// --- Tree ---

std::shared_ptr<View> View::superview() const {
    // Goes through weak_from_this because superview_ is raw; the result is null if no shared_ptr
    // owns the parent.
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

View* View::rootView() const {
    const View* v = this;
    while (v->superview_) {
        v = v->superview_;
    }
    return const_cast<View*>(v);
}

std::shared_ptr<View> View::window() const {
    View* root = rootView();
    return root->isWindow() ? root->weak_from_this().lock() : nullptr;
}

// A view counts as its own descendant. insertSubviewInternal uses this to refuse cycles, and
// removeFromSuperview to find a first responder in the subtree, the removed view included.
bool View::isDescendantOfView(const View* view) const {
    if (!view) {
        return false;
    }
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

// Tells a view before its children. The list is copied because the hooks may change the tree.
void View::notifyWindowChange(View* newWindow, bool before) {
    if (before) {
        willMoveToWindow(newWindow);
    } else {
        didMoveToWindow();
    }
    const auto children = subviews_;
    for (auto& child : children) {
        child->notifyWindowChange(newWindow, before);
    }
}

void View::insertSubviewInternal(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) {
        return; // a view cannot contain itself or an ancestor
    }
    const std::shared_ptr<View> keep = view;
    View* oldSuper = view->superview_;
    if (oldSuper == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const std::size_t from = std::size_t(it - subviews_.begin());
        subviews_.erase(it);
        // The index was counted with the view still in the list. Moving A to index 2 in A, B, C
        // removes it from 0, so the index becomes 1 and the result is B, A, C, with A still just
        // before C. This path runs no move hooks and marks no layout.
        if (index > from) {
            --index;
        }
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), keep);
        noteVisualChange();
        return;
    }
    View* oldRoot = view->rootView();
    View* oldWindow = oldRoot->isWindow() ? oldRoot : nullptr;
    View* newRoot = rootView();
    View* newWindow = newRoot->isWindow() ? newRoot : nullptr;
    // Moving between parents in the same window runs the superview hooks but not the window hooks.
    const bool windowChanges = oldWindow != newWindow;

    view->willMoveToSuperview(this);
    if (windowChanges) {
        view->notifyWindowChange(newWindow, true);
    }
    // Unlinks by hand instead of calling removeFromSuperview, which would make a first responder
    // in the subtree resign and announce a move to no superview and no window in between.
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        oldSuper->noteVisualChange();
        auto& siblings = oldSuper->subviews_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
        oldSuper->setNeedsLayout();
    }
    view->superview_ = this;
    // The index is clamped here, so one past the end appends; the hooks above may also have
    // shortened the list since it was computed.
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), keep);
    noteVisualChange();
    view->noteVisualChange(); // new where it lands, even at the address of a view that went
    view->didMoveToSuperview();
    if (windowChanges) {
        view->notifyWindowChange(newWindow, false);
    }
    didAddSubview(view.get());
    // Also catches up on a mark made during construction, when setNeedsLayout could not queue the
    // view.
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubviewInternal(view, subviews_.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) {
    insertSubviewInternal(view, index);
}

// A sibling that is not a child here puts the view in front of all the others;
// insertSubviewBelowSubview does the same. For B above A in A, C the index is 1, giving A, B, C.
void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    insertSubviewInternal(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    insertSubviewInternal(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()));
}

// The end of subviews_ is the front, the order hitTest relies on. Reordering notes a visual change
// but marks no layout.
void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end() || it + 1 == subviews_.end()) {
        return;
    }
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(std::move(keep));
    noteVisualChange();
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end() || it == subviews_.begin()) {
        return;
    }
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), std::move(keep));
    noteVisualChange();
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t i, std::size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size() || i == j) {
        return;
    }
    std::swap(subviews_[i], subviews_[j]);
    noteVisualChange();
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) {
        return;
    }
    // The parent's list may hold the last reference to this view, which still has hooks to run
    // after it leaves the list.
    const auto keep = weak_from_this().lock();
    View* oldRoot = rootView();
    // Read before unlinking, since afterwards rootView() would be this view itself.
    const bool hadWindow = oldRoot->isWindow();

    // A first responder leaving the tree gives up its status.
    if (auto* first = dynamic_cast<View*>(Responder::currentFirstResponder());
        first && first->isDescendantOfView(this)) {
        first->resignFirstResponder();
    }
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (hadWindow) {
        notifyWindowChange(nullptr, true);
    }
    // Noted on the parent, so the count goes up in the tree that loses the view.
    parent->noteVisualChange();
    auto& siblings = parent->subviews_;
    // Searched after the hooks have run, because they may have changed the list; the position may
    // differ or the view may be gone already.
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == this; });
    std::shared_ptr<View> held;
    if (it != siblings.end()) {
        held = std::move(*it); // released after the hooks below, never inside them
        siblings.erase(it);
    }
    superview_ = nullptr;
    didMoveToSuperview();
    if (hadWindow) {
        notifyWindowChange(nullptr, false);
    }
    parent->setNeedsLayout();
}

// Looks at the view itself first, then at each child's whole subtree from back to front; the first
// match wins when tags repeat.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) {
        return weak_from_this().lock();
    }
    for (auto& child : subviews_) {
        if (auto found = child->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// --- Layout ---

void View::setNeedsLayout() {
    // Set even if the view cannot be queued yet, so that a layoutIfNeeded from above still finds
    // the mark.
    needsLayout_ = true;
    auto& queue = layoutQueue();
    if (!layoutQueued_) {
        std::weak_ptr<View> self = weak_from_this();
        if (self.expired()) {
            return; // still being constructed: queued when it joins a tree or is marked again
        }
        layoutQueued_ = true;
        queue.views.push_back(std::move(self));
    }
    // Checked for a view that is already queued too: after a run loop reset drops the pass, the
    // next mark on any queued view posts a new one, and the views still waiting are served by it.
    if (!queue.passPosted) {
        queue.passPosted = true;
        auto token = std::make_shared<PassToken>();
        ns::RunLoop::main().post([token] { View::runLayoutPass(); });
    }
}

void View::layoutIfNeeded() {
    // layoutSubviews may take this view out of its parent and so release the last reference to it.
    const auto keep = weak_from_this().lock();
    if (needsLayout_) {
        // Cleared before the call, so a mark made inside layoutSubviews is not wiped out.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copied after layoutSubviews, so children added there are included. Children are visited even
    // when this view needed nothing.
    const auto children = subviews_;
    for (auto& child : children) {
        child->layoutIfNeeded();
    }
}

// Keeps the frame's origin, not the center: a frame of (10, 10, 50, 20) that needs a width of 80
// becomes (10, 10, 80, 20), and its center moves from x = 35 to x = 50.
void View::sizeToFit() {
    const Size size = sizeThatFits(bounds_.size);
    Rect f = frame();
    f.size = size;
    setFrame(f);
}

// False also when no view in this subtree is first responder. With force, a refusal to resign is
// overridden.
bool View::endEditing(bool force) {
    auto* first = dynamic_cast<View*>(Responder::currentFirstResponder());
    if (!first || !first->isDescendantOfView(this)) {
        return false;
    }
    if (first->resignFirstResponder()) {
        return true;
    }
    if (force) {
        Responder::clearFirstResponder();
        return true;
    }
    return false;
}

// --- Drawing ---

void View::setNeedsDisplay() {
    noteVisualChange();
}

// The count lives in the root, so it covers changes anywhere in the tree. A subtree that is
// detached counts in its own root from then on, and values from different roots cannot be
// compared.
std::uint64_t View::changeCount() const {
    return rootView()->changeCount_;
}

namespace {
VisualChangeObserver visualChangeObserver = nullptr;
} // namespace

// Holds a single observer: a new one replaces the old, and null turns the calls off.
void setVisualChangeObserver(VisualChangeObserver observer) {
    visualChangeObserver = observer;
}

void View::noteVisualChange() {
    ++rootView()->changeCount_;
    if (visualChangeObserver) {
        visualChangeObserver(this);
    }
}

// --- Hit testing and events ---

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    // The point is in this view's own coordinates. A failed test rules out the whole subtree, so a
    // child that sticks out past its parent's bounds is not hit there, even if it is drawn.
    if (hidden_ || !userInteractionEnabled_ || alpha() < 0.01 || !pointInside(p, event)) {
        return nullptr;
    }
    const auto children = subviews_;
    // From the last child to the first, so that the frontmost of overlapping views wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Point inChild = (*it)->toSuperview().inverted().apply(p);
        if (auto hit = (*it)->hitTest(inChild, event)) {
            return hit;
        }
    }
    return weak_from_this().lock();
}

bool View::pointInside(Point p, const Event*) const {
    return bounds_.contains(p);
}

// A controller comes between its view and the superview in the responder chain.
Responder* View::nextResponder() const {
    if (auto controller = controller_.lock()) {
        return controller.get();
    }
    return superview_;
}

// A recognizer belongs to one view at a time, so it leaves its old view first. Adding it twice
// leaves a single entry.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) {
        return;
    }
    if (auto old = recognizer->view(); old && old.get() != this) {
        old->removeGestureRecognizer(recognizer.get());
    }
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->attachToView(weak_from_this().lock());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it =
        std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) {
        return;
    }
    // The list may hold the last reference, and the recognizer is still needed for detachFromView.
    auto keep = *it;
    recognizers_.erase(it);
    keep->detachFromView();
}

// --- Animations ---

void View::recordAnimation(ViewPropertyAnimation::Property property, ViewPropertyAnimation::Value from,
                           ViewPropertyAnimation::Value to) {
    auto* open = ViewAnimationContext::current();
    if (!open) {
        return;
    }
    // Alpha going from 1 to 0.5 and then to 0 in one block leaves a single record from 1 to 0.
    for (auto& record : propertyAnimations_) {
        if (record.property == property && record.animationId == open->id) {
            record.to = std::move(to); // changed twice in one block: keep the first start value
            return;
        }
    }
    // A newer block takes the property over from an older one. The older block's completion still
    // runs at its own time, since its finisher does not depend on the record.
    std::erase_if(propertyAnimations_, [&](const auto& r) { return r.property == property; });
    ViewPropertyAnimation record;
    record.property = property;
    record.from = std::move(from);
    record.to = std::move(to);
    record.animationId = open->id;
    // Provisional: commit replaces it with the common start time plus the delay.
    record.beginTime = ns::clock().monotonic();
    propertyAnimations_.push_back(std::move(record));
    auto self = weak_from_this();
    // Compares ownership in both directions, which finds the same view without locking the weak
    // pointers; two hits mean it is already listed.
    if (std::none_of(open->views.begin(), open->views.end(),
                     [&](const auto& w) { return !w.owner_before(self) && !self.owner_before(w); })) {
        open->views.push_back(self);
    }
}

void View::dropAnimationRecords(std::uint64_t animationId) {
    const auto before = propertyAnimations_.size();
    std::erase_if(propertyAnimations_, [&](const auto& r) { return r.animationId == animationId; });
    // Records that a later block has taken over are gone by now, so a visual change is noted just
    // when something was really removed.
    if (propertyAnimations_.size() != before) {
        noteVisualChange();
    }
}

namespace {

// Bits 16 to 19 hold the number of the curve: 0x20000 gives 2.
ViewAnimationCurve curveFromOptions(unsigned options) {
    return ViewAnimationCurve(int((options >> 16) & 0xF));
}

ViewAnimationTransition transitionFromOptions(unsigned options) {
    // Bits 20 to 23 hold the transition: 0x300000 gives 3, CurlUp.
    switch ((options >> 20) & 0xF) {
    case 1:
        return ViewAnimationTransition::FlipFromLeft;
    case 2:
        return ViewAnimationTransition::FlipFromRight;
    case 3:
        return ViewAnimationTransition::CurlUp;
    case 4:
        return ViewAnimationTransition::CurlDown;
    default:
        return ViewAnimationTransition::None;
    }
}

} // namespace

void View::animate(double duration, double delay, unsigned options, Animations animations, Completion completion) {
    ViewAnimationContext::Open open;
    open.duration = std::max(0.0, duration);
    open.delay = std::max(0.0, delay);
    open.curve = curveFromOptions(options);
    open.completion = std::move(completion);
    ViewAnimationContext::begin(std::move(open));
    // Runs before animate returns. Without a function the block is empty, but its completion still
    // comes after the delay and duration.
    if (animations) {
        animations();
    }
    ViewAnimationContext::commit();
}

void View::animate(double duration, Animations animations, Completion completion) {
    animate(duration, 0, ViewAnimationOptionNone, std::move(animations), std::move(completion));
}

void View::transition(const std::shared_ptr<View>& view, double duration, unsigned options, Animations animations,
                      Completion completion) {
    ViewAnimationContext::Open open;
    open.duration = std::max(0.0, duration);
    open.curve = curveFromOptions(options);
    open.completion = std::move(completion);
    open.transition = transitionFromOptions(options);
    // 0x500000 holds 5, which transitionFromOptions does not know, so it becomes a flip. With the
    // bits at 0 it stays None and commit adds no Contents record.
    if (open.transition == ViewAnimationTransition::None && ((options >> 20) & 0xF) != 0) {
        open.transition = ViewAnimationTransition::FlipFromLeft; // dissolves and the rest: some transition
    }
    open.transitionView = view;
    ViewAnimationContext::begin(std::move(open));
    if (animations) {
        animations();
    }
    ViewAnimationContext::commit();
}

void View::transitionFromViewToView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                                    unsigned options, Completion completion) {
    // Looked up before `from` is removed. If it has no superview, the transition falls on `to`,
    // which is then not inserted anywhere.
    std::shared_ptr<View> container = from ? from->superview() : nullptr;
    transition(
        container ? container : to, duration, options,
        [&] {
            // Inserted before `from` is removed, so that its position can still be found.
            // Capturing by reference works because transition calls the function before it
            // returns.
            if (container && to) {
                container->insertSubviewAboveSubview(to, from.get());
            }
            if (from) {
                from->removeFromSuperview();
            }
        },
        std::move(completion));
}

// Opens a block with the defaults of Open, such as 0.2 seconds. The setters below adjust the
// innermost open block and are ignored if there is none, so they belong between this call and
// commitAnimations.
void View::beginAnimations(const std::string& animationId) {
    ViewAnimationContext::Open open;
    open.name = animationId;
    ViewAnimationContext::begin(std::move(open));
}

void View::setAnimationDuration(double duration) {
    // Written through stack() and not current(), so the settings are kept even while animations
    // are disabled or suppressed.
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().duration = std::max(0.0, duration);
    }
}

void View::setAnimationDelay(double delay) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().delay = std::max(0.0, delay);
    }
}

void View::setAnimationCurve(ViewAnimationCurve curve) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().curve = curve;
    }
}

void View::setAnimationRepeatCount(double count) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().repeatCount = count;
    }
}

void View::setAnimationBeginsFromCurrentState(bool) {}

void View::setAnimationTransitionForView(ViewAnimationTransition transition, const std::shared_ptr<View>& view, bool) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().transition = transition;
        ViewAnimationContext::stack().back().transitionView = view;
    }
}

void View::setAnimationDidStop(std::function<void(const std::string&, bool)> fn) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().didStop = std::move(fn);
    }
}

void View::setAnimationWillStart(std::function<void(const std::string&)> fn) {
    if (!ViewAnimationContext::stack().empty()) {
        ViewAnimationContext::stack().back().willStart = std::move(fn);
    }
}

void View::commitAnimations() {
    ViewAnimationContext::commit();
}

// Affects recording from now on; animations already committed run to their end.
void View::setAnimationsEnabled(bool enabled) {
    ViewAnimationContext::enabled() = enabled;
}

bool View::areAnimationsEnabled() {
    return ViewAnimationContext::enabled();
}

void View::performWithoutAnimation(const std::function<void()>& fn) {
    ++ViewAnimationContext::suppressed();
    if (fn) {
        fn();
    }
    --ViewAnimationContext::suppressed();
}

int View::runningAnimationCount() {
    return ViewAnimationContext::running();
}

} // namespace ui
