#pragma once
// NQVipVideoListView: the member films in blocks, each a title row (the block's name, "更多" when the block has
// filters) over one row of at most four poster tiles. A title row opens the block's channel through the
// delegate; a poster opens its film's detail, plays it or opens a live stream through the jump dispatcher, and is
// counted in the usage statistics. Sizes marked s in the code scale with `scale` (0.85 inside the player's
// membership pop-up). The blocks are the strips of one matrix view, each with its header.
//
// Holds the delegate weakly and the model strongly. Thread: main thread only.
#include "Player/code/Membership/VipVideoListRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/NQImageViewDelegate.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>

class NQMatrixViewEx;

class NQVipVideoListViewDelegate {
public:
    virtual ~NQVipVideoListViewDelegate() = default;
    virtual void pushToSubchannelViewControllerWithCidTitle(const std::string& /*cid*/, const std::string& /*title*/) {}
    // The list has just opened a detail page or the player.
    virtual void showMovieDetailViewSuccess() {}
};

class NQVipVideoListView : public ui::View,
                           public ns::Object,
                           public NQMatrixViewExDataSource,
                           public NQMatrixViewExDelegate,
                           public NQImageViewDelegate {
public:
    static constexpr int kTilesPerBlock = 4;
    static constexpr double kRowHeight = 198;
    static constexpr double kHeaderHeight = 22;
    static constexpr double kTileSide = 184;

    explicit NQVipVideoListView(const ui::Rect& frame);
    ~NQVipVideoListView() override;
    std::string className() const override { return "NQVipVideoListView"; }

    std::shared_ptr<NQVipVideoListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQVipVideoListViewDelegate> d) { delegate_ = std::move(d); }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s; }
    const std::shared_ptr<NQVipVideoListModel>& vipVideoListModel() const { return model_; }
    const std::shared_ptr<NQMatrixViewEx>& tableView() const { return tableView_; }

    void resetViewWithVipVideoListModel(std::shared_ptr<NQVipVideoListModel> model);
    // The height the blocks take, each its title row and its row of tiles; 0 without a model.
    double blocksHeight() const;
    // The title row of the block `sender` is tagged with.
    void enterChannel(ui::View* sender);
    void dealSelect(const NQVipVideoListContent& entry);
    static int convertNewAtToOldAt(int at);
    void NQImageViewTouchEnd(NQImageView* view) override;

    // The matrix's questions: blocks are strips.
    int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    double matrixViewHeightForHeaderInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::View> matrixViewViewForHeaderInSection(NQMatrixViewEx* matrixView, int section) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) override;
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx* matrixView) override;

protected:
    void didMake() override;

private:
    // The block of a section, or null.
    std::shared_ptr<NQVipVideoListBlock> blockAt(int section) const;

    std::weak_ptr<NQVipVideoListViewDelegate> delegate_;
    double scale_ = 1.0;
    std::shared_ptr<NQVipVideoListModel> model_;
    std::shared_ptr<NQMatrixViewEx> tableView_;
};
