#pragma once
// NQIndexMatrixCell: a poster of the home page's grid: a shadowed poster tile (picture, stamp, episode badge)
// and one or two title lines below it. Built once per reuse and refilled for each item; the grid's strips are
// turned a quarter turn, so the cell turns itself back by +π/2.
//
// Thread: main thread only; no callbacks of its own (the tile's image view reports touches to its delegate).
#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class MovieDetailModel;
class NQAutoResizeLabel;
class NQSimpleView;

class NQIndexMatrixCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "recommendMatrixCell";
    static constexpr const char* kPlaceholderImage = "default_load1";

    explicit NQIndexMatrixCell(const std::string& reuseIdentifier = kReuseIdentifier);

    std::string className() const override { return "NQIndexMatrixCell"; }

    const std::shared_ptr<NQSimpleView>& playBillView() const { return playBillView_; }
    const std::shared_ptr<NQAutoResizeLabel>& firstLabel() const { return firstLabel_; }
    const std::shared_ptr<ui::Label>& secondLabel() const { return secondLabel_; }

    // Fills the cell for the item at `indexPath` of the grid: picture (with the placeholder until it loads),
    // stamp, episode badge of series channels, and the titles (albums: title and subtitle; others: a title of
    // up to two lines).
    void configureForItem(const MovieDetailModel& item, const ns::IndexPath& indexPath);

private:
    std::shared_ptr<ui::ImageView> shadowView_;
    std::shared_ptr<NQSimpleView> playBillView_;
    std::shared_ptr<NQAutoResizeLabel> firstLabel_;
    std::shared_ptr<ui::Label> secondLabel_;
};
