/*
 * Builds and runs the read queries, pasting table and column names into the statement text while
 * compared values go in as bound arguments. The list reads hand their cursor to firstColumn and
 * the counts end in scalar, so the rules for NULL and for a missing row sit in those two helpers.
 * Each call asks SqlDBHelper for the connection and keeps no state of its own.
 */
#include "DownloadManager/DownloadTableQueries.h"

#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"

namespace download_table {

std::vector<std::string> firstColumn(db::ResultSet rows) {
    std::vector<std::string> values;
    while (rows.next()) {
        values.push_back(rows.columnIndexIsNull(0) ? std::string() : rows.stringForColumnIndex(0));
    }
    return values;
}

std::int64_t scalar(const std::string& sql, const std::vector<ns::Value>& args) {
    db::ResultSet rows = SqlDBHelper::setUp()->executeQueryWithArgumentsInArray(sql, args);
    return rows.next() ? rows.longLongForColumnIndex(0) : 0;
}

std::vector<std::string> columnValues(const std::string& table, const std::string& attribute) {
    if (attribute.empty()) {
        return {};
    }
    return firstColumn(SqlDBHelper::setUp()->executeQuery("SELECT " + attribute + " FROM " + table + " ORDER BY ID"));
}

std::vector<std::string> columnValues(const std::string& table, const std::string& attribute,
                                      const std::string& condition, const std::string& value) {
    if (attribute.empty() || condition.empty()) {
        return {};
    }
    return firstColumn(SqlDBHelper::setUp()->executeQuery(
        "SELECT " + attribute + " FROM " + table + " WHERE " + condition + " = ? ORDER BY ID", value));
}

int countMatching(const std::string& table, const std::function<std::string(const std::string&)>& quote,
                  const std::vector<std::string>& names, const std::vector<std::string>& values,
                  const std::string& suffix) {
    const std::string count = "SELECT COUNT(*) FROM " + table;
    if (names.empty() || values.empty() || names.size() != values.size()) {
        return static_cast<int>(scalar(count, {}));
    }
    // WHERE 1 holds for each row, so the loop can put AND before every condition, the first
    // included. Names x and y give WHERE 1 AND x = ? AND y = ?, with args in the same order.
    std::string where = " WHERE 1";
    std::vector<ns::Value> args;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string quoted = quote(names[i]);
        // One refused name makes the whole count 0; dropping only its condition would count rows
        // the caller meant to leave out.
        if (quoted.empty()) {
            return 0;
        }
        where += " AND " + quoted + " = ?";
        args.emplace_back(values[i]);
    }
    return static_cast<int>(scalar(count + where + suffix, args));
}

} // namespace download_table
