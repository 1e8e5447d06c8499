/*
 * Holds a view's drawing attributes and the list of animation records keyed by name, and times
 * when each finite record ends. Attribute setters store the value and report through changed(),
 * which reaches the owning view once there is one. addAnimation stamps a record and schedules
 * finish() on the main run loop, while removal and replacement drop the record at once and post
 * its stop. Timer, removal and replacement all work on animations_, so whichever drops a record
 * first decides the finished flag its delegate hears.
 */
#include "platform/uikit/Layer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/View.h"

#include <algorithm>

namespace ui {

Layer::Layer() = default;

Layer::~Layer() {
    // A layer lives inside its view, not in a shared_ptr of its own: the delayed finishes it asked for are
    // cancelled by owner, so none arrives once it is gone.
    ns::RunLoop::main().cancelPerforms(this);
}

void Layer::changed() {
    if (view_) {
        view_->noteVisualChange();
    }
}

// Stores and reports even when the value is unchanged; the other attribute setters follow the same
// pattern.
void Layer::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    changed();
}

void Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    changed();
}

void Layer::setBorderWidth(double width) {
    borderWidth_ = width;
    changed();
}

void Layer::setBorderColor(const Color& color) {
    borderColor_ = color;
    changed();
}

void Layer::setShadowColor(const Color& color) {
    shadowColor_ = color;
    changed();
}

void Layer::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    changed();
}

void Layer::setShadowRadius(double radius) {
    shadowRadius_ = radius;
    changed();
}

void Layer::setShadowOpacity(double opacity) {
    shadowOpacity_ = opacity;
    changed();
}

void Layer::setOpacity(double opacity) {
    // With a view attached, opacity_ is not written here; setAlpha takes over the whole change.
    if (view_) {
        view_->setAlpha(opacity); // one value, and subclasses of the view hear it
        return;
    }
    opacity_ = opacity;
}

namespace {

// Did-stop calls go through the loop so a delegate never runs inside addAnimation/removeAnimation.
void postStop(const std::shared_ptr<Animation>& animation, bool finished,
              void (*notify)(const std::shared_ptr<Animation>&, bool)) {
    // The closure holds the animation strongly, so a record just erased from animations_ stays
    // alive until its stop has been delivered.
    ns::RunLoop::main().post([animation, finished, notify] { notify(animation, finished); });
}

} // namespace

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) {
        return;
    }
    auto notify = [](const std::shared_ptr<Animation>& a, bool finished) { a->notifyStop(finished); };
    for (auto it = animations_.begin(); it != animations_.end(); ++it) {
        // An empty key matches nothing here, so animations added without a key pile up side by
        // side instead of replacing one another.
        if (!key.empty() && it->first == key) {
            auto old = it->second;
            animations_.erase(it);
            // Adding the same object again under its key only restarts it, so no stop is posted
            // for it.
            if (old != animation) {
                postStop(old, false, notify);
            }
            // The erase invalidated the iterator, so the loop has to end here.
            break;
        }
    }
    animation->startTime_ = ns::clock().monotonic() + animation->beginOffset();
    animations_.emplace_back(key, animation);
    if (auto delegate = animation->delegate()) {
        // Held weakly, so a pending start call does not keep the delegate alive and is dropped if
        // the delegate is gone by then.
        std::weak_ptr<AnimationDelegate> weakDelegate = delegate;
        ns::RunLoop::main().post([weakDelegate, animation] {
            if (auto d = weakDelegate.lock()) {
                d->animationDidStart(animation.get());
            }
        });
    }
    const double active = animation->activeDuration();
    // An animation that repeats forever has an infinite active duration and gets no finish timer;
    // it stays until removed or replaced.
    if (std::isfinite(active)) {
        static std::uint64_t additions = 0;
        // The number tells apart repeated additions of one object. If it is added as 1 and again
        // as 2 before the first timer fires, timer 1 finds addition_ at 2 and does nothing, and
        // only timer 2 finishes it.
        const std::uint64_t addition = ++additions;
        animation->addition_ = addition;
        std::weak_ptr<Animation> weakAnimation = animation;
        // A begin offset of 1 and an active duration of 0.5 finish 1.5 seconds from now. The weak
        // capture keeps the timer from prolonging the animation's life.
        ns::RunLoop::main().performAfter(
            animation->beginOffset() + active, ns::PerformKey{this, "finishAnimation", std::to_string(addition)},
            [this, weakAnimation, addition] {
                auto a = weakAnimation.lock();
                if (a && a->addition_ == addition) {
                    finish(a);
                }
            },
            ns::RunLoopMode::Common);
    }
    changed();
}

void Layer::finish(const std::shared_ptr<Animation>& animation) {
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const auto& entry) { return entry.second == animation; });
    if (it == animations_.end()) {
        return; // removed or replaced meanwhile: it was told then
    }
    // A record that is not removed on completion stays in the list and remains visible to
    // animations(), although its delegate is still told it finished.
    if (animation->isRemovedOnCompletion()) {
        animations_.erase(it);
        changed();
    }
    // Called directly because this already runs from the loop, and last because the delegate may
    // change animations_, which would invalidate the iterator.
    animation->notifyStop(true);
}

void Layer::removeAnimation(const std::string& key) {
    auto it =
        std::find_if(animations_.begin(), animations_.end(), [&](const auto& entry) { return entry.first == key; });
    if (it == animations_.end()) {
        return;
    }
    auto old = it->second;
    animations_.erase(it);
    postStop(old, false, [](const std::shared_ptr<Animation>& a, bool finished) { a->notifyStop(finished); });
    changed();
}

void Layer::removeAllAnimations() {
    // Taking the list first leaves the layer empty before any stop is posted; the clear() is
    // needed because a moved-from vector has unspecified contents.
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [key, animation] : all) {
        postStop(animation, false, [](const std::shared_ptr<Animation>& a, bool finished) { a->notifyStop(finished); });
    }
    if (!all.empty()) {
        changed();
    }
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (const auto& [k, animation] : animations_) {
        if (k == key) {
            return animation;
        }
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, animation] : animations_) {
        keys.push_back(k);
    }
    return keys;
}

} // namespace ui
