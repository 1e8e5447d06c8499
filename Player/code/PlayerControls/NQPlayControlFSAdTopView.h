#pragma once

// NQPlayControlFSAdTopView: the clear bar over the top of the player while a front ad plays, (0, 0, H, 44): a
// back button on the left, and on the right the seconds left of the ads (a round counter, made on first need)
// and a mute button. The back button closes a player that was opened as the full-screen pop-up (the
// container's initial style 1) and otherwise returns to half screen; without a container it tells the delegate
// NQPlayControlBackClicked. The mute button follows the system volume: selected while it is 0.
//
// The player screen decides when the bar and its parts show; the bar holds no ad logic.
// playControlDelegate is weak. Thread: main thread only.

#include "platform/foundation/Subscription.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Button;
} // namespace ui
class NQButtonEx;
class NQPlayControlDelegate;

class NQPlayControlFSAdTopView : public ui::View {
public:
    static constexpr double kBarHeight = 44;

    static std::shared_ptr<NQPlayControlFSAdTopView> create(const ui::Rect& frame);
    explicit NQPlayControlFSAdTopView(const ui::Rect& frame); // use create()
    ~NQPlayControlFSAdTopView() override;

    std::string className() const override { return "NQPlayControlFSAdTopView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }
    // The player container: none (nullopt), or its initial style (1: opened as the full-screen pop-up).
    void setInitialPlayerStyleLookup(std::function<std::optional<int>()> lookup) { initialStyle_ = std::move(lookup); }
    // Whether the player container floats in its small window (the counter then says "广告N秒").
    void setFloatingLookup(std::function<bool()> lookup) { floating_ = std::move(lookup); }

    void updateBackBtnHidden(bool hidden);
    void updateMuteBtnHidden(bool hidden);
    void updateCounterHidden(bool hidden, int seconds);
    void updateCounterHidden(bool hidden);
    // Seconds of 0 or less hide the counter.
    void updateAdCounter(int seconds);
    // Gives back the volume a mute took away, when the volume is still 0; the button stays as it is.
    void restoreVolume();

    // The buttons' actions.
    void backButtonClicked();
    void muteButtonClicked();

    bool isMuted() const;
    const std::shared_ptr<NQButtonEx>& backButton() const { return btnBack_; }
    const std::shared_ptr<ui::Button>& muteButton() const { return btnMute_; }
    // Null until the counter is first needed.
    const std::shared_ptr<ui::Button>& counterButton() const { return btnCounter_; }

private:
    void wire();
    void prepareCounter();
    void volumeDidChange(double volume);

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::function<std::optional<int>()> initialStyle_;
    std::function<bool()> floating_;
    std::shared_ptr<NQButtonEx> btnBack_;
    std::shared_ptr<ui::Button> btnCounter_;
    std::shared_ptr<ui::Button> btnMute_;
    double volume_ = 0;
    bool restoring_ = false;
    ns::Subscription volumeObservation_;
};
