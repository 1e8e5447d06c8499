#pragma once

// The local play history: one row of table "nqPlayHistory" per album (or per video that belongs to no album),
// holding the album's descriptive fields, the episode last played and its play position. An object is one row;
// the static operations are the table's access. The table itself is made by the database's upgrade steps
// (SqlDBHelper).
//
// Texts are stored as they are (nil as NULL); the integer fields as decimal text; pay as "1" or "0"; updateTime
// as local time "yyyy-MM-dd HH:mm:ss", so text order is time order. Reading gives "" for a NULL text, 0 for a
// NULL integer and no date for a NULL or unreadable time. Lists come newest first (undated rows last).
// Database errors are answered as NO, nil or the rows read so far; nothing is shown or thrown.
//
// Threads: main thread (the shared connection is serialized). No callbacks.

#include "Utility/NotificationNames.h"
#include "platform/foundation/Date.h"
#include "service/NQJSONModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MovieDetailModel;
class NQCloudRecordItemModel;
class VideoModel;
namespace db {
class ResultSet;
}

class NQPlayHistoryCommand {
public:
    using Rows = std::vector<std::shared_ptr<NQPlayHistoryCommand>>;

    // Writes the row: UPDATE of every column but ID and movie_id for the rows of this movie id when one
    // exists, else an INSERT. A blank movie id writes nothing (NO).
    bool updateDB();
    // Takes the video's fields (vid, vnameCn, vmid, vepisode, vporder, vicon, vtype, pay), then duration, offset
    // and time, and writes the row; the album fields stay.
    bool updateWithVideoAndDurationAndOffsetAndUpdateTime(const VideoModel& video, int duration, int offset,
                                                          std::optional<ns::Date> updateTime);

    // A new, unwritten row of the album and video; nil unless both are given.
    static std::shared_ptr<NQPlayHistoryCommand>
    localPlayHistoryFromMovieDetailModelAndVideoModel(const std::shared_ptr<MovieDetailModel>& detail,
                                                      const std::shared_ptr<VideoModel>& video);

    static Rows searchAll();
    static std::optional<Rows> searchSpecialNumberRecord(int count); // nil below 1
    static Rows searchByRecentCount(int count);
    static int countOfHistory();
    static std::shared_ptr<NQPlayHistoryCommand> searchByID(const std::string& rowId);
    static std::shared_ptr<NQPlayHistoryCommand> searchByMovieID(const std::string& movieId);
    static std::shared_ptr<NQPlayHistoryCommand> searchByMovieIDAndVid(const std::string& movieId,
                                                                       const std::string& vid);
    static bool deleteByMovieID(const std::string& movieId);
    static bool deleteByID(int rowId);
    static bool clean();
    static std::shared_ptr<NQPlayHistoryCommand> wrappResultSet(const db::ResultSet& row);
    // Deletes the row only while it is still as `row` read it (same ID, update time, position and episode), so a
    // position written in the meantime stays. YES when a row was deleted.
    static bool deleteIfUnchanged(const NQPlayHistoryCommand& row);

    // The cloud play record of the logged-in user (NQPlayHistoryCloud.cpp). Each operation needs a usable
    // network and a logged-in user; without them nothing is sent and only the finish block (where there is
    // one) is called. An answer of status 5 ends the login (SettingManager::resetUserInfo). Main thread;
    // answers arrive there.
    using FinishBlock = std::function<void()>;
    static constexpr int kCloudUploadBatch = 20;
    // Uploads the local rows present at the start, newest first, kCloudUploadBatch per request, deleting only
    // the rows sent that nobody rewrote meanwhile. Stops when the table is empty, after as many rounds as the
    // rows at the start need, or when a round deletes nothing; then calls `finish`. An answer of another status
    // than 1 and 5 ends the upload without calling `finish`.
    static void submitToCloudByRecentWithFinishBlock(FinishBlock finish);
    // Pulls the first page of the cloud record and writes every record into the local table (the cloud wins).
    static void updateDBWithCloudWithFinishBlock(FinishBlock finish);
    // Sends the position of one album; with `deleteFlag` its local row is deleted once the service took it
    // (status 1), unless the row was rewritten meanwhile.
    static void submitToCloudWithMovieIDWithDeleteFlag(const std::string& movieId, bool deleteFlag);
    // Posts kLastPlayHistoryCommandNotification with the row of the movie id; nothing when there is none.
    static void sendLastPlayRecord(const std::string& movieId);
    static void deleteFromCloud(const std::vector<std::shared_ptr<NQCloudRecordItemModel>>& records);
    static void deleteFromCloudWithPidAndVid(const std::string& pid, const std::string& vid);
    static void cleanFromCloud();
    // A new, unwritten local row of a cloud record.
    static std::shared_ptr<NQPlayHistoryCommand>
    localPlayHistoryFromCloudRecordItem(const NQCloudRecordItemModel& item);

    static constexpr const char* kDelCloudRecordNotification = "NQDelCloudRecordNotification";
    static constexpr const char* kRefreshLocalRecordNotification = "NQRefreshLocalRecordNotification";
    static constexpr const char* kGetLocalPlayRecordNotification = "kGetLocalPlayRecordNotification";
    static constexpr const char* kLastPlayHistoryCommandNotification = "klastPlayHistoryCommandNotification";

    int ID = 0;
    OptionalText movie_id;
    OptionalText nameCn;
    OptionalText subTitle;
    OptionalText icon;
    OptionalText score;
    OptionalText cid;
    int type = 0;
    int at = 0;
    OptionalText releaseDate;
    OptionalText directory;
    OptionalText starring;
    OptionalText desc;
    OptionalText area;
    OptionalText subCategory;
    OptionalText playTv;
    OptionalText school;
    OptionalText pid;
    OptionalText vid;
    OptionalText vnameCn;
    OptionalText vmid;
    int vepisode = 0;
    int vporder = 0;
    OptionalText vicon;
    OptionalText vtype;
    bool pay = false;
    int duration = 0;
    int offset = 0;
    std::optional<ns::Date> updateTime;
};
