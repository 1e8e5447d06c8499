/*
 * Reads the download table through the connection that SqlDBHelper::setUp gives. Column names
 * become part of the SQL text and therefore pass safeColumn first, while a searched value is bound
 * to a "?". The two searches collect their rows with firstColumn, and the two totals share sumOf,
 * which reads a single row.
 */
#include "Utility/DownloadManager/NQDownloadCommand.h"

#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"

#include <cctype>

namespace {

// Callers pass the table's fixed column names; anything else becomes a name no column has, so the query fails
// (a double-quoted unknown name would read as a text literal in SQLite).
std::string safeColumn(const std::string& name) {
    // The name goes into the SQL without quotes, where it may not begin with a digit. The cast
    // matters because isdigit is undefined for negative values.
    bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (unsigned char c : name)
        plain = plain && (std::isalnum(c) || c == '_');
    return plain ? name : std::string("__no_such_column__");
}

// Keeps one element per row, NULL included, so the list's length is the number of rows read.
std::vector<std::string> firstColumn(db::ResultSet rows) {
    std::vector<std::string> values;
    while (rows.next())
        values.push_back(rows.objectForColumnIndex(0).isNull() ? std::string() : rows.stringForColumnIndex(0));
    return values;
}

std::int64_t sumOf(const char* column) {
    // SUM passes over NULL cells but is itself NULL when it finds no value, which COALESCE turns
    // into 0. The cast makes numbers of text cells: 100, NULL and "50" add up to 150.
    const std::string sql = std::string("SELECT COALESCE(SUM(CAST(") + safeColumn(column) + " AS INTEGER)), 0) FROM " +
                            db::quoteIdentifier(NQDownloadCommand::kTableName);
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery(sql);
    return rows.next() ? rows.longLongForColumnIndex(0) : 0;
}

} // namespace

std::vector<std::string> NQDownloadCommand::searchForAttribute(const std::string& name) {
    return firstColumn(SqlDBHelper::setUp()->executeQuery("SELECT " + safeColumn(name) + " FROM " +
                                                          db::quoteIdentifier(kTableName) + " ORDER BY ID"));
}

std::vector<std::string> NQDownloadCommand::searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                                   const std::string& columnName,
                                                                                   const std::string& value) {
    // Ordering by ID gives equal calls the same row order, which SQL does not promise otherwise.
    return firstColumn(SqlDBHelper::setUp()->executeQuery("SELECT " + safeColumn(attribute) + " FROM " +
                                                              db::quoteIdentifier(kTableName) + " WHERE " +
                                                              safeColumn(columnName) + " = ? ORDER BY ID",
                                                          value));
}

std::int64_t NQDownloadCommand::qiRoDownloadFileSizeTotalSpace() {
    return sumOf("file_size");
}

std::int64_t NQDownloadCommand::qiRoDownloadedTotalSpace() {
    return sumOf("download_size");
}
