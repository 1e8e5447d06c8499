#pragma once

// The card of one album in the search results: a white card with the poster (a VIP stamp on it), the name, two
// lines of facts, "来源：" with the site strip, and a "查看更多" button. Album cards (types 0 to 2) sit two to a row
// of the album grid and turn a quarter clockwise, as the grid's rows turn the other way; the card of a special
// album (type 3) spans a plain table row. The owner sets every text, picture and visibility; a poster tap reports
// the card's index path to the delegate.
//
// Made with ns::make (the poster calls back through a weak reference). Main thread only; the delegate is held
// weakly.

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQImageViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQImageView;
class NQSearchSourceView;
class NQUIButton;

class NQSearchAlbumTableCellDelegate {
public:
    virtual ~NQSearchAlbumTableCellDelegate() = default;
    virtual void posterImageViewClicked(const ns::IndexPath& indexPath) = 0;
};

class NQSearchAlbumTableCell : public ui::TableViewCell, public ns::Object, public NQImageViewDelegate {
public:
    static constexpr int kSpecialAlbum = 3;
    static constexpr const char* kLeftIdentifier = "NQSearchAlbumTableCell_Left";

    NQSearchAlbumTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int cellType);
    std::string className() const override { return "NQSearchAlbumTableCell"; }

    std::shared_ptr<NQSearchAlbumTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchAlbumTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
    int cellType() const { return cellType_; }
    void setCellType(int type) { cellType_ = type; }
    const std::shared_ptr<NQImageView>& posterImageView() const { return posterImageView_; }
    const std::shared_ptr<ui::Label>& episodeNameLabel() const { return episodeNameLabel_; }
    const std::shared_ptr<ui::Label>& oneLabel() const { return oneLabel_; }
    const std::shared_ptr<ui::Label>& twoLabel() const { return twoLabel_; }
    const std::shared_ptr<ui::Label>& sourceLabel() const { return sourceLabel_; }
    const std::shared_ptr<NQSearchSourceView>& sourceView() const { return sourceView_; }
    const std::shared_ptr<ui::ImageView>& stampImageView() const { return stampImageView_; }
    // The episode grid or programme list the album header attaches, if any.
    const std::shared_ptr<ui::View>& eposideView() const { return eposideView_; }
    void setEposideView(std::shared_ptr<ui::View> view) { eposideView_ = std::move(view); }
    const std::shared_ptr<ui::View>& variteycellView() const { return variteycellView_; }
    void setVariteycellView(std::shared_ptr<ui::View> view) { variteycellView_ = std::move(view); }
    const std::shared_ptr<NQUIButton>& enterButton() const { return enterButton_; }
    const ns::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(ns::IndexPath path) { indexPath_ = std::move(path); }

    void addStampView(ui::View& poster);
    void resetEpisodeNameLabelHeight() {}
    // Fits the name (up to 2 lines, 44 points) and the description under it (up to 6 lines, 150 points).
    void resetSpecialAlbumLabelHeight();
    void NQImageViewTouchEnd(NQImageView* view) override;

protected:
    void didMake() override;

private:
    std::weak_ptr<NQSearchAlbumTableCellDelegate> delegate_;
    int cellType_ = 0;
    std::shared_ptr<NQImageView> posterImageView_;
    std::shared_ptr<ui::Label> episodeNameLabel_;
    std::shared_ptr<ui::Label> oneLabel_;
    std::shared_ptr<ui::Label> twoLabel_;
    std::shared_ptr<ui::Label> sourceLabel_;
    std::shared_ptr<NQSearchSourceView> sourceView_;
    std::shared_ptr<ui::ImageView> stampImageView_;
    std::shared_ptr<ui::View> eposideView_;
    std::shared_ptr<ui::View> variteycellView_;
    std::shared_ptr<NQUIButton> enterButton_;
    ns::IndexPath indexPath_;
};
