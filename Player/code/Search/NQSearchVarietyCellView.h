#pragma once

// The programme list of a variety album's card in the search results: its first two programmes, one outlined row
// each. A programme of the service's own site plays; one of another site goes to the delegate (the album header)
// as a web page titled with the programme's name. The chosen row stays blue: the album record keeps the choice.
//
// Made with ns::make (it is its own table's data source and delegate). Main thread only; the delegate is held
// weakly.

#include "Player/code/Search/NQSearchEposideView.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Label;
} // namespace ui

class NQSearchVarietyCell : public ui::TableViewCell {
public:
    NQSearchVarietyCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "NQSearchVarietyCell"; }

    const std::shared_ptr<ui::View>& borderView() const { return borderView_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    std::shared_ptr<ui::View> borderView_;
    std::shared_ptr<ui::Label> label_;
};

class NQSearchVarietyCellView : public ui::TableView,
                                public ns::Object,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr int kMaxRows = 2;
    static constexpr double kRowHeight = 36;
    static constexpr const char* kCellIdentifier = "NQSearchVaritetyTableCell";

    explicit NQSearchVarietyCellView(const ui::Rect& frame);
    std::string className() const override { return "NQSearchVarietyCellView"; }

    std::shared_ptr<NQSearchEposideViewDelegate> cellDelegate() const { return cellDelegate_.lock(); }
    void setCellDelegate(std::weak_ptr<NQSearchEposideViewDelegate> delegate) { cellDelegate_ = std::move(delegate); }
    const std::shared_ptr<NQSearchAlbumData>& searchAlbumData() const { return searchAlbumData_; }

    void relayoutView(std::shared_ptr<NQSearchAlbumData> album);
    void playWithIndex(int index);
    // Opens the album's detail (nothing calls it).
    void enterView();

    int tableViewNumberOfRowsInSection(ui::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView*, ns::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView*, ns::IndexPath path) override { playWithIndex(path.row); }

protected:
    void didMake() override;

private:
    std::weak_ptr<NQSearchEposideViewDelegate> cellDelegate_;
    std::shared_ptr<NQSearchAlbumData> searchAlbumData_;
};
