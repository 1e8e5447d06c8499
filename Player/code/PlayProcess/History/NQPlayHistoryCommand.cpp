/*
 * Keeps the play history in one SQLite table and reads it back newest first. Rows come from a
 * detail and a video model, or from the cloud, and go through updateDB, which looks the movie up
 * and then updates or inserts; wrappResultSet turns table rows back into objects. kColumns and
 * valuesOf must stay in the same order, since both write statements pair them by index. Times are
 * stored as text to the second, and deleteIfUnchanged relies on that same text to recognise a row.
 */
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"

namespace {

// Padded with zeros and largest unit first, so sorting the stored text in SQL also sorts by time.
// Another pattern would break kOrder and the comparison with rows already stored.
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Every column but ID, in table order. Quoted: "desc" and "offset" are SQL words.
constexpr const char* kColumns[] = {"movie_id", "nameCn",      "subTitle",    "icon",      "score",    "cid",
                                    "type",     "at",          "releaseDate", "directory", "starring", "desc",
                                    "area",     "subCategory", "playTv",      "school",    "pid",      "vid",
                                    "vnameCn",  "vmid",        "vepisode",    "vporder",   "vicon",    "vtype",
                                    "pay",      "duration",    "offset",      "updateTime"};

// Newest first; a NULL time sorts after every dated row.
constexpr const char* kOrder = " ORDER BY updateTime IS NULL, updateTime DESC";

// Keeps an unset text apart from an empty one: the first is stored as NULL, the second as "".
ns::Value bound(const OptionalText& text) {
    return text ? ns::Value(*text) : ns::Value::null();
}

// One value for each entry of kColumns, in the same order; a new column must be added at the same
// position in both. Numbers are bound as text, and pay as "1" or "0", which is what wrappResultSet
// tests for.
std::vector<ns::Value> valuesOf(const NQPlayHistoryCommand& row) {
    return {bound(row.movie_id),
            bound(row.nameCn),
            bound(row.subTitle),
            bound(row.icon),
            bound(row.score),
            bound(row.cid),
            std::to_string(row.type),
            std::to_string(row.at),
            bound(row.releaseDate),
            bound(row.directory),
            bound(row.starring),
            bound(row.desc),
            bound(row.area),
            bound(row.subCategory),
            bound(row.playTv),
            bound(row.school),
            bound(row.pid),
            bound(row.vid),
            bound(row.vnameCn),
            bound(row.vmid),
            std::to_string(row.vepisode),
            std::to_string(row.vporder),
            bound(row.vicon),
            bound(row.vtype),
            std::string(row.pay ? "1" : "0"),
            std::to_string(row.duration),
            std::to_string(row.offset),
            row.updateTime ? ns::Value(ns::DateFormatter::format(*row.updateTime, kTimeFormat)) : ns::Value::null()};
}

// Meant for names out of kColumns only: a quotation mark inside the name isn't escaped.
std::string quoted(const char* column) {
    return std::string("\"") + column + "\"";
}

// Flattens a list into one column: "A" and "B" become "A B". An unset list gives an empty text, so
// such a column holds "" and not NULL.
std::string joined(const std::optional<std::vector<std::string>>& list) {
    std::string out;
    if (!list) {
        return out;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i > 0) {
            out += " ";
        }
        out += (*list)[i];
    }
    return out;
}

NQPlayHistoryCommand::Rows allRows(db::ResultSet rows) {
    NQPlayHistoryCommand::Rows out;
    // The set starts before its first row, so next() must run once before anything is read.
    while (rows.next()) {
        out.push_back(NQPlayHistoryCommand::wrappResultSet(rows));
    }
    return out;
}

// The arguments are bound to the question marks of the statement, never pasted into it. Null means
// that no row matched.
template <class... Args> std::shared_ptr<NQPlayHistoryCommand> firstRow(const std::string& sql, const Args&... args) {
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery(sql, args...);
    return rows.next() ? NQPlayHistoryCommand::wrappResultSet(rows) : nullptr;
}

// Replaces only the fields that describe the video and leaves those of the movie alone, so a row
// can move on to another episode while keeping its title and icon.
void takeVideo(NQPlayHistoryCommand& row, const VideoModel& video) {
    row.vid = video.id();
    row.vnameCn = video.nameCn();
    row.vmid = video.mid();
    row.vepisode = video.episode();
    row.vporder = video.porder();
    row.vicon = video.icon();
    row.vtype = video.videoType();
    row.pay = video.pay();
}

} // namespace

bool NQPlayHistoryCommand::updateDB() {
    // movie_id is the key of the lookup below; without one, the row could neither be found again
    // nor updated later.
    if (!movie_id || isBlankString(*movie_id)) {
        return false;
    }
    const auto database = SqlDBHelper::setUp();
    std::vector<ns::Value> values = valuesOf(*this);
    // The lookup decides between the two statements, so saving the same movie twice updates its
    // row instead of adding a second.
    if (searchByMovieID(*movie_id)) {
        std::string sql = "UPDATE nqPlayHistory SET ";
        std::vector<ns::Value> args;
        // Builds "nameCn"=?,"subTitle"=? and so on. Skipping index 0 keeps the key out of the SET
        // list; its value is appended last, to match the final question mark in the WHERE clause.
        // Every other column is overwritten, so a field left unset in this object becomes NULL in
        // the table. The row keeps its ID.
        for (std::size_t i = 1; i < std::size(kColumns); ++i) { // every column but movie_id
            sql += (i > 1 ? "," : "") + quoted(kColumns[i]) + "=?";
            args.push_back(values[i]);
        }
        sql += " WHERE movie_id=?";
        args.push_back(values[0]);
        return database->executeUpdateWithArgumentsInArray(sql, args);
    }
    std::string sql = "INSERT INTO nqPlayHistory(";
    std::string marks;
    // Column names and question marks grow together, one mark per name, so the values can be
    // passed exactly as valuesOf returns them. ID isn't among them.
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        sql += (i > 0 ? "," : "") + quoted(kColumns[i]);
        marks += i > 0 ? ",?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    return database->executeUpdateWithArgumentsInArray(sql, values);
}

bool NQPlayHistoryCommand::updateWithVideoAndDurationAndOffsetAndUpdateTime(const VideoModel& video, int duration_,
                                                                            int offset_,
                                                                            std::optional<ns::Date> updateTime_) {
    // The object itself changes before the write, so it keeps the new video and position even when
    // updateDB returns false. An absent time is stored as NULL and sorts the row last.
    takeVideo(*this, video);
    duration = duration_;
    offset = offset_;
    updateTime = updateTime_;
    return updateDB();
}

std::shared_ptr<NQPlayHistoryCommand>
NQPlayHistoryCommand::localPlayHistoryFromMovieDetailModelAndVideoModel(const std::shared_ptr<MovieDetailModel>& detail,
                                                                        const std::shared_ptr<VideoModel>& video) {
    if (!detail || !video) {
        return nullptr;
    }
    // Builds the object only and writes nothing. Duration, offset and time aren't set here;
    // updateWithVideoAndDurationAndOffsetAndUpdateTime fills them in and saves.
    auto row = std::make_shared<NQPlayHistoryCommand>();
    row->movie_id = detail->id();
    row->nameCn = detail->nameCn();
    row->subTitle = detail->subTitle();
    row->icon = detail->icon();
    row->score = detail->score();
    row->cid = detail->cid();
    row->type = detail->type();
    row->at = detail->at();
    row->releaseDate = detail->releaseDate();
    row->desc = detail->desc();
    row->playTv = detail->playTv();
    row->school = detail->school();
    row->pid = detail->pid();
    row->directory = joined(detail->directory());
    row->starring = joined(detail->starring());
    row->area = joined(detail->area());
    row->subCategory = joined(detail->subCategory());
    takeVideo(*row, *video);
    return row;
}

NQPlayHistoryCommand::Rows NQPlayHistoryCommand::searchAll() {
    return allRows(SqlDBHelper::setUp()->executeQuery(std::string("SELECT * FROM nqPlayHistory") + kOrder));
}

std::optional<NQPlayHistoryCommand::Rows> NQPlayHistoryCommand::searchSpecialNumberRecord(int count) {
    // A count below 1 gives no list at all, which callers can tell apart from the empty list of an
    // empty history.
    if (count < 1) {
        return std::nullopt;
    }
    // An int put into the statement as a number, never text from outside.
    return allRows(SqlDBHelper::setUp()->executeQuery(std::string("SELECT * FROM nqPlayHistory") + kOrder + " LIMIT " +
                                                      std::to_string(count)));
}

NQPlayHistoryCommand::Rows NQPlayHistoryCommand::searchByRecentCount(int count) {
    // The count isn't checked here: 0 gives no rows, and SQLite takes a negative LIMIT as no
    // limit.
    return allRows(SqlDBHelper::setUp()->executeQuery(std::string("SELECT * FROM nqPlayHistory") + kOrder + " LIMIT ?",
                                                      std::to_string(count)));
}

int NQPlayHistoryCommand::countOfHistory() {
    // The alias gives the result column a name by which it can be read.
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery("SELECT COUNT(*) AS count FROM nqPlayHistory");
    return rows.next() ? rows.intForColumn("count") : 0;
}

std::shared_ptr<NQPlayHistoryCommand> NQPlayHistoryCommand::searchByID(const std::string& rowId) {
    return firstRow("SELECT * FROM nqPlayHistory WHERE ID=? LIMIT 1", rowId);
}

std::shared_ptr<NQPlayHistoryCommand> NQPlayHistoryCommand::searchByMovieID(const std::string& movieId) {
    return firstRow("SELECT * FROM nqPlayHistory WHERE movie_id=? LIMIT 1", movieId);
}

std::shared_ptr<NQPlayHistoryCommand> NQPlayHistoryCommand::searchByMovieIDAndVid(const std::string& movieId,
                                                                                  const std::string& vid) {
    return firstRow("SELECT * FROM nqPlayHistory WHERE movie_id=? AND vid=? LIMIT 1", movieId, vid);
}

bool NQPlayHistoryCommand::deleteByMovieID(const std::string& movieId) {
    // The result speaks for the statement, not for a row having matched; deleteIfUnchanged asks
    // changes() for that.
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM nqPlayHistory WHERE movie_id=?", movieId);
}

bool NQPlayHistoryCommand::deleteByID(int rowId) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM nqPlayHistory WHERE ID=?", std::to_string(rowId));
}

// Deletes a row only if it still holds what the caller read. The ID alone can't tell, because
// updateDB rewrites a row in place under the same ID, so time, offset and vid are compared too. If
// a row was sent at offset 300 and playback has since saved 360, nothing matches, the result is
// false and the newer position stays.
bool NQPlayHistoryCommand::deleteIfUnchanged(const NQPlayHistoryCommand& row) {
    const auto database = SqlDBHelper::setUp();
    // Formatted as updateDB stores it, since the comparison is between texts.
    const ns::Value time =
        row.updateTime ? ns::Value(ns::DateFormatter::format(*row.updateTime, kTimeFormat)) : ns::Value::null();
    // IS is used for the two columns that may be NULL: in SQL, NULL = NULL isn't true, so with = a
    // row without a time or vid would never be deleted.
    if (!database->executeUpdateWithArgumentsInArray(
            "DELETE FROM nqPlayHistory WHERE ID=? AND updateTime IS ? AND \"offset\"=? AND vid IS ?",
            {std::to_string(row.ID), time, std::to_string(row.offset), bound(row.vid)})) {
        return false;
    }
    // The statement also succeeds when it matches nothing. changes() counts the rows of the latest
    // write on this connection, so no other write may come in between.
    return database->changes() > 0;
}

bool NQPlayHistoryCommand::clean() {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM nqPlayHistory");
}

// Reads the row the set stands on, so next() must have returned true before. Columns are fetched
// by name, which makes their order in SELECT * irrelevant.
std::shared_ptr<NQPlayHistoryCommand> NQPlayHistoryCommand::wrappResultSet(const db::ResultSet& rows) {
    auto row = std::make_shared<NQPlayHistoryCommand>();
    auto text = [&rows](const char* column) { return OptionalText(rows.stringForColumn(column)); };
    row->ID = rows.intForColumn("ID");
    row->movie_id = text("movie_id");
    row->nameCn = text("nameCn");
    row->subTitle = text("subTitle");
    row->icon = text("icon");
    row->score = text("score");
    row->cid = text("cid");
    row->type = rows.intForColumn("type");
    row->at = rows.intForColumn("at");
    row->releaseDate = text("releaseDate");
    row->directory = text("directory");
    row->starring = text("starring");
    row->desc = text("desc");
    row->area = text("area");
    row->subCategory = text("subCategory");
    row->playTv = text("playTv");
    row->school = text("school");
    row->pid = text("pid");
    row->vid = text("vid");
    row->vnameCn = text("vnameCn");
    row->vmid = text("vmid");
    row->vepisode = rows.intForColumn("vepisode");
    row->vporder = rows.intForColumn("vporder");
    row->vicon = text("vicon");
    row->vtype = text("vtype");
    // Anything but "1", NULL included, counts as not paid.
    row->pay = rows.stringForColumn("pay") == "1";
    row->duration = rows.intForColumn("duration");
    row->offset = rows.intForColumn("offset");
    // A NULL time stays unset, so saving the row again or passing it to deleteIfUnchanged binds
    // NULL once more.
    if (!rows.columnIsNull("updateTime")) {
        row->updateTime = ns::DateFormatter::parse(rows.stringForColumn("updateTime"), kTimeFormat);
    }
    return row;
}
