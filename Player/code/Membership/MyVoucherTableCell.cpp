/*
 * Shows one voucher batch as a table row. The constructor creates the views once, and
 * configureCellWithItemAndIndex sets their texts, colours and frames again for each batch, because
 * a reused cell still carries the state of its previous row. The column widths come from the four
 * public gaps, so these have to be set before the cell is configured.
 */
#include "Player/code/Membership/MyVoucherTableCell.h"

#include "Player/code/Membership/MovieVoucherRecords.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

namespace {

std::shared_ptr<ui::Label> columnLabel() {
    auto label = std::make_shared<ui::Label>(ui::Rect());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(ui::Color::blackColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setFont(ui::Font::systemFont(14));
    return label;
}

} // namespace

MyVoucherTableCell::MyVoucherTableCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clearColor());
    name_ = columnLabel();
    totalLabel_ = columnLabel();
    dateLabel_ = columnLabel();
    useLabel_ = columnLabel();
    // Shares the last column with the button: configuring shows exactly one of the two, and
    // replaces this first text where the batch is used up rather than expired.
    expiredLabel_ = std::make_shared<ui::Label>(ui::Rect());
    expiredLabel_->setText("已过期");
    expiredLabel_->setTextAlignment(ui::TextAlignment::Center);
    expiredLabel_->setFont(ui::Font::systemFont(14));
    useButton_ = std::make_shared<ui::Button>(ui::Rect(608, 13, 77, 28));
    useButton_->setBackgroundColor(ui::Color::clearColor());
    useButton_->setTitleForState(std::string("立即使用"), ui::ControlStateNormal);
    useButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    useButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    useButton_->titleLabel()->setFont(ui::Font::systemFont(14));
    useButton_->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    useButton_->setBackgroundImageForState(ui::Image::imageWithColor(palette::brandBlue(), {77, 28}),
                                           ui::ControlStateNormal);
    useButton_->layer()->setCornerRadius(5);
    // The background is an image, so without clipping its square corners would show outside the
    // rounded layer.
    useButton_->setClipsToBounds(true);
    // A hairline at 53, just inside the foot of the 54-point row.
    auto separator = std::make_shared<ui::View>(ui::Rect(0, 53, 697, 0.5));
    separator->setBackgroundColor(palette::lineGrey());
    for (const std::shared_ptr<ui::View>& view :
         {std::static_pointer_cast<ui::View>(name_), std::static_pointer_cast<ui::View>(totalLabel_),
          std::static_pointer_cast<ui::View>(dateLabel_), std::static_pointer_cast<ui::View>(useLabel_),
          std::static_pointer_cast<ui::View>(expiredLabel_), std::static_pointer_cast<ui::View>(useButton_),
          separator}) {
        contentView()->addSubview(view);
    }
}

// Both tests have to pass: 5 given and 5 used is spent even before the end time, and an expired
// batch stays unusable with vouchers left.
bool MyVoucherTableCell::isUsable(const MovieVoucherTicketShows& item) {
    return !item.expired() &&
           NQJSONModel::integerOfText(item.usedNumber()) < NQJSONModel::integerOfText(item.totalNumber());
}

std::string MyVoucherTableCell::endDateText(const std::string& milliseconds) {
    // Whole-number division: 1500000000999 becomes 1500000000 seconds.
    const std::int64_t seconds = NQJSONModel::integerOfText(milliseconds) / 1000;
    return ns::DateFormatter::format(ns::Date::fromSecondsSince1970(static_cast<double>(seconds)), "yyyy-MM-dd");
}

void MyVoucherTableCell::configureCellWithItemAndIndex(const MovieVoucherTicketShows& item, int index) {
    const bool usable = isUsable(item);
    const ui::Color colour = usable ? palette::darkText() : palette::greyText();
    auto text = [](const OptionalText& value) { return value.value_or(std::string()); };
    const std::int64_t left =
        NQJSONModel::integerOfText(item.totalNumber()) - NQJSONModel::integerOfText(item.usedNumber());
    // Each column as high as its text, centred in the row, as wide as the gap that follows it.
    double x = 30;
    // Captures x by reference and moves it on, so the calls below have to run from left to right.
    // With gaps of 200, 100, 120 and 180, say, the labels start at 30, 230, 330 and 450, and x
    // ends at 630, where the button or the expired label goes.
    auto place = [&](const std::shared_ptr<ui::Label>& label, const std::string& words, double gap) {
        label->setText(words);
        label->setTextColor(colour);
        // Measured within the column's width, so the height follows from the text set just before;
        // a height of 17 gives a top of 18.5.
        const double h = label->sizeThatFits({gap, 0}).height;
        label->setFrame(ui::Rect(x, (kRowHeight - h) / 2, gap, h));
        x += gap;
    };
    place(name_, text(item.ticketName()) + " (" + text(item.ticketSource()) + ")", gap_nameAndNumber);
    place(totalLabel_, text(item.totalNumber()), gap_numberAndDate);
    place(dateLabel_, endDateText(text(item.endTime())), gap_dateAndvariable);
    place(useLabel_, std::to_string(left), gap_variableAndUse);
    // Replaces the constructor's fixed left edge with the end of the columns; a top of 13 centres
    // 28 points in the 54-point row.
    useButton_->setFrame(ui::Rect(x, 13, 77, 28));
    useButton_->setHidden(!usable);
    expiredLabel_->setHidden(usable);
    if (!usable) {
        // Expiry is tested first, so a batch both expired and used up reads as expired.
        expiredLabel_->setText(item.expired() ? "已过期" : "已用完");
        expiredLabel_->setFont(ui::Font::systemFont(14));
        expiredLabel_->setTextColor(palette::greyText());
        const ui::Size size = expiredLabel_->sizeThatFits({0, 0});
        // Centred in the 77 points the button would take: a text 42 wide starts 17.5 right of x.
        expiredLabel_->setFrame(
            ui::Rect(x + (77 - size.width) / 2, (kRowHeight - size.height) / 2, size.width, size.height));
    }
    // The first two rows are a shade lighter than the rest. Set on each pass, since a reused cell
    // may come from the other group.
    setBackgroundColor(index < 2 ? ui::Color::rgb255(252, 252, 252) : ui::Color::rgb255(249, 249, 249));
}
