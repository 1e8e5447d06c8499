#pragma once
// Query pieces the two download tables share. Names passed in are already quoted column names, or "" for a
// name the table refused; a refused name answers an empty list or 0 without reaching SQL.
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

namespace download_table {

// The first column of every row, NULL as "".
std::vector<std::string> firstColumn(db::ResultSet rows);
// The first column of the first row as a number, 0 without a row.
std::int64_t scalar(const std::string& sql, const std::vector<ns::Value>& args);
// `attribute`'s values in row order: of every row, and of the rows whose `condition` column equals `value`.
std::vector<std::string> columnValues(const std::string& table, const std::string& attribute);
std::vector<std::string> columnValues(const std::string& table, const std::string& attribute,
                                      const std::string& condition, const std::string& value);
// Rows matching `suffix` whose every named column (quoted by `quote`) equals the value at the same place; every
// row when a list is empty or the lengths differ.
int countMatching(const std::string& table, const std::function<std::string(const std::string&)>& quote,
                  const std::vector<std::string>& names, const std::vector<std::string>& values,
                  const std::string& suffix);

} // namespace download_table
