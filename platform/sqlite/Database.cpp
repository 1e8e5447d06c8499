/*
 * Runs SQL on one SQLite handle, kept in a Connection that the Database shares with its cursors.
 * Updates and queries both go through prepare(), which compiles the text and binds the arguments.
 * An update is then stepped to its end and finalized here, while a query hands its statement to a
 * ResultSet that finalizes it later. The handle is used under a hold on the connection's lock, and
 * a successful begin() leaves one extra hold that endTransaction() or close() gives back. Results
 * go into the connection's shared last error, so read it before running another statement.
 */
#include "platform/sqlite/Database.h"

#include "platform/sqlite/Connection.h"

#include <sqlite3.h>

#include <mutex>

namespace db {

namespace {

// Waits for another process's lock on the file before answering busy.
constexpr int kBusyTimeoutMilliseconds = 2000;

// SQLite's message describes the latest call on the handle, so this has to run before another call
// on it can replace the text. Without a handle, the general text for the code is used.
void recordHandleError(Connection& connection, int code) {
    const char* message = connection.handle != nullptr ? sqlite3_errmsg(connection.handle) : sqlite3_errstr(code);
    connection.recordError(code, message != nullptr ? message : "unknown error");
}

// Binds `args` to the placeholders; false, with the error recorded, when they do not fit.
bool bindArguments(Connection& connection, sqlite3_stmt* statement, const std::vector<ns::Value>& args) {
    // Compared up front because SQLite treats an unfilled placeholder as NULL without complaint:
    // two "?" with one argument fail here instead of storing a NULL.
    int expected = sqlite3_bind_parameter_count(statement);
    if (expected != static_cast<int>(args.size())) {
        connection.recordError(SQLITE_RANGE, "the statement has " + std::to_string(expected) + " placeholders but " +
                                                 std::to_string(args.size()) + " arguments were given");
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const ns::Value& value = args[static_cast<std::size_t>(i)];
        // SQLite numbers placeholders from 1, so args[0] goes to position 1.
        int position = i + 1;
        int rc = SQLITE_OK;
        switch (value.kind()) {
        case ns::ValueKind::Absent:
        case ns::ValueKind::Null:
            rc = sqlite3_bind_null(statement, position);
            break;
        case ns::ValueKind::Bool:
            rc = sqlite3_bind_int(statement, position, value.boolValue() ? 1 : 0);
            break;
        case ns::ValueKind::Integer:
            rc = sqlite3_bind_int64(statement, position, value.integerValue());
            break;
        case ns::ValueKind::Double:
            rc = sqlite3_bind_double(statement, position, value.doubleValue());
            break;
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. A query's statement
        // outlives `args`, which executeQuery() builds as a temporary, so a borrowed pointer would
        // dangle by the time the cursor steps.
        case ns::ValueKind::Text:
            rc = sqlite3_bind_text64(statement, position, value.text().data(), value.text().size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        case ns::ValueKind::Data:
            // An empty blob is still a blob, not NULL (a null pointer would bind NULL).
            rc = value.bytes().empty() ? sqlite3_bind_zeroblob(statement, position, 0)
                                       : sqlite3_bind_blob64(statement, position, value.bytes().data(),
                                                             value.bytes().size(), SQLITE_TRANSIENT);
            break;
        case ns::ValueKind::Array:
        case ns::ValueKind::Dictionary:
        case ns::ValueKind::Object:
            connection.recordError(SQLITE_MISMATCH,
                                   "argument " + std::to_string(position) + " is not a text, number, data or null");
            return false;
        }
        if (rc != SQLITE_OK) {
            recordHandleError(connection, rc);
            return false;
        }
    }
    return true;
}

// Prepares the first statement of `sql` and binds it; null, with the error recorded, on failure.
sqlite3_stmt* prepare(Connection& connection, std::string_view sql, const std::vector<ns::Value>& args) {
    if (connection.handle == nullptr) {
        connection.recordError(SQLITE_MISUSE, "the database is not open");
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // The length is passed, so the view needs no terminating NUL. The tail pointer is null, so
    // text after the first statement is ignored: of "DELETE FROM a; DELETE FROM b" just the first
    // runs.
    int rc = sqlite3_prepare_v2(connection.handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        recordHandleError(connection, rc);
        sqlite3_finalize(statement);
        return nullptr;
    }
    // Blank text or a lone comment compiles with SQLITE_OK but yields no statement, so it is
    // turned into an error here.
    if (statement == nullptr) {
        connection.recordError(SQLITE_MISUSE, "no statement in the text");
        return nullptr;
    }
    if (!bindArguments(connection, statement, args)) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

} // namespace

bool configureSerialized() {
    // Threads that arrive during the first call wait in call_once, so they read `serialized` after
    // it is set. Later calls return the stored answer, even a false one.
    static std::once_flag once;
    static bool serialized = false;
    std::call_once(once, [] {
        // Changing the threading mode needs the library shut down, which is only safe before any connection.
        sqlite3_shutdown();
        int rc = sqlite3_config(SQLITE_CONFIG_SERIALIZED);
        sqlite3_initialize();
        // Both must hold: the library accepted the mode, and it was built with mutexes, which
        // sqlite3_threadsafe() reports as nonzero.
        serialized = rc == SQLITE_OK && sqlite3_threadsafe() != 0;
    });
    return serialized;
}

std::string quoteIdentifier(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return {};
    }
    // A quote inside the name is doubled so that it cannot end the identifier: a"b becomes "a""b".
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

// Shared ownership lets a cursor that outlives the Database still reach the lock it has to
// release.
Database::Database() : connection_(std::make_shared<Connection>()) {}

Database::~Database() {
    close();
}

bool Database::open(const std::string& path) {
    configureSerialized();
    close();
    ConnectionHold hold(*connection_);
    sqlite3* handle = nullptr;
    // FULLMUTEX keeps this connection serialized even if the process-wide mode was never configured.
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
        // Reading the schema proves the file is a database (and rolls back a journal a killed writer left).
        rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // SQLite usually supplies a handle even when opening fails, to carry the message. The text is
    // copied before the handle is closed, and closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        const char* message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        connection_->recordError(rc, message != nullptr ? message : "cannot open");
        sqlite3_close_v2(handle);
        return false;
    }
    // Stored only after the schema read succeeded, so isOpen() never sees a handle whose file was
    // rejected.
    connection_->handle = handle;
    connection_->path = path;
    connection_->recordSuccess();
    return true;
}

void Database::close() {
    ConnectionHold hold(*connection_);
    if (connection_->handle == nullptr) {
        return;
    }
    // Other threads would still be waiting for the lock, so a transaction found here belongs to
    // the calling thread. unlock() returns the hold begin() kept: with no cursor open the count
    // drops from 2 to 1, and the scope's own hold covers the rest of the close.
    if (connection_->transactionHeld) {
        sqlite3_exec(connection_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
        connection_->transactionHeld = false;
        connection_->unlock();
    }
    // close_v2 lets cursors still open finish on the handle; it is freed with the last of them.
    sqlite3_close_v2(connection_->handle);
    connection_->handle = nullptr;
    connection_->path.clear();
}

bool Database::isOpen() const {
    ConnectionHold hold(*connection_);
    return connection_->handle != nullptr;
}

std::string Database::path() const {
    ConnectionHold hold(*connection_);
    return connection_->path;
}

// The name is bound as a value, so it needs no quoting. Views do not match, and a query that
// fails, as on a closed database, also answers false.
bool Database::tableExists(std::string_view tableName) {
    ResultSet rows = executeQuery("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)",
                                  std::string(tableName));
    return rows.next();
}

bool Database::executeUpdateWithArgumentsInArray(std::string_view sql, const std::vector<ns::Value>& args) {
    ConnectionHold hold(*connection_);
    sqlite3_stmt* statement = prepare(*connection_, sql, args);
    if (statement == nullptr) {
        return false;
    }
    // Starting at SQLITE_ROW makes the loop step at least once.
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) { // rows of a statement run as an update are read and dropped
        rc = sqlite3_step(statement);
    }
    bool done = rc == SQLITE_DONE;
    if (done) {
        connection_->recordSuccess();
    } else {
        recordHandleError(*connection_, rc);
    }
    sqlite3_finalize(statement);
    return done;
}

ResultSet Database::executeQueryWithArgumentsInArray(std::string_view sql, const std::vector<ns::Value>& args) {
    ConnectionHold hold(*connection_);
    sqlite3_stmt* statement = prepare(*connection_, sql, args);
    if (statement == nullptr) {
        return ResultSet();
    }
    connection_->recordSuccess();
    // The cursor takes its own hold before this scope's is released, so no other thread gets in
    // between the prepare and the first next().
    return ResultSet(connection_, statement);
}

int Database::lastErrorCode() const {
    ConnectionHold hold(*connection_);
    return connection_->lastErrorCode;
}

std::string Database::lastErrorMessage() const {
    ConnectionHold hold(*connection_);
    return connection_->lastErrorMessage;
}

// The value belongs to the connection, not to a thread: another thread's insert can replace it
// unless a transaction or cursor keeps the lock from the insert to this call.
int64_t Database::lastInsertRowId() const {
    ConnectionHold hold(*connection_);
    return connection_->handle != nullptr ? sqlite3_last_insert_rowid(connection_->handle) : 0;
}

int Database::changes() const {
    ConnectionHold hold(*connection_);
    return connection_->handle != nullptr ? sqlite3_changes(connection_->handle) : 0;
}

// EXCLUSIVE locks the file at once, so a busy file shows up here and not at a later write.
bool Database::beginTransaction() {
    return begin("BEGIN EXCLUSIVE TRANSACTION");
}

// Takes no file lock until a statement reads or writes, so a busy error can come from a later
// call.
bool Database::beginDeferredTransaction() {
    return begin("BEGIN TRANSACTION");
}

bool Database::begin(const char* sql) {
    connection_->lock(); // kept until commit or rollback when the transaction begins
    // Reached only on the thread that owns the transaction, since others wait in lock(). The
    // unlock() returns just the hold taken above, and the running transaction keeps its own.
    if (connection_->transactionHeld) {
        connection_->recordError(SQLITE_ERROR, "a transaction is already in progress");
        connection_->unlock();
        return false;
    }
    // executeUpdate() takes and drops a nested hold. If it fails, the hold from lock() must go
    // too, or other threads would wait forever.
    if (!executeUpdate(sql)) {
        connection_->unlock();
        return false;
    }
    connection_->transactionHeld = true;
    return true;
}

bool Database::commit() {
    return endTransaction("COMMIT TRANSACTION");
}

bool Database::rollback() {
    return endTransaction("ROLLBACK TRANSACTION");
}

// Besides success, autocommit being on again also ends the hold, because SQLite rolls a
// transaction back by itself on some errors. With no begin() before it, transactionHeld is false
// and no extra hold is released.
bool Database::endTransaction(const char* sql) {
    ConnectionHold hold(*connection_);
    bool ok = executeUpdate(sql);
    // A failed COMMIT (busy) leaves the transaction open: the hold stays until it ends.
    if (connection_->transactionHeld &&
        (ok || connection_->handle == nullptr || sqlite3_get_autocommit(connection_->handle) != 0)) {
        connection_->transactionHeld = false;
        connection_->unlock();
    }
    return ok;
}

// Asks SQLite instead of transactionHeld, so a BEGIN run through executeUpdate() counts as well.
bool Database::inTransaction() const {
    ConnectionHold hold(*connection_);
    return connection_->handle != nullptr && sqlite3_get_autocommit(connection_->handle) == 0;
}

} // namespace db
