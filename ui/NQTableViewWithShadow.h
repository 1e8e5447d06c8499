#pragma once

// NQTableViewWithShadow: a table drawing a light rounded outline one point below itself, as the edge under a
// form list. The outline is a sibling just below the table in its superview and follows the table's frame,
// centre, alpha, visibility and superview.
// Thread: main thread only; table callbacks as ui::TableView.

#include "platform/uikit/TableView.h"

#include <memory>

class NQTableViewWithShadow : public ui::TableView {
public:
    explicit NQTableViewWithShadow(const ui::Rect& frame = {}, ui::TableViewStyle style = ui::TableViewStyle::Plain);

    std::string className() const override { return "NQTableViewWithShadow"; }

    const std::shared_ptr<ui::View>& viewShadow() const { return viewShadow_; }
    void setViewShadow(std::shared_ptr<ui::View> view) { viewShadow_ = std::move(view); }

    // Makes the outline once (a second call only puts it back under the table).
    void createShadow();

    void willMoveToSuperview(ui::View* newSuperview) override;
    void didMoveToSuperview() override;
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;
    void setCenter(const ui::Point& center) override;
    void setAlpha(double alpha) override;
    void setHidden(bool hidden) override;

private:
    std::shared_ptr<ui::View> viewShadow_;
};
