#pragma once

// A framed 700 x 539 panel with a title bar, a close button, a separator line and an empty content area for the
// caller to fill; it darkens the app behind it while shown. It derives from the pop-up base but shows and closes
// with its own calls: showOptionView puts it on the key window (again in front when it is there), turned for the
// root controller's orientation; closeOptionView fades it out and leaves it, invisible, in the window.
// Owns its subviews; holds its delegate weakly. Main thread only; delegate calls as NQOptionViewDelegate says.

#include "platform/foundation/Object.h"
#include "platform/uikit/Escape.h"
#include "ui/NQCustomPopView.h"
#include "ui/NQOptionViewDelegate.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class NQOptionView : public NQCustomPopView, public ui::Escapable, public ns::Object {
public:
    static constexpr double kWidth = 700;
    static constexpr double kHeight = 539;
    static constexpr double kFadeDuration = 0.2;

    NQOptionView();
    ~NQOptionView() override;

    std::string className() const override { return "NQOptionView"; }

    const std::shared_ptr<ui::ImageView>& backgroundImage() const { return backgroundImage_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // Touch-up-inside closes the panel.
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::ImageView>& separetorlineView() const { return separetorlineView_; }
    // The caller's area, (20, 63, 660, 466).
    const std::shared_ptr<ui::View>& content() const { return content_; }

    std::shared_ptr<NQOptionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQOptionViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Nothing at all without a key window.
    void showOptionView();
    void closeOptionView();
    bool accessibilityPerformEscape() override {
        closeOptionView();
        return true;
    }
    // Centres the panel on the key window and turns it: 1 upright, 2 upside down, 3 a quarter turn clockwise,
    // 4 three quarters; other values keep the transform. The bounds become 700 x 539.
    void willAnimateRotationToInterfaceOrientation(int orientation);

    void viewWillAppear();
    void viewDidAppear();
    void viewDidDisAppear();

    // The base would stretch a pop-up over the window when the device turns; the panel keeps its size instead.
    void setViewTransform() override;

protected:
    void didMake() override;

private:
    std::shared_ptr<ui::ImageView> backgroundImage_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::ImageView> separetorlineView_;
    std::shared_ptr<ui::View> content_;
    std::weak_ptr<NQOptionViewDelegate> delegate_;
};
