#pragma once

// A row of poster tiles in the mixed result table. The row has no layout of its own: its delegate (the page)
// answers how many tiles it holds, how big they are, makes the tile of each slot and fills it.
// Thread: main thread only; the delegate is held weakly and asked on the main thread.

#include "Player/code/Search/NQSearchVideoView.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

class NQSearchVideoTableCell;

class NQSearchVideoTableCellDelegate {
public:
    virtual ~NQSearchVideoTableCellDelegate() = default;
    virtual void cellClickedIndex(NQSearchVideoTableCell* /*cell*/, int /*tag*/) {}
    virtual double searchVideoTableCellElemWidth() { return 0; }
    virtual double searchVideoTableCellElemHeight() { return 0; }
    virtual int searchVideoTableCellElemCount() { return 0; }
    virtual int searchVideoTableCellElemCount(int /*row*/) { return 0; }
    virtual std::shared_ptr<ui::View> searchVideoTableCellElemViewIndexFrame(int /*row*/, int /*index*/,
                                                                             const ui::Rect& /*frame*/) {
        return nullptr;
    }
    virtual void updateSearchVideoTableCellElemDataContentViewRowIndex(NQSearchVideoTableCell* /*cell*/,
                                                                       ui::View* /*view*/, int /*row*/, int /*index*/) {
    }
};

class NQSearchVideoTableCell : public ui::TableViewCell, public NQSearchVideoViewDelegate {
public:
    static constexpr int kElemTagBase = 10000;
    static constexpr int kSlots = 5;

    NQSearchVideoTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier, int cellType = 0);
    std::string className() const override { return "NQSearchVideoTableCell"; }

    std::shared_ptr<NQSearchVideoTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchVideoTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
    int cellType() const { return cellType_; }
    // Two tile slots for rows built of NQSearchVideoView tiles; the result page's rows leave them empty.
    const std::shared_ptr<NQSearchVideoView>& oneVideoView() const { return oneVideoView_; }
    void setOneVideoView(std::shared_ptr<NQSearchVideoView> view) { oneVideoView_ = std::move(view); }
    const std::shared_ptr<NQSearchVideoView>& twoVideoView() const { return twoVideoView_; }
    void setTwoVideoView(std::shared_ptr<NQSearchVideoView> view) { twoVideoView_ = std::move(view); }

    // A tile of the row was tapped: the delegate hears the row and the tile's tag.
    void searchVideoViewClicked(NQSearchVideoView* view) override;

    // Adds the five tile slots the delegate makes, hidden.
    void makeSlots(int row);
    // Shows and fills the row's tiles, hides the other slots.
    void fill(int row);

private:
    std::weak_ptr<NQSearchVideoTableCellDelegate> delegate_;
    int cellType_ = 0;
    std::shared_ptr<NQSearchVideoView> oneVideoView_;
    std::shared_ptr<NQSearchVideoView> twoVideoView_;
};
