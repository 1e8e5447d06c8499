#pragma once

// NQPageSelectCell: one page of 60 episodes in a page selector: a button its owner titles with the page's
// range, a blue bar under the current page and a hidden position triangle. Turned a quarter turn at creation.
// Main thread only.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}
class NQUIButton;

class NQPageSelectCell : public ui::TableViewCell {
public:
    NQPageSelectCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~NQPageSelectCell() override;

    std::string className() const override { return "NQPageSelectCell"; }

    const std::shared_ptr<NQUIButton>& detailButton() const { return detailButton_; }
    void setDetailButton(std::shared_ptr<NQUIButton> view) { detailButton_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& indicatorSeg() const { return indicatorSeg_; }
    void setIndicatorSeg(std::shared_ptr<ui::ImageView> view) { indicatorSeg_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& imgCurPos() const { return imgCurPos_; }
    void setImgCurPos(std::shared_ptr<ui::ImageView> view) { imgCurPos_ = std::move(view); }

private:
    std::shared_ptr<NQUIButton> detailButton_;
    std::shared_ptr<ui::ImageView> indicatorSeg_;
    std::shared_ptr<ui::ImageView> imgCurPos_;
};
