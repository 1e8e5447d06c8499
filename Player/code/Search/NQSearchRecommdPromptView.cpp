/*
 * Builds the prompt from top to bottom around one measured line. The prompt's wrapped height
 * decides where the second label goes, while the caption is placed from the bottom of the frame.
 * The caller is therefore expected to give the view a frame as tall as height(keyword), or the
 * caption will not keep its distance from the lines above.
 */
#include "Player/code/Search/NQSearchRecommdPromptView.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/Palette.h"

namespace {

// With kInnerWidth this centres the text in a row 1024 wide: 40 + 944 + 40.
constexpr double kLeft = 40;
constexpr double kTop = 22;
constexpr double kGap = 10;
constexpr double kSecondHeight = 20;

// Font size, width and wrap mode must stay the same as those of promptLabel_, or the measured
// height will not fit the lines the label draws.
double measuredHeight(const std::string& text, double maxHeight) {
    return ui::TextMeasurer::shared()
        ->sizeOfText(text, ui::Font::systemFont(20), {NQSearchRecommdPromptView::kInnerWidth, maxHeight},
                     ui::LineBreakMode::CharacterWrap)
        .height;
}

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color,
                                      ui::TextAlignment alignment, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

} // namespace

int NQSearchRecommdPromptView::height(const std::string& keyword) {
    const double h = measuredHeight("亲， 找不到" + keyword + "的相关视频", 768);
    // Below the second line come a gap of 30 and the caption's 15. The fixed parts add up to 22 +
    // 10 + 20 + 30 + 15 = 97, so a prompt measured at 24.5 gives 121.5, cut to 121.
    return static_cast<int>(h + kTop + kGap + kSecondHeight + 30 + 15);
}

NQSearchRecommdPromptView::NQSearchRecommdPromptView(const ui::Rect& frame, const std::string& keyword)
    : ui::View(frame) {
    setBackgroundColor(palette::paleBackground());
    const std::string prompt = "亲， 找不到 " + keyword + " 的相关视频";
    ui::AttributedString text(prompt, ui::Font::systemFont(20), palette::darkText());
    const ns::Range first = ns::find(prompt, keyword);
    // An empty keyword has nothing to colour, so the whole prompt then stays dark.
    if (!keyword.empty() && first.location != ns::NotFound) {
        text.setColor(palette::brandRed(), first);
    }
    const double promptHeight = measuredHeight(prompt, 1024);
    promptLabel_ = std::make_shared<ui::Label>(ui::Rect{kLeft, kTop, kInnerWidth, promptHeight});
    promptLabel_->setBackgroundColor(ui::Color::clearColor());
    promptLabel_->setFont(ui::Font::systemFont(20));
    // Zero lifts the line limit, so a long keyword wraps in full instead of being cut to one line.
    promptLabel_->setNumberOfLines(0);
    promptLabel_->setTextAlignment(ui::TextAlignment::Center);
    promptLabel_->setLineBreakMode(ui::LineBreakMode::CharacterWrap);
    promptLabel_->setAttributedText(text);
    addSubview(promptLabel_);
    // Follows the measured prompt: at a height of 24 it starts at 22 + 24 + 10 = 56.
    secondLabel_ = plainLabel({kLeft, kTop + promptHeight + kGap, kInnerWidth, kSecondHeight}, 20, palette::darkText(),
                              ui::TextAlignment::Center, "换个词试试？");
    addSubview(secondLabel_);
    captionLabel_ = plainLabel({15, frame.size.height - 15, kInnerWidth, 15}, 15, palette::brandBlue(),
                               ui::TextAlignment::Left, "您可能感兴趣的视频");
    addSubview(captionLabel_);
}
