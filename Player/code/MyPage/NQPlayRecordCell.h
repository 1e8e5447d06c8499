#pragma once

// NQPlayRecordCell: one record of the play-record pop-up: its title, how far it was watched with the icon of
// the device that played it, and in edit mode a selection box at the left.

#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class NQPlayRecordCell : public ui::TableViewCell {
public:
    NQPlayRecordCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool editing);
    std::string className() const override { return "NQPlayRecordCell"; }

    const std::shared_ptr<ui::Label>& titleLbl() const { return titleLbl_; }
    const std::shared_ptr<ui::Label>& playtimesDescLbl() const { return playtimesDescLbl_; }
    const std::shared_ptr<ui::ImageView>& deviceFromImageView() const { return deviceFromImageView_; }
    const std::shared_ptr<ui::Button>& selBtn() const { return selBtn_; }
    bool bEditing() const { return bEditing_; }

    void resetLayoutByFlag(bool editing);
    void setHighlighted(bool highlighted, bool animated = false) override;

    // "已看完", "观看至%d小时%d分钟", "观看至%d分钟" or "观看不足1分钟" for s seconds watched of t.
    static std::string watchedText(int seconds, int duration);
    // The icon of the device code ("1" to "5").
    static std::string deviceIconName(const std::string& from);

private:
    std::shared_ptr<ui::Label> titleLbl_;
    std::shared_ptr<ui::Label> playtimesDescLbl_;
    std::shared_ptr<ui::ImageView> deviceFromImageView_;
    std::shared_ptr<ui::Button> selBtn_;
    bool bEditing_ = false;
};
