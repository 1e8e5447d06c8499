#pragma once

// A video tile of a result row: poster, two lines of text, a favourite mark, and a blue cover while a finger is
// on it; the end of a touch reports the tile to its delegate. The rows of the result page use their own tiles;
// this one is kept for rows that ask for it. Main thread only; the delegate is held weakly.

#include "platform/uikit/View.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQUIButton;
class NQSearchVideoView;

class NQSearchVideoViewDelegate {
public:
    virtual ~NQSearchVideoViewDelegate() = default;
    virtual void searchVideoViewClicked(NQSearchVideoView* view) = 0;
};

class NQSearchVideoView : public ui::View {
public:
    static constexpr int kCoverTag = 9001;
    static constexpr int kFavImageTag = 101;

    explicit NQSearchVideoView(const ui::Rect& frame);
    std::string className() const override { return "NQSearchVideoView"; }

    std::shared_ptr<NQSearchVideoViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchVideoViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& mainLabel() const { return mainLabel_; }
    const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }
    const std::shared_ptr<NQUIButton>& favBtn() const { return favBtn_; }
    const std::shared_ptr<ui::ImageView>& favImg() const { return favImg_; }
    const std::shared_ptr<ui::View>& coverView() const { return coverView_; }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;
    void removeCoverView();

private:
    std::weak_ptr<NQSearchVideoViewDelegate> delegate_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> mainLabel_;
    std::shared_ptr<ui::Label> subLabel_;
    std::shared_ptr<NQUIButton> favBtn_;
    std::shared_ptr<ui::ImageView> favImg_;
    std::shared_ptr<ui::View> coverView_;
};
