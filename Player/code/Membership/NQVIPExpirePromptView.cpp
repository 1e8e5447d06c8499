/*
 * Lays out a banner once, in its constructor, from the frame, title and login state it is given;
 * later frame changes do not move the parts. Touch handlers are attached afterwards in didMake,
 * because a weak reference to the view cannot exist while it is still being constructed. Both
 * handlers pass the tap to the weakly held delegate and change nothing in the view itself.
 */
#include "Player/code/Membership/NQVIPExpirePromptView.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/Palette.h"

NQVIPExpirePromptView::NQVIPExpirePromptView(const ui::Rect& frame, const std::string& title, bool isLogin)
    : ui::View(frame), isLogin_(isLogin) {
    const double w = frame.width();
    const double h = frame.height();
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::clearColor());

    if (!isLogin) {
        auto icon = ui::Image::imageNamed("login_acceleration_prompt");
        const ui::Size size = icon ? icon->size() : ui::Size{};
        // The panel starts 8 points down, so its middle lies 4 below the view's middle; hence the
        // + 4 here and for the title. With h = 48 and an icon 20 high, y is 18 and the icon's
        // middle 28, as is that of the panel from 8 to 48.
        iconImageView_ =
            std::make_shared<ui::ImageView>(ui::Rect(10, (h - size.height) / 2 + 4, size.width, size.height));
        iconImageView_->setImage(icon);
        addSubview(iconImageView_);
    }
    auto panel = std::make_shared<ui::View>(ui::Rect(0, 8, w, h - 8));
    panel->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.95));
    // The icon is already a subview, so the panel has to be slipped under it; simply adding it
    // would cover the icon.
    if (iconImageView_) {
        insertSubviewBelowSubview(panel, iconImageView_.get());
    } else {
        addSubview(panel);
    }
    auto arrow = ui::Image::imageNamed("play_record_arrow");
    const ui::Size arrowSize = arrow ? arrow->size() : ui::Size{};
    redArrowImageView_ = std::make_shared<ui::ImageView>(ui::Rect(100, 0, arrowSize.width, arrowSize.height));
    redArrowImageView_->setImage(arrow);
    addSubview(redArrowImageView_);

    ui::AttributedString text(title, ui::Font::systemFont(15), ui::Color::whiteColor());
    const std::size_t at = isLogin ? std::string::npos : title.find(kLoginWord);
    if (at != std::string::npos) {
        // find gives a byte offset, but text ranges count UTF-16 units. In "请登录" the word starts
        // at byte 3, which becomes location 1 with length 2.
        const ns::Range login{ns::utf16Length(title.substr(0, at)), ns::utf16Length(kLoginWord)};
        text.setFont(ui::Font::systemFont(19), login);
        text.setColor(palette::brandBlue(), login);
    }
    titleLabel_ = std::make_shared<ui::Label>(ui::Rect());
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setAttributedText(text);
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double textHeight = titleLabel_->sizeThatFits({screen.width() - 40, screen.height()}).height;
    const double x = iconImageView_ ? iconImageView_->frame().maxX() + 10 : 10;
    titleLabel_->setFrame(ui::Rect(x, (h - textHeight) / 2 + 4, w - 45, textHeight));

    // The tap area lies below the text.
    actionButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, w - 35, h));
    actionButton_->setBackgroundColor(ui::Color::clearColor());
    addSubview(actionButton_);
    addSubview(titleLabel_);
    // Touches on the text must pass through to the button beneath it; a label that took them would
    // leave a dead spot in the tap area.
    titleLabel_->setUserInteractionEnabled(false);

    auto cross = ui::Image::imageNamed("close_vip_expire_prompt");
    const ui::Size crossSize = cross ? cross->size() : ui::Size{};
    // Centred in the 40 points below the panel's top: a cross 20 high gets y = 10 + 8 = 18. One 20
    // wide spans w - 30 to w - 10, clear of the tap area, which ends at w - 35.
    closeButton_ = std::make_shared<ui::Button>(
        ui::Rect(w - crossSize.width - 10, (40 - crossSize.height) / 2 + 8, crossSize.width, crossSize.height));
    closeButton_->setImageForState(cross, ui::ControlStateNormal);
    addSubview(closeButton_);
}

// Each handler uses the raw this, so it is registered together with a weak reference to the view.
void NQVIPExpirePromptView::didMake() {
    actionButton_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) { buttonClicked(static_cast<ui::Button*>(sender)); },
        ui::ControlEventTouchUpInside);
    closeButton_->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) {
            closeVipExpirePromptButtonClicked(static_cast<ui::Button*>(sender));
        },
        ui::ControlEventTouchUpInside);
}

// The locked delegate stays alive for the whole call; if it is already gone, the tap does nothing.
void NQVIPExpirePromptView::buttonClicked(ui::Button* /*sender*/) {
    if (auto owner = delegate()) {
        owner->renewButtonClicked(this);
    }
}

void NQVIPExpirePromptView::closeVipExpirePromptButtonClicked(ui::Button* /*sender*/) {
    if (auto owner = delegate()) {
        owner->closeVIPExpirePromptViewButtonClicked(this);
    }
}
