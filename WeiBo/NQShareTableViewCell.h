#pragma once
// A row of the player's share panel: while a finger is down it lies under a half-black cover (tag 9001), one at a
// time. Thread: main thread only.
#include "platform/uikit/TableViewCell.h"

class NQShareTableViewCell : public ui::TableViewCell {
public:
    static constexpr int kCoverTag = 9001;

    explicit NQShareTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = {});
    std::string className() const override { return "NQShareTableViewCell"; }

    bool needClickCoverEffect() const { return needClickCoverEffect_; }
    void setNeedClickCoverEffect(bool needs) { needClickCoverEffect_ = needs; }
    void removeCoverView();

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    bool needClickCoverEffect_ = true;
};
