#pragma once

// What the half-screen episode view asks its data source. The first three are required. The view also sends
// the cell count and the cell question without asking whether they are answered, so every data source answers
// them; the defaults here are what "not answered" would mean (no cells, a blank cell). The width and height
// questions are declared for data sources that share code with other grids; the view sizes its cells itself
// and never sends them. Called on the main thread, inside the view's refresh and its tables' loading.

#include "platform/foundation/IndexPath.h"

#include <memory>

namespace ui {
class TableView;
class TableViewCell;
} // namespace ui
class NQEpisodeView;

class NQEpisodeViewDataSource {
public:
    virtual ~NQEpisodeViewDataSource() = default;

    // Episodes per page.
    virtual int pageSizeInEpisodeView(NQEpisodeView* view) = 0;
    // The album's total.
    virtual int totalNumberInEpisodeView(NQEpisodeView* view) = 0;
    // Grid rows (1 for the list).
    virtual int numberOfSectionsInEpisodeView(NQEpisodeView* view) = 0;

    virtual int episodeViewNumberOfCellsInSection(NQEpisodeView* /*view*/, int /*section*/) { return 0; }
    // The cell for an index path of the given table: the list, or the strip of one grid row.
    virtual std::shared_ptr<ui::TableViewCell>
    episodeViewSectionTableViewEpisodeCellForIndexPath(NQEpisodeView* /*view*/, ui::TableView* /*sectionTableView*/,
                                                       ns::IndexPath /*indexPath*/) {
        return nullptr;
    }
    virtual double episodeCellWidthWidthForRowAtIndexPath(NQEpisodeView* /*view*/, ns::IndexPath /*indexPath*/) {
        return 0;
    }
    virtual double episodeCellHeightHeightForRowAtIndexPath(NQEpisodeView* /*view*/, ns::IndexPath /*indexPath*/) {
        return 0;
    }
};
