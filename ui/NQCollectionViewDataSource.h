#pragma once

// What a collection view asks its data source. An item is named by its collection section (a separate
// argument) and an index path whose `row` is the item's column in its table row and whose `section` is that
// table row. The first seven are required; the two header questions are optional, with defaults that do what
// "not answered" means. Called on the main thread while the collection view loads, lays out or scrolls.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/TableViewCell.h"

#include <memory>

class NQCollectionView;

class NQCollectionViewDataSource {
public:
    virtual ~NQCollectionViewDataSource() = default;

    // A negative answer counts as 0.
    virtual int numberOfSectionsInCollectionView(NQCollectionView* collectionView) = 0;
    // Items per table row; 0 or less gives the section no rows.
    virtual int collectionViewColumnNumberInSection(NQCollectionView* collectionView, int section) = 0;
    // Items in the section; 0 or less gives the section no rows.
    virtual int collectionViewNumberOfCellsInSection(NQCollectionView* collectionView, int section) = 0;
    // A new item view, used as a plain view: the collection view places and tags it. No view: the place stays
    // empty and is asked again when its row is next filled.
    virtual std::shared_ptr<ui::TableViewCell>
    collectionViewCollectionCellForSectionIndexPath(NQCollectionView* collectionView, int section,
                                                    ns::IndexPath indexPath) = 0;
    // Refill an item view that a reused row brings, for another item; the answer is ignored.
    virtual bool collectionViewUpdateCellForSectionIndexPath(NQCollectionView* collectionView, ui::View* cell,
                                                             int section, ns::IndexPath indexPath) = 0;
    // The item width and the item (and row) height. Asked for a section with an index path whose `row` is
    // the column count, or, from the outer table's height question, with the table index path.
    virtual double collectionCellWidthWidthForRowAtSectionIndexPath(NQCollectionView* collectionView, int section,
                                                                    ns::IndexPath indexPath) = 0;
    virtual double collectionCellHeightHeightForRowAtSectionIndexPath(NQCollectionView* collectionView, int section,
                                                                      ns::IndexPath indexPath) = 0;

    virtual double collectionViewHeightForHeaderInSection(NQCollectionView* /*collectionView*/, int /*section*/) {
        return 0;
    }
    virtual std::shared_ptr<ui::View> collectionViewViewForHeaderInSection(NQCollectionView* /*collectionView*/,
                                                                           int /*section*/) {
        return nullptr;
    }
};
