#include "Player/code/Catalogue/NQSubchannelView.h"

#include "platform/uikit/Button.h"

NQSubchannelView::NQSubchannelView(const ui::Rect& frame, const std::string& cid, bool isAlbum)
    : ui::View(frame), cid_(cid), isAlbum_(isAlbum), categoryBtn_(std::make_shared<ui::Button>()) {
    setBackgroundColor(ui::Color::clearColor());
}

void NQSubchannelView::requestTypeDataWithCompletion(std::function<void()> /*completion*/) {
    // The filtered list is not built yet: nothing loads, so there is nothing to report.
}

void NQSubchannelView::refreshChannelDataWithFilterArrayFilterTitle(
    const std::vector<std::shared_ptr<FilterModel>>& /*filters*/, const std::string& /*title*/) {}

void NQSubchannelView::sortBtnSelected(bool /*animated*/) {
    categoryBtn_->setSelected(!categoryBtn_->isSelected());
}
