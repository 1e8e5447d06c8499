#pragma once

// ui::TableViewController: a controller whose view is a table it owns. The table is made with the style given
// at construction when the view loads; the controller is the table's data source and delegate unless told
// otherwise, so subclasses answer the table's questions by overriding those protocols.
// Thread: main thread only; table callbacks run on the main thread.

#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

#include <memory>

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
    ~TableViewController() override;

    std::string className() const override { return "UITableViewController"; }

    // Loads the view when needed.
    std::shared_ptr<TableView> tableView();
    void setTableView(std::shared_ptr<TableView> table);

    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // An empty table by default.
    int tableViewNumberOfRowsInSection(TableView* /*tableView*/, int /*section*/) override { return 0; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView* /*tableView*/,
                                                                  IndexPath /*path*/) override {
        return nullptr;
    }

private:
    TableViewStyle style_;
    std::shared_ptr<TableView> table_;
    bool clearsSelection_ = true;
};

} // namespace ui
