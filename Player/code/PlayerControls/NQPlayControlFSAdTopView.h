#pragma once

// NQPlayControlFSAdTopView: the bar over the top of the player while a front ad plays, (0, 0, H, 44): a back
// button on the left, and on the right the seconds left of the ads and a mute button. The back button closes a
// player that was opened as the full-screen pop-up (the container's initial style 1) and otherwise returns to
// half screen. Mute silences the system volume until pressed again or until restoreVolume (the ads ended).
//
// playControlDelegate is weak. Thread: main thread only.

#include <functional>
#include <memory>

#include "platform/uikit/View.h"

namespace ui {
class Button;
class Label;
class ImageView;
} // namespace ui
class NQPlayControlDelegate;

class NQPlayControlFSAdTopView : public ui::View {
public:
    static constexpr double kBarHeight = 44;

    static std::shared_ptr<NQPlayControlFSAdTopView> create(const ui::Rect& frame);
    explicit NQPlayControlFSAdTopView(const ui::Rect& frame); // use create()

    std::string className() const override { return "NQPlayControlFSAdTopView"; }

    std::shared_ptr<NQPlayControlDelegate> playControlDelegate() const { return playControlDelegate_.lock(); }
    void setPlayControlDelegate(std::weak_ptr<NQPlayControlDelegate> d) { playControlDelegate_ = std::move(d); }
    // The player container's initial style (1: opened as the full-screen pop-up); 0 when not set.
    void setInitialPlayerStyleLookup(std::function<int()> lookup) { initialStyle_ = std::move(lookup); }

    void updateBackBtnHidden(bool hidden);
    void updateMuteBtnHidden(bool hidden);
    void updateCounterHidden(bool hidden, int seconds);
    // Gives back the volume a mute took away; nothing when not muted.
    void restoreVolume();

    // The button's action.
    void backButtonClicked();
    void muteButtonClicked();

    bool isMuted() const { return muted_; }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Button>& muteButton() const { return muteButton_; }
    const std::shared_ptr<ui::View>& counterView() const { return counterView_; }
    const std::shared_ptr<ui::Label>& counterLabel() const { return counterLabel_; }

private:
    void wire();
    void showMuteState();

    std::weak_ptr<NQPlayControlDelegate> playControlDelegate_;
    std::function<int()> initialStyle_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> muteButton_;
    std::shared_ptr<ui::View> counterView_;
    std::shared_ptr<ui::Label> counterLabel_;
    bool muted_ = false;
    double volumeBeforeMute_ = 0;
};
