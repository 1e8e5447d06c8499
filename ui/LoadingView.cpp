/*
 * Builds a fixed-size waiting box on the pop-up base class and lays out its spinner and text
 * afresh whenever a loading type is set. The type picks a text, the measured width of that text
 * decides where both subviews go, and show and close run the spinner along with the pop-up. show
 * sets no text itself, so the type has to be set before it.
 */
#include "ui/LoadingView.h"

#include "Utility/AlertTexts.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQImageView.h"

#include <cmath>
#include <optional>

namespace {

// The text of a loading type; nullopt keeps the current text.
std::optional<std::string> textForType(int type) {
    auto alert = [](int id) { return AlertTexts::message(id); };
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 11:
        return std::string("加载中...");
    case 3:
        return std::string("登录中...");
    case 4:
        return alert(130);
    case 5:
        return std::string("验证码发送中...");
    case 6:
        return alert(132);
    case 7:
        return alert(131);
    case 8:
        return std::string("正在生成订单...");
    case 9:
        return alert(128);
    case 10:
        return std::string("提交中...");
    case 12:
        return alert(108);
    case 13:
        return alert(137);
    default:
        return std::nullopt;
    }
}

} // namespace

LoadingView::LoadingView(const ui::Rect& frame)
    : NQCustomPopView(frame), loadingLabel_(std::make_shared<ui::Label>(ui::Rect(47, 0, 113, 90))),
      spinner_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray)) {
    viewBack()->setBackgroundColor(ui::Color());
    bCloseWhenClickBack = 0;
    bShowAtCenter = 1;
    auto content = viewContent();
    content->setFrame({0, 0, 220, 90});
    content->setBackgroundColor(ui::Color::colorWithWhiteAlpha(223.0 / 255, 1));
    content->layer()->setBorderColor(ui::Color::colorWithWhiteAlpha(161.0 / 255, 1));
    content->layer()->setBorderWidth(0.5);
    content->layer()->setCornerRadius(6);
    // Centred vertically, as 29 + 32 / 2 = 45 is half the box height of 90. The spinner ends at x
    // = 37, which leaves a gap of 10 before the label's start at 47.
    spinner_->setFrame({5, 29, 32, 32});
    loadingLabel_->setBackgroundColor(ui::Color());
    loadingLabel_->setFont(ui::Font::systemFont(18));
    loadingLabel_->setTextAlignment(ui::TextAlignment::Left);
    loadingLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(57.0 / 255, 1));
    content->addSubview(loadingLabel_);
    content->addSubview(spinner_);
}

LoadingView::~LoadingView() {
    // Covers a box that is destroyed without close having been called.
    spinner_->stopAnimating();
}

void LoadingView::setLoadingType(int type) {
    loadingType_ = type;
    // An unknown type keeps the old text, yet the layout below still runs on it. The text itself
    // is the key for the localized lookup.
    if (auto text = textForType(type)) {
        loadingLabel_->setText(ns::Bundle::mainBundle()->localizedString(*text, ""));
    }
    const ui::Size t = ui::TextMeasurer::shared()->sizeOfLine(loadingLabel_->text(), loadingLabel_->font());
    const double contentWidth = viewContent()->frame().size.width;
    ui::Rect label = loadingLabel_->frame();
    // Centres the text in the space right of x = 47. A text 100 wide in the 220 box gives 47 + 73
    // / 2 = 83.5, cut to 83, and the spinner's centre then lands at 41, midway between the box
    // edge and the text.
    label.origin.x = std::trunc(47 + (contentWidth - 47 - t.width) / 2);
    label.size.width = t.width;
    loadingLabel_->setFrame(label);
    spinner_->setCenter({std::trunc(label.origin.x / 2), spinner_->center().y});
}

void LoadingView::show(bool animated) {
    // Always called on the main thread, so starting the spinner here is the "wait until done" start.
    spinner_->startAnimating();
    NQCustomPopView::show(animated);
}

void LoadingView::close(bool animated) {
    spinner_->stopAnimating();
    NQCustomPopView::close(animated);
}
