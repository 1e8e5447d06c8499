#pragma once

// The special albums a search matched, each a full-width card whose "进入官网" button (or poster) asks the delegate
// to open that album's official site; 245 points a card. Built once per answer.
//
// Made with ns::make; its table and cards reach it through weak references. Main thread only; the delegate is
// held weakly.

#include "Player/code/Search/NQSearchAlbumTableCell.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"

#include <memory>
#include <vector>

class NQSearchSpecialAlbumHeaderViewDelegate {
public:
    virtual ~NQSearchSpecialAlbumHeaderViewDelegate() = default;
    virtual void enterButtonClicked(int index) = 0;
};

class NQSearchSpecialAlbumHeaderView : public ui::View,
                                       public ns::Object,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public NQSearchAlbumTableCellDelegate {
public:
    using Specials = std::vector<std::shared_ptr<NQSpecialAlbumData>>;
    static constexpr int kRowHeight = 245;
    static constexpr const char* kCellIdentifier = "NQSearchSpecialAlbumHeaderViewCell";

    NQSearchSpecialAlbumHeaderView(const ui::Rect& frame, Specials specials);
    std::string className() const override { return "NQSearchSpecialAlbumHeaderView"; }

    static int heightWithDataSource(const Specials& specials) { return static_cast<int>(specials.size()) * kRowHeight; }
    int height() const { return heightWithDataSource(dataSource_); }

    std::shared_ptr<NQSearchSpecialAlbumHeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchSpecialAlbumHeaderViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const Specials& dataSource() const { return dataSource_; }

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override { return static_cast<int>(dataSource_.size()); }
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;

    void enterButtonClicked(int tag);
    void posterImageViewClicked(const ns::IndexPath& indexPath) override;

protected:
    void didMake() override;

private:
    std::weak_ptr<NQSearchSpecialAlbumHeaderViewDelegate> delegate_;
    std::shared_ptr<ui::TableView> tableView_;
    Specials dataSource_;
};
