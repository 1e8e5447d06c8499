#pragma once

// ui::TableViewCell: one row of a table. Its content view holds the text label, the detail label (value1,
// value2 and subtitle styles) and the image view, laid out by the style; an accessory (a drawn mark or a
// given view) sits at the right. The table sets the cell's frame, so a cell turned by a transform (the upright
// cells of a sideways strip) gets the row's rectangle on screen and its own bounds turned back.
//
// Ownership: owns its subviews; a table pools cells by reuse identifier.
// Thread: main thread only; no callbacks.

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {

class ImageView;
class Label;

enum class TableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3
};
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };
enum class TableViewCellSeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class TableViewCell : public View {
public:
    static constexpr double kAccessoryWidth = 20; // the drawn marks, plus margins of 10 either side

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    std::string className() const override { return "UITableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    // Null for the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A given view replaces the drawn accessory.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown over the background while selected or highlighted (unless the selection style is none); a default
    // one is made on first need.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The delete button of swipe-to-delete or editing mode, while shown.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

    // Called by dequeueReusableCellWithIdentifier before the cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;

    // --- Table side ---
    void setSeparator(TableViewCellSeparatorStyle style, const Color& color);
    // Shows (or hides, with null) a delete button whose tap calls onDelete.
    void showDeleteButton(std::function<void()> onDelete);

private:
    void updateSelectionViews();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separatorView_;
    std::shared_ptr<View> deleteButton_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

} // namespace ui
