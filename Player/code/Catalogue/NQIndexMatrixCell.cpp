/*
 * Builds a poster cell once and refills it for each item it shows. The constructor creates the
 * shadow, tile and two labels with their fixed looks and turns the whole cell. configureForItem
 * then writes what depends on the item: badge, picture, stamp and title layout. Since a reused
 * cell still carries its previous item, the fill sets these on each path instead of relying on the
 * constructor's values.
 */
#include "Player/code/Catalogue/NQIndexMatrixCell.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "service/MovieDetailModel.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/NQImageView.h"
#include "ui/NQSimpleView.h"
#include "ui/Palette.h"

#include <numbers>

namespace {

// Channels whose posters show the number of episodes: TV series, cartoons, variety shows.
bool showsPeriods(const OptionalText& cid) {
    // A missing channel id counts as 0, which matches none of the three, so such an item gets no
    // episode text.
    const int channel = cid ? ns::intValue(*cid) : 0;
    return channel == 2 || channel == 5 || channel == 11;
}

} // namespace

NQIndexMatrixCell::NQIndexMatrixCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());

    // The picture decides the shadow's size; only its origin is moved, to sit just outside the
    // tile's corner at 7, 10.
    shadowView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("poster_shadow_background"));
    ui::Rect shadow = shadowView_->frame();
    shadowView_->setFrame({5, 8, shadow.size.width, shadow.size.height});
    contentView()->addSubview(shadowView_);

    playBillView_ = std::make_shared<NQSimpleView>(ui::Point{7, 10}, "", true);
    contentView()->addSubview(playBillView_);

    firstLabel_ = std::make_shared<NQAutoResizeLabel>(ui::Rect{10, 110, 124, 20});
    firstLabel_->setBackgroundColor(ui::Color::clearColor());
    firstLabel_->setClipsToBounds(true);
    firstLabel_->setFont(ui::Font::systemFont(16));
    firstLabel_->setTextColor(palette::darkText());
    firstLabel_->setNMaxLines(2);
    contentView()->addSubview(firstLabel_);

    secondLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 130, 124, 20});
    secondLabel_->setBackgroundColor(ui::Color::clearColor());
    secondLabel_->setClipsToBounds(true);
    secondLabel_->setFont(ui::Font::systemFont(15));
    secondLabel_->setTextColor(palette::greyText());
    secondLabel_->setNumberOfLines(1);
    contentView()->addSubview(secondLabel_);

    // The turn applies to the cell as a whole, so the frames here and in configureForItem are
    // written as if the cell stood upright.
    setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
}

void NQIndexMatrixCell::configureForItem(const MovieDetailModel& item, const ns::IndexPath& indexPath) {
    const auto& imageView = playBillView_->imageView();
    imageView->setIndexPath(indexPath);
    playBillView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    playBillView_->setClipsToBounds(true);

    // Other channels pass an empty string on purpose: skipping the calls would leave the previous
    // item's text on a reused tile.
    const std::string updateInfo = showsPeriods(item.cid()) ? item.getUpdateInfo() : std::string();
    playBillView_->setNumberOfPeriods(updateInfo);
    playBillView_->setUpdateInfoAndVipTag(updateInfo, item.getVipTag());

    const auto& pictures = item.picCollections();
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(
        imageView, pictures && pictures->pic400_300() ? *pictures->pic400_300() : std::string(), kPlaceholderImage);

    const int filmstyle = item.filmstyle() ? ns::intValue(*item.filmstyle()) : 0;
    // The order decides: film style 43 gives 9 even for a paid item, a paid item of another style
    // gives 10, and the item's own stamp counts only when neither holds.
    playBillView_->setStampType(filmstyle == 43 ? 9 : item.pay() ? 10 : item.stamp());

    // Both layouts end at the same height: a 20-point title at 151 with a subtitle from 173 to
    // 193, or one 40-point title from 153 to 193.
    if (item.type() == 1) {
        firstLabel_->setFrame({12, 151, 150, 20});
        firstLabel_->setNMaxLines(1);
        firstLabel_->setNumberOfLines(1);
        firstLabel_->setText(item.nameCn().value_or(""));
        secondLabel_->setFrame({12, 173, 150, 20});
        secondLabel_->setHidden(false);
        secondLabel_->setTextColor(palette::greyText());
        secondLabel_->setText(item.subTitle().value_or(""));
    } else {
        firstLabel_->setFrame({12, 153, 150, 40});
        firstLabel_->setNMaxLines(2);
        firstLabel_->setNumberOfLines(2);
        firstLabel_->setText(item.nameCn().value_or(""));
        // The old subtitle text stays in the hidden label, so the branch above has to unhide it as
        // well as set its text.
        secondLabel_->setHidden(true);
    }
}
