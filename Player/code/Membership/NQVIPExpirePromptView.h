#pragma once
// NQVIPExpirePromptView: the membership-expiry banner below the home page's navigation bar: a dark panel under a
// small arrow, the title in white (logged out: with a small icon before it and its first "登录" larger and
// blue), a tap area over all but the right edge and a cross. The tap area tells the delegate
// renewButtonClicked, the cross closeVIPExpirePromptViewButtonClicked; the home page decides what follows.
//
// Ownership: the delegate is held weakly. Made with ns::make. Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class NQVIPExpirePromptView;

class NQVIPExpirePromptViewDelegate {
public:
    virtual ~NQVIPExpirePromptViewDelegate() = default;
    virtual void renewButtonClicked(NQVIPExpirePromptView* /*view*/) {}
    virtual void closeVIPExpirePromptViewButtonClicked(NQVIPExpirePromptView* /*view*/) {}
};

class NQVIPExpirePromptView : public ui::View, public ns::Object {
public:
    static constexpr const char* kLoginWord = "登录";

    NQVIPExpirePromptView(const ui::Rect& frame, const std::string& title, bool isLogin);
    std::string className() const override { return "NQVIPExpirePromptView"; }

    std::shared_ptr<NQVIPExpirePromptViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQVIPExpirePromptViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isLogin() const { return isLogin_; }
    // The title as an attributed text.
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // The tap area (everything but the cross's edge).
    const std::shared_ptr<ui::Button>& actionButton() const { return actionButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::ImageView>& redArrowImageView() const { return redArrowImageView_; }
    // The logged-out icon; null when logged in.
    const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }

    void buttonClicked(ui::Button* sender);
    void closeVipExpirePromptButtonClicked(ui::Button* sender);

protected:
    void didMake() override;

private:
    std::weak_ptr<NQVIPExpirePromptViewDelegate> delegate_;
    bool isLogin_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> actionButton_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::ImageView> redArrowImageView_;
    std::shared_ptr<ui::ImageView> iconImageView_;
};
