/*
 * Keeps the table of queued videos and turns its rows back into records that hold an album model
 * and a video model. Record searches go through query, totals through count and sum, and changes
 * to one video through update, which finds its row by v_id. Column names given by callers pass
 * through column, which accepts only those in columns(), and values are bound. Queueing a video
 * replaces its old row in a transaction and removes the old movie file only after the commit.
 * Sizes are stored as text, so sums cast them, and the status text decides which lists a row
 * appears in.
 */
#include "DownloadManager/NQDownloadCommand.h"

#include "DownloadManager/DownloadTableQueries.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"

#include <algorithm>
#include <set>

namespace {

using download_table::firstColumn;
using download_table::scalar;

using Records = NQDownloadCommand::Records;

std::string table() {
    return db::quoteIdentifier(NQDownloadCommand::kTableName);
}

// The quoted name of one of the table's columns; "" for any other name, which callers answer without SQL.
std::string column(const std::string& name) {
    return NQDownloadCommand::isColumn(name) ? db::quoteIdentifier(name) : std::string();
}

// The record and its models therefore get an empty string, not a missing value, for a NULL column.
std::string text(const db::ResultSet& row, const char* name) {
    return row.columnIsNull(name) ? std::string() : row.stringForColumn(name);
}

std::vector<std::string> split(const std::string& textValue, char separator) {
    // The list starts with one empty piece, so n separators give n + 1 pieces and empty ones are
    // kept: "a,,b" gives "a", "" and "b". An empty text gives a list holding one empty string, not
    // an empty list.
    std::vector<std::string> pieces(1);
    for (char c : textValue) {
        if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

// An unset list and an empty one both give "". split undoes the join only when no piece contains
// the separator itself.
std::string join(const std::optional<std::vector<std::string>>& pieces, const char* separator) {
    std::string joined;
    if (!pieces) {
        return joined;
    }
    for (std::size_t i = 0; i < pieces->size(); ++i) {
        joined += (i == 0 ? "" : separator) + (*pieces)[i];
    }
    return joined;
}

Records records(db::ResultSet rows) {
    Records found;
    while (rows.next()) {
        found.push_back(NQDownloadCommand::wrappResultSet(rows));
    }
    return found;
}

// where is empty or starts with a space, and holds one ? for each entry of args in the same order.
// order is pasted into the statement as it stands, so it has to be a literal ASC or DESC.
Records query(const std::string& where, const std::vector<ns::Value>& args, const char* order = "ASC") {
    return records(SqlDBHelper::setUp()->executeQueryWithArgumentsInArray(
        "SELECT * FROM " + table() + where + " ORDER BY ID " + order, args));
}

int count(const std::string& where, const std::vector<ns::Value>& args) {
    return static_cast<int>(scalar("SELECT COUNT(*) FROM " + table() + where, args));
}

// The sizes are text, so each is cast before adding: "100" and "250" give 350, and SQLite casts
// text without a leading number to 0. SUM over no rows is NULL, which COALESCE turns into 0. name
// must be one of columns(), because the empty string for a refused name would leave a CAST without
// an operand.
std::int64_t sum(const char* name, const std::string& where, const std::vector<ns::Value>& args) {
    return scalar("SELECT COALESCE(SUM(CAST(" + column(name) + " AS INTEGER)), 0) FROM " + table() + where, args);
}

// The id is added behind the caller's values because its placeholder comes last in the statement.
// args must therefore follow the order of the placeholders in assignments.
bool update(const std::string& assignments, const std::string& vid, std::vector<ns::Value> args) {
    args.emplace_back(vid);
    return SqlDBHelper::setUp()->executeUpdateWithArgumentsInArray(
        "UPDATE " + table() + " SET " + assignments + " WHERE v_id = ?", args);
}

// Leaves out rows without a channel id, which searchAllForSubFolderAId skips as well. It begins
// with AND, so it can only follow an existing condition; countMatching provides one with its WHERE
// 1.
constexpr const char* kWithChannel = " AND c_id IS NOT NULL AND c_id != ''";

// Accepts only ASCII letters, digits, hyphen and underscore, so a dot, a slash or a space refuses
// the name. The ranges are spelled out, which keeps the answer independent of the locale.
bool isPlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string orEmpty(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

} // namespace

// The list that decides which names callers may use: isColumn searches it and column quotes only
// what is found there. A column added to the table must be entered here too before the searches,
// counts and updates by name accept it.
const std::vector<std::string>& NQDownloadCommand::columns() {
    static const std::vector<std::string> names = {"ID",
                                                   "a_id",
                                                   "v_id",
                                                   "m_id",
                                                   "c_id",
                                                   "video_number",
                                                   "video_index",
                                                   "video_source",
                                                   "video_type",
                                                   "score",
                                                   "is_end",
                                                   "duration",
                                                   "director",
                                                   "actor",
                                                   "area",
                                                   "sub_category",
                                                   "play_tv",
                                                   "school",
                                                   "control_area",
                                                   "disable_type",
                                                   "need_pay",
                                                   "single_price",
                                                   "allow_month",
                                                   "stamp",
                                                   "btime",
                                                   "etime",
                                                   "desc",
                                                   "a_title",
                                                   "v_title",
                                                   "icon",
                                                   "release_date",
                                                   "video_code",
                                                   "down_url",
                                                   "add_time",
                                                   "file_size",
                                                   "download_size",
                                                   "download_status",
                                                   "locale_file_path",
                                                   "finish_time",
                                                   "storepath",
                                                   "subIcon",
                                                   "download_size0",
                                                   "download_size1",
                                                   "download_size2",
                                                   "validator"};
    return names;
}

// The comparison is exact: "subIcon" is accepted and "subicon" is not, although SQLite itself
// ignores case in column names.
bool NQDownloadCommand::isColumn(const std::string& name) {
    const auto& names = columns();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Needs a cursor that stands on a row and carries the table's full set of columns, as SELECT *
// gives. The file and progress fields go into the record itself and the rest into the two models.
// Both models are created for every row, so the searches here read them without a null test.
std::shared_ptr<NQDownloadCommand> NQDownloadCommand::wrappResultSet(const db::ResultSet& row) {
    auto record = std::make_shared<NQDownloadCommand>();
    record->ID = row.intForColumn("ID");
    record->icon = text(row, "icon");
    record->subIcon = text(row, "subIcon");
    record->add_time = text(row, "add_time");
    record->video_code = row.intForColumn("video_code");
    record->download_url = text(row, "down_url");
    record->storepath = text(row, "storepath");
    record->file_size = text(row, "file_size");
    record->download_size = text(row, "download_size");
    record->download_size0 = text(row, "download_size0");
    record->download_size1 = text(row, "download_size1");
    record->download_size2 = text(row, "download_size2");
    record->validator = text(row, "validator");
    record->download_status = text(row, "download_status");
    record->locale_file_path = text(row, "locale_file_path");

    // These values are stored once in a row but belong to both models, so they are read once and
    // set on the album and on the video.
    const std::string channel = text(row, "c_id");
    const std::string source = text(row, "video_source");
    const std::string controlAreas = text(row, "control_area");
    const std::string disableType = text(row, "disable_type");
    const bool pay = ns::boolValue(text(row, "need_pay"));

    auto album = std::make_shared<MovieDetailModel>();
    album->setId(text(row, "a_id"));
    album->setCid(channel);
    album->set__episode(text(row, "video_number"));
    album->setType(ns::intValue(source));
    album->setScore(text(row, "score"));
    album->set__isEnd(text(row, "is_end"));
    album->setDirectory(split(text(row, "director"), ' '));
    album->setStarring(split(text(row, "actor"), ' '));
    album->setArea(split(text(row, "area"), ' '));
    album->setSubCategory(split(text(row, "sub_category"), ' '));
    album->setPlayTv(text(row, "play_tv"));
    album->setSchool(text(row, "school"));
    album->setControlAreas(split(controlAreas, ','));
    album->setDisableType(disableType);
    album->setPay(pay);
    album->set__stamp(text(row, "stamp"));
    album->setDesc(text(row, "desc"));
    album->setNameCn(text(row, "a_title"));
    album->setReleaseDate(text(row, "release_date"));
    record->movieDetailModel = album;

    auto video = std::make_shared<VideoModel>();
    video->setId(text(row, "v_id"));
    video->setMid(text(row, "m_id"));
    video->setCid(channel);
    video->set__episode(text(row, "video_index"));
    video->setVideoType(text(row, "video_type"));
    // A row without a source gives the video type 1, while the album's type is set from the empty
    // text.
    video->setType(row.columnIsNull("video_source") ? 1 : ns::intValue(source));
    video->set__duration(text(row, "duration"));
    video->setControlAreas(split(controlAreas, ','));
    video->setDisableType(disableType);
    video->setPay(pay);
    video->set__btime(text(row, "btime"));
    video->set__etime(text(row, "etime"));
    video->setNameCn(text(row, "v_title"));
    record->videoModel = video;
    return record;
}

// Highest ID first, unlike the other record searches, which keep query's ascending default.
Records NQDownloadCommand::searchAll() {
    return query("", {}, "DESC");
}

// Builds two parallel lists, where entries and ids at the same index describe the same cell. In
// channels 2, 5 and 19 the first row of an album stands for the whole album under the album id;
// other rows get a cell each under their video id. Two rows of album A in channel 2 followed by
// video V in channel 1 give the ids A and V.
NQDownloadCommand::Grid NQDownloadCommand::searchAllForAId() {
    Grid grid;
    std::set<std::string> folded;
    for (const auto& record : query("", {})) {
        const int channel = ns::intValue(orEmpty(record->videoModel->cid()));
        const bool fold = channel == 2 || channel == 5 || channel == 19;
        const std::string albumId = orEmpty(record->movieDetailModel->id());
        // insert reports false in second when the album is already in the set. Testing fold first
        // keeps the albums of unfolded rows out of it.
        if (fold && !folded.insert(albumId).second) {
            continue;
        }
        grid.entries.push_back({fold, record});
        grid.ids.push_back(fold ? albumId : orEmpty(record->videoModel->id()));
    }
    return grid;
}

// vids and records are filled in the same step, so one index names the same video in both. A row
// with a blank channel is left out of both.
NQDownloadCommand::SubFolder NQDownloadCommand::searchAllForSubFolderAId(const std::string& albumId) {
    SubFolder folder;
    for (const auto& record : query(" WHERE a_id = ?", {ns::Value(albumId)})) {
        if (isBlankString(orEmpty(record->videoModel->cid()))) {
            continue;
        }
        folder.vids.push_back(orEmpty(record->videoModel->id()));
        folder.records.push_back(record);
    }
    return folder;
}

Records NQDownloadCommand::searchAllForColumnColumnValue(const std::string& name, const std::string& value) {
    const std::string quoted = column(name);
    return quoted.empty() ? Records() : query(" WHERE " + quoted + " = ?", {ns::Value(value)});
}

// An empty list of statuses means no filter and gives every row, while searchAllByStatusAndAID
// answers the same list with no rows. Otherwise one placeholder is written for each status: three
// statuses give IN (?, ?, ?).
Records NQDownloadCommand::searchAllByStatus(const std::vector<std::string>& statuses) {
    if (statuses.empty()) {
        return query("", {});
    }
    std::string marks;
    std::vector<ns::Value> args;
    for (const std::string& status : statuses) {
        marks += marks.empty() ? "?" : ", ?";
        args.emplace_back(status);
    }
    return query(" WHERE download_status IN (" + marks + ")", args);
}

Records NQDownloadCommand::searchAllDownloading() {
    // The wanted statuses are named one by one, so a row with a status outside these four is not
    // listed. The result is in ID order, not grouped by status.
    return searchAllByStatus({kStatusWaiting, kStatusDownloading, kStatusFailed, kStatusPaused});
}

// Runs its own statement so that LIMIT 1 ends the read at the first match; query would build a
// record for each matching row. With duplicate ids the lowest ID wins.
std::shared_ptr<NQDownloadCommand> NQDownloadCommand::searchByVID(const std::string& vid) {
    db::ResultSet rows =
        SqlDBHelper::setUp()->executeQuery("SELECT * FROM " + table() + " WHERE v_id = ? ORDER BY ID ASC LIMIT 1", vid);
    return rows.next() ? wrappResultSet(rows) : nullptr;
}

std::vector<std::string> NQDownloadCommand::searchForAttribute(const std::string& name) {
    return download_table::columnValues(table(), column(name));
}

std::vector<std::string> NQDownloadCommand::searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                                   const std::string& name,
                                                                                   const std::string& value) {
    return download_table::columnValues(table(), column(attribute), column(name), value);
}

int NQDownloadCommand::countForStatus(const std::string& status) {
    return count(" WHERE download_status = ?", {ns::Value(status)});
}

int NQDownloadCommand::movieCountByVID(const std::string& vid) {
    return count(" WHERE v_id = ?", {ns::Value(vid)});
}

int NQDownloadCommand::countForSubFolder(const std::string& albumId) {
    return count(std::string(" WHERE a_id = ?") + kWithChannel, {ns::Value(albumId)});
}

int NQDownloadCommand::countForSubFolderColumnArrayColumnValueArray(const std::vector<std::string>& names,
                                                                    const std::vector<std::string>& values) {
    // column is handed over as the quoting function, so a name that the table lacks makes the
    // count 0. The names a_id and download_status give WHERE 1 AND a_id = ? AND download_status =
    // ?, followed by the channel condition.
    return download_table::countMatching(table(), column, names, values, kWithChannel);
}

std::int64_t NQDownloadCommand::searchAllDownloadedSize() {
    // The table is looked up first, so the total is 0, without a failing statement, while the
    // table does not exist yet.
    return SqlDBHelper::isTableExist(kTableName) ? sum("download_size", "", {}) : 0;
}

std::int64_t NQDownloadCommand::searchAllDownloadFileSize() {
    return SqlDBHelper::isTableExist(kTableName) ? sum("file_size", "", {}) : 0;
}

std::int64_t NQDownloadCommand::totalSizeForSubFolder(const std::string& albumId) {
    // Sums the same rows that countForSubFolder counts, so the number and the size shown for an
    // album agree.
    return sum("file_size", std::string(" WHERE a_id = ?") + kWithChannel, {ns::Value(albumId)});
}

std::int64_t NQDownloadCommand::downloadedSizeForSubFolder(const std::string& albumId) {
    return sum("download_size", std::string(" WHERE a_id = ?") + kWithChannel, {ns::Value(albumId)});
}

// Queues a video in place of any earlier row with its id. The input is checked before any SQL, the
// delete and the insert run as one unit, and old files go last. Inside a transaction opened by the
// caller this method neither commits nor rolls back: after false the caller has to roll back to
// get the old row again, and after true the old files are still on disk.
bool NQDownloadCommand::
    insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
        const std::shared_ptr<MovieDetailModel>& album, const std::shared_ptr<VideoModel>& video, int codeRate,
        const std::string& icon, const std::string& downloadUrl, const std::string& fileSize,
        const std::string& downloadSize, const std::string& status, const std::string& fileName) {
    const std::string vid = video ? orEmpty(video->id()) : std::string();
    // The test for an empty id stands first because a null video also gives an empty id, so video
    // is not dereferenced when it is null.
    if (vid.empty() || !isPlainName(orEmpty(video->mid())) || !ns::FileManager::isSafeFileName(fileName)) {
        ns::log::warning("download table: refused to queue video \"" + vid +
                         "\" (no id, or a media id or file "
                         "name that is no plain name)");
        return false;
    }
    const MovieDetailModel empty;
    // A missing album is replaced by an empty model, so its columns are filled from default values
    // and the list below needs no null test.
    const MovieDetailModel& a = album ? *album : empty;
    // The values match the column list of the INSERT below by position alone. Swapping two of them
    // raises no error and puts both into the wrong columns, so the two lists have to change
    // together.
    const std::vector<ns::Value> values = {
        ns::Value(orEmpty(a.id())),
        ns::Value(vid),
        ns::Value(orEmpty(video->mid())),
        ns::Value(orEmpty(video->cid())),
        ns::Value(orEmpty(a.__episode())),
        ns::Value(orEmpty(video->__episode())),
        ns::Value(std::to_string(a.type())),
        ns::Value(orEmpty(video->videoType())),
        ns::Value(orEmpty(a.score())),
        ns::Value(orEmpty(a.__isEnd())),
        ns::Value(orEmpty(video->__duration())),
        ns::Value(join(a.directory(), " ")),
        ns::Value(join(a.starring(), " ")),
        ns::Value(join(a.area(), " ")),
        ns::Value(join(a.subCategory(), " ")),
        ns::Value(orEmpty(a.playTv())),
        ns::Value(orEmpty(a.school())),
        ns::Value(join(a.controlAreas(), ",")),
        ns::Value(orEmpty(a.disableType())),
        ns::Value(video->pay() ? 1 : 0),
        ns::Value(std::string()),
        ns::Value(std::to_string(video->btime())),
        ns::Value(std::to_string(video->etime())),
        ns::Value(orEmpty(a.desc())),
        ns::Value(orEmpty(a.nameCn())),
        ns::Value(orEmpty(video->nameCn())),
        ns::Value(icon),
        ns::Value(orEmpty(video->icon())),
        ns::Value(orEmpty(a.releaseDate())),
        ns::Value(std::to_string(codeRate)),
        ns::Value(downloadUrl),
        ns::Value(ns::DateFormatter::format(ns::Date::now(), "yyyy-MM-dd HH:mm:ss")),
        ns::Value(fileSize),
        ns::Value(downloadSize),
        ns::Value(status),
        ns::Value(fileName),
    };
    const auto database = SqlDBHelper::setUp();
    // The old row goes only together with the new one: a failed insert keeps the download as it was.
    const bool own = !database->inTransaction();
    if (own && !database->beginTransaction()) {
        return false;
    }
    // The old file names are read before the DELETE, since they are gone with the row afterwards.
    // More than one row may match, hence a list.
    const std::vector<std::string> oldNames =
        firstColumn(database->executeQuery("SELECT locale_file_path FROM " + table() + " WHERE v_id = ?", vid));
    // Without an old row there is nothing to delete and the step counts as done. A failed delete
    // keeps the insert from running.
    bool ok = oldNames.empty() || database->executeUpdate("DELETE FROM " + table() + " WHERE v_id = ?", vid);
    ok = ok && database->executeUpdateWithArgumentsInArray(
                   "INSERT INTO " + table() +
                       " (a_id, v_id, m_id, c_id, video_number, video_index, video_source, video_type, score, is_end, "
                       "duration, director, actor, area, sub_category, play_tv, school, control_area, disable_type, "
                       "need_pay, stamp, btime, etime, desc, a_title, v_title, icon, subIcon, release_date, "
                       "video_code, down_url, add_time, file_size, download_size, download_status, locale_file_path) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
    if (own) {
        // The comma expression rolls back and then yields false, so the rollback's own result
        // cannot turn a failure into success. A failed commit also ends in false.
        ok = ok ? database->commit() : (database->rollback(), false);
    }
    // Removing a file cannot be rolled back, so it waits for the commit. In a caller's transaction
    // the old row may still come back, and its file is kept.
    if (ok && own) {
        for (const std::string& oldName : oldNames) {
            // When the name is unchanged the new row points to the same file, so the movie and its
            // resume data must stay.
            if (oldName != fileName) {
                removeMovieFileAndResumeData(oldName);
            }
        }
    }
    return ok;
}

// Removes the row alone. The movie and its resume data stay on disk, so a caller that wants them
// gone needs locale_file_path before this call, to pass it to removeMovieFileAndResumeData.
bool NQDownloadCommand::deleteByVID(const std::string& vid) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM " + table() + " WHERE v_id = ?", vid);
}

bool NQDownloadCommand::updateByVidDownloadSize(const std::string& vid, const std::string& size) {
    return update("download_size = ?", vid, {ns::Value(size)});
}

bool NQDownloadCommand::updateByVidDownloadStatus(const std::string& vid, const std::string& status) {
    return update("download_status = ?", vid, {ns::Value(status)});
}

bool NQDownloadCommand::updateByVidFinishTime(const std::string& vid, const std::string& time) {
    return update("finish_time = ?", vid, {ns::Value(time)});
}

bool NQDownloadCommand::updateByVidFinishedAt(const std::string& vid, const std::string& time) {
    // Status and time change in one statement, so no reader finds a row newly marked finished with
    // its time still to come.
    return update("download_status = ?, finish_time = ?", vid, {ns::Value(kStatusFinished), ns::Value(time)});
}

// Stores one part's progress together with the overall progress: index 1, count 500 and total 1500
// set download_size1 to 500 and download_size to 1500. total is taken as given; the three parts
// are not added up here.
bool NQDownloadCommand::updateByVidRangeCountDownloadSize(const std::string& vid, int index, const std::string& count,
                                                          const std::string& total) {
    // The index becomes part of a column name in the SQL text, so it is limited to the three
    // columns that exist, 0 to 2.
    if (index < 0 || index > 2) {
        return false;
    }
    return update("download_size" + std::to_string(index) + " = ?, download_size = ?", vid,
                  {ns::Value(count), ns::Value(total)});
}

// Accepts each name in columns(), the key v_id included; once that is changed, the row is found
// only under the new id.
bool NQDownloadCommand::updateByVidFieldFieldValue(const std::string& vid, const std::string& name,
                                                   const std::string& value) {
    const std::string quoted = column(name);
    return !quoted.empty() && update(quoted + " = ?", vid, {ns::Value(value)});
}

bool NQDownloadCommand::updateByVidDownload_urlFile_size(const std::string& vid, const std::string& url,
                                                         const std::string& fileSize) {
    // The address and the size change together, so a new address is not stored beside the size
    // that belonged to the old one.
    return update("down_url = ?, file_size = ?", vid, {ns::Value(url), ns::Value(fileSize)});
}

bool NQDownloadCommand::updateByVidCodeRate(const std::string& vid, int codeRate) {
    // Bound as decimal text, as in the insert.
    return update("video_code = ?", vid, {ns::Value(std::to_string(codeRate))});
}

bool NQDownloadCommand::updateByVidValidator(const std::string& vid, const std::string& validator) {
    return update("validator = ?", vid, {ns::Value(validator)});
}

bool NQDownloadCommand::updateByVidStorePath(const std::string& vid, const std::string& storePath) {
    return update("storepath = ?", vid, {ns::Value(storePath)});
}

// Groups the rows by album id, with albums holding at each index the id of the group at that
// index. An album's place is set by its row with the lowest ID, and rows of the albums A, B, A
// give the groups A, A and B. Every group is created with one record in it, so taking front()
// below is valid.
std::vector<Records> NQDownloadCommand::searchAllDownloadFold() {
    std::vector<Records> groups;
    std::vector<std::string> albums;
    for (const auto& record : query("", {})) {
        const std::string albumId = orEmpty(record->movieDetailModel->id());
        const auto at = std::find(albums.begin(), albums.end(), albumId);
        if (at == albums.end()) {
            albums.push_back(albumId);
            groups.push_back({record});
        } else {
            groups[static_cast<std::size_t>(at - albums.begin())].push_back(record);
        }
    }
    for (Records& group : groups) {
        // Variety shows list their newest episode first.
        const bool newestFirst = ns::intValue(orEmpty(group.front()->movieDetailModel->cid())) == 11;
        // The sort is stable, so videos with equal episode numbers stay in ID order. Episodes 3,
        // 1, 2 become 1, 2, 3, or 3, 2, 1 when the channel is 11. The channel is read from the
        // group's first record and holds for the whole group.
        std::stable_sort(group.begin(), group.end(), [newestFirst](const auto& a, const auto& b) {
            const int left = a->videoModel->episode();
            const int right = b->videoModel->episode();
            return newestFirst ? left > right : left < right;
        });
    }
    return groups;
}

Records NQDownloadCommand::searchAllByStatusAndAID(const std::vector<std::string>& statuses,
                                                   const std::string& albumId) {
    if (statuses.empty()) {
        return {};
    }
    std::string marks;
    // The album id goes in first because its placeholder stands before the IN list; the statuses
    // follow in the order of their marks.
    std::vector<ns::Value> args{ns::Value(albumId)};
    for (const std::string& status : statuses) {
        marks += marks.empty() ? "?" : ", ?";
        args.emplace_back(status);
    }
    return query(" WHERE a_id = ? AND download_status IN (" + marks + ")", args);
}

Records NQDownloadCommand::searchAllDownloadCompleteByAID(const std::string& albumId) {
    return searchAllByStatusAndAID({kStatusFinished}, albumId);
}

Records NQDownloadCommand::searchAllDownloadComplete() {
    return searchAllByStatus({kStatusFinished});
}

std::shared_ptr<NQDownloadCommand> NQDownloadCommand::searchByID(int rowId) {
    const Records found = query(" WHERE ID = ?", {ns::Value(static_cast<std::int64_t>(rowId))});
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<NQDownloadCommand> NQDownloadCommand::searchByAIDAndVid(const std::string& albumId,
                                                                        const std::string& vid) {
    const Records found = query(" WHERE a_id = ? AND v_id = ?", {ns::Value(albumId), ns::Value(vid)});
    return found.empty() ? nullptr : found.front();
}

// Builds a record for each of the album's rows and returns the one with the lowest ID, whatever
// its status.
std::shared_ptr<NQDownloadCommand> NQDownloadCommand::searchByAID(const std::string& albumId) {
    const Records found = query(" WHERE a_id = ?", {ns::Value(albumId)});
    return found.empty() ? nullptr : found.front();
}

// Answers with the stored locale_file_path, which is the name given when the video was queued, not
// a web address. Only finished rows are looked at, so a video that is still downloading gives an
// empty string, just like an unknown one.
std::string NQDownloadCommand::searchPlayUrlByAIDAndVid(const std::string& albumId, const std::string& vid) {
    const Records finished = searchAllByStatusAndAID({kStatusFinished}, albumId);
    const auto at = std::find_if(finished.begin(), finished.end(),
                                 [&vid](const auto& record) { return orEmpty(record->videoModel->id()) == vid; });
    return at == finished.end() ? std::string() : (*at)->locale_file_path;
}

int NQDownloadCommand::downloadCount() {
    return count("", {});
}

int NQDownloadCommand::countForColumnColumnValue(const std::string& name, const std::string& value) {
    const std::string quoted = column(name);
    // The empty name has to be caught here, because pasting it in would leave a comparison without
    // a left side.
    return quoted.empty() ? 0 : count(" WHERE " + quoted + " = ?", {ns::Value(value)});
}

// file_size keeps its value here; updateByVidDownload_urlFile_size replaces both.
bool NQDownloadCommand::updateByVidDownload_url(const std::string& vid, const std::string& url) {
    return update("down_url = ?", vid, {ns::Value(url)});
}

// Sets running, waiting and failed rows to paused in one statement and leaves finished ones alone.
// The first argument is the new status and the next three are the ones searched for, so their
// order matters.
bool NQDownloadCommand::processDataForInitAndTerminate() {
    return SqlDBHelper::setUp()->executeUpdate("UPDATE " + table() +
                                                   " SET download_status = ? WHERE download_status IN (?, ?, ?)",
                                               kStatusPaused, kStatusDownloading, kStatusWaiting, kStatusFailed);
}

void NQDownloadCommand::removeMovieFileAndResumeData(const std::string& fileName) {
    // The name is tested before a path is built from it, so a name that is refused removes
    // nothing.
    if (!ns::FileManager::isSafeFileName(fileName)) {
        return;
    }
    const std::string path = FileManager::appMovieFullFilePath(fileName);
    if (path.empty()) {
        return;
    }
    const auto files = ns::FileManager::shared();
    // The resume data lies beside the movie, under the same path plus a suffix. Each file is
    // looked up on its own, so leftover resume data is removed even when the movie is already
    // gone.
    for (const std::string& item : {path, path + kResumeDataSuffix}) {
        if (files->fileExists(item)) {
            files->removeRegularFile(item);
        }
    }
}
