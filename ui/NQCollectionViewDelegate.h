#pragma once

// The collection view's delegate. The collection view keeps it for its owner but sends neither message: item
// views handle their own touches. Main thread only.

#include "platform/foundation/IndexPath.h"
#include "platform/uikit/ScrollView.h"

class NQCollectionView;

class NQCollectionViewDelegate : public ui::ScrollViewDelegate {
public:
    virtual void collectionViewDidSelectCellAtSectionIndexPath(NQCollectionView* /*collectionView*/, int /*section*/,
                                                               ns::IndexPath /*indexPath*/) {}
    virtual void collectionDidScroll(NQCollectionView* /*collectionView*/) {}
};
