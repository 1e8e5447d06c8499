#pragma once
// NQLiveCell: one channel of the live page's channel strip: a coloured rounded square under a white one inset by
// 2 points (so a shown highlight reads as a 2-point border), the channel logo and the channel name. Turned a
// quarter turn so it stands upright in the turned strip. The page fills it and sets the highlight on every fill.
// Thread: main thread only; no callbacks.
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

class NQLiveCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "liveCell";

    NQLiveCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "NQLiveCell"; }

    const std::shared_ptr<ui::ImageView>& highlightImageView() const { return highlightImageView_; }
    void setHighlightImageView(std::shared_ptr<ui::ImageView> v) { highlightImageView_ = std::move(v); }
    const std::shared_ptr<ui::ImageView>& normalImageView() const { return normalImageView_; }
    void setNormalImageView(std::shared_ptr<ui::ImageView> v) { normalImageView_ = std::move(v); }
    const std::shared_ptr<ui::ImageView>& liveIconView() const { return liveIconView_; }
    void setLiveIconView(std::shared_ptr<ui::ImageView> v) { liveIconView_ = std::move(v); }
    const std::shared_ptr<ui::Label>& liveLable() const { return liveLable_; }
    void setLiveLable(std::shared_ptr<ui::Label> v) { liveLable_ = std::move(v); }

private:
    std::shared_ptr<ui::ImageView> highlightImageView_;
    std::shared_ptr<ui::ImageView> normalImageView_;
    std::shared_ptr<ui::ImageView> liveIconView_;
    std::shared_ptr<ui::Label> liveLable_;
};
