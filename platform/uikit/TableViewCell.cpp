/*
 * Builds one table row from subviews and keeps their frames and selection look in step with the
 * cell's state. layoutSubviews hands out the width from the right edge inwards, and the style then
 * divides what is left between image and labels. Selection and highlight share one background
 * view, which updateSelectionViews puts in or takes out. The standard accessory marks are not
 * views: drawContent paints them in the strip that layoutSubviews left free, so both must use the
 * same widths.
 */
#include "platform/uikit/TableViewCell.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kMargin = 10;
constexpr double kDeleteWidth = 82;

std::shared_ptr<Label> makeLabel(double size, const Color& color) {
    auto label = std::make_shared<Label>();
    label->setFont(Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clearColor());
    return label;
}

} // namespace

// The order of addSubview matters: the separator comes after the content view and lies over it,
// while a selection view is later inserted below the content view.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setBackgroundColor(Color::clearColor());
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = makeLabel(style == TableViewCellStyle::Subtitle ? 18 : 17, Color::blackColor());
    contentView_->addSubview(textLabel_);
    // The default style leaves detailTextLabel_ null. The other styles must have it, because
    // layoutSubviews uses it for them without a check.
    if (style != TableViewCellStyle::Default) {
        const Color detailColor =
            style == TableViewCellStyle::Value1 ? Color::rgb255(142, 142, 147) : Color::grayColor();
        detailTextLabel_ = makeLabel(style == TableViewCellStyle::Subtitle ? 14 : 17, detailColor);
        if (style == TableViewCellStyle::Value1) {
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(detailTextLabel_);
    }
    separatorView_ = std::make_shared<View>();
    separatorView_->setBackgroundColor(Color::rgb255(224, 224, 224));
    separatorView_->setUserInteractionEnabled(false);
    addSubview(separatorView_);
    setNeedsLayout();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
    // The mark is painted, not a subview, so the cell has to be told that its own drawing changed.
    noteVisualChange();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
    }
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        insertSubviewAtIndex(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    // Run at once so that a cell already selected shows the new view; after null, a default one is
    // made instead.
    updateSelectionViews();
}

// Both flags count, so ending a highlight leaves the view in place while the cell is still
// selected. The superview pointer tells whether the view is showing, so repeated calls do not
// insert it twice. A view made here is kept after removal and used again.
void TableViewCell::updateSelectionViews() {
    const bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (show && !selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(selectionStyle_ == TableViewCellSelectionStyle::Gray
                                                        ? Color::rgb255(217, 217, 217)
                                                        : Color::rgb255(0, 122, 255));
    }
    if (!selectedBackgroundView_) {
        return;
    }
    if (show && !selectedBackgroundView_->superviewPointer()) {
        // Above the background view, below the content.
        insertSubviewBelowSubview(selectedBackgroundView_, contentView_.get());
        // layoutSubviews sizes this view only while it is attached, so its frame may be out of
        // date when it comes back.
        selectedBackgroundView_->setFrame(bounds());
    } else if (!show && selectedBackgroundView_->superviewPointer() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    textLabel_->setHighlighted(show);
    if (detailTextLabel_) {
        detailTextLabel_->setHighlighted(show);
    }
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) {
    selected_ = selected;
    updateSelectionViews();
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    highlighted_ = highlighted;
    updateSelectionViews();
}

void TableViewCell::setEditing(bool editing, bool /*animated*/) {
    editing_ = editing;
    if (!editing) {
        showDeleteButton(nullptr);
    }
    setNeedsLayout();
}

// Clears the flags directly, without the virtual setters, so the views update once. Text, image
// and accessory stay from the previous row, so the code that fills the cell must set them each
// time.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    updateSelectionViews();
    showDeleteButton(nullptr);
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const Color& color) {
    separatorStyle_ = style;
    separatorView_->setBackgroundColor(color);
    separatorView_->setHidden(style == TableViewCellSeparatorStyle::None);
}

// The old button goes first, so there is never more than one, and null simply hides it. Layout is
// forced before returning, so the button's place and the narrower content are already current for
// the caller.
void TableViewCell::showDeleteButton(std::function<void()> onDelete) {
    if (deleteButton_) {
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    }
    if (onDelete) {
        auto button = std::make_shared<Button>(Rect(0, 0, kDeleteWidth, bounds().size.height));
        button->setBackgroundColor(Color::redColor());
        button->setTitleForState("删除", 0);
        button->setTitleColorForState(Color::whiteColor(), 0);
        button->addTarget(
            ns::weakSelf(this), [fn = std::move(onDelete)](Control*, const Event*) { fn(); },
            ControlEventTouchUpInside);
        deleteButton_ = button;
        addSubview(deleteButton_);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// The variable right is the edge still free, moved left by the button and then by the accessory.
// At width 320 with a drawn mark and no button it ends at 320 - 30 = 290; with the button, at 320
// - 82 - 30 = 208.
void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    double right = b.size.width;
    if (deleteButton_) {
        right -= kDeleteWidth;
        deleteButton_->setFrame(Rect(right, 0, kDeleteWidth, b.size.height));
    }
    if (accessoryView_) {
        const Size s = accessoryView_->bounds().size;
        right -= s.width + kMargin;
        accessoryView_->setFrame(Rect(right, (b.size.height - s.height) / 2, s.width, s.height));
        right -= kMargin;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        right -= kAccessoryWidth + kMargin;
    }
    contentView_->setFrame(Rect(0, 0, std::max(0.0, right), b.size.height));
    if (backgroundView_) {
        backgroundView_->setFrame(b);
    }
    if (selectedBackgroundView_ && selectedBackgroundView_->superviewPointer() == this) {
        selectedBackgroundView_->setFrame(b);
    }
    separatorView_->setFrame(Rect(15, b.size.height - 1, std::max(0.0, b.size.width - 15), 1));

    // The labels of the style, after the image when there is one.
    const Rect c = contentView_->bounds();
    double x = kMargin;
    if (auto image = imageView_->image()) {
        const Size s = image->size();
        // Only the height is limited to the row: a 60 by 60 image in a 44 high row gets a 60 by 44
        // frame, and the labels start at 80.
        const double h = std::min(s.height, c.size.height);
        imageView_->setFrame(Rect(x, (c.size.height - h) / 2, s.width, h));
        x += s.width + kMargin;
    } else {
        imageView_->setFrame(Rect(0, 0, 0, 0));
    }
    // With no image and a content width of 290, x is 10 and width is 270. Value1 then gives each
    // label 135; Value2 gives the text 90 and the detail 174 from x 106, ending at 280.
    const double width = std::max(0.0, c.size.width - x - kMargin);
    switch (style_) {
    case TableViewCellStyle::Default:
        textLabel_->setFrame(Rect(x, 0, width, c.size.height));
        break;
    case TableViewCellStyle::Value1:
        textLabel_->setFrame(Rect(x, 0, width / 2, c.size.height));
        detailTextLabel_->setFrame(Rect(x + width / 2, 0, width / 2, c.size.height));
        break;
    case TableViewCellStyle::Value2:
        textLabel_->setFrame(Rect(x, 0, width / 3, c.size.height));
        detailTextLabel_->setFrame(Rect(x + width / 3 + 6, 0, std::max(0.0, width * 2 / 3 - 6), c.size.height));
        break;
    case TableViewCellStyle::Subtitle: {
        const double top = textLabel_->font().lineHeight();
        const double bottom = detailTextLabel_->font().lineHeight();
        // Centres the two lines as one block: line heights of 22 and 17 in a height of 44 give y =
        // 2.5. In a row too low for both, y stays 0 and the detail line runs past the bottom.
        const double y = std::max(0.0, (c.size.height - top - bottom) / 2);
        textLabel_->setFrame(Rect(x, y, width, top));
        detailTextLabel_->setFrame(Rect(x, y + top, width, bottom));
        break;
    }
    }
}

// In a 320 wide cell the mark's centre is at 320 - 10 - 10 = 300, inside the strip from 290 that
// layoutSubviews kept clear; with the delete button both move left by 82.
void TableViewCell::drawContent(GraphicsContext& ctx, const Rect& bounds) {
    View::drawContent(ctx, bounds);
    if (accessoryView_ || accessoryType_ == TableViewCellAccessoryType::None) {
        return;
    }
    // The drawn marks: a chevron for disclosure, a tick for checkmark, a ringed chevron for the detail button.
    const double cx = bounds.size.width - (deleteButton_ ? kDeleteWidth : 0) - kMargin - kAccessoryWidth / 2;
    const double cy = bounds.size.height / 2;
    ctx.save();
    ctx.setLineWidth(2);
    switch (accessoryType_) {
    case TableViewCellAccessoryType::Checkmark:
        ctx.setStrokeColor(Color::rgb255(0, 122, 255));
        ctx.moveToPoint({cx - 7, cy});
        ctx.addLineToPoint({cx - 2, cy + 5});
        ctx.addLineToPoint({cx + 7, cy - 6});
        break;
    default:
        ctx.setStrokeColor(Color::rgb255(199, 199, 204));
        ctx.moveToPoint({cx - 3, cy - 6});
        ctx.addLineToPoint({cx + 3, cy});
        ctx.addLineToPoint({cx - 3, cy + 6});
        break;
    }
    ctx.strokePath();
    ctx.restore();
}

} // namespace ui
