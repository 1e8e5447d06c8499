/*
 * Places an icon, a title and a subtitle inside a button and recolours them for the selected and
 * unselected state. The constructor only creates the empty parts;
 * setButtonWithImageTitleSubTitleScale fills and positions them from the button's current frame,
 * so it has to be called again after a resize. resetButtonForSelected touches colours, border and
 * background only and can be called at any time.
 */
#include "Player/code/Membership/NQVipControlButton.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

NQVipControlButton::NQVipControlButton(const ui::Rect& frame) : NQUIButton(frame) {
    vipImageView_ = std::make_shared<ui::ImageView>(ui::Rect());
    vipTitleLabel_ = std::make_shared<ui::Label>(ui::Rect());
    vipSubTitleLabel_ = std::make_shared<ui::Label>(ui::Rect());
    for (const std::shared_ptr<ui::View>& view :
         {std::static_pointer_cast<ui::View>(vipImageView_), std::static_pointer_cast<ui::View>(vipTitleLabel_),
          std::static_pointer_cast<ui::View>(vipSubTitleLabel_)}) {
        view->setBackgroundColor(ui::Color::clearColor());
        // The parts cover much of the button, so they let touches through to it.
        view->setUserInteractionEnabled(false);
        addSubview(view);
    }
}

void NQVipControlButton::setButtonWithImageTitleSubTitleScale(const std::string& image, const std::string& title,
                                                              const std::string& subTitle, double scale) {
    const double s = scale;
    auto picture = ui::Image::imageNamed(image);
    vipImageView_->setImage(picture);
    vipTitleLabel_->setFont(ui::Font::systemFont(20 * s));
    vipTitleLabel_->setText(title);
    // Fitting needs the font and text already set, and the frames read below need the fitted
    // sizes.
    vipTitleLabel_->sizeToFit();
    vipSubTitleLabel_->setFont(ui::Font::systemFont(14 * s));
    vipSubTitleLabel_->setText(subTitle);
    vipSubTitleLabel_->sizeToFit();

    const ui::Size imageSize = picture ? ui::Size{picture->size().width * s, picture->size().height * s} : ui::Size{};
    const double w = frame().width();
    const double h = frame().height();
    const ui::Rect titleFrame = vipTitleLabel_->frame();
    const ui::Rect subFrame = vipSubTitleLabel_->frame();
    // Icon, a gap of 20 and the subtitle are centred together; the title's width is not counted.
    // At scale 1 with w = 350, an icon 40 wide and a subtitle 150 wide, the icon starts at 70 and
    // the text at 130, ending at 280 with 70 left over.
    const double imageX = (w - imageSize.width - subFrame.width() - 20 * s) / 2;
    vipImageView_->setFrame(ui::Rect(imageX, (h - imageSize.height) / 2, imageSize.width, imageSize.height));
    const double textX = imageX + imageSize.width + 20 * s;
    // Title, a gap of 5 and subtitle are centred vertically. With h = 56 and heights of 24 and 17,
    // the title starts at 5 and the subtitle at 34, ending at 51.
    const double titleY = (h - titleFrame.height() - subFrame.height() - 5 * s) / 2;
    vipTitleLabel_->setFrame(ui::Rect(textX, titleY, titleFrame.width(), titleFrame.height()));
    vipSubTitleLabel_->setFrame(
        ui::Rect(textX, titleY + titleFrame.height() + 5 * s, subFrame.width(), subFrame.height()));
}

void NQVipControlButton::resetButtonForSelected(bool selected) {
    if (selected) {
        setBGColorForState(palette::brandBlue(), ui::ControlStateNormal);
        setBorderColorWithRedGreenBlue(palette::brandBlue());
        layer()->setBorderWidth(1);
        layer()->setCornerRadius(5);
        vipTitleLabel_->setTextColor(ui::Color::whiteColor());
        vipSubTitleLabel_->setTextColor(ui::Color::rgb255(137, 212, 255));
    } else {
        setBackgroundImageForState(nullptr, ui::ControlStateNormal);
        // Border width and corner radius are not reset; the clear colour alone hides the border.
        layer()->setBorderColor(ui::Color::clearColor());
        vipTitleLabel_->setTextColor(ui::Color::rgb255(246, 135, 3));
        vipSubTitleLabel_->setTextColor(palette::greyText());
    }
}
