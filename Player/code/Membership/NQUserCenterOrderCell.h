#pragma once
// NQUserCenterOrderCell: a five-column order row (name, amount, order number, payment state, end of validity)
// with a row button, and the header row of the same columns. The labels have no frame until the user of the
// cell lays them out (layoutColumns).
//
// Thread: main thread only.
#include "ui/NQTableViewCellWithCustomSeparator.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
} // namespace ui
class NQUIButton;

class NQUserCenterOrderCell : public NQTableViewCellWithCustomSeparator {
public:
    NQUserCenterOrderCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "NQUserCenterOrderCell"; }

    // The columns at y 0 with height h in a cell of width w.
    void layoutColumns(double w, double h);
    // Five columns sized by the cell's width c: with e the whole part of (c - 90) / 5, widths e, 3e/4, 6e/4,
    // 3e/4 and e (quarters rounded down) from x 10, each h high.
    void layoutEvenColumns(double c, double h);
    // The columns' texts, first to fifth.
    void setTexts(const std::vector<std::string>& texts);

    const std::shared_ptr<ui::Label>& firstLabel() const { return firstLabel_; }
    const std::shared_ptr<ui::Label>& secondLabel() const { return secondLabel_; }
    const std::shared_ptr<ui::Label>& thirdLabel() const { return thirdLabel_; }
    const std::shared_ptr<ui::Label>& fourthLabel() const { return fourthLabel_; }
    const std::shared_ptr<ui::Label>& fifthLabel() const { return fifthLabel_; }
    const std::shared_ptr<NQUIButton>& actionButton() const { return actionButton_; }

private:
    std::shared_ptr<ui::Label> firstLabel_, secondLabel_, thirdLabel_, fourthLabel_, fifthLabel_;
    std::shared_ptr<NQUIButton> actionButton_;
};
