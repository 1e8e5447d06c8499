#pragma once

// db::ResultSet: the cursor of one query. Made by Database::executeQuery; move-only.
//
// Threads: a cursor holds its connection's lock from the query until it is closed, reaches its end, or is
// destroyed, so other threads' statements wait meanwhile; the thread that made it may keep using the database.
// Use and close it on the thread that made it.
//
// Columns are read from the current row by index (0-based) or by name (case-insensitive). An unknown name or
// index reads as absent / "" / 0 / empty, and columnIsNull answers true for it. Nothing throws.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace db {

class Connection;

class ResultSet {
public:
    ResultSet() = default; // a failed query: next() answers false
    ~ResultSet();          // closes
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // Whether the query was prepared (false for a failed query, also after close).
    explicit operator bool() const { return statement_ != nullptr; }

    // Moves to the next row; false at the end or on an error (the database's last error tells which), and
    // the cursor is then closed.
    bool next();
    void close();

    int columnCount() const;
    int columnIndexForName(std::string_view name) const; // -1 when unknown
    std::string columnNameForIndex(int index) const;

    // SQL NULL reads as ns::Value::null(); integers as 64-bit integers, reals as doubles, texts as texts,
    // blobs as data.
    ns::Value objectForColumnName(std::string_view name) const;
    ns::Value objectForColumnIndex(int index) const;
    // Every column of the current row by name (NULL as null).
    ns::Value resultDictionary() const;

    std::string stringForColumn(std::string_view name) const; // numbers as SQLite prints them
    std::string stringForColumnIndex(int index) const;
    int intForColumn(std::string_view name) const;
    int intForColumnIndex(int index) const;
    long long longLongForColumn(std::string_view name) const;
    long long longLongForColumnIndex(int index) const;
    double doubleForColumn(std::string_view name) const;
    double doubleForColumnIndex(int index) const;
    bool boolForColumn(std::string_view name) const;
    bool boolForColumnIndex(int index) const;
    ns::Value::Bytes dataForColumn(std::string_view name) const;
    ns::Value::Bytes dataForColumnIndex(int index) const;
    bool columnIsNull(std::string_view name) const;
    bool columnIndexIsNull(int index) const;

private:
    friend class Database;
    ResultSet(std::shared_ptr<Connection> connection, sqlite3_stmt* statement); // takes one hold of the lock

    bool hasColumn(int index) const;

    std::shared_ptr<Connection> connection_;
    sqlite3_stmt* statement_ = nullptr;
    bool onRow_ = false;
    mutable std::map<std::string, int> columns_; // lower-cased name -> index, filled on first use
};

} // namespace db
