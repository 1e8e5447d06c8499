#include "DemoAppDelegate.h"

#include <string>

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace {

class DemoPage : public ui::ViewController {
public:
    void viewDidLoad() override {
        using namespace ui;
        view()->setBackgroundColor(Color::whiteColor());

        auto title = std::make_shared<Label>(Rect(0, 120, 1024, 40));
        title->setText("qiro 演示");
        title->setFont(Font::boldSystemFont(28));
        title->setTextAlignment(TextAlignment::Center);
        view()->addSubview(title);

        status_ = std::make_shared<Label>(Rect(0, 240, 1024, 30));
        status_->setText("未点击");
        status_->setFont(Font::systemFont(20));
        status_->setTextColor(Color::darkGrayColor());
        status_->setTextAlignment(TextAlignment::Center);
        view()->addSubview(status_);

        auto button = std::make_shared<Button>(Rect(462, 334, 100, 44), ButtonType::Custom);
        button->setBackgroundColor(Color::rgb255(0, 160, 233));
        button->setTitleForState("点我", ControlStateNormal);
        button->setTitleColorForState(Color::lightGrayColor(), ControlStateHighlighted);
        button->addTarget(
            this, [this](Control*, const Event*) { status_->setText("已点击 " + std::to_string(++taps_) + " 次"); },
            ControlEventTouchUpInside);
        view()->addSubview(button);
    }

private:
    std::shared_ptr<ui::Label> status_;
    int taps_ = 0;
};

} // namespace

bool DemoAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&, const ns::Value&) {
    window_ = std::make_shared<ui::Window>();
    window_->setRootViewController(std::make_shared<DemoPage>());
    window_->makeKeyAndVisible();
    return true;
}
