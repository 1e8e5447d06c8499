#pragma once

// A table fed by an NQDataAdapter: vertical (orientation 1), or horizontal (orientation 0) by a -pi/2 turn,
// its cells and headers turned back upright by the adapter and templates. Clear, without separators or
// scroll indicators. Give a horizontal list its on-screen frame after making it.
//
// Ownership: owns its adapter, which refers back to the list weakly.
// Thread: main thread only.

#include "platform/uikit/TableView.h"
#include "ui/NQDataAdapter.h"

#include <memory>

class NQListView : public ui::TableView {
public:
    NQListView() : NQListView(1) {}
    explicit NQListView(int orientation);

    std::string className() const override { return "NQListView"; }
    int orientation() const { return orientation_; }
    const std::shared_ptr<NQDataAdapter>& adapter() const { return adapter_; }
    // Null is ignored. Makes the adapter the table's data source and delegate and reloads.
    virtual void setAdapter(std::shared_ptr<NQDataAdapter> adapter);
    // true without an adapter.
    bool noData() const;
    void clearData();

protected:
    // Stores the adapter and makes it data source and delegate (no reload).
    void attachAdapter(std::shared_ptr<NQDataAdapter> adapter);
    std::weak_ptr<ui::TableView> weakTable();

private:
    std::shared_ptr<NQDataAdapter> adapter_;
    int orientation_ = 1;
};
