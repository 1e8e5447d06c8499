/*
 * Fills the introduction page and stacks its parts from top to bottom. The constructor creates the
 * views with empty frames; refreshWithMovieDetail sets the texts, measures them and works out the
 * frames, ending with the scrollable height. Its steps build on each other: the score follows the
 * measured title, and the description starts where the laid-out info lines end.
 */
#include "Player/code/PlayerControls/NQIntroView.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/MovieDetailModel.h"
#include "ui/Palette.h"

#include <cmath>
#include <string>

namespace {

constexpr double kTitleFontSize = 15;
constexpr double kBodyFontSize = 13;
// The bottom of the title row: y 15 plus height 40.
constexpr double kInfoTop = 55;

// Drops any fraction, so a width of 375.5 counts as 375.
double screenW() {
    return std::trunc(ui::Screen::mainScreen()->bounds().size.width);
}

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(ui::Rect());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Left);
    return label;
}

} // namespace

NQIntroView::NQIntroView(const ui::Rect& frame) : ui::ScrollView(frame) {
    setScrollEnabled(true);
    setAlwaysBounceVertical(true);
    setContentSize(ui::Size{0, 0});

    titleLabel_ = makeLabel(ui::Font::boldSystemFont(kTitleFontSize), ui::Color::blackColor());
    addSubview(titleLabel_);
    scoreLabel_ = makeLabel(ui::Font::boldSystemFont(kTitleFontSize), palette::brandBlue());
    addSubview(scoreLabel_);

    labelContainer_ = std::make_shared<NQMLabelContainer>(ui::Rect());
    labelContainer_->setBackgroundColor(ui::Color::clearColor());
    labelContainer_->setNMaxLinesOfUnit(1);
    labelContainer_->setFFontSize(kBodyFontSize);
    labelContainer_->setFVGap(8);
    labelContainer_->setColorText(ui::Color::darkGrayColor());
    labelContainer_->setContainerAlignment(1);
    labelContainer_->setBClipBottomSpace(true);
    addSubview(labelContainer_);

    descLabel_ = makeLabel(ui::Font::systemFont(kBodyFontSize), ui::Color::darkGrayColor());
    // 0 means no limit, so the description wraps over as many lines as it needs.
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    addSubview(descLabel_);
}

void NQIntroView::refreshWithMovieDetail(const std::shared_ptr<MovieDetailModel>& detail) {
    movieDetail_ = detail;
    // A null detail is stored, but the labels keep the texts and frames of the previous one.
    if (!detail) {
        return;
    }
    const double W = screenW();
    const double a = frame().size.width;
    auto measurer = ui::TextMeasurer::shared();

    const std::string title = detail->nameCn().value_or("");
    titleLabel_->setText(title);
    // The title gets a second line when, set on one line, it is wider than the screen less 20
    // points: above 300 on a screen of 320.
    const bool twoLines = measurer->sizeOfLine(title, titleLabel_->font()).width > W - 20;
    titleLabel_->setNumberOfLines(twoLines ? 2 : 1);
    const ui::Size box{W - 20, twoLines ? 60.0 : 40.0};
    const double titleWidth =
        measurer->sizeOfText(title, titleLabel_->font(), box, ui::LineBreakMode::WordWrap, twoLines ? 2 : 1).width;
    titleLabel_->setFrame(ui::Rect(10, 15, titleWidth, 40));

    const std::string score = detail->score().value_or("");
    scoreLabel_->setText(isBlankString(score) ? std::string() : score);
    const auto channel = NQJSONModel::integerOfText(detail->cid());
    scoreLabel_->setHidden(channel == 3 || channel == 4 || channel == 22);
    // Leaves 5 points after the title, which starts at 10 and is titleWidth wide.
    scoreLabel_->setFrame(ui::Rect(titleWidth + 15, 15, std::trunc(a - 20), 40));

    ns::Value lines = ns::Value::emptyArray();
    const auto spec = detail->getSpecByMovieDetail();
    for (const auto& line : spec) {
        lines.append(ns::Value(line));
    }
    labelContainer_->setArrayContent(lines);
    // Reserves 35 points a line, so 4 lines give 140.
    labelContainer_->setFrame(ui::Rect(10, kInfoTop, a - 20, 35.0 * static_cast<double>(spec.size())));
    labelContainer_->resetLayout();

    const std::string desc = detail->desc().value_or("");
    descLabel_->setText(desc);
    // The box is 1000 points high, which bounds the height measured for a long text.
    const double descHeight =
        measurer->sizeOfText(desc, descLabel_->font(), ui::Size{a - 20, 1000}, ui::LineBreakMode::WordWrap).height;
    // Read after resetLayout, so a height changed there is taken into account. A container of 140
    // puts the description at 195.
    const double y = std::trunc(labelContainer_->frame().size.height + kInfoTop);
    descLabel_->setFrame(ui::Rect(10, y, a - 20, descHeight));

    // Leaves 15 points below the text: y 195 and a description 100 high make the content 310 high.
    setContentSize(ui::Size{a, y + descHeight + 15});
    setNeedsDisplay();
}
