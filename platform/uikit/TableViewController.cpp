/*
 * Makes the table when the view loads, names the controller as its data source and delegate, and
 * clears the row selection each time the view is about to appear, unless told not to.
 */
#include "platform/uikit/TableViewController.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

TableViewController::~TableViewController() = default;

// Asking for the view first makes loadView run if needed, and that is what fills table_.
std::shared_ptr<TableView> TableViewController::tableView() {
    view();
    return table_;
}

void TableViewController::setTableView(std::shared_ptr<TableView> table) {
    table_ = std::move(table);
    setView(table_);
}

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(Rect(0, 0, 1024, 768), style_);
    table->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    // The controller is owned elsewhere (shared_ptr) or on the stack of a test; a weak handle either way.
    auto self = weak_from_this().lock();
    // Without a shared_ptr owner the lock gives null, and the table is then left without data
    // source and delegate.
    if (self) {
        auto me = std::static_pointer_cast<TableViewController>(self);
        table->setDataSource(std::weak_ptr<TableViewDataSource>(me));
        table->setDelegate(std::weak_ptr<TableViewDelegate>(me));
    }
    table_ = table;
    setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (clearsSelection_ && table_) {
        if (auto selected = table_->indexPathForSelectedRow()) {
            table_->deselectRowAtIndexPath(*selected, animated);
        }
    }
}

} // namespace ui
