#pragma once

// ui::CellFactory: makes table cells by class name, for code that names the cell class it wants as text.
// "UITableViewCell" is known from the start; later code registers its own cell classes.
// Thread: main thread only.

#include "platform/uikit/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class CellFactory {
public:
    using Maker = std::function<std::shared_ptr<TableViewCell>(TableViewCellStyle style, const std::string& reuseId)>;

    // Null for a class name nobody registered.
    static std::shared_ptr<TableViewCell> make(const std::string& className, TableViewCellStyle style,
                                               const std::string& reuseId);
    // Replaces an earlier maker of the same name.
    static void registerClass(const std::string& className, Maker maker);
    static bool isRegistered(const std::string& className);
};

} // namespace ui
