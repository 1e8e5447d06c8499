#pragma once

// What the older matrix view asks its data source: the same questions as NQMatrixViewExDataSource, addressed
// to an NQMatrixView. Index paths name the strip in `section` and the position inside the strip in `row`. The
// first five are required; the optional ones have defaults that do what "not answered" means. Called on the
// main thread, while the matrix view's tables load or lay out.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableView.h"

#include <memory>

class NQMatrixView;

class NQMatrixViewDataSource {
public:
    virtual ~NQMatrixViewDataSource() = default;

    // Strips; a negative answer counts as 0.
    virtual int numberOfSectionsInMatrixView(NQMatrixView* matrixView) = 0;
    // Cells of one strip; a negative answer counts as 0.
    virtual int matrixViewNumberOfCellsInSection(NQMatrixView* matrixView, int section) = 0;
    // The cell at a position; it turns itself by +π/2 to stand upright in the turned strip. Asked for every row
    // the strip has; no cell answered: the matrix view shows a blank one.
    virtual std::shared_ptr<ui::TableViewCell>
    matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixView* matrixView, ui::TableView* sectionTableView,
                                                     ns::IndexPath indexPath) = 0;
    // A cell's width along its strip.
    virtual double matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) = 0;
    // A strip's height; asked with row 0 and the strip in `section`.
    virtual double matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* matrixView, ns::IndexPath indexPath) = 0;

    virtual double matrixViewHeightForHeaderInSection(NQMatrixView* /*matrixView*/, int /*section*/) { return 0; }
    virtual std::shared_ptr<ui::View> matrixViewViewForHeaderInSection(NQMatrixView* /*matrixView*/, int /*section*/) {
        return nullptr;
    }
    // Colours a strip once, when it is made; by default strips are clear.
    virtual void matrixCellBackgroundColorCell(NQMatrixView* /*matrixView*/, ui::TableView* cell) {
        cell->setBackgroundColor(ui::Color::clearColor());
    }
};
