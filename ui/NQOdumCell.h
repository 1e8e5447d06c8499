#pragma once

// NQOdumCell: a title cell for a sideways strip, turned a quarter turn back, with a white vertical line at its
// right edge. The narrow form (92 points) and the wide one (127) differ only in widths.
// Thread: main thread only; no callbacks.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQOdumCell : public ui::TableViewCell {
public:
    NQOdumCell(ui::TableViewCellStyle style, std::string reuseIdentifier, bool odumStyle);

    std::string className() const override { return "NQOdumCell"; }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }
    const std::shared_ptr<ui::ImageView>& sepratorLine() const { return sepratorLine_; }
    void setSepratorLine(std::shared_ptr<ui::ImageView> line) { sepratorLine_ = std::move(line); }

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> sepratorLine_;
};
