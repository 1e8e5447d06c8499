/*
 * Lays out a play-record row in two arrangements, plain and editing, and turns watch progress and
 * device codes into a text and an icon name. The constructor creates the subviews once and leaves
 * their placement to resetLayoutByFlag, which can be called again to switch an existing cell
 * between the modes. Title, progress text and device icon are not filled in here; the caller sets
 * them, with the two static helpers as the source for the last two.
 */
#include "Player/code/MyPage/NQPlayRecordCell.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/Palette.h"

#include <cstdio>

namespace {

std::shared_ptr<ui::Label> cellLabel(double size, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

ui::Size deviceIconSize() {
    const auto icon = ui::Image::imageNamed("play_record_mobile");
    // The fallback size keeps the row's layout usable when the picture is missing.
    return icon ? icon->size() : ui::Size{15, 15};
}

} // namespace

NQPlayRecordCell::NQPlayRecordCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool editing)
    : ui::TableViewCell(style, reuseIdentifier) {
    titleLbl_ = cellLabel(14, palette::darkText());
    contentView()->addSubview(titleLbl_);
    playtimesDescLbl_ = cellLabel(12, palette::greyText());
    contentView()->addSubview(playtimesDescLbl_);
    deviceFromImageView_ = std::make_shared<ui::ImageView>();
    contentView()->addSubview(deviceFromImageView_);
    selBtn_ = std::make_shared<ui::Button>();
    selBtn_->setBackgroundImageForState(ui::Image::imageNamed("bgBtnUnselected.png"), ui::ControlStateNormal);
    selBtn_->setBackgroundImageForState(ui::Image::imageNamed("bgBtnSelected.png"), ui::ControlStateSelected);
    selBtn_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(selBtn_);
    auto line = std::make_shared<ui::ImageView>(ui::Rect(8, 49, 210, 1));
    line->setImage(ui::Image::imageNamed("playRecord_line.png"));
    contentView()->addSubview(line);
    resetLayoutByFlag(editing);
}

void NQPlayRecordCell::resetLayoutByFlag(bool editing) {
    bEditing_ = editing;
    const ui::Size s = deviceIconSize();
    // Editing moves the title 36 points right and narrows it by the same 36, so its right edge
    // stays put: 8 + 210 = 44 + 174 = 218.
    const double x = editing ? 44 : 8;
    const double width = editing ? 174 : 210;
    titleLbl_->setFrame(ui::Rect(x, 8, width, 18));
    deviceFromImageView_->setFrame(ui::Rect(x, 31, s.width, s.height));
    // Both offsets are the icon's x plus a gap of 5 (8 + 5 = 13, 44 + 5 = 49); a 15-point icon
    // puts the text at 28 or 64.
    playtimesDescLbl_->setFrame(ui::Rect(s.width + (editing ? 49 : 13), 28, width, 18));
    if (editing) {
        selBtn_->setFrame(ui::Rect(10, 11.5, 27, 27));
        selBtn_->setAlpha(1);
    } else {
        selBtn_->setFrame(ui::Rect(-26, 11, 27, 27));
        selBtn_->setAlpha(0);
    }
}

void NQPlayRecordCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    titleLbl_->setTextColor(ui::Color::blackColor());
}

std::string NQPlayRecordCell::watchedText(int seconds, int duration) {
    char text[64];
    // Requiring a duration of at least 1 keeps an unknown length from counting as finished: 0 of 0
    // falls through to the last text.
    if (seconds >= duration && duration >= 1) {
        return "已看完";
    }
    if (seconds >= 60 && duration > 0) {
        if (seconds >= 3600) {
            // Integer division drops the remainder: 3725 seconds of 7200 give 1 hour and 125 / 60
            // = 2 minutes.
            std::snprintf(text, sizeof text, "观看至%d小时%d分钟", seconds / 3600, seconds % 3600 / 60);
        } else {
            std::snprintf(text, sizeof text, "观看至%d分钟", seconds / 60);
        }
        return text;
    }
    return "观看不足1分钟";
}

std::string NQPlayRecordCell::deviceIconName(const std::string& from) {
    if (from == "2") {
        return "play_record_mobile";
    }
    if (from == "4") {
        return "play_record_tv";
    }
    if (from == "1" || from == "5") {
        return "play_record_pc";
    }
    // Any other code, an empty one included, gets the pad icon.
    return "play_record_pad";
}
