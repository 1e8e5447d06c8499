#pragma once

// NQEpisodeView: the episodes of the album being played, as the panel behind the half-screen player shows them:
// a row of page tabs ("1-60", "61-120", ...) over the loaded page's episodes, as a grid of numbers (show style
// 0, six per row) or as a list of titled rows (the other styles). It never fetches anything: everything comes
// from its data source at each refresh, and the user's choices go to its delegate, which turns them into
// commands for the controller.
//
// The tab row shows only when the total is 60 or more (the content then starts 44 points lower). Grid and list
// start hidden; a refresh shows the one of the show style. A refresh scrolls to the playing episode unless the
// episode type is download (2). A tab tap redraws nothing: the highlight moves with the next refresh, when the
// host has the new page. Every frame change refreshes with tab 0 and no playing episode, so the host refreshes
// again after resizing. Widths are the main screen's width W, not the view's own.
//
// Use by a host: make it (ns::make) with the album's show style; make an NQEpisodeArrayDataSource; set data source and
// delegate; refreshLayoutAndVideoIndex(page location, playing index). Afterwards each new page, playing vid or
// type change is an update of the data source (and updateEpisodeType of this view for a type) and a refresh.
//
// Ownership: data source and delegate are held weakly (the host owns both); the view owns its three subviews and
// is the data source and delegate of all three.
// Thread: main thread only.

#include "Player/code/PlayerControls/NQEpisodeViewDataSource.h"
#include "Player/code/PlayerControls/NQEpisodeViewDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixView.h"
#include "ui/NQMatrixViewDataSource.h"
#include "ui/NQMatrixViewDelegate.h"

#include <memory>
#include <string>

class NQEpisodeView : public ui::View,
                      public ns::Object,
                      public NQMatrixViewDataSource,
                      public NQMatrixViewDelegate,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate {
public:
    static constexpr double kTabHeight = 44;
    static constexpr double kTabPadding = 25; // added to the tab label's width
    static constexpr double kTabFontSize = 12;
    static constexpr double kGridCellSide = 53; // a grid cell is a 53 x 53 square
    static constexpr double kListRowHeight = 44;
    static constexpr int kGridColumns = 6;
    static constexpr const char* kTabCellIdentifier = "tabEpisodeCell";

    NQEpisodeView(const ui::Rect& frame, int showStyle);
    ~NQEpisodeView() override;

    std::string className() const override { return "NQEpisodeView"; }

    std::shared_ptr<NQEpisodeViewDataSource> episodeViewDataSource() const { return dataSource_.lock(); }
    void setEpisodeViewDataSource(std::weak_ptr<NQEpisodeViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<NQEpisodeViewDelegate> episodeViewDelegate() const { return delegate_.lock(); }
    void setEpisodeViewDelegate(std::weak_ptr<NQEpisodeViewDelegate> d) { delegate_ = std::move(d); }

    const std::shared_ptr<NQMatrixView>& tabMatrixView() const { return tabMatrixView_; }
    const std::shared_ptr<NQMatrixView>& episodeMatrixView() const { return episodeMatrixView_; }
    const std::shared_ptr<ui::TableView>& episodeTableView() const { return episodeTableView_; }

    int showStyle() const { return showStyle_; }
    void setShowStyle(int style) { showStyle_ = style; }
    int currentSelectedTab() const { return currentSelectedTab_; }
    int totalNumber() const { return totalNumber_; }
    int pageSize() const { return pageSize_; }
    int episodeType() const { return episodeType_; }

    // Sets the frame, then refreshes with tab 0 and no playing episode.
    void setFrame(const ui::Rect& frame) override;
    // tab: the loaded page; videoIndex: the playing episode's position in that page, or -1. Nothing happens
    // without a data source or a delegate.
    void refreshLayoutAndVideoIndex(int tab, int videoIndex);
    // Stored only; drawn at the next refresh.
    void updateEpisodeType(int type) { episodeType_ = type; }

    // Number of page tabs and the text of one (for the host and tests).
    int numberOfTabs() const;
    std::string tabTitle(int tab) const;

    // --- The matrix views' questions (tabs and grid) ---
    int numberOfSectionsInMatrixView(NQMatrixView* matrixView) override;
    int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    void matrixViewDidSelectCellAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) override;
    bool matrixViewAllowShowHorizontalScrollIndicator(NQMatrixView* /*matrixView*/) override { return false; }

    // --- The list's questions ---
    int numberOfSectionsInTableView(ui::TableView* tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView* tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                      ns::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    double tableViewHeightForFooterInSection(ui::TableView* /*t*/, int /*section*/) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, ns::IndexPath indexPath) override;

protected:
    void didMake() override;

private:
    double tabWidth(int tab) const;

    std::weak_ptr<NQEpisodeViewDataSource> dataSource_;
    std::weak_ptr<NQEpisodeViewDelegate> delegate_;
    std::shared_ptr<NQMatrixView> tabMatrixView_;
    std::shared_ptr<NQMatrixView> episodeMatrixView_;
    std::shared_ptr<ui::TableView> episodeTableView_;
    int showStyle_ = 0;
    int currentSelectedTab_ = 0;
    int totalNumber_ = 0;
    int pageSize_ = 60;
    int episodeType_ = 0;
};
