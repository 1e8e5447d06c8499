#pragma once

// A full-width result row for one album: a poster tile, a white title and under it either a three-line
// description (type "4") or up to 23 numbered episode buttons, with "全部" in the 24th place when there are more,
// and play and download buttons below. An episode button reports the album and episode to the delegate, "全部"
// the album. The result page does not use it; it is kept for pages that list albums in full-width rows.
//
// Made with ns::make; its buttons reach it through weak references. Main thread only; the delegate is held weakly.

#include "platform/foundation/Object.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQSimpleView;
class NQUIButton;

class NQSearchResultTableCellDelegate {
public:
    virtual ~NQSearchResultTableCellDelegate() = default;
    virtual void enterDetail(int /*albumIndex*/) {}
    virtual void enterMoviePlayerJujiIndex(int /*topIndex*/, int /*jujiIndex*/) {}
};

class NQSearchResultTableCell : public ui::TableViewCell, public ns::Object {
public:
    static constexpr int kMaxNumbered = 23;
    static constexpr int kPerRow = 12;
    static constexpr int kAllTag = 1000;
    static constexpr const char* kDescriptionType = "4";

    NQSearchResultTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "NQSearchResultTableCell"; }

    std::shared_ptr<NQSearchResultTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchResultTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ImageView>& frameView() const { return frameView_; }
    const std::shared_ptr<NQSimpleView>& playBillView() const { return playBillView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::View>& jujiView() const { return jujiView_; }
    const std::shared_ptr<NQUIButton>& playButton() const { return playButton_; }
    const std::shared_ptr<NQUIButton>& downloadButton() const { return downloadButton_; }
    int jujiCount() const { return jujiCount_; }
    int topIndex() const { return topIndex_; }

    // Type "4": the description; otherwise the episode buttons of `count` episodes of album `albumIndex`.
    void setJujiLayout(const std::string& type, int count, const std::string& description, int albumIndex);
    void jujiAction(NQUIButton* button);

private:
    std::shared_ptr<NQUIButton> rowButton(const ui::Rect& frame, const char* image);

    std::weak_ptr<NQSearchResultTableCellDelegate> delegate_;
    std::shared_ptr<ui::ImageView> frameView_;
    std::shared_ptr<NQSimpleView> playBillView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::View> jujiView_;
    std::shared_ptr<NQUIButton> playButton_;
    std::shared_ptr<NQUIButton> downloadButton_;
    std::shared_ptr<ui::ImageView> separatorLine_;
    int jujiCount_ = 0;
    int topIndex_ = 0;
};
