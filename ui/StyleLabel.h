#pragma once

// A chart rank (1-99) drawn from digit images ("subject_num_0" ... "subject_num_9") on the badge
// "chart_label_bg.png". A value of 0 (and anything outside 0-99, which becomes 0) hides the view.
// Main thread only.

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

class StyleLabel : public ui::View {
public:
    StyleLabel(const ui::Rect& frame, int value);
    ~StyleLabel() override;

    std::string className() const override { return "StyleLabel"; }

    const std::shared_ptr<ui::ImageView>& viewBg() const { return viewBg_; }
    const std::shared_ptr<ui::ImageView>& viewDecade() const { return viewDecade_; }
    const std::shared_ptr<ui::ImageView>& viewUnit() const { return viewUnit_; }
    int textValue() const { return textValue_; }
    void setTextValue(int value);

private:
    std::shared_ptr<ui::ImageView> viewBg_;
    std::shared_ptr<ui::ImageView> viewDecade_;
    std::shared_ptr<ui::ImageView> viewUnit_;
    int textValue_ = 0;
};
