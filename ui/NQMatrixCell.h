#pragma once

// NQMatrixCell: the poster cell of the matrix strips. The strips are turned a quarter turn anticlockwise, so
// the cell turns itself back by +π/2. It lays out a poster picture inside a frame image, a title below it (in a
// button), a corner stamp, a chart rank badge and two small lines over the picture's foot, in a vertical (tall
// posters) or horizontal (wide posters) layout. Owners refill the same cell when the strip reuses it.
//
// Ownership: the views are owned (strongly, as subviews); cellEventBlock is the owner's, called synchronously.
// Thread: main thread only.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Image;
class ImageView;
class Label;
} // namespace ui
class NQUIButton;
class StyleLabel;

class NQMatrixCell : public ui::TableViewCell {
public:
    using CellEventBlock = std::function<void(ns::IndexPath indexPath, int action)>;

    NQMatrixCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagHorizon);

    std::string className() const override { return "NQMatrixCell"; }

    const std::shared_ptr<ui::ImageView>& pickFrame() const { return pickFrame_; }
    const std::shared_ptr<ui::ImageView>& thumbnail() const { return thumbnail_; }
    const std::shared_ptr<ui::ImageView>& iconBorder() const { return iconBorder_; }
    // Kept for owners; the cell puts it into no view.
    const std::shared_ptr<ui::Label>& stateLabel() const { return stateLabel_; }
    const std::shared_ptr<NQUIButton>& detailButton() const { return detailButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& maskLabel() const { return maskLabel_; }
    const std::shared_ptr<StyleLabel>& chartLabel() const { return chartLabel_; }
    const std::shared_ptr<ui::Label>& payMask() const { return payMask_; }
    const std::shared_ptr<ui::ImageView>& stampView() const { return stamp_; }
    const std::shared_ptr<ui::Label>& stampLabel() const { return stampLabel_; }
    const CellEventBlock& cellEventBlock() const { return cellEventBlock_; }
    void setCellEventBlock(CellEventBlock block) { cellEventBlock_ = std::move(block); }

    void setVerticalLayout();
    void setHorizontalLayout();
    // 9 " 微" and 10 "VIP" on the VIP stamp; codes with a stamp text on the normal stamp; others hide it.
    void setStampType(int code);
    void setStamp(std::shared_ptr<ui::Image> image);
    void setMaskTitle(const std::string& text);
    // Empties the stamp's image and text; their visibility stays.
    void resetCell();
    // Clear, already in the content view.
    std::shared_ptr<ui::Label> createLabel();
    std::shared_ptr<ui::ImageView> createImageView();

protected:
    std::shared_ptr<ui::ImageView> pickFrame_;
    std::shared_ptr<ui::ImageView> thumbnail_;
    std::shared_ptr<ui::ImageView> iconBorder_;
    std::shared_ptr<ui::Label> stateLabel_;
    std::shared_ptr<NQUIButton> detailButton_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> maskLabel_;
    std::shared_ptr<StyleLabel> chartLabel_;
    std::shared_ptr<ui::Label> payMask_;
    CellEventBlock cellEventBlock_;

private:
    std::shared_ptr<ui::ImageView> stamp_;
    std::shared_ptr<ui::Label> stampLabel_;
};
