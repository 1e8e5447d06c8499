/*
 * Builds the look of the feedback page's tab button, pale placeholder field and conversation cell.
 * The button carries its own caption label, which it sizes, centres and recolours itself. The cell
 * creates its subviews once in the constructor, and layoutSubviews then places them from the
 * current width, the measured text and which icon is visible. Whoever fills a cell therefore sets
 * the texts and unhides an icon before layout runs.
 */
#include "Player/code/MyPage/Services/FeedbackParts.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

const ui::Color kPaleGrey = ui::Color::rgb255(191, 191, 191);

std::shared_ptr<ui::Label> label(double size, const ui::Color& color, ui::TextAlignment alignment, int lines) {
    auto made = std::make_shared<ui::Label>();
    made->setFont(ui::Font::systemFont(size));
    made->setTextColor(color);
    made->setTextAlignment(alignment);
    made->setNumberOfLines(lines);
    made->setBackgroundColor(ui::Color::clearColor());
    return made;
}

} // namespace

NQFeedBackControlButton::NQFeedBackControlButton(const ui::Rect& frame) : NQUIButton(frame) {
    title_ = std::make_shared<ui::Label>();
    title_->setBackgroundColor(ui::Color::clearColor());
    addSubview(title_);
}

// The frame comes from the button's bounds at the time of the call, so a later resize leaves the
// caption where it was until this runs again. A text measuring 88 by 26 in a 350 by 56 button
// lands at (131, 15).
void NQFeedBackControlButton::setButtonWithtitle(const std::string& text) {
    const ui::Font font = ui::Font::systemFont(22);
    title_->setFont(font);
    title_->setTextAlignment(ui::TextAlignment::Center);
    title_->setText(text);
    const ui::Size size = ui::TextMeasurer::shared()->sizeOfLine(text, font);
    title_->setFrame(ui::Rect((bounds().size.width - size.width) / 2, (bounds().size.height - size.height) / 2,
                              size.width, size.height));
}

// The caption is a separate label, so its colour has to be switched here along with the background
// and border. Both branches set all three, which lets the button go back and forth without
// leftovers.
void NQFeedBackControlButton::resetButtonForSelected(bool selected) {
    if (selected) {
        setBGColorForState(palette::brandBlue(), ui::ControlStateNormal);
        setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
        title_->setTextColor(ui::Color::whiteColor());
    } else {
        setBGColorForState(ui::Color::clearColor(), ui::ControlStateNormal);
        layer()->setBorderColor(ui::Color::clearColor());
        title_->setTextColor(palette::darkText());
    }
}

void NQFeedBackTextField::drawPlaceholderInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ctx.drawText(placeholder(), rect, font(), kPaleGrey, textAlignment(), ui::LineBreakMode::TailTruncation, 1);
}

R_FeedbackTableViewCell::R_FeedbackTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    usernameLabel_ = label(16, kPaleGrey, ui::TextAlignment::Right, 1);
    qiroNameLabel_ = label(16, kPaleGrey, ui::TextAlignment::Left, 1);
    qiroNameLabel_->setText("悦映视频");
    contentLabel_ = label(16, kPaleGrey, ui::TextAlignment::Left, 0);
    dateTimeLabel_ = label(12, kPaleGrey, ui::TextAlignment::Right, 1);
    // A missing picture gives an image view without an image instead of a call through a null
    // pointer. The 20-point caps keep the bubble's corners unscaled while its middle stretches to
    // the size of the message.
    const auto bubble = ui::Image::imageNamed("messages_right_bubble");
    messageBackgroundView_ = std::make_shared<ui::ImageView>(bubble ? bubble->stretchableImage(20, 20) : nullptr);
    qiroIcon_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("feedback_qiro.png"));
    qiroIcon_->setFrame(ui::Rect(42, 0, 52, 52));
    qiroIcon_->setHidden(true);
    meIcon_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("feedback_me.png"));
    meIcon_->setHidden(true);
    // Later subviews draw over earlier ones, so the bubble comes first to stay behind the message
    // and its time.
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{messageBackgroundView_, usernameLabel_, qiroNameLabel_,
                                                          contentLabel_, dateTimeLabel_, qiroIcon_, meIcon_}) {
        contentView()->addSubview(view);
    }
}

ui::Size R_FeedbackTableViewCell::stringCGSizeFontWidth(const std::string& text, const ui::Font& font, double width) {
    return ui::TextMeasurer::shared()->sizeOfText(text, font, ui::Size{width, 1e6}, ui::LineBreakMode::WordWrap);
}

// The column is as wide as the measured text but at least kMinBubbleWidth, and the bubble adds 10
// points on either side. In a cell 1024 wide, a text of 100 by 20 gives a column of 122. The
// user's bubble then starts at 1024 - 94 - 10 - 122 - 20 = 778 and ends at 920, 10 points before
// the icon at 930; the service's starts at 104.
void R_FeedbackTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = bounds().size.width;
    meIcon_->setFrame(ui::Rect(width - 94, 0, 52, 52));
    // The font here must match the one the constructor gives contentLabel_, or the measured height
    // no longer fits the text drawn.
    const ui::Size text = stringCGSizeFontWidth(contentLabel_->text(), ui::Font::systemFont(16), kContentWidth);
    const double column = std::max(text.width, kMinBubbleWidth);
    const bool mine = !meIcon_->isHidden();
    // The bubble sits beside the icon that is shown: the service's at the left, the user's at the right.
    const double x = mine ? width - 94 - 10 - column - 20 : 42 + 52 + 10;
    contentLabel_->setFrame(ui::Rect(x + 10, 14, column, text.height));
    dateTimeLabel_->setFrame(ui::Rect(x + 10, 14 + text.height + 4, column, 16));
    // The height stacks the top margin, the text, a gap of 4, the 16-point date line and a bottom
    // margin: a text 20 high gives 14 + 20 + 4 + 16 + 10 = 64.
    messageBackgroundView_->setFrame(ui::Rect(x, 0, column + 20, 14 + text.height + 4 + 16 + 10));
    usernameLabel_->setFrame(ui::Rect(width - 94 - 200, 56, 200, 20));
    qiroNameLabel_->setFrame(ui::Rect(42, 56, 200, 20));
}
