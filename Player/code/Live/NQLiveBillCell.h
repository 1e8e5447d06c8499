#pragma once
// NQLiveBillCell: one programme of the live page's programme strip: its text and the on-air underline. Both start
// with an empty frame (the underline hidden); the page sizes, colours and shows them. Turned a quarter turn so it
// stands upright in the turned strip.
// Thread: main thread only; no callbacks.
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class View;
} // namespace ui

class NQLiveBillCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "billCell";

    NQLiveBillCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "NQLiveBillCell"; }

    const std::shared_ptr<ui::Label>& billLabel() const { return billLabel_; }
    void setBillLabel(std::shared_ptr<ui::Label> v) { billLabel_ = std::move(v); }
    const std::shared_ptr<ui::View>& underLine() const { return underLine_; }
    void setUnderLine(std::shared_ptr<ui::View> v) { underLine_ = std::move(v); }

private:
    std::shared_ptr<ui::Label> billLabel_;
    std::shared_ptr<ui::View> underLine_;
};
