#pragma once

// FlickTabView: a one-line strip of text tabs. An optional blue title on the left, then a horizontal scroller of
// buttons sized to their titles (or all main-screen-width / count wide in equal-width mode), a selection picture
// that glides behind the selected button in 0.3 s, and optional arrow caps at both ends that show while tabs lie
// beyond the visible part. Owners tell several strips apart by tagValue.
//
// The object given at construction is the data source, and the delegate too when it is one.
// Ownership: data source and delegate are held weakly; buttons, caps, the scroller and pictures are owned.
// Thread: main thread only. The data source is asked inside the constructor and reloadData; the delegate hears
// selections inside touch dispatch or selectTabAtIndex. Caps are redone at the end of a drag or deceleration and
// 0.3 s after a device orientation change.

#include "platform/foundation/Object.h"
#include "platform/foundation/Subscription.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ScrollView.h"
#include "ui/FlickTabViewDataSource.h"
#include "ui/FlickTabViewDelegate.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

class FlickTabView : public ui::View, public ns::Object, public ui::ScrollViewDelegate {
public:
    static constexpr int kNotFound = INT_MAX;
    static constexpr double kButtonHeight = 24;
    static constexpr double kArrowAllowance = 11;
    static constexpr double kFocusDuration = 0.3;
    static constexpr double kOrientationDelay = 0.3;

    FlickTabView(const ui::Rect& frame, const std::shared_ptr<FlickTabViewDataSource>& delegate, int tagValue,
                 const std::string& leftLabelTitle, bool bShowArrow, bool isNeedAverageWidth = false);

    std::string className() const override { return "FlickTabView"; }

    // Rebuilds the buttons from the data source; afterwards no tab is selected.
    void reloadData();
    // Selects and tells the delegate unless the tab is already selected.
    void selectTabAtIndex(int index);
    // Selects and tells the delegate; the flag changes nothing.
    void selectTabAtIndex(int index, bool animated);
    // Shows a selection made elsewhere; the delegate is not told.
    void updateSelectedTabIndex(int index);
    // The touch-up-inside action of every tab button.
    void buttonClicked(ui::Control* button);
    // Glides the selection picture to the tab and scrolls it into view; an index outside the tabs is refused.
    void moveFocus(int index);
    // Shows or hides the arrow caps for the scroller's offset, and lets it scroll only when tabs overflow.
    void setupCaps();
    void updateOrientation();

    // The first selected button's index; kNotFound when none is (or there are no buttons).
    int selectedTabIndex() const;
    std::shared_ptr<ui::Button> getCurrentSelButton() const;
    // -1 for a button not in the strip.
    int getButtonIndex(const ui::Control* button) const;
    // Null for an index outside the buttons.
    std::shared_ptr<ui::Button> getButtonByIndex(int index) const;
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

    std::shared_ptr<FlickTabViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<FlickTabViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<FlickTabViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FlickTabViewDelegate> dg) { delegate_ = std::move(dg); }
    ui::EdgeInsets buttonInsets() const { return buttonInsets_; }
    // Top and bottom are forced to 0; the scroller gets it as content inset.
    void setButtonInsets(const ui::EdgeInsets& insets);
    void setBackgroundImg(std::shared_ptr<ui::Image> image);
    int tagValue() const { return tagValue_; }
    void setTagValue(int tag) { tagValue_ = tag; }
    // Kept for callers; nothing reads it.
    const std::shared_ptr<ui::View>& viewPos() const { return viewPos_; }
    void setViewPos(std::shared_ptr<ui::View> view) { viewPos_ = std::move(view); }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::ImageView>& leftCap() const { return leftCap_; }
    const std::shared_ptr<ui::ImageView>& rightCap() const { return rightCap_; }
    const std::shared_ptr<ui::ImageView>& selView() const { return selView_; }
    const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }

    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate) override;

protected:
    void didMake() override;

private:
    void awakeFromNib();
    void tellDelegate(int index);

    std::shared_ptr<ui::ImageView> bgView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> leftCap_;
    std::shared_ptr<ui::ImageView> rightCap_;
    std::shared_ptr<ui::View> viewPos_;
    std::weak_ptr<FlickTabViewDataSource> dataSource_;
    std::weak_ptr<FlickTabViewDelegate> delegate_;
    ui::EdgeInsets buttonInsets_;
    int tagValue_ = 0;
    bool bShowScrollArrow_ = false;
    std::shared_ptr<ui::ImageView> selView_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    bool isNeedAverageWidth_ = false;
    ns::Subscription orientationObserver_;
};
