/*
 * Builds the card's fixed parts once and refills its text on each show. The constructor makes the
 * white background, the two action buttons and the close button, and didMake connects their taps
 * to action, which tells them apart by tag. show runs refreshView, which empties the background
 * and lays out the labels and the one button that suit trial state 5 or 6. The voucher count is
 * read only during that layout, so a count changed while the card is up appears at the next
 * refresh.
 */
#include "Player/code/Membership/NQFinishVipPreview.h"

#include "Player/code/Membership/MembershipViewParts.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Screen.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

#include <vector>

namespace {

const ui::Color kOrange = ui::Color::rgb255(246, 135, 3);

// A fitted label with its top-left corner at (0, y).
std::shared_ptr<ui::Label> fittedLabel(const std::string& text, double fontSize, const ui::Color& colour,
                                       ui::TextAlignment alignment, double y) {
    auto label = membership_views::fittedLabel(text, fontSize, colour, alignment);
    label->setFrame(ui::Rect(0, y, label->frame().width(), label->frame().height()));
    return label;
}

} // namespace

NQFinishVipPreview::NQFinishVipPreview(int trialState) : NQCustomPopView(ui::Rect()), trialState_(trialState) {
    // The whole landscape screen: the bounds are portrait-native.
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    setFrame(ui::Rect(0, 0, screen.height(), screen.width()));
    bShowAtCenter = 1;
    // Centres the card with the two sides swapped: bounds of 768 x 1024 give a view of 1024 x 768
    // and a card at (312, 284).
    auto content = std::make_shared<ui::View>(
        ui::Rect((screen.height() - kCardWidth) / 2, (screen.width() - kCardHeight) / 2, kCardWidth, kCardHeight));
    content->setBackgroundColor(ui::Color::clearColor());
    setViewContent(content);

    backgroundView_ = std::make_shared<ui::View>(ui::Rect(0, 0, kCardWidth, kCardHeight));
    backgroundView_->setBackgroundColor(ui::Color::whiteColor());
    backgroundView_->layer()->setCornerRadius(5);
    backgroundView_->setClipsToBounds(true);
    content->addSubview(backgroundView_);

    // Both buttons share one place for now; refreshView takes both out and puts back the one it
    // needs. The members keep them alive while they are off the card.
    useButton_ = makeButton("立即使用", kUseButtonTag);
    knownButton_ = makeButton("我知道了", kKnownButtonTag);
    backgroundView_->addSubview(useButton_);
    backgroundView_->addSubview(knownButton_);

    // On the content view, not the card: it survives every rebuild of the card.
    closeButton_ = std::make_shared<ui::Button>(ui::Rect(kCardWidth - 40, 0, 40, 40));
    closeButton_->setBackgroundColor(ui::Color::clearColor());
    closeButton_->setTag(kCloseButtonTag);
    closeButton_->setImageForState(ui::Image::imageNamed("md_title_close.png"), ui::ControlStateNormal);
    closeButton_->setImageForState(ui::Image::imageNamed("md_title_close_click.png"), ui::ControlStateHighlighted);
    closeButton_->setImageForState(ui::Image::imageNamed("md_title_close_click.png"), ui::ControlStateSelected);
    content->addSubview(closeButton_);
}

std::shared_ptr<NQUIButton> NQFinishVipPreview::makeButton(const std::string& title, int tag) {
    // The same place refreshView works out for a card 400 wide: (400 - 120) / 2 = 140.
    auto button = std::make_shared<NQUIButton>(ui::Rect(140, 127, 120, 40));
    button->setBackgroundColor(ui::Color::clearColor());
    button->layer()->setCornerRadius(5);
    button->setClipsToBounds(true);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->setBGColorForState(kOrange, ui::ControlStateNormal);
    button->setBGColorForState(ui::Color::rgb255(210, 114, 4), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTag(tag);
    return button;
}

// The taps are connected here and not in the constructor because a weak reference to the card
// needs a shared owner, which does not exist until construction is over.
void NQFinishVipPreview::didMake() {
    // The casts give the list a single element type; without them the braces mix NQUIButton and
    // ui::Button pointers and the loop does not compile.
    for (const auto& button : {std::static_pointer_cast<ui::Button>(useButton_),
                               std::static_pointer_cast<ui::Button>(knownButton_), closeButton_}) {
        button->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* sender, const ui::Event*) { action(static_cast<ui::Button*>(sender)); },
            ui::ControlEventTouchUpInside);
    }
}

void NQFinishVipPreview::show(bool animated) {
    // Comes before the base class shows the card, so the count last given to updateVoucherCount is
    // in the text from the start.
    refreshView();
    NQCustomPopView::show(animated);
}

void NQFinishVipPreview::action(ui::Button* sender) {
    // A null sender is ignored, and so is a tag that matches none of the three buttons.
    if (!sender) {
        return;
    }
    if (sender->tag() == kUseButtonTag) {
        // The card stays: the player closes it once the voucher is spent.
        if (auto d = finishDelegate()) {
            d->useVoucher();
        }
    } else if (sender->tag() == kKnownButtonTag || sender->tag() == kCloseButtonTag) {
        close(true);
    }
}

void NQFinishVipPreview::clearSubViews() {
    // Works on a copy, since removing a view alters the list being walked. Only the background is
    // emptied; the close button hangs on the content view and stays.
    const auto subviews = backgroundView_->subviews();
    for (const auto& view : subviews) {
        view->removeFromSuperview();
    }
}

// A trial state other than 5 or 6 leaves the white card empty, with just the close button over it.
void NQFinishVipPreview::refreshView() {
    clearSubViews();
    const double w = backgroundView_->frame().width();
    // Moves a label sideways only and keeps the height it was made with: one 300 wide on the 400
    // card goes to x = 50.
    auto centred = [&](const std::shared_ptr<ui::Label>& label) {
        label->setFrame(ui::Rect((w - label->frame().width()) / 2, label->frame().minY(), label->frame().width(),
                                 label->frame().height()));
        backgroundView_->addSubview(label);
    };
    const ui::Rect buttonPlace((w - 120) / 2, 127, 120, 40);
    if (trialState_ == 6) {
        centred(
            fittedLabel("试看已结束,本月赠送的观影券已用完", 15, palette::darkText(), ui::TextAlignment::Center, 40));
        centred(fittedLabel("您可到悦映网PC端购买影片,会员享受半价优惠", 18, palette::darkText(),
                            ui::TextAlignment::Center, 80));
        knownButton_->setFrame(buttonPlace);
        backgroundView_->addSubview(knownButton_);
    } else if (trialState_ == 5) {
        centred(fittedLabel("试看已结束,使用观影券48小时内可重复观看当前影片", 15, palette::darkText(),
                            ui::TextAlignment::Center, 40));
        // One line of five pieces edge to edge, the two numbers in orange, centred as a whole.
        const std::vector<std::shared_ptr<ui::Label>> pieces = {
            fittedLabel("继续观看需使用", 18, palette::darkText(), ui::TextAlignment::Left, 80),
            fittedLabel("1", 18, kOrange, ui::TextAlignment::Left, 80),
            fittedLabel("张观影券 (现有", 18, palette::darkText(), ui::TextAlignment::Left, 80),
            fittedLabel(std::to_string(totalVoucherCount_), 18, kOrange, ui::TextAlignment::Left, 80),
            fittedLabel("张)", 18, palette::darkText(), ui::TextAlignment::Left, 80),
        };
        // The widths are summed first because the starting x depends on all of them. Pieces of
        // 126, 10, 120, 10 and 30 make 296, so the line starts at 52, the next pieces at 178, 188,
        // 308 and 318, and it ends at 348, again 52 from the edge.
        double total = 0;
        for (const auto& piece : pieces) {
            total += piece->frame().width();
        }
        double x = (w - total) / 2;
        for (const auto& piece : pieces) {
            piece->setFrame(ui::Rect(x, 80, piece->frame().width(), piece->frame().height()));
            x += piece->frame().width();
            backgroundView_->addSubview(piece);
        }
        useButton_->setFrame(buttonPlace);
        // clearSubViews took the button out, so it has to be added again on each rebuild; its tag
        // and tap action are kept.
        backgroundView_->addSubview(useButton_);
    }
}
