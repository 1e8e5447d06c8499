#pragma once

// The app's tappable picture: an image view that takes touches, darkens itself under a finger (a cover
// tagged 1101), reports touches to its delegate (held weakly) or, without a delegate, passes them on up the
// responder chain, and carries the position tags a list page uses to find the item behind it. Focus banners
// also get a shadow strip and two white title lines (addTitleLabel). Main thread only; delegate calls are
// made on the main thread inside the touch handlers.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/ImageView.h"
#include "ui/NQImageViewDelegate.h"

#include <memory>

namespace ui {
class Label;
}

class NQImageView : public ui::ImageView {
public:
    static constexpr int kCoverTag = 1101;

    NQImageView();
    explicit NQImageView(const ui::Rect& frame);
    NQImageView(std::shared_ptr<ui::Image> image, std::shared_ptr<ui::Image> highlightedImage);

    std::shared_ptr<NQImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const ns::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(ns::IndexPath path) { indexPath_ = std::move(path); }
    bool isNeedClickedShadowEffect() const { return needClickedShadowEffect_; }
    void setIsNeedClickedShadowEffect(bool need) { needClickedShadowEffect_ = need; }
    // Kept for the owner; the view itself does not use it.
    bool needClickCoverEffect() const { return needClickCoverEffect_; }
    void setNeedClickCoverEffect(bool need) { needClickCoverEffect_ = need; }
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // Set by addTitleLabel.
    const std::shared_ptr<ui::ImageView>& shadowImageView() const { return shadowImageView_; }
    const std::shared_ptr<ui::Label>& mainLabel() const { return mainLabel_; }
    const std::shared_ptr<ui::Label>& subLabel() const { return subLabel_; }
    // The focus decoration: "focus_shadow" along the bottom and two title lines; the caller fills the texts.
    void addTitleLabel();

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    void removeCover();

    std::weak_ptr<NQImageViewDelegate> delegate_;
    ns::IndexPath indexPath_;
    bool needClickedShadowEffect_ = false;
    bool needClickCoverEffect_ = false;
    int row_ = 0;
    int index_ = 0;
    std::shared_ptr<ui::ImageView> shadowImageView_;
    std::shared_ptr<ui::Label> mainLabel_;
    std::shared_ptr<ui::Label> subLabel_;
};
