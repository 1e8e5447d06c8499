#pragma once

// A control of titled buttons selected by touch-down, in one of three looks:
//   1 equal widths, white titles, a divider picture after each segment but the last, the selected segment's
//     background picture and no dividers beside it;
//   2 buttons as wide as 1.2 x their title from x 15, the selected title white and larger;
//   3 equal widths inset by xGap / yGap, per-position selected backgrounds over an optional whole-view picture.
// Segment i is the button tagged 1000 + i, its divider the view tagged 2000 + i. The delegate is held weakly.
// Main thread only; tells the delegate inside touch dispatch or setSelectedSegmentIndex.

#include "platform/uikit/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
} // namespace ui

class NQSegmentedViewDelegate;

class NQSegmentedView : public ui::Control {
public:
    static constexpr int kSegmentTagBase = 1000;
    static constexpr int kDividerTagBase = 2000;
    static constexpr const char* kDividerImageName = "default_seperator.png";

    NQSegmentedView();
    explicit NQSegmentedView(const ui::Rect& frame);
    ~NQSegmentedView() override;

    std::string className() const override { return "NQSegmentedView"; }

    // Looks other than 1, 2 and 3 take no segments.
    void insertSegmentWithTitleAtIndex(const std::string& title, int index);
    void changeSegmentWithTitleAtIndex(const std::string& title, int index);
    int count() const { return static_cast<int>(segments_.size()); }
    const std::vector<std::shared_ptr<ui::Button>>& segments() const { return segments_; }
    void removeAllSegmentIndex();
    void touching() {}
    void reDrawSegment();
    void selectedSegmentChanged(ui::Button* button);

    int segmentType() const { return segmentType_; }
    void setSegmentType(int type) { segmentType_ = type; }
    int selectedSegmentIndex() const { return selectedSegment_; }
    // An index outside the segments is refused.
    void setSelectedSegmentIndex(int index);
    int lastSelectedSegment() const { return lastSelectedSegment_; }
    std::shared_ptr<NQSegmentedViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSegmentedViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Picture names; empty means not set.
    const std::string& segmentFirstNormalBg() const { return segmentFirstNormalBg_; }
    void setSegmentFirstNormalBg(const std::string& name) { segmentFirstNormalBg_ = name; }
    const std::string& segmentFirstSelectedBg() const { return segmentFirstSelectedBg_; }
    void setSegmentFirstSelectedBg(const std::string& name) { segmentFirstSelectedBg_ = name; }
    const std::string& segmentLastNormalBg() const { return segmentLastNormalBg_; }
    void setSegmentLastNormalBg(const std::string& name) { segmentLastNormalBg_ = name; }
    const std::string& segmentLastSelectedBg() const { return segmentLastSelectedBg_; }
    void setSegmentLastSelectedBg(const std::string& name) { segmentLastSelectedBg_ = name; }
    const std::string& segmentNormalBg() const { return segmentNormalBg_; }
    void setSegmentNormalBg(const std::string& name) { segmentNormalBg_ = name; }
    const std::string& segmentSelectedBg() const { return segmentSelectedBg_; }
    void setSegmentSelectedBg(const std::string& name) { segmentSelectedBg_ = name; }
    const std::string& segmentBg() const { return segmentBg_; }
    void setSegmentBg(const std::string& name) { segmentBg_ = name; }
    const std::string& segmentKey() const { return segmentKey_; }
    void setSegmentKey(const std::string& key) { segmentKey_ = key; }
    int xGap() const { return xGap_; }
    void setXGap(int gap) { xGap_ = gap; }
    int yGap() const { return yGap_; }
    void setYGap(int gap) { yGap_ = gap; }

    // Look 3's whole-view picture (null until a selection with segmentBg set).
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }

private:
    void setDividerHidden(int index, bool hidden);

    std::vector<std::shared_ptr<ui::Button>> segments_;
    int selectedSegment_ = 0;
    int lastSelectedSegment_ = 0;
    std::weak_ptr<NQSegmentedViewDelegate> delegate_;
    int segmentType_ = 1;
    std::string segmentFirstNormalBg_;
    std::string segmentFirstSelectedBg_;
    std::string segmentLastNormalBg_;
    std::string segmentLastSelectedBg_;
    std::string segmentNormalBg_;
    std::string segmentSelectedBg_;
    std::string segmentBg_;
    std::string segmentKey_;
    int xGap_ = 0;
    int yGap_ = 0;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
};
