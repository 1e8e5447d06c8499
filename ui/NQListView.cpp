/*
 * Sets up a bare table and lets one adapter serve it as both data source and delegate. setAdapter
 * configures the adapter first, then attaches it and reloads, so the reload's questions reach an
 * adapter that already knows its orientation and view.
 */
#include "ui/NQListView.h"

#include "platform/uikit/AffineTransform.h"
#include "platform/uikit/Color.h"

#include <numbers>

NQListView::NQListView(int orientation) : orientation_(orientation) {
    setBackgroundColor(ui::Color::clearColor());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    if (orientation == 0) {
        setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
    }
}

// Empty until a shared_ptr owns the list, so setAdapter must not be called from a constructor.
std::weak_ptr<ui::TableView> NQListView::weakTable() {
    return std::static_pointer_cast<ui::TableView>(weak_from_this().lock());
}

void NQListView::attachAdapter(std::shared_ptr<NQDataAdapter> adapter) {
    adapter_ = std::move(adapter);
    setDataSource(adapter_);
    setDelegate(adapter_);
}

void NQListView::setAdapter(std::shared_ptr<NQDataAdapter> adapter) {
    if (!adapter) {
        return;
    }
    adapter->setOrientation(orientation_);
    adapter->setIsGridViewAdapter(false);
    adapter->setView(weakTable());
    // The move empties the local pointer; the adapter has to be configured above this line.
    attachAdapter(std::move(adapter));
    reloadData();
}

bool NQListView::noData() const {
    return !adapter_ || adapter_->noData();
}

void NQListView::clearData() {
    if (adapter_) {
        adapter_->clearData();
    }
}
