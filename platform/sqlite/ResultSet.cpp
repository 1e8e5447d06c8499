/*
 * Steps a prepared statement row by row and converts the columns of the current row to C++ values.
 * While statement_ is set, the cursor owns it together with one hold on the connection's lock;
 * close() gives up both, and next() calls it at the end or on an error. Readers by name look up
 * the index and pass it, -1 when unknown, to the readers by index, where hasColumn() turns a bad
 * index or a missing row into a default. Values can be read only after next() has answered true.
 */
#include "platform/sqlite/ResultSet.h"

#include "platform/sqlite/Connection.h"

#include <sqlite3.h>

#include <cctype>
#include <utility>

namespace db {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for most negative values,
// which non-ASCII bytes are where char is signed.
std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

// Database calls this while it still holds the lock on the same thread, so lock() just raises the
// count and does not wait.
ResultSet::ResultSet(std::shared_ptr<Connection> connection, sqlite3_stmt* statement)
    : connection_(std::move(connection)), statement_(statement) {
    connection_->lock();
}

ResultSet::~ResultSet() {
    close();
}

// The hold travels with the statement and the count stays as it is. The source is left with a null
// statement_, so its close() returns early and the hold is released once.
ResultSet::ResultSet(ResultSet&& other) noexcept
    : connection_(std::move(other.connection_)), statement_(std::exchange(other.statement_, nullptr)),
      onRow_(std::exchange(other.onRow_, false)), columns_(std::move(other.columns_)) {}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    // Without this test, assigning a cursor to itself would close it. Otherwise the old statement
    // and hold are released before the new ones are taken over.
    if (this != &other) {
        close();
        connection_ = std::move(other.connection_);
        statement_ = std::exchange(other.statement_, nullptr);
        onRow_ = std::exchange(other.onRow_, false);
        columns_ = std::move(other.columns_);
    }
    return *this;
}

bool ResultSet::next() {
    // Keeps a finished cursor finished: stepping a statement again after SQLITE_DONE would restart
    // the query.
    if (statement_ == nullptr) {
        return false;
    }
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        connection_->recordSuccess();
    } else {
        // Taken from the statement because Database::close() sets connection_->handle to null
        // while a cursor of the same thread may still be reading. The message is copied before
        // close() finalizes the statement.
        sqlite3* handle = sqlite3_db_handle(statement_);
        const char* message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        connection_->recordError(rc, message != nullptr ? message : "unknown error");
    }
    close();
    return false;
}

void ResultSet::close() {
    if (statement_ == nullptr) {
        return;
    }
    // The statement is finalized while the lock is still held. connection_ goes last, because
    // unlock() needs it and this may be the last reference.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    onRow_ = false;
    columns_.clear();
    connection_->unlock();
    connection_.reset();
}

// Comes from the compiled query, so it is known before the first next().
int ResultSet::columnCount() const {
    return statement_ != nullptr ? sqlite3_column_count(statement_) : 0;
}

int ResultSet::columnIndexForName(std::string_view name) const {
    if (statement_ == nullptr) {
        return -1;
    }
    // Built at the first lookup and kept until close(), so a loop over many rows folds the column
    // names once. For columns "id" and "ID", the key "id" stays at 0.
    if (columns_.empty()) {
        int count = sqlite3_column_count(statement_);
        for (int i = 0; i < count; ++i) {
            const char* columnName = sqlite3_column_name(statement_, i);
            columns_.emplace(lowercased(columnName != nullptr ? columnName : ""), i); // the first of a name wins
        }
    }
    auto found = columns_.find(lowercased(name));
    return found == columns_.end() ? -1 : found->second;
}

std::string ResultSet::columnNameForIndex(int index) const {
    if (statement_ == nullptr || index < 0 || index >= sqlite3_column_count(statement_)) {
        return {};
    }
    const char* name = sqlite3_column_name(statement_, index);
    return name != nullptr ? name : "";
}

// SQLite leaves column reads undefined without a current row or with an index out of range, so the
// value readers check here first.
bool ResultSet::hasColumn(int index) const {
    return onRow_ && statement_ != nullptr && index >= 0 && index < sqlite3_column_count(statement_);
}

ns::Value ResultSet::objectForColumnName(std::string_view name) const {
    return objectForColumnIndex(columnIndexForName(name));
}

ns::Value ResultSet::objectForColumnIndex(int index) const {
    // A missing column gives an absent value, unlike the null() below for a stored NULL.
    if (!hasColumn(index)) {
        return {};
    }
    // The type is asked before the value is read, since a conversion made by a reader leaves later
    // type answers undefined.
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
        return ns::Value(static_cast<int64_t>(sqlite3_column_int64(statement_, index)));
    case SQLITE_FLOAT:
        return ns::Value(sqlite3_column_double(statement_, index));
    case SQLITE_TEXT:
        return ns::Value(stringForColumnIndex(index));
    case SQLITE_BLOB:
        return ns::Value::data(dataForColumnIndex(index));
    default:
        return ns::Value::null();
    }
}

ns::Value ResultSet::resultDictionary() const {
    if (statement_ == nullptr || !onRow_) {
        return {};
    }
    ns::Value::Entries entries;
    int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        entries.emplace_back(columnNameForIndex(i), objectForColumnIndex(i));
    }
    return ns::Value::dictionaryOf(std::move(entries));
}

std::string ResultSet::stringForColumn(std::string_view name) const {
    return stringForColumnIndex(columnIndexForName(name));
}

std::string ResultSet::stringForColumnIndex(int index) const {
    if (!hasColumn(index)) {
        return {};
    }
    // SQLite owns this text and may free it at the next step or conversion, so it is copied. The
    // explicit size keeps NUL bytes inside the text.
    const auto* text = sqlite3_column_text(statement_, index);
    int size = sqlite3_column_bytes(statement_, index); // after the text: counts the converted form
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                           : std::string();
}

int ResultSet::intForColumn(std::string_view name) const {
    return intForColumnIndex(columnIndexForName(name));
}

// SQLite returns the low 32 bits of a larger integer: 4294967297 reads as 1. Use
// longLongForColumnIndex() for the full range.
int ResultSet::intForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_int(statement_, index) : 0;
}

long long ResultSet::longLongForColumn(std::string_view name) const {
    return longLongForColumnIndex(columnIndexForName(name));
}

long long ResultSet::longLongForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_int64(statement_, index) : 0;
}

double ResultSet::doubleForColumn(std::string_view name) const {
    return doubleForColumnIndex(columnIndexForName(name));
}

double ResultSet::doubleForColumnIndex(int index) const {
    return hasColumn(index) ? sqlite3_column_double(statement_, index) : 0.0;
}

bool ResultSet::boolForColumn(std::string_view name) const {
    return boolForColumnIndex(columnIndexForName(name));
}

bool ResultSet::boolForColumnIndex(int index) const {
    return intForColumnIndex(index) != 0;
}

ns::Value::Bytes ResultSet::dataForColumn(std::string_view name) const {
    return dataForColumnIndex(columnIndexForName(name));
}

ns::Value::Bytes ResultSet::dataForColumnIndex(int index) const {
    if (!hasColumn(index)) {
        return {};
    }
    // A zero-length blob comes back as a null pointer, just as NULL does, so both give empty
    // bytes; columnIndexIsNull() tells them apart.
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, index));
    int size = sqlite3_column_bytes(statement_, index);
    return bytes != nullptr ? ns::Value::Bytes(bytes, bytes + size) : ns::Value::Bytes();
}

bool ResultSet::columnIsNull(std::string_view name) const {
    return columnIndexIsNull(columnIndexForName(name));
}

bool ResultSet::columnIndexIsNull(int index) const {
    return !hasColumn(index) || sqlite3_column_type(statement_, index) == SQLITE_NULL;
}

} // namespace db
