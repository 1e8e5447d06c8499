/*
 * Keeps the boot pictures in an SQLite table and hands them back as plain records. Writes go
 * straight to the shared connection; reads run through rows or searchByName, and both build their
 * records in wrappResultSet. The validity span is checked after the query, by currentOnly and
 * isCurrent, not in SQL. Dates are stored as text, so dateValue and dateOf must keep using the
 * same format.
 */
#include "Player/code/AppShell/BootImageCommand.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"

namespace {

// Rows come in the order of insertion.
constexpr const char* kSelectAll = "SELECT * FROM bootimage ORDER BY ID";
constexpr const char* kSelectExceptPriority = "select * from bootimage where priority != ? ORDER BY ID";
constexpr const char* kSelectByPriority = "select * from bootimage where priority = ? ORDER BY ID";

// A missing date is stored as SQL NULL, which dateOf turns back into no date.
ns::Value dateValue(const std::optional<ns::Date>& date) {
    if (!date) {
        return ns::Value::null();
    }
    return ns::Value(ns::DateFormatter::format(*date, BootImageCommand::kDateFormat));
}

std::optional<ns::Date> dateOf(const db::ResultSet& row, const char* column) {
    if (row.columnIsNull(column)) {
        return std::nullopt;
    }
    const std::string text = row.stringForColumn(column);
    // An empty text counts as no date, like NULL, and is never given to the parser.
    if (text.empty()) {
        return std::nullopt;
    }
    return ns::DateFormatter::parse(text, BootImageCommand::kDateFormat);
}

std::string textOf(const db::ResultSet& row, const char* column) {
    return row.columnIsNull(column) ? std::string() : row.stringForColumn(column);
}

std::string priorityText(int priority) {
    return ns::format("%d", priority);
}

// Binds args to the question marks in their order. Each row is copied into a record before next()
// moves on, so the result can be closed before the records are returned.
template <class... Args> std::vector<BootImageCommand> rows(const char* sql, const Args&... args) {
    std::vector<BootImageCommand> records;
    db::ResultSet result = SqlDBHelper::setUp()->executeQuery(sql, args...);
    while (result.next()) {
        records.push_back(BootImageCommand::wrappResultSet(result));
    }
    result.close();
    return records;
}

std::vector<BootImageCommand> currentOnly(std::vector<BootImageCommand> records) {
    // One instant is taken for the whole list, so two rows are never judged against different
    // times.
    const ns::Date now = ns::Date::now();
    std::erase_if(records, [now](const BootImageCommand& r) { return !r.isCurrent(now); });
    return records;
}

} // namespace

bool BootImageCommand::isCurrent(ns::Date now) const {
    // A row lacking either date is never current, nor is one whose start or end equals now.
    return starttime && endtime && *starttime<now&& * endtime> now;
}

bool BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
    const std::string& name, std::optional<ns::Date> start, std::optional<ns::Date> end, int priority,
    const std::string& type, const std::string& movieID) {
    if (isBlankString(name)) {
        return false;
    }
    if ((!start || !end) && priority != kAdPriority) {
        return false;
    }
    auto database = SqlDBHelper::setUp();
    // An update leaves the row's ID alone, so the picture keeps its place in the ORDER BY ID lists
    // that NQBootingView steps through by index.
    if (searchByName(name)) {
        return database->executeUpdate(
            "UPDATE bootimage set starttime=?,endtime=?,priority=?,type=?,movieID=? where pushpic = ?",
            dateValue(start), dateValue(end), priorityText(priority), type, movieID, name);
    }
    return database->executeUpdate(
        "INSERT INTO bootimage(pushpic,starttime,endtime,priority,type,movieID) VALUES (?,?,?,?,?,?)", name,
        dateValue(start), dateValue(end), priorityText(priority), type, movieID);
}

std::vector<BootImageCommand> BootImageCommand::searchAll() {
    return rows(kSelectAll);
}

std::vector<BootImageCommand> BootImageCommand::searchNotOutOfDateExceptPriority(int priority) {
    return currentOnly(rows(kSelectExceptPriority, priorityText(priority)));
}

std::vector<BootImageCommand> BootImageCommand::searchNotOutOfDateByPriority(int priority) {
    auto records = rows(kSelectByPriority, priorityText(priority));
    // Ad rows may have no dates, and isCurrent would reject those, so they skip the filter.
    return priority == kAdPriority ? records : currentOnly(std::move(records));
}

std::optional<BootImageCommand> BootImageCommand::searchByName(const std::string& name) {
    db::ResultSet result = SqlDBHelper::setUp()->executeQuery("SELECT * FROM bootimage WHERE pushpic = ?", name);
    std::optional<BootImageCommand> record;
    if (result.next()) {
        record = wrappResultSet(result);
    }
    result.close();
    return record;
}

bool BootImageCommand::deleteByName(const std::string& name) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM bootimage WHERE pushpic=?", name);
}

bool BootImageCommand::deleteByPriority(int priority) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM bootimage WHERE priority=?", priorityText(priority));
}

BootImageCommand BootImageCommand::wrappResultSet(const db::ResultSet& row) {
    BootImageCommand record;
    record.id = ns::intValue(textOf(row, "ID"));
    record.name = textOf(row, "pushpic");
    record.starttime = dateOf(row, "starttime");
    record.endtime = dateOf(row, "endtime");
    record.priority = ns::intValue(textOf(row, "priority"));
    record.type = textOf(row, "type");
    record.movieID = textOf(row, "movieID");
    return record;
}
