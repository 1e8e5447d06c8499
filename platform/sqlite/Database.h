#pragma once

// db::Database: one SQLite connection on a file, shared by every thread that reaches a table (main, imports,
// favourite toggles). Statements bind their "?" placeholders positionally from ns::Value; SQL never has
// values pasted in. Failures answer false / an empty cursor and leave the code and message in
// lastErrorCode()/lastErrorMessage(); nothing throws.
//
// Threads: every member may be called from any thread. Each statement holds the connection's lock (re-entrant
// for the thread holding it); a cursor holds it until closed, exhausted or destroyed, and a transaction from
// begin to commit/rollback, so another thread's statements never land inside them. End cursors and
// transactions on the thread that began them.

#include "platform/foundation/Value.h"
#include "platform/sqlite/ResultSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class Connection;

// Puts SQLite in serialized threading mode, once per process, before the first open (later calls do nothing;
// the first Database::open calls it too). Answers whether the library runs serialized.
bool configureSerialized();

// The name as a quoted SQL identifier ("my ""odd"" table"); "" for an empty name or one holding a NUL, which
// then fails as SQL rather than reaching it unchecked.
std::string quoteIdentifier(std::string_view name);

class Database {
public:
    Database();
    ~Database(); // closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating) the file and checks that it is a database; closes an earlier connection first. False,
    // with the error recorded and nothing left open, when the folder is missing or the file is no database.
    bool open(const std::string& path);
    // Closes once other threads' cursors and transactions have ended (a transaction of the calling thread is
    // rolled back); the calling thread's own open cursors keep the file open until they end.
    void close();
    bool isOpen() const;
    std::string path() const;

    bool tableExists(std::string_view tableName); // case-insensitive, as SQLite compares names

    // Runs one statement to its end. `args` fill the "?" placeholders in order: text, integers, doubles,
    // booleans (as 1/0), data (as a blob), null and absent (as NULL); arrays, dictionaries and objects, or a
    // count that does not match the placeholders, fail the statement.
    template <class... Args> bool executeUpdate(std::string_view sql, const Args&... args) {
        return executeUpdateWithArgumentsInArray(sql, std::vector<ns::Value>{ns::Value(args)...});
    }
    bool executeUpdateWithArgumentsInArray(std::string_view sql, const std::vector<ns::Value>& args);

    template <class... Args> ResultSet executeQuery(std::string_view sql, const Args&... args) {
        return executeQueryWithArgumentsInArray(sql, std::vector<ns::Value>{ns::Value(args)...});
    }
    ResultSet executeQueryWithArgumentsInArray(std::string_view sql, const std::vector<ns::Value>& args);

    // The error of the last statement on this connection (0 and "not an error" after a success).
    int lastErrorCode() const;
    std::string lastErrorMessage() const;
    bool hadError() const { return lastErrorCode() != 0; }
    int64_t lastInsertRowId() const;
    int changes() const; // rows changed by the last insert, update or delete

    bool beginTransaction();         // BEGIN EXCLUSIVE
    bool beginDeferredTransaction(); // BEGIN
    bool commit();
    bool rollback();
    bool inTransaction() const;

private:
    bool begin(const char* sql);
    bool endTransaction(const char* sql);

    std::shared_ptr<Connection> connection_;
};

} // namespace db
