#pragma once
// NQVipPrivilegeCell: one privilege card of the membership page's strip: a white card with a thin border, the
// privilege's icon and its text below. The strip is a table turned a quarter turn, so the cell turns back.
//
// Thread: main thread only.
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQVipPrivilegeCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "vipPrivilegeCell";

    NQVipPrivilegeCell(const ui::Rect& frame, double scale);
    std::string className() const override { return "NQVipPrivilegeCell"; }

    void setCellWithImageText(const std::string& imageName, const std::string& text);

    const std::shared_ptr<ui::ImageView>& privilegeImageView() const { return privilegeImageView_; }
    const std::shared_ptr<ui::Label>& privilegeTextLabel() const { return privilegeTextLabel_; }

private:
    std::shared_ptr<ui::ImageView> privilegeImageView_;
    std::shared_ptr<ui::Label> privilegeTextLabel_;
};
