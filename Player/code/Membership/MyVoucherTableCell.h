#pragma once
// MyVoucherTableCell: one voucher batch of the vouchers page in four columns (name with source, vouchers given,
// valid until, vouchers left) and a "立即使用" button for a usable batch, or "已过期" / "已用完" in its place.
// Texts are grey for a batch that cannot be used. The page copies its column gaps into the cell.
//
// Thread: main thread only.
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui
class MovieVoucherTicketShows;

class MyVoucherTableCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 54;

    MyVoucherTableCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "MyVoucherTableCell"; }

    double gap_nameAndNumber = 0;
    double gap_numberAndDate = 0;
    double gap_dateAndvariable = 0;
    double gap_variableAndUse = 0;

    void configureCellWithItemAndIndex(const MovieVoucherTicketShows& item, int index);
    // A batch that is not expired and has vouchers left.
    static bool isUsable(const MovieVoucherTicketShows& item);
    // "yyyy-MM-dd" of an end time in milliseconds, in the device's time zone (the milliseconds dropped first).
    static std::string endDateText(const std::string& milliseconds);

    const std::shared_ptr<ui::Label>& name() const { return name_; }
    const std::shared_ptr<ui::Label>& totalLabel() const { return totalLabel_; }
    const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<ui::Label>& useLabel() const { return useLabel_; }
    const std::shared_ptr<ui::Label>& expiredLabel() const { return expiredLabel_; }
    const std::shared_ptr<ui::Button>& useButton() const { return useButton_; }

private:
    std::shared_ptr<ui::Label> name_, totalLabel_, dateLabel_, useLabel_, expiredLabel_;
    std::shared_ptr<ui::Button> useButton_;
};
