#pragma once

// NQViewWithShadow: a view that keeps a faint rounded outline one point below itself, as a sibling just under
// it in its superview; the outline follows the view's frame, centre, alpha, visibility and superview.
// Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

#include <memory>

class NQViewWithShadow : public ui::View {
public:
    explicit NQViewWithShadow(const ui::Rect& frame = {});

    std::string className() const override { return "NQViewWithShadow"; }

    const std::shared_ptr<ui::View>& viewShadow() const { return viewShadow_; }
    void setViewShadow(std::shared_ptr<ui::View> view) { viewShadow_ = std::move(view); }

    // Makes the outline once (a second call only puts it back under the view).
    void createShadow();

    void willMoveToSuperview(ui::View* newSuperview) override;
    void didMoveToSuperview() override;
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;
    void setCenter(const ui::Point& center) override;
    void setAlpha(double alpha) override;
    void setHidden(bool hidden) override;

    // The outline's look, shared with the shadowed table: clear, corner radius 10, white border at alpha 0.2.
    static std::shared_ptr<ui::View> makeShadowView(const ui::Rect& frame);
    // What both shadowed views do when moving: the outline leaves with the view and lands in the new superview.
    static void moveShadow(const std::shared_ptr<ui::View>& shadow, ui::View* newSuperview);
    // Puts the outline directly under `owner` in owner's superview.
    static void placeShadowBelow(const std::shared_ptr<ui::View>& shadow, ui::View& owner);

private:
    std::shared_ptr<ui::View> viewShadow_;
};
