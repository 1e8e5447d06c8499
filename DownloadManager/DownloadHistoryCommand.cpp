/*
 * Reads and writes one SQLite table through the connection SqlDBHelper hands out, turning each row
 * read into a DownloadHistoryCommand object. Values are bound to question marks; column names
 * cannot be bound, so names given by a caller are checked against a fixed list and quoted before
 * they enter the SQL. Most lookups, counts, sums and updates only supply a WHERE clause or an
 * assignment list to the small helpers at the top. The insert differs: it combines a count, a
 * delete and an INSERT in one transaction, or joins one that is already open.
 */
#include "DownloadManager/DownloadHistoryCommand.h"

#include "DownloadManager/DownloadTableQueries.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "statistics/NQDataCenter.h"

#include <algorithm>
#include <set>

namespace {

using download_table::scalar;

std::string table() {
    return db::quoteIdentifier(DownloadHistoryCommand::kTableName);
}

// A missing column reads as "" (the cursor answers "" for an unknown name), as does NULL.
std::string text(const db::ResultSet& row, const char* name) {
    return row.columnIsNull(name) ? std::string() : row.stringForColumn(name);
}

using Records = DownloadHistoryCommand::Records;

// The quoted name of one of the table's columns; "" for any other name, which callers answer without SQL.
std::string column(const std::string& name) {
    return DownloadHistoryCommand::isColumn(name) ? db::quoteIdentifier(name) : std::string();
}

// `where` is joined straight after the table name, so it is either empty or starts with a space.
// `args` fill its question marks from left to right. The order by ID is what makes "first row" in
// the lookups below mean the lowest ID.
Records query(const std::string& where, const std::vector<ns::Value>& args) {
    Records found;
    db::ResultSet rows = SqlDBHelper::setUp()->executeQueryWithArgumentsInArray(
        "SELECT * FROM " + table() + where + " ORDER BY ID", args);
    while (rows.next()) {
        found.push_back(DownloadHistoryCommand::wrappResultSet(rows));
    }
    return found;
}

// Loads every match and keeps the one with the lowest ID, so duplicates of a key always resolve to
// the same row.
std::shared_ptr<DownloadHistoryCommand> first(const std::string& where, const std::vector<ns::Value>& args) {
    const Records found = query(where, args);
    return found.empty() ? nullptr : found.front();
}

int countWhere(const std::string& where, const std::vector<ns::Value>& args) {
    return static_cast<int>(scalar("SELECT COUNT(*) FROM " + table() + where, args));
}

// Sizes are written as text, hence the cast: the cells '100', '' and '50' add up to 150. SUM over
// no rows is NULL, which COALESCE turns into 0. `name` must be a listed column, because an empty
// result of column() is not caught here; the callers pass fixed names.
std::int64_t sum(const char* name, const std::string& where = "", const std::vector<ns::Value>& args = {}) {
    if (!SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName)) {
        return 0;
    }
    return scalar("SELECT COALESCE(SUM(CAST(" + column(name) + " AS INTEGER)), 0) FROM " + table() + where, args);
}

// Starts with AND, so it can only follow a condition. Both tests are needed, as a row without a
// channel may hold NULL or an empty text.
constexpr const char* kWithChannel = " AND cid IS NOT NULL AND cid != ''";

// `args` holds the values of `assignments` in the order of their marks. It is taken by value so
// that the media id can be appended last, where the WHERE clause expects it. Every row with that
// media id changes, not just the first.
bool update(const std::string& assignments, const std::string& mmsid, std::vector<ns::Value> args) {
    args.emplace_back(mmsid);
    return SqlDBHelper::setUp()->executeUpdateWithArgumentsInArray(
        "UPDATE " + table() + " SET " + assignments + " WHERE mmsid = ?", args);
}

} // namespace

DownloadHistoryCommand::DownloadHistoryCommand(int ID_, std::string icon_, std::string movieID_, std::string v_id_,
                                               std::string c_id_, std::string intro_, std::string title_,
                                               std::string mainTitle_, std::string url_, std::string add_time_,
                                               std::string mmsid_, std::string file_size_, std::string download_size_,
                                               std::string download_status_, std::string locale_file_path_,
                                               std::string sourceType_, std::string video_type_, int btime_, int etime_,
                                               int videCodeType_, std::string vippf_, std::string viptag_)
    : ID(ID_), icon(std::move(icon_)), movieID(std::move(movieID_)), v_id(std::move(v_id_)), c_id(std::move(c_id_)),
      intro(std::move(intro_)), title(std::move(title_)), mainTitle(std::move(mainTitle_)), url(std::move(url_)),
      add_time(std::move(add_time_)), mmsid(std::move(mmsid_)), file_size(std::move(file_size_)),
      download_size(std::move(download_size_)), download_status(std::move(download_status_)),
      locale_file_path(std::move(locale_file_path_)), sourceType(std::move(sourceType_)),
      video_type(std::move(video_type_)), btime(btime_), etime(etime_), videCodeType(videCodeType_),
      vippf(std::move(vippf_)), viptag(std::move(viptag_)) {}

// Copies the row the cursor stands on, so next() must have succeeded before the call. The object
// holds its own strings and can outlive the cursor. The columns p_id, release_year, director,
// actor and finishtime are not carried over, although isColumn accepts them.
std::shared_ptr<DownloadHistoryCommand> DownloadHistoryCommand::wrappResultSet(const db::ResultSet& row) {
    // The arguments go by position and nearly all are strings, so two swapped ones would still
    // compile. Keep this order in step with the constructor.
    return std::make_shared<DownloadHistoryCommand>(
        row.intForColumn("ID"), text(row, "icon"), text(row, "movie_id"), text(row, "vid"), text(row, "cid"),
        text(row, "intro"), text(row, "title"), text(row, "main_title"), text(row, "down_url"), text(row, "add_Time"),
        text(row, "mmsid"), text(row, "file_size"), text(row, "download_size"), text(row, "download_status"),
        text(row, "locale_file_path"), text(row, "sourceType"), text(row, "vtype"), row.intForColumn("btime"),
        row.intForColumn("etime"), row.intForColumn("videocode"), text(row, "vippf"), text(row, "viptag"));
}

// Runs its own statement because the shared query helper sorts in ascending order.
std::vector<std::shared_ptr<DownloadHistoryCommand>> DownloadHistoryCommand::searchAll() {
    std::vector<std::shared_ptr<DownloadHistoryCommand>> found;
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery("SELECT * FROM " + table() + " ORDER BY ID DESC");
    while (rows.next()) {
        found.push_back(wrappResultSet(rows));
    }
    return found;
}

bool DownloadHistoryCommand::deleteByID(int ID) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM " + table() + " WHERE ID = ?", ID);
}

bool DownloadHistoryCommand::isColumn(const std::string& name) {
    // The comparison is case-sensitive, stricter than SQLite itself: "add_Time" is accepted and
    // "add_time" is not. A column has to be in this list before the methods that take a column
    // name can use it.
    static const std::vector<std::string> columns = {"ID",
                                                     "movie_id",
                                                     "mmsid",
                                                     "p_id",
                                                     "icon",
                                                     "title",
                                                     "release_year",
                                                     "director",
                                                     "actor",
                                                     "intro",
                                                     "down_url",
                                                     "add_Time",
                                                     "file_size",
                                                     "download_size",
                                                     "download_status",
                                                     "locale_file_path",
                                                     "sourceType",
                                                     "finishtime",
                                                     "vid",
                                                     "vtype",
                                                     "cid",
                                                     "main_title",
                                                     "btime",
                                                     "etime",
                                                     "videocode",
                                                     "vippf",
                                                     "viptag"};
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// Builds one mark for each status, so {"16", "1"} becomes "IN (?, ?)" with two bound values. The
// clause is dropped for an empty list, which is why that case returns the whole table instead of
// nothing.
Records DownloadHistoryCommand::searchAllByStatus(const std::vector<std::string>& statuses) {
    std::string marks;
    std::vector<ns::Value> args;
    for (const std::string& status : statuses) {
        marks += marks.empty() ? "?" : ", ?";
        args.emplace_back(status);
    }
    return query(marks.empty() ? std::string() : " WHERE download_status IN (" + marks + ")", args);
}

Records DownloadHistoryCommand::searchAllDownloading() {
    // These are the three statuses that processDataForInitAndTerminate rewrites, plus the '2' it
    // writes, so that call does not change which rows are found here. The result is in row ID
    // order, not in the order of the statuses.
    return searchAllByStatus({"16", "1", "8", "2"});
}

Records DownloadHistoryCommand::searchAllDownloadComplete() {
    return searchAllByStatus({"4"});
}

// A NULL cell equals nothing in SQL, so searching for "" misses rows whose cell is NULL, even
// though both read as "" in the record.
Records DownloadHistoryCommand::searchAllForColumnColumnValue(const std::string& name, const std::string& value) {
    const std::string quoted = column(name);
    return quoted.empty() ? Records() : query(" WHERE " + quoted + " = ?", {ns::Value(value)});
}

std::shared_ptr<DownloadHistoryCommand> DownloadHistoryCommand::searchByMMSID(const std::string& mmsid) {
    return first(" WHERE mmsid = ?", {ns::Value(mmsid)});
}

std::shared_ptr<DownloadHistoryCommand> DownloadHistoryCommand::searchByMovieIDAndVid(const std::string& movieId,
                                                                                      const std::string& vid) {
    return first(" WHERE movie_id = ? AND vid = ?", {ns::Value(movieId), ns::Value(vid)});
}

std::shared_ptr<DownloadHistoryCommand> DownloadHistoryCommand::searchByMovieID(const std::string& movieId) {
    return first(" WHERE movie_id = ?", {ns::Value(movieId)});
}

int DownloadHistoryCommand::count() {
    return countWhere("", {});
}

int DownloadHistoryCommand::count(const std::string& status) {
    return countWhere(" WHERE download_status = ?", {ns::Value(status)});
}

// An unlisted name answers 0, which a caller cannot tell from a column without matches. As in the
// search above, NULL cells are not counted for "".
int DownloadHistoryCommand::countForColumnColumnValue(const std::string& name, const std::string& value) {
    const std::string quoted = column(name);
    return quoted.empty() ? 0 : countWhere(" WHERE " + quoted + " = ?", {ns::Value(value)});
}

// insertWith uses this count to decide whether there are old rows to delete first.
int DownloadHistoryCommand::movieCountByMMSID(const std::string& mmsid) {
    return countWhere(" WHERE mmsid = ?", {ns::Value(mmsid)});
}

// Adds up every row whatever its status, finished or not.
std::int64_t DownloadHistoryCommand::searchAllDownloadedSize() {
    return sum("download_size");
}

std::int64_t DownloadHistoryCommand::searchAllDownloadFileSize() {
    return sum("file_size");
}

// Removes all rows of the album, which may cover several media ids; use deleteByMMSID for a single
// item. The trailing underscore is there because delete is a C++ keyword.
bool DownloadHistoryCommand::delete_(const std::string& movieId) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM " + table() + " WHERE movie_id = ?", movieId);
}

bool DownloadHistoryCommand::deleteByMMSID(const std::string& mmsid) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM " + table() + " WHERE mmsid = ?", mmsid);
}

// The size is stored as the text given. The sums cast it to an integer, so a text that does not
// begin with a number counts as 0 there.
bool DownloadHistoryCommand::updateDownloadSize(const std::string& mmsid, const std::string& size) {
    return update("download_size = ?", mmsid, {ns::Value(size)});
}

bool DownloadHistoryCommand::updateDownloadStatus(const std::string& mmsid, const std::string& status) {
    return update("download_status = ?", mmsid, {ns::Value(status)});
}

bool DownloadHistoryCommand::updateFinishTime(const std::string& mmsid, const std::string& time) {
    return update("finishtime = ?", mmsid, {ns::Value(time)});
}

// Any listed column may be set, including the key: after changing "mmsid" the row is found only
// under its new value. An unlisted name stops at the && and returns false before any SQL runs.
bool DownloadHistoryCommand::updateFieldFieldValue(const std::string& mmsid, const std::string& name,
                                                   const std::string& value) {
    const std::string quoted = column(name);
    return !quoted.empty() && update(quoted + " = ?", mmsid, {ns::Value(value)});
}

// Both columns change in one statement, so an address is not left paired with the size of the
// previous one.
bool DownloadHistoryCommand::updateDownload_urlFile_size(const std::string& mmsid, const std::string& url,
                                                         const std::string& fileSize) {
    return update("down_url = ?, file_size = ?", mmsid, {ns::Value(url), ns::Value(fileSize)});
}

// The number is bound as decimal text, and wrapResultSet reads it back with intForColumn.
bool DownloadHistoryCommand::updateCodeRate(const std::string& mmsid, int codeRate) {
    return update("videocode = ?", mmsid, {ns::Value(std::to_string(codeRate))});
}

bool DownloadHistoryCommand::updateForPre23VidVtype(const std::string& mmsid, const std::string& vid, int vtype) {
    return update("vid = ?, vtype = ?", mmsid, {ns::Value(vid), ns::Value(std::to_string(vtype))});
}

// Rows with '4' or another status are left alone, and a second run finds nothing more to change,
// so it can be repeated at both ends of a session.
bool DownloadHistoryCommand::processDataForInitAndTerminate() {
    return SqlDBHelper::setUp()->executeUpdate("UPDATE " + table() +
                                               " SET download_status = '2' WHERE download_status IN ('1', '16', '8')");
}

// Rows come in ascending ID. With three rows of album A, m1 and m2 on channel 2 and m3 on channel
// 7, the result is a folded entry holding m1's record and a plain entry for m3, with the ids "A"
// and "m3".
DownloadHistoryCommand::Grid DownloadHistoryCommand::searchAllForMovieId() {
    Grid grid;
    std::set<std::string> folded;
    for (const auto& record : query("", {})) {
        const int channel = ns::intValue(record->c_id);
        const bool fold = channel == 2 || channel == 5 || channel == 19;
        // The insert both tests and records the album: its second member is false when the album
        // is already there, and the row is skipped. `fold` is tested first, so rows of other
        // channels never enter the set and are never skipped.
        if (fold && !folded.insert(record->movieID).second) {
            continue;
        }
        // Both lists grow together, so the same index in `entries` and `ids` means the same row.
        grid.entries.push_back({fold, record});
        grid.ids.push_back(fold ? record->movieID : record->mmsid);
    }
    return grid;
}

// The rows are filtered after reading rather than in the WHERE clause. Records and media ids are
// added in pairs and share their index; an album without such rows gives two empty lists.
DownloadHistoryCommand::SubFolder DownloadHistoryCommand::searchAllForSubFolderMovieId(const std::string& movieId) {
    SubFolder folder;
    for (const auto& record : query(" WHERE movie_id = ?", {ns::Value(movieId)})) {
        if (isBlankString(record->c_id)) {
            continue;
        }
        folder.mmsids.push_back(record->mmsid);
        folder.records.push_back(record);
    }
    return folder;
}

std::vector<std::string> DownloadHistoryCommand::searchForAttribute(const std::string& name) {
    // An unlisted name reaches the helper as an empty string, not as the caller's text. The same
    // holds for both names in the method below.
    return download_table::columnValues(table(), column(name));
}

std::vector<std::string> DownloadHistoryCommand::searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                                        const std::string& name,
                                                                                        const std::string& value) {
    return download_table::columnValues(table(), column(attribute), column(name), value);
}

// Uses the same condition as the two size sums below, so the count and the sizes describe the same
// rows.
int DownloadHistoryCommand::countForSubFolder(const std::string& movieId) {
    return countWhere(std::string(" WHERE movie_id = ?") + kWithChannel, {ns::Value(movieId)});
}

int DownloadHistoryCommand::countForSubFolderColumnArrayColumnValueArray(const std::vector<std::string>& names,
                                                                         const std::vector<std::string>& values) {
    // Passes the function column itself, so the helper can check and quote each name while it
    // builds the conditions.
    return download_table::countMatching(table(), column, names, values, kWithChannel);
}

// Adds the full file sizes, while downloadedSizeForSubFolder adds what has been fetched so far;
// both give 0 for an album without matching rows.
std::int64_t DownloadHistoryCommand::totalSizeForSubFolder(const std::string& movieId) {
    return sum("file_size", std::string(" WHERE movie_id = ?") + kWithChannel, {ns::Value(movieId)});
}

std::int64_t DownloadHistoryCommand::downloadedSizeForSubFolder(const std::string& movieId) {
    return sum("download_size", std::string(" WHERE movie_id = ?") + kWithChannel, {ns::Value(movieId)});
}

bool DownloadHistoryCommand::insertWith(const DownloadHistoryCommand& row) {
    // The order must match the column list of the INSERT below, for example the current time in
    // thirteenth place for add_Time and the media id right after it. The column finishtime is not
    // in that list, so a replaced row does not keep its finish time.
    const std::vector<ns::Value> values = {
        ns::Value(row.icon),
        ns::Value(row.movieID),
        ns::Value(row.v_id),
        ns::Value(row.c_id),
        ns::Value(row.intro),
        ns::Value(row.title),
        ns::Value(row.mainTitle),
        ns::Value(row.url),
        ns::Value(row.file_size),
        ns::Value(row.download_size),
        ns::Value(row.download_status),
        ns::Value(row.locale_file_path),
        ns::Value(ns::DateFormatter::format(ns::Date::now(), "yyyy-MM-dd HH:mm:ss")),
        ns::Value(row.mmsid),
        ns::Value(row.sourceType),
        ns::Value(std::to_string(ns::intValue(row.video_type))),
        ns::Value(std::to_string(row.btime)),
        ns::Value(std::to_string(row.etime)),
        ns::Value(std::to_string(row.videCodeType)),
        ns::Value(row.vippf),
        ns::Value(row.viptag),
    };
    const auto database = SqlDBHelper::setUp();
    // SQLite does not nest plain transactions. If the caller already has one open, this method
    // works inside it and neither commits nor rolls back; after a false answer the caller must
    // roll back, or the delete of the old rows could be committed without the new one.
    const bool own = !database->inTransaction();
    bool ok = !own || database->beginTransaction();
    // From here on each step runs only if the previous one succeeded. The old rows go before the
    // insert, so the media id ends up with exactly one row.
    ok = ok && (movieCountByMMSID(row.mmsid) == 0 || deleteByMMSID(row.mmsid));
    ok = ok && database->executeUpdateWithArgumentsInArray(
                   "INSERT INTO " + table() +
                       " (icon, movie_id, vid, cid, intro, title, main_title, down_url, file_size, download_size, "
                       "download_status, locale_file_path, add_Time, mmsid, sourceType, vtype, btime, etime, "
                       "videocode, vippf, viptag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?)",
                   values);
    // The state is asked again because there is nothing to end when beginTransaction failed. The
    // comma expression rolls back and then yields false; a failed commit also makes the result
    // false.
    if (own && database->inTransaction()) {
        ok = ok ? database->commit() : (database->rollback(), false);
    }
    // Filed after an own transaction has ended, and for a failure at any of the steps: begin,
    // delete, insert or commit.
    if (!ok) {
        NQDataCenter::addErrorDataTitleVideoTypeOriginalUrlDdUrlActionError_type(
            row.movieID, row.title, std::to_string(ns::intValue(row.video_type)), "", "", 1002, 4003);
    }
    return ok;
}
