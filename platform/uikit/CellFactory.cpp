/*
 * Makes table cells by class name from one shared table of maker functions, which registerClass
 * extends. A name without a usable maker yields null.
 */
#include "platform/uikit/CellFactory.h"

#include <map>

namespace ui {

namespace {

std::map<std::string, CellFactory::Maker>& makers() {
    // Built on first use, so registrations made during static initialisation already find the
    // table and its built-in entry.
    static std::map<std::string, CellFactory::Maker> table = {
        {"UITableViewCell", [](TableViewCellStyle style, const std::string& reuseId) {
             return std::make_shared<TableViewCell>(style, reuseId);
         }}};
    return table;
}

} // namespace

std::shared_ptr<TableViewCell> CellFactory::make(const std::string& className, TableViewCellStyle style,
                                                 const std::string& reuseId) {
    auto it = makers().find(className);
    if (it == makers().end() || !it->second) {
        return nullptr;
    }
    return it->second(style, reuseId);
}

void CellFactory::registerClass(const std::string& className, Maker maker) {
    // Registering a name again replaces its maker, the built-in one included.
    makers()[className] = std::move(maker);
}

bool CellFactory::isRegistered(const std::string& className) {
    return makers().count(className) > 0;
}

} // namespace ui
