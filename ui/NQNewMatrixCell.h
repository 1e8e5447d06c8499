#pragma once

// NQNewMatrixCell: the poster cell of the player's related-videos strip. On top of NQMatrixCell: a larger
// picture under a shadow image that holds the title, a favourite button, and a blue cover shown while a finger
// is on the cell. configureForRecommend refills a reused cell: its shadow view is made once, on the first
// related-video configuration, and reused after, so a cell never collects views.
//
// Ownership: the delegate is held weakly. Thread: main thread only; the delegate and cellEventBlock are called
// synchronously on the main thread (touches, favAction).

#include "ui/NQMatrixCell.h"
#include "ui/NQNewMatrixCellDelegate.h"

#include <memory>
#include <string>

class NQNewMatrixCell : public NQMatrixCell {
public:
    static constexpr int kCoverTag = 9001;
    static constexpr int kFavImageTag = 101;

    NQNewMatrixCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, bool flagHorizon);

    std::string className() const override { return "NQNewMatrixCell"; }

    const std::shared_ptr<ui::ImageView>& backgroudMaskImg() const { return backgroudMaskImg_; }
    const std::shared_ptr<NQUIButton>& favBtn() const { return favBtn_; }
    const std::shared_ptr<ui::ImageView>& favImg() const { return favImg_; }
    std::shared_ptr<NQNewMatrixCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQNewMatrixCellDelegate> delegate) { delegate_ = std::move(delegate); }
    bool needClickCoverEffect() const { return needClickCoverEffect_; }
    void setNeedClickCoverEffect(bool need) { needClickCoverEffect_ = need; }
    // 1: a related-videos cell (the cover then spans the picture).
    int cellType() const { return cellType_; }
    void setCellType(int type) { cellType_ = type; }

    // One related video: picture from the item's picHT, title in the shadow. The item is the detail page's
    // RecommendItem (a record above this layer), read through its title() and picHT() alone.
    template <class Item> void configureForRecommendForIndexPath(const Item& item, ns::IndexPath indexPath) {
        configureForRecommend(item.title().value_or(""), item.picHT().value_or(""), indexPath);
    }
    void configureForRecommend(const std::string& title, const std::string& pictureUrl, ns::IndexPath indexPath);
    // Alternative layouts no page uses.
    void resetCellLayOut(int n);
    void resetFrameWhenSearch();
    void favAction(ns::IndexPath indexPath);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;
    void removeCoverView();

private:
    std::shared_ptr<ui::ImageView> backgroudMaskImg_;
    std::shared_ptr<NQUIButton> favBtn_;
    std::shared_ptr<ui::ImageView> favImg_;
    std::weak_ptr<NQNewMatrixCellDelegate> delegate_;
    bool needClickCoverEffect_ = true;
    int cellType_ = 0;
    std::shared_ptr<ui::View> coverView_;
};
