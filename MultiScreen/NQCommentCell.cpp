/*
 * Lays out a comment row as wrapped text, a smaller line below it and a thin separator at the
 * bottom edge. The constructor sets fonts, colours and provisional frames; layoutSubviews then
 * replaces the frames, measuring the text at the cell's current width. The static measuring method
 * is shared with the table's owner, which uses it to work out row heights.
 */
#include "MultiScreen/NQCommentCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"

#include <limits>

NQCommentCell::NQCommentCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect(8, 10, 370, 20));
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(1, 0.8));
    titleLabel_->setFont(ui::Font::systemFont(12));
    // Zero means no limit on lines, so the label can fill whatever height layoutSubviews measures.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    contentView()->addSubview(titleLabel_);
    subTitleLabel_ = std::make_shared<ui::Label>(ui::Rect(8, 22, 370, 20));
    subTitleLabel_->setBackgroundColor(ui::Color::clearColor());
    subTitleLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(1, 0.4));
    subTitleLabel_->setFont(ui::Font::systemFont(9));
    contentView()->addSubview(subTitleLabel_);
    separator_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("multiScreen_line1"));
    separator_->setTag(kSeparatorTag);
    separator_->setAlpha(0.7);
    contentView()->addSubview(separator_);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

ui::Size NQCommentCell::stringCGSizeFontWidth(const std::string& text, const ui::Font& font, double width) {
    if (text.empty()) {
        return {0, 0};
    }
    return ui::TextMeasurer::shared()->sizeOfText(text, font, {width, std::numeric_limits<double>::max()},
                                                  ui::LineBreakMode::WordWrap);
}

void NQCommentCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = bounds().size.width - 20;
    // The font must equal the one given to titleLabel_ in the constructor, or the frame will not
    // fit the text. A measured height of 45 puts the text at 10 to 55 and the second line at 65 to
    // 85.
    const double textHeight = stringCGSizeFontWidth(titleLabel_->text(), ui::Font::systemFont(12), width).height;
    titleLabel_->setFrame(ui::Rect(10, 10, width, textHeight));
    subTitleLabel_->setFrame(ui::Rect(10, textHeight + 20, width, 20));
    separator_->setFrame(ui::Rect(10, bounds().size.height - 1, width, 1));
}
