#pragma once
// NQSubjectMatrixCell: a video of the topics or charts grid: the poster in its frame, the title, a sub-title
// (topics) or the rank badge (charts). Turned a quarter turn, as every grid cell. Main thread only.
#include "platform/uikit/TableViewCell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQAutoResizeLabel;
class NQStyleLabel;

class NQSubjectMatrixCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "contentCell";

    NQSubjectMatrixCell();
    std::string className() const override { return "NQSubjectMatrixCell"; }

    const std::shared_ptr<ui::ImageView>& playBillView() const { return playBillView_; }
    const std::shared_ptr<ui::ImageView>& frameView() const { return frameView_; }
    const std::shared_ptr<NQAutoResizeLabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
    // Shows nothing for values below 1.
    const std::shared_ptr<NQStyleLabel>& indexLabel() const { return indexLabel_; }

private:
    std::shared_ptr<ui::ImageView> playBillView_;
    std::shared_ptr<ui::ImageView> frameView_;
    std::shared_ptr<NQAutoResizeLabel> titleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<NQStyleLabel> indexLabel_;
};
