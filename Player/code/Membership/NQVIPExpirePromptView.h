#pragma once
// NQVIPExpirePromptView: the membership-expiry banner: its text, a renew button (logged in) or a login button,
// and a close button; the buttons go to the delegate.
//
// Ownership: the delegate is held weakly. Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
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
    NQVIPExpirePromptView(const ui::Rect& frame, const std::string& title, bool isLogin);
    std::string className() const override { return "NQVIPExpirePromptView"; }

    std::shared_ptr<NQVIPExpirePromptViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQVIPExpirePromptViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isLogin() const { return isLogin_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // "续费" when logged in, else "登录".
    const std::shared_ptr<ui::Button>& actionButton() const { return actionButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

protected:
    void didMake() override;

private:
    std::weak_ptr<NQVIPExpirePromptViewDelegate> delegate_;
    bool isLogin_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> actionButton_;
    std::shared_ptr<ui::Button> closeButton_;
};
