#pragma once
// A platform of the detail pop-up's share list: the platform's picture, the linked badge (hidden until the
// platform is linked) and the button under them. Thread: main thread only.
#include "platform/uikit/TableViewCell.h"

class NQUIButton;
namespace ui {
class ImageView;
}

class NQShareCell : public ui::TableViewCell {
public:
    explicit NQShareCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});
    std::string className() const override { return "NQShareCell"; }

    const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
    const std::shared_ptr<ui::ImageView>& associateImageView() const { return associateImageView_; }
    const std::shared_ptr<NQUIButton>& shareButton() const { return shareButton_; }

    // Places the three for a cell `width` wide.
    void resetWithSizeCell(double width);

private:
    std::shared_ptr<ui::ImageView> bgImageView_;
    std::shared_ptr<ui::ImageView> associateImageView_;
    std::shared_ptr<NQUIButton> shareButton_;
};
