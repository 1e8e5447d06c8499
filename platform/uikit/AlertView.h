#pragma once

// ui::AlertView: a modal box with a title, a message and buttons, shown above everything in the key window
// (a dimming backdrop takes the landscape interface geometry). Buttons are numbered in order of addition:
// with a cancel title it is button 0 and the others follow from 1; cancelButtonIndex is -1 without one.
// While shown the alert keeps itself alive (visibleAlerts()); a newer alert lies on top of older ones.
// A tap on a button calls clicked(index), then will-dismiss and did-dismiss; dismissWithClickedButtonIndex
// calls only will/did-dismiss. Holds its delegate weakly.
// Thread: main thread only; delegate calls happen inside the tap (or the call that dismisses).

#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class Button;
class Label;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*index*/) {}
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*index*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*index*/) {}
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

enum class AlertViewStyle : int { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

class AlertView : public View {
public:
    static constexpr double kWidth = 280;

    AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
              const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);
    ~AlertView() override;
    std::string className() const override { return "UIAlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    int addButtonWithTitle(const std::string& title);
    std::string buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text inputs of the styles (0: login or text, 1: password); null when the style has none there.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    void show();
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    // The button views (tests and the helpers below).
    std::shared_ptr<Button> buttonViewAtIndex(int index) const;

    // Alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Presses button `index` of the top alert as a tap would (through the window's touch path when the alert
    // is in a window). Answers false when no alert is shown or the index is out of range.
    static bool tapButtonOfTopAlert(int index);
    // The same for a given alert.
    bool tapButtonAtIndex(int index);

    void layoutSubviews() override;
    std::vector<std::string> displayedTexts() const override;

private:
    void clicked(int index);
    void relayout();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    bool visible_ = false;
    std::shared_ptr<View> backdrop_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttonViews_;
    std::vector<std::shared_ptr<TextField>> fields_;
};

// Shared by alerts, action sheets and popovers: a full-screen view in the key window with the interface's
// landscape geometry, or null when there is no key window.
std::shared_ptr<View> makeOverlayInKeyWindow();
// Taps the window point of view's centre through TestDriver when view is in a window.
bool tapViewThroughWindow(const View& view);

} // namespace ui
