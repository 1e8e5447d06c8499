/*
 * Rebuilds a column of labels from the stored pairs. resetLayout sizes an inner view to the
 * container less its spaces, stacks pairs downwards until one does not fit, then cuts the inner
 * view to the height used and aligns it. With bottom clipping on, it also changes the container's
 * own frame.
 */
#include "ui/NQLabelContainer.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/ObjectEmpty.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextMeasurer.h"
#include "ui/NQAutoResizeLabel.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <optional>

NQLabelContainer::NQLabelContainer() : NQLabelContainer(ui::Rect()) {}

NQLabelContainer::NQLabelContainer(const ui::Rect& frame) : NQLabelContainer(frame, palette::greyText()) {}

NQLabelContainer::NQLabelContainer(const ui::Rect& frame, const ui::Color& textColor)
    : ui::View(frame), colorText_(textColor) {
    setBackgroundColor(ui::Color::clearColor());
    setClipsToBounds(true);
}

void NQLabelContainer::resetLayout() {
    if (!viewFrame_) {
        viewFrame_ = std::make_shared<ui::View>();
        viewFrame_->setBackgroundColor(ui::Color::clearColor());
    }
    // The check covers both a view handed in by setViewFrame and a repeated layout, where it is
    // already attached.
    if (!viewFrame_->superview()) {
        addSubview(viewFrame_);
    }
    // Labels of the previous layout go first, or the new ones would be added on top of them.
    removeSubViews(*viewFrame_);

    ui::Rect container = frame();
    ui::Rect inner(fHSpace_, fVSpace_, container.size.width - 2 * fHSpace_, container.size.height - 2 * fVSpace_);
    viewFrame_->setFrame(inner);
    const double width = inner.size.width;
    const double height = inner.size.height;

    // With no content the container collapses to zero height when clipping is on; otherwise its
    // frame stays as it is.
    if (isEmpty(arrayContent_) || arrayContent_.count() == 0) {
        if (bClipBottomSpace_) {
            container.size.height = 0;
            setFrame(container);
        }
        return;
    }

    const ui::Font font = ui::Font::systemFont(fFontSize_);
    // Labels start with zero height and their frames are read right after setText, so the layout
    // relies on the label growing to fit its text. Font and line limit are therefore set before
    // the text.
    const auto makeLabel = [&](const ui::Rect& rect, int maxLines) {
        auto label = std::make_shared<NQAutoResizeLabel>(rect);
        label->setNMaxLines(maxLines);
        label->setTextColor(colorText_);
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setFont(font);
        return label;
    };

    double y = 0;
    for (const ns::Value& pair : arrayContent_) {
        ns::Value name;
        ns::Value value = pair;
        if (pair.isDictionary()) {
            name = pair.value("name");
            value = pair.value("value");
        }
        std::shared_ptr<NQAutoResizeLabel> nameLabel;
        std::shared_ptr<NQAutoResizeLabel> valueLabel;
        std::optional<double> bottom;
        if (!isBlankString(name)) {
            nameLabel = makeLabel(ui::Rect(0, y, width, 0), 1);
            nameLabel->setText(name.text());
            viewFrame_->addSubview(nameLabel);
            ui::Rect rect = nameLabel->frame();
            // The name shrinks to its measured width so the value can start beside it: in a width
            // of 200, a name 40 wide leaves 160 for the value.
            rect.size.width = ui::TextMeasurer::shared()->sizeOfLine(name.text(), font).width;
            nameLabel->setFrame(rect);
            bottom = rect.maxY() + fVGap_;
        }
        if (!isBlankString(value)) {
            const double x = nameLabel ? nameLabel->frame().size.width : 0;
            valueLabel = makeLabel(ui::Rect(x, y, width - x, 0), nMaxLinesOfUnit_);
            valueLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
            valueLabel->setText(value.isText() ? value.text() : value.description());
            viewFrame_->addSubview(valueLabel);
            const double b = valueLabel->frame().maxY() + fVGap_;
            // The taller label decides the row. A name ending at 15 and a value ending at 45, with
            // a gap of 5, start the next pair at 50.
            bottom = bottom ? std::max(*bottom, b) : b;
        }
        if (!bottom) {
            continue; // nothing to show: the next pair starts at the same place
        }
        // The gap counts and an exact fit is refused: with height 100 and gap 5, a label ending at
        // 95 is dropped. Both labels go together so no half pair remains, and later pairs are not
        // tried even if shorter.
        if (*bottom >= height) {
            if (nameLabel) {
                nameLabel->removeFromSuperview();
            }
            if (valueLabel) {
                valueLabel->removeFromSuperview();
            }
            break;
        }
        y = *bottom;
    }

    // Here y is the height used by the pairs kept, including the last gap, or 0 if none was. With
    // height 100 and y = 60, centring puts the origin at 20 and bottom alignment at 40.
    ui::Rect placed = viewFrame_->frame();
    placed.size.height = y;
    if (containerAlignment_ == 0) {
        placed.origin.y = std::trunc((height - y) / 2);
    } else if (containerAlignment_ == 2) {
        placed.origin.y = height - y;
    }
    viewFrame_->setFrame(placed);

    if (bClipBottomSpace_) {
        // Space above the block is kept and only what lies below is cut: an origin of 20 and a
        // height of 60 give 80.
        container.size.height = placed.origin.y + placed.size.height;
        setFrame(container);
    }
}
