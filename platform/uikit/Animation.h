#pragma once

// Layer animation records: basic, keyframe and group animations added to a ui::Layer under a key. The model
// values of the layer never change because of them; the renderer may interpolate what it shows. The delegate
// hears animationDidStop(finished): true once the active duration has passed on the loop clock, false when the
// animation is removed or replaced first.
// Thread: main thread only; delegate calls on the main run loop.

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/BezierPath.h"
#include "platform/uikit/Geometry.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class Animation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation* /*animation*/) {}
    virtual void animationDidStop(Animation* /*animation*/, bool /*finished*/) {}
};

// Timing functions by name, as the platform has them.
enum class TimingFunction : int { Default = 0, Linear = 1, EaseIn = 2, EaseOut = 3, EaseInEaseOut = 4 };

// Repeat count meaning "forever".
inline constexpr double kRepeatForever = HUGE_VALF;

class Animation {
public:
    using Value = std::variant<double, Point, Size, Rect, AffineTransform>;

    virtual ~Animation() = default;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Relative to the time the animation is added (the platform's beginTime + current time).
    double beginOffset() const { return beginOffset_; }
    void setBeginOffset(double seconds) { beginOffset_ = seconds; }
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    TimingFunction timingFunction() const { return timingFunction_; }
    void setTimingFunction(TimingFunction function) { timingFunction_ = function; }

    // Held weakly; the function form suits owners that are not shared.
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AnimationDelegate> delegate) { delegate_ = std::move(delegate); }
    void setDidStop(std::function<void(bool finished)> fn) { didStop_ = std::move(fn); }

    // One cycle (with its reverse) times the repeat count; infinite for kRepeatForever.
    double activeDuration() const;

    // Set when added to a layer: the loop's monotonic time at which it starts.
    double startTime() const { return startTime_; }

private:
    friend class Layer;
    void notifyStop(bool finished);

    double duration_ = 0.25; // the platform's default
    double beginOffset_ = 0;
    double repeatCount_ = 0;
    bool autoreverses_ = false;
    bool removedOnCompletion_ = true;
    TimingFunction timingFunction_ = TimingFunction::Default;
    std::weak_ptr<AnimationDelegate> delegate_;
    std::function<void(bool)> didStop_;
    double startTime_ = 0;
    std::uint64_t addition_ = 0; // which addition to a layer a delayed finish belongs to
};

// Animates one key path ("transform.rotation", "transform.translation.y", "transform.scale", "position",
// "opacity", ...).
class PropertyAnimation : public Animation {
public:
    explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    const std::string& keyPath() const { return keyPath_; }
    bool isAdditive() const { return additive_; }
    void setAdditive(bool additive) { additive_ = additive; }
    bool isCumulative() const { return cumulative_; }
    void setCumulative(bool cumulative) { cumulative_ = cumulative; }

private:
    std::string keyPath_;
    bool additive_ = false;
    bool cumulative_ = false;
};

class BasicAnimation : public PropertyAnimation {
public:
    explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }
    const std::optional<Value>& fromValue() const { return from_; }
    void setFromValue(Value v) { from_ = std::move(v); }
    const std::optional<Value>& toValue() const { return to_; }
    void setToValue(Value v) { to_ = std::move(v); }
    const std::optional<Value>& byValue() const { return by_; }
    void setByValue(Value v) { by_ = std::move(v); }

private:
    std::optional<Value> from_;
    std::optional<Value> to_;
    std::optional<Value> by_;
};

class KeyframeAnimation : public PropertyAnimation {
public:
    explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(std::string keyPath) {
        return std::make_shared<KeyframeAnimation>(std::move(keyPath));
    }
    const std::vector<Value>& values() const { return values_; }
    void setValues(std::vector<Value> values) { values_ = std::move(values); }
    // Fractions of the duration, one per value; empty spaces the values evenly.
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }
    // A path for "position"; when set it wins over values.
    const std::optional<BezierPath>& path() const { return path_; }
    void setPath(BezierPath path) { path_ = std::move(path); }

private:
    std::vector<Value> values_;
    std::vector<double> keyTimes_;
    std::optional<BezierPath> path_;
};

// Runs its animations together over its own duration (children are cut at it).
class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> animation() { return std::make_shared<AnimationGroup>(); }
    const std::vector<std::shared_ptr<Animation>>& animations() const { return animations_; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> animations) { animations_ = std::move(animations); }

private:
    std::vector<std::shared_ptr<Animation>> animations_;
};

} // namespace ui
