#pragma once
// NQVipControlButton: a tab button of the membership page: the package's icon, its title and a subtitle, the
// icon and the subtitle centred as one block. Selected it is filled blue with a white title.
//
// Thread: main thread only.
#include "ui/NQUIButton.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQVipControlButton : public NQUIButton {
public:
    explicit NQVipControlButton(const ui::Rect& frame);
    std::string className() const override { return "NQVipControlButton"; }

    void setButtonWithImageTitleSubTitleScale(const std::string& image, const std::string& title,
                                              const std::string& subTitle, double scale);
    void resetButtonForSelected(bool selected);

    const std::shared_ptr<ui::ImageView>& vipImageView() const { return vipImageView_; }
    const std::shared_ptr<ui::Label>& vipTitleLabel() const { return vipTitleLabel_; }
    const std::shared_ptr<ui::Label>& vipSubTitleLabel() const { return vipSubTitleLabel_; }

private:
    std::shared_ptr<ui::ImageView> vipImageView_;
    std::shared_ptr<ui::Label> vipTitleLabel_;
    std::shared_ptr<ui::Label> vipSubTitleLabel_;
};
