#pragma once
// The feedback page's family: its tab button, a text field with a pale placeholder and a conversation cell. The
// page uses the tab button; the field and the cell are offered for a conversation view no page shows yet.
//
// Thread: main thread only.
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"
#include "ui/NQUIButton.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQFeedBackControlButton : public NQUIButton {
public:
    explicit NQFeedBackControlButton(const ui::Rect& frame);
    std::string className() const override { return "NQFeedBackControlButton"; }

    const std::shared_ptr<ui::Label>& title() const { return title_; }
    // The caption in the 22-point system font, as large as its text, centred in the button.
    void setButtonWithtitle(const std::string& text);
    // Selected: blue background and border, white caption; plain: clear, no border colour, dark grey caption.
    void resetButtonForSelected(bool selected);

private:
    std::shared_ptr<ui::Label> title_;
};

class NQFeedBackTextField : public ui::TextField {
public:
    using ui::TextField::TextField;
    std::string className() const override { return "NQFeedBackTextField"; }
    void drawPlaceholderInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
};

class R_FeedbackTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kContentWidth = 608;
    static constexpr double kMinBubbleWidth = 122;

    explicit R_FeedbackTableViewCell(std::string reuseIdentifier = {});
    std::string className() const override { return "R_FeedbackTableViewCell"; }

    const std::shared_ptr<ui::Label>& usernameLabel() const { return usernameLabel_; }
    const std::shared_ptr<ui::Label>& qiroNameLabel() const { return qiroNameLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& dateTimeLabel() const { return dateTimeLabel_; }
    const std::shared_ptr<ui::ImageView>& messageBackgroundView() const { return messageBackgroundView_; }
    const std::shared_ptr<ui::ImageView>& qiroIcon() const { return qiroIcon_; }
    const std::shared_ptr<ui::ImageView>& meIcon() const { return meIcon_; }

    // The size of `text` in `font` within `width` (word wrapped, unbounded height).
    static ui::Size stringCGSizeFontWidth(const std::string& text, const ui::Font& font, double width);
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> usernameLabel_, qiroNameLabel_, contentLabel_, dateTimeLabel_;
    std::shared_ptr<ui::ImageView> messageBackgroundView_, qiroIcon_, meIcon_;
};
