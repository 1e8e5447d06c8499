#pragma once

// A row of the older multi-screen view's comment list: the comment's text over its author and time, with a
// separator line at the bottom. Main thread only.

#include "platform/uikit/Font.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQCommentCell : public ui::TableViewCell {
public:
    static constexpr int kSeparatorTag = 101;

    explicit NQCommentCell(const std::string& reuseIdentifier);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }

    void layoutSubviews() override;

    // The size of `text` in `font` within `width` and any height; zero for no text.
    static ui::Size stringCGSizeFontWidth(const std::string& text, const ui::Font& font, double width);

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<ui::ImageView> separator_;
};
