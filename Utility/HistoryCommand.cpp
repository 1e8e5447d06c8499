/*
 * Keeps play records, favourites and follows as rows of one history table, told apart by data_type
 * and keyed by movie_ID. Follows are mirrored in TVUpdatePush: methods that add, remove or convert
 * one change the push first, stop if that fails, and reverse it when the table write for a single
 * album then fails. Inserting a favourite converts an existing follow of the same album, and the
 * other way round, instead of adding a second row. Rows are read back through wrappResultSet, and
 * SQL runs on the database that SqlDBHelper::setUp returns.
 */
#include "Utility/HistoryCommand.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"

namespace {

constexpr const char* kCountByTypeAndAlbum =
    "SELECT COUNT(*) AS count FROM history WHERE data_type = ? AND movie_ID =?";

// A property as it is written: nil as NULL.
ns::Value bound(const std::optional<std::string>& text) {
    return text ? ns::Value(*text) : ns::Value::null();
}

// Year first and zero-padded, so ordering add_Time as text is also ordering by time.
std::string nowText() {
    return ns::DateFormatter::format(ns::Date::now(), "yyyy-MM-dd HH:mm:ss");
}

bool isFavouriteOrFollow(const std::string& type) {
    return type == HistoryCommand::kFavourite || type == HistoryCommand::kFollow;
}

std::vector<MovieInfo> allRows(db::ResultSet rows) {
    std::vector<MovieInfo> records;
    while (rows.next()) {
        records.push_back(HistoryCommand::wrappResultSet(rows));
    }
    return records;
}

int countOf(db::ResultSet rows) {
    // Reads the column by its alias, so a query passed to count must name its result "count". No
    // row counts as 0.
    return rows.next() ? rows.intForColumn("count") : 0;
}

template <class... Args> int count(std::string_view sql, const Args&... args) {
    return countOf(SqlDBHelper::setUp()->executeQuery(sql, args...));
}

template <class... Args> bool execute(std::string_view sql, const Args&... args) {
    return SqlDBHelper::setUp()->executeUpdate(sql, args...);
}

} // namespace

// The order matters: look for a duplicate, convert the opposite kind, register the push, make
// room, then insert. Each early return leaves before old rows are deleted.
bool HistoryCommand::insertWithMovieInfo(const MovieInfo& info) {
    const std::string type = info.data_type().value_or("");
    const std::string album = info.movie_ID().value_or("");
    // -1 switches the episode filter off. An existing row counts as success and is left as it is;
    // updateMovieInfo is the method that refreshes it.
    if (countByMovieIDAndVTypeByDataType(album, -1, type) > 0) {
        return true;
    }
    if (isFavouriteOrFollow(type)) {
        const std::string other = type == kFavourite ? kFollow : kFavourite;
        if (searchByMovieIdAndDataType(album, other)) {
            // The existing row changes its type and keeps its id and its other columns; the values
            // in info are not written.
            return updateDataTypeToDataTypeByMovieId(other, type, album);
        }
    }
    const bool follow = type == kFollow;
    if (follow && !TVUpdatePush::add(album)) {
        return false;
    }
    // Only now is a row sure to be added, so only now may old ones make room for it. The cap is soft: a follow
    // whose push cannot be removed stays.
    if (countByDataType(type) >= kMaxRowsPerType) {
        // The result is ignored, so the insert goes ahead even if nothing could be removed.
        deleteAutoByDataType(type);
    }
    // An unset device type of 0 is stored as 3, the value wrappResultSet also gives for a NULL
    // column.
    const int deviceType = info.deviceFromType() == 0 ? 3 : info.deviceFromType();
    // Values are bound by position, so this list must keep the order of the columns. v_ID goes to
    // p_ID, c_ID to cid, vType to odumIndex and needpay to vippf, the same pairs wrappResultSet
    // reads back.
    const bool inserted = execute(
        "INSERT INTO history(movie_ID,p_ID,mmsID,title,icon,time_length,play_times,intro,sourceType,lp_url,hp_url,"
        "tags,release_year,director,actor,score,movie_cate,movie_area,data_type,cid,offset,odumIndex,vippf,viptag,"
        "deviceType) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        bound(info.movie_ID()), bound(info.v_ID()), bound(info.mmsID()), bound(info.title()), bound(info.icon()),
        bound(info.time_length()), bound(info.play_times()), bound(info.intro()), bound(info.sourceType()),
        bound(info.lp_url()), bound(info.hp_url()), bound(info.tags()), bound(info.release_year()),
        bound(info.director()), bound(info.actor()), bound(info.score()), bound(info.movie_cate()),
        bound(info.movie_area()), bound(info.data_type()), bound(info.c_ID()), std::to_string(info.offset()),
        std::to_string(info.vType()), std::string(info.needpay() != 0 ? "1" : "0"), bound(info.viptag()),
        std::to_string(deviceType));
    // Without a row the push would have no follow behind it, so it is withdrawn.
    if (!inserted && follow) {
        TVUpdatePush::del(album);
    }
    return inserted;
}

std::vector<MovieInfo> HistoryCommand::searchAll(const std::string& dataType) {
    // Play records come most recently refreshed first; other types come newest row first, by id.
    const char* sql = dataType == kPlayRecord ? "SELECT * FROM history WHERE data_type = ? Order By add_Time Desc"
                                              : "SELECT * FROM history WHERE data_type = ? Order By ID Desc";
    return allRows(SqlDBHelper::setUp()->executeQuery(sql, dataType));
}

std::vector<MovieInfo> HistoryCommand::searchAll() {
    return allRows(SqlDBHelper::setUp()->executeQuery("SELECT * FROM history Order By add_Time Desc"));
}

std::optional<MovieInfo> HistoryCommand::searchByID(int rowId) {
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery("SELECT * FROM history WHERE id = ?", rowId);
    if (!rows.next()) {
        return std::nullopt;
    }
    return wrappResultSet(rows);
}

std::optional<MovieInfo> HistoryCommand::searchByMovieIdAndDataType(const std::string& movieId,
                                                                    const std::string& dataType) {
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery(
        "SELECT * FROM history WHERE data_type = ? AND movie_ID = ?", dataType, movieId);
    // If several rows match, the last one read wins.
    std::optional<MovieInfo> last;
    while (rows.next()) {
        last = wrappResultSet(rows);
    }
    return last;
}

// True when the album's play record is for this same video; a record of another episode of the
// album gives false. A missing video id compares as "" on both sides.
bool HistoryCommand::movieInfoIsExist(const MovieInfo& info) {
    const auto stored = searchByMovieIdAndDataType(info.movie_ID().value_or(""), kPlayRecord);
    return stored && stored->v_ID().value_or("") == info.v_ID().value_or("");
}

std::vector<MovieInfo> HistoryCommand::searchPlayRecordByMovieIdAndVType(const std::string& movieId, int vType) {
    const auto database = SqlDBHelper::setUp();
    // A negative vType means any episode.
    if (vType < 0) {
        return allRows(database->executeQuery(
            "SELECT * FROM history WHERE movie_ID = ? AND data_type= ? Order By odumIndex Asc", movieId, kPlayRecord));
    }
    return allRows(
        database->executeQuery("SELECT * FROM history WHERE odumIndex = ? AND movie_ID = ? AND data_type = ?  Order "
                               "By odumIndex Asc",
                               vType, movieId, kPlayRecord));
}

// This lookup can also write. With updating true a favourite becomes a follow; with updating false
// a follow becomes a favourite. The status returned is the one in force afterwards, so a failed
// conversion answers the old type. An album that is neither gives "".
std::string HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus(const std::string& movieId, bool updating) {
    if (searchByMovieIdAndDataType(movieId, kFavourite)) {
        return updating && updateDataTypeToDataTypeByMovieId(kFavourite, kFollow, movieId) ? kFollow : kFavourite;
    }
    if (searchByMovieIdAndDataType(movieId, kFollow)) {
        return !updating && updateDataTypeToDataTypeByMovieId(kFollow, kFavourite, movieId) ? kFavourite : kFollow;
    }
    return {};
}

// Uses the lookup above, so asking this question can convert the row and change its push
// registration too.
bool HistoryCommand::isAlreadyFavFavOrFollow(const std::string& movieId, bool updating) {
    return !isBlankString(getFavAndFollowStatusByMovieIdAndUpdateStatus(movieId, updating));
}

bool HistoryCommand::deleteByID(int rowId) {
    // Album and type are read before the delete because the push needs them, and the row is gone
    // afterwards. The inner block ends the result set before the table is changed.
    std::string album;
    std::string type;
    {
        db::ResultSet rows =
            SqlDBHelper::setUp()->executeQuery("SELECT movie_ID, data_type FROM history WHERE id = ?", rowId);
        if (!rows.next()) {
            return false;
        }
        album = rows.stringForColumn("movie_ID");
        type = rows.stringForColumn("data_type");
    }
    const bool follow = type == kFollow;
    // The push goes first: if it cannot be removed, the row stays and both sides still agree.
    if (follow && !TVUpdatePush::del(album)) {
        return false;
    }
    const bool deleted = execute("DELETE FROM history WHERE id = ?", rowId);
    if (!deleted && follow) {
        // The row is still there, so its push is registered again.
        TVUpdatePush::add(album);
    }
    return deleted;
}

// Same push-then-row order as deleteByID, but the caller already supplies the type and album, so
// nothing is read first.
bool HistoryCommand::deleteByDataTypeAndMovieId(const std::string& dataType, const std::string& movieId) {
    const bool follow = dataType == kFollow;
    if (follow && !TVUpdatePush::del(movieId)) {
        return false;
    }
    const bool deleted = execute("DELETE FROM history WHERE data_type = ? AND movie_ID = ?", dataType, movieId);
    if (!deleted && follow) {
        TVUpdatePush::add(movieId);
    }
    return deleted;
}

bool HistoryCommand::deleteByDataType(const std::string& dataType) {
    // All follows go at once, so the push side is cleared in one call; if that fails no row is
    // deleted.
    if (dataType == kFollow && !TVUpdatePush::clean()) {
        return false;
    }
    return execute("DELETE FROM history WHERE data_type = ?", dataType);
}

// Makes room by dropping the oldest rows of one type: up to ten play records by refresh time, up
// to ten favourites by id, or a single follow, as its push must be removed with it. Other types
// are refused.
bool HistoryCommand::deleteAutoByDataType(const std::string& dataType) {
    if (dataType == kPlayRecord) {
        return execute("DELETE FROM history  WHERE id in (SELECT id FROM (SELECT id, add_Time FROM history WHERE "
                       "data_type = ? ORDER BY add_Time ASC limit 10 ))",
                       dataType);
    }
    if (dataType == kFavourite) {
        return execute(
            "DELETE FROM history  WHERE id in (SELECT id FROM history WHERE data_type = ? ORDER BY id ASC limit 10 )",
            dataType);
    }
    if (dataType != kFollow) {
        return false;
    }
    // The id is kept along with the album so that the delete below hits exactly this row.
    long long oldest = 0;
    std::string album;
    {
        db::ResultSet rows = SqlDBHelper::setUp()->executeQuery(
            "SELECT id, movie_ID FROM history WHERE data_type = ? ORDER BY id ASC limit 1", dataType);
        if (!rows.next()) {
            return false;
        }
        oldest = rows.longLongForColumn("id");
        album = rows.stringForColumn("movie_ID");
    }
    if (!TVUpdatePush::del(album)) {
        return false;
    }
    // The row whose push was removed, even if another follow was added meanwhile.
    if (!execute("DELETE FROM history WHERE id = ?", oldest)) {
        // The follow stays in the table, so its push is restored.
        TVUpdatePush::add(album);
        return false;
    }
    return true;
}

// Rewrites the row found by album and type. odumIndex and deviceType are not touched, and add_Time
// becomes now, which moves a play record to the front of searchAll. A missing movie_ID or
// data_type is bound as NULL, and since "= NULL" is not true in SQL, no row matches.
bool HistoryCommand::updateMovieInfo(const MovieInfo& info) {
    return execute("UPDATE history set p_ID=?,mmsID=?,title=?,icon=?,time_length=?,play_times=?,intro=?,sourceType=?,"
                   "lp_url=?,hp_url=?,tags=?,release_year=?,director=?,actor=?,score=?,movie_cate=?,movie_area=?,"
                   "cid=?,offset=?,add_Time=?,vippf=?,viptag = ? where movie_ID = ? and data_type=?",
                   bound(info.v_ID()), bound(info.mmsID()), bound(info.title()), bound(info.icon()),
                   bound(info.time_length()), bound(info.play_times()), bound(info.intro()), bound(info.sourceType()),
                   bound(info.lp_url()), bound(info.hp_url()), bound(info.tags()), bound(info.release_year()),
                   bound(info.director()), bound(info.actor()), bound(info.score()), bound(info.movie_cate()),
                   bound(info.movie_area()), bound(info.c_ID()), std::to_string(info.offset()), nowText(),
                   std::string(info.needpay() != 0 ? "1" : "0"), bound(info.viptag()), bound(info.movie_ID()),
                   bound(info.data_type()));
}

// Converts an album's row from one type to another and keeps the push in step. Favourite to follow
// adds the push, updates the row, and removes the push again if the update fails; follow to
// favourite does the reverse.
bool HistoryCommand::updateDataTypeToDataTypeByMovieId(const std::string& from, const std::string& to,
                                                       const std::string& movieId) {
    if (isBlankString(from) || isBlankString(to) || isBlankString(movieId) || from == to) {
        // Blank arguments or equal types count as success with nothing done, so true does not
        // prove that a row changed.
        return true;
    }
    // Checked before the push is touched, so a missing row has no side effect.
    if (count(kCountByTypeAndAlbum, from, movieId) < 1) {
        return false;
    }
    const bool leavesFollows = from == kFollow;
    const bool becomesFollow = to == kFollow;
    if (leavesFollows && !TVUpdatePush::del(movieId)) {
        return false;
    }
    if (!leavesFollows && becomesFollow && !TVUpdatePush::add(movieId)) {
        return false;
    }
    if (execute("UPDATE history set data_type=? where movie_ID = ? and data_type = ?", to, movieId, from)) {
        return true;
    }
    // Undoes whichever push change was made above; from and to differ, so at most one was.
    if (leavesFollows) {
        TVUpdatePush::add(movieId);
    } else if (becomesFollow) {
        TVUpdatePush::del(movieId);
    }
    return false;
}

bool HistoryCommand::updateLastRefreshTime(const std::string& movieId, const std::string& time) {
    // Touches the play record alone. A blank time means now; a supplied one should use nowText's
    // layout, because searchAll sorts this column.
    return execute("update history set  add_Time =? where movie_id = ?and data_type = ?",
                   isBlankString(time) ? nowText() : time, isBlankString(movieId) ? std::string() : movieId,
                   kPlayRecord);
}

// Points the album's play record at another video. odumIndex, which updateMovieInfo leaves alone,
// is set together with p_ID so the two stay matched.
bool HistoryCommand::fixHistoryWithVidAndVTypeByMovieId(const std::string& vid, int vType, const std::string& movieId) {
    return execute("UPDATE history set p_ID=?, odumIndex=? where movie_ID = ? and data_type=?", vid,
                   std::to_string(vType), movieId, kPlayRecord);
}

int HistoryCommand::countByDataType(const std::string& dataType) {
    return count("SELECT COUNT(*) AS count FROM history WHERE data_type = ?", dataType);
}

// A negative vType counts all episodes of the album, which is how insertWithMovieInfo finds
// duplicates.
int HistoryCommand::countByMovieIDAndVTypeByDataType(const std::string& movieId, int vType,
                                                     const std::string& dataType) {
    if (vType < 0) {
        return count("SELECT COUNT(*) AS count FROM history WHERE data_type = ? AND movie_ID = ?", dataType, movieId);
    }
    return count("SELECT COUNT(*) AS count FROM history WHERE data_type = ? AND movie_ID = ? AND odumIndex = ?",
                 dataType, movieId, std::to_string(vType));
}

int HistoryCommand::countByMovieIDByDataType(const std::string& movieId, const std::string& dataType) {
    return count(kCountByTypeAndAlbum, dataType, movieId);
}

int HistoryCommand::countByMovieIDAndVidAndVTypeByDataType(const std::string& movieId, const std::string& vid,
                                                           int vType, const std::string& dataType) {
    // As in the count above, a negative vType drops the episode condition; the video id must match
    // either way.
    if (vType < 0) {
        return count("SELECT COUNT(*) AS count FROM history WHERE data_type = ? AND movie_ID = ? AND p_ID = ?",
                     dataType, movieId, vid);
    }
    return count("SELECT COUNT(*) AS count FROM history WHERE data_type = ? AND movie_ID = ? AND odumIndex = ? AND "
                 "p_ID = ?",
                 dataType, movieId, std::to_string(vType), vid);
}

int HistoryCommand::countByMmsidByDataType(const std::string& mmsid, const std::string& dataType) {
    return count("SELECT COUNT(*) AS count FROM history WHERE mmsID = ? and data_type = ?", mmsid, dataType);
}

// Builds a record from the current row, so the caller must have had next() return true first.
MovieInfo HistoryCommand::wrappResultSet(const db::ResultSet& row) {
    const auto text = [&row](const char* column) -> std::optional<std::string> {
        // NULL becomes "" and not nullopt, so a text stored as missing comes back as an empty one.
        return row.columnIsNull(column) ? std::string() : row.stringForColumn(column);
    };
    MovieInfo info;
    info.setID(row.intForColumn("ID"));
    info.setMovie_ID(text("movie_ID"));
    info.setV_ID(text("p_ID"));
    info.setMmsID(text("mmsID"));
    info.setTitle(text("title"));
    info.setIcon(text("icon"));
    info.setTime_length(text("time_length"));
    info.setPlay_times(text("play_times"));
    info.setSourceType(text("sourceType"));
    info.setIntro(text("intro"));
    info.setLp_url(text("lp_url"));
    info.setHp_url(text("hp_url"));
    info.setTags(text("tags"));
    info.setRelease_year(text("release_year"));
    info.setDirector(text("director"));
    info.setActor(text("actor"));
    info.setScore(text("score"));
    info.setMovie_cate(text("movie_cate"));
    info.setMovie_area(text("movie_area"));
    info.setLastRecordTime(text("add_Time"));
    info.setData_type(text("data_type"));
    info.setC_ID(text("cid"));
    info.setVType(row.intForColumn("odumIndex"));
    info.setOffset(row.intForColumn("offset"));
    // vippf is written as the text "1" or "0", so it is read as text and reduced to 1 or 0 again.
    info.setNeedpay(ns::boolValue(row.stringForColumn("vippf")) ? 1 : 0);
    info.setViptag(text("viptag"));
    // Rows without a device type read as 3, matching what insertWithMovieInfo stores for an unset
    // one.
    info.setDeviceFromType(row.columnIsNull("deviceType") ? 3 : row.intForColumn("deviceType"));
    return info;
}
