#pragma once

// The base of the app's full-screen pages in the root tab bar's navigators: a light grey page with a 1024 x 44 top
// bar carrying the service logo at its left end, landscape-only rotation, a loading pop-up and a self-closing tip
// on demand, the layout fix after the full-screen player closes, and the optional flip logo that alternates the
// logo with a programme picture (every 10 s) and opens the programme's web page when tapped.
//
// Subclasses call the base first in loadView, viewWillAppear, viewWillDisappear and
// willAnimateRotationToInterfaceOrientation, then add their controls to view() and topBar().
//
// Owns its bar, logo, loading pop-up and flip timer (the timer calls back through a weak guard and is invalidated
// with the page). Observes "kExitMoviePlayer" from loadView until destroyed. Main thread only.

#include "Utility/NotificationNames.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace ns {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Toolbar;
} // namespace ui
class LoadingView;

class CommonViewController : public ui::ViewController {
public:
    static constexpr double kTopBarWidth = 1024;
    static constexpr double kTopBarHeight = 44;
    static constexpr double kFlipInterval = 10.0;
    static constexpr double kFlipDuration = 1.0;
    static constexpr int kProgrammeActionCategory = 35;
    static constexpr const char* kHideVIPExpirePromptViewNotification = "kHideVIPExpirePromptView";
    static constexpr const char* kProgrammePageTitle = "我是歌手 第二季";

    CommonViewController();
    ~CommonViewController() override;
    std::string className() const override { return "CommonViewController"; }

    const std::shared_ptr<ui::Toolbar>& topBar() const { return topBar_; }
    const std::shared_ptr<ui::ImageView>& imageLogo() const { return imageLogo_; }
    const std::shared_ptr<ui::Button>& logoBtn() const { return logoBtn_; }
    // A subclass's full-screen background picture; the base never makes one.
    const std::shared_ptr<ui::ImageView>& fullScreenImageBackground() const { return fullScreenImageBackground_; }
    void setFullScreenImageBackground(std::shared_ptr<ui::ImageView> view) {
        fullScreenImageBackground_ = std::move(view);
    }
    // Made on the first addLoading and kept.
    const std::shared_ptr<LoadingView>& ltloadingView() const { return ltloadingView_; }
    const ns::Value& logoInfo() const { return logoInfo_; }
    int flipCount() const { return flipCount_; }
    const std::shared_ptr<ns::Timer>& logoFlipTimer() const { return logoFlipTimer_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // The loading pop-up with the plain loading text; addLoading(type) sets another text.
    virtual void addLoading();
    virtual void addLoading(int loadingType);
    virtual void removeLoading();
    // The text in the shared self-closing toast.
    virtual void showTip(const std::string& text);

    void startFlipLogo();
    void startTimer();
    void stopTimer();
    void flipLogo();
    void enterMySinger(ui::Button* sender);
    void exitMoviePlayerNotificationRecieved();

private:
    void layoutTopBar();

    std::shared_ptr<ui::Toolbar> topBar_;
    std::shared_ptr<ui::ImageView> imageLogo_;
    std::shared_ptr<ui::Button> logoBtn_;
    std::shared_ptr<ui::ImageView> fullScreenImageBackground_;
    std::shared_ptr<LoadingView> ltloadingView_;
    ns::Value logoInfo_;
    int flipCount_ = 0;
    std::shared_ptr<ns::Timer> logoFlipTimer_;
};
