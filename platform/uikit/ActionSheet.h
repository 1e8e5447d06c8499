#pragma once

// ui::ActionSheet: a list of choices shown above the key window (from a rect of a view on the pad, or in a
// view). Button indexes: the destructive button first when given, then the others, then cancel last.
// A tap on a button calls clicked(index), will-dismiss and did-dismiss; a tap outside dismisses with the
// cancel index (clicked too, as the platform did on the pad). Holds its delegate weakly; keeps itself alive
// while shown.
// Thread: main thread only; delegate calls happen inside the tap.

#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class Button;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*index*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int /*index*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int /*index*/) {}
};

enum class ActionSheetStyle : int { Automatic = -1, Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };

class ActionSheet : public View {
public:
    static constexpr double kWidth = 272;
    static constexpr double kButtonHeight = 44;

    ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                const std::optional<std::string>& cancelButtonTitle,
                const std::optional<std::string>& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles);
    std::string className() const override { return "UIActionSheet"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }

    int addButtonWithTitle(const std::string& title);
    std::string buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    int firstOtherButtonIndex() const;

    // Centred on the screen, or beside rect (in view's space).
    void showInView(const std::shared_ptr<View>& view);
    void showFromRectInViewAnimated(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    std::shared_ptr<Button> buttonViewAtIndex(int index) const;
    bool tapButtonAtIndex(int index);
    // Taps the backdrop outside the sheet.
    bool tapOutside();
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

    void layoutSubviews() override;
    std::vector<std::string> displayedTexts() const override;

private:
    void present(std::optional<Rect> anchorInOverlay);
    void clicked(int index);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    bool visible_ = false;
    std::shared_ptr<View> backdrop_;
    std::vector<std::shared_ptr<Button>> buttonViews_;
};

} // namespace ui
