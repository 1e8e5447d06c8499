#pragma once

// What a matrix view asks its data source: counts, sizes and cells. Index paths name the strip in `section`
// and the position inside the strip in `row`. The first five are required; the optional ones have defaults
// that do what "not answered" means. Called on the main thread, while the matrix view's tables load or lay out.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableView.h"

#include <memory>

class NQMatrixViewEx;

class NQMatrixViewExDataSource {
public:
    virtual ~NQMatrixViewExDataSource() = default;

    // Strips; a negative answer counts as 0.
    virtual int numberOfSectionsInMatrixView(NQMatrixViewEx* matrixView) = 0;
    // Cells of one strip; a negative answer counts as 0.
    virtual int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) = 0;
    // The cell at a position. The strip is turned a quarter turn anticlockwise, so the cell turns itself back by
    // +π/2 to stand upright. No cell answered: the matrix view shows a blank one.
    virtual std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) = 0;
    // A cell's width along its strip.
    virtual double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) = 0;
    // A strip's height; asked with row 0 and the strip in `section`.
    virtual double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath indexPath) = 0;

    virtual double matrixViewHeightForHeaderInSection(NQMatrixViewEx* /*matrixView*/, int /*section*/) { return 0; }
    virtual std::shared_ptr<ui::View> matrixViewViewForHeaderInSection(NQMatrixViewEx* /*matrixView*/,
                                                                       int /*section*/) {
        return nullptr;
    }
    // Colours a strip once, when it is made; by default strips are clear.
    virtual void matrixCellBackgroundColorCell(NQMatrixViewEx* /*matrixView*/, ui::TableView* cell) {
        cell->setBackgroundColor(ui::Color::clearColor());
    }
};
