#pragma once

// The base of every item template: prepares a cell (made by the concrete template or reused) for a list of
// its orientation, then lets the concrete template fill it. In a horizontal list (orientation 0, a table
// turned -pi/2) the content view is turned back by +pi/2 so item content stands upright.
// Thread: main thread only. The adapter delegate (held weakly) is for templates that report cell events.

#include "Utility/Layout/LayoutTools.h"
#include "ui/NQDataAdapterDelegate.h"
#include "ui/NQItemTemplate.h"

#include <memory>
#include <string>

class NQItemTemplateBase : public NQItemTemplate {
public:
    std::shared_ptr<NQDataAdapterDelegate> adapterDelegate() const { return adapterDelegate_.lock(); }
    void setAdapterDelegate(std::weak_ptr<NQDataAdapterDelegate> delegate) { adapterDelegate_ = std::move(delegate); }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }
    // Concrete templates make their cells with this reuse identifier.
    const std::string& cellIdentifiers() const { return cellIdentifiers_; }
    void setCellIdentifiers(std::string identifiers) { cellIdentifiers_ = std::move(identifiers); }

    // The old cell or a new one, sized to cellSize on screen and filled with data. The padding (the row
    // margin of the item's section) is for subclasses; the base does not use it.
    virtual std::shared_ptr<ui::TableViewCell>
    getItemWithOldItemDataCellPaddingCellSize(std::shared_ptr<ui::TableViewCell> oldItem, const ns::Value& data,
                                              layout_margin cellPadding, ui::Size cellSize);

private:
    std::weak_ptr<NQDataAdapterDelegate> adapterDelegate_;
    int orientation_ = 1;
    std::string cellIdentifiers_;
};
