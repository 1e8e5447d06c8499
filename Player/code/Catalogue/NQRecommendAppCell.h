#pragma once
// NQRecommendAppCell: an app card of the recommended-apps grid: icon, name, description and a "下载" button on a
// white card that lights up blue while pressed. The card opens nothing itself. Turned a quarter turn, as every
// grid cell. Made with ns::make (the card's delegate is set in didMake). Main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQImageViewDelegate.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class NQImageView;

class NQRecommendAppCell : public ui::TableViewCell, public ns::Object, public NQImageViewDelegate {
public:
    static constexpr int kPressTag = 1107;

    NQRecommendAppCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~NQRecommendAppCell() override;
    std::string className() const override { return "NQRecommendAppCell"; }

    const std::shared_ptr<NQImageView>& bgView() const { return bgView_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subTItleLabel() const { return subTItleLabel_; }
    // Carries the card's row and section (its tag is the row, its index the section).
    const std::shared_ptr<ui::Button>& downloadBtn() const { return downloadBtn_; }
    int buttonRow() const { return buttonRow_; }
    int buttonSection() const { return buttonSection_; }
    void setButtonPosition(int row, int section) {
        buttonRow_ = row;
        buttonSection_ = section;
    }

    void NQImageViewTouchBegin(NQImageView* view) override;
    void NQImageViewTouchCancel(NQImageView* view) override;
    void NQImageViewTouchEnd(NQImageView* view) override;

protected:
    void didMake() override;

private:
    std::shared_ptr<NQImageView> bgView_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subTItleLabel_;
    std::shared_ptr<ui::Button> downloadBtn_;
    int buttonRow_ = 0;
    int buttonSection_ = 0;
};
