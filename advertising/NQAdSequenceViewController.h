#pragma once

// The interactive car showcase: four full-screen pages side by side that two-finger swipes move between (left:
// the next page, right: the previous one; past either end the showcase closes itself), with a looping sound while
// it is on screen and the root tab bar hidden. Page 1 turns the car with the finger (nine pictures), pages 2 and 3
// take colour samples and interior parts dragged onto the car, page 4 changes its picture with the finger's
// height. No page of the app opens it.
//
// Thread: main thread only.

#include "platform/foundation/Object.h"
#include "platform/uikit/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace media {
class AudioPlayer;
}
namespace ui {
class ImageSequenceView;
class SwipeGestureRecognizer;
} // namespace ui
class NQAdCarView;
class NQAdRotateView;

class NQAdSequenceViewController : public ui::ViewController, public ns::Object {
public:
    static constexpr int kPageCount = 4;
    static constexpr double kPageWidth = 1024;
    static constexpr double kPageHeight = 768;

    // The root tab bar belongs to the app shell: the app installs how to hide and show it (none: nothing).
    static void setTabBarHider(std::function<void(bool hide)> hider);
    // The x of page `page` (0-3) while page `direction` is on screen.
    static double pageX(int page, int direction);
    // Two-finger swipes to the left or right as the view's content sees them (toTheRight), whatever way the
    // interface is turned. The view owns the recognizers.
    static void addTwoFingerSwipes(const std::shared_ptr<ui::View>& view, std::function<void(bool toTheRight)> action);

    std::string className() const override { return "NQAdSequenceViewController"; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskLandscape; }

    int direction() const { return direction_; }
    const std::shared_ptr<ui::ImageSequenceView>& imageSquence() const { return imageSquence_; }
    const std::shared_ptr<NQAdCarView>& colorView() const { return colorView_; }
    const std::shared_ptr<NQAdCarView>& innerView() const { return innerView_; }
    const std::shared_ptr<NQAdRotateView>& rotateView() const { return rotateView_; }
    const std::shared_ptr<media::AudioPlayer>& autdioPlayer() const { return autdioPlayer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void handleSwipe();

    std::shared_ptr<ui::ImageSequenceView> imageSquence_;
    std::shared_ptr<NQAdCarView> colorView_;
    std::shared_ptr<NQAdCarView> innerView_;
    std::shared_ptr<NQAdRotateView> rotateView_;
    int direction_ = 0;
    std::shared_ptr<media::AudioPlayer> autdioPlayer_;
};
