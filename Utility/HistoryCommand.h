#pragma once

// The table "history" of the shared database: favourites, follows and the older play records, one row per
// album (or single video) and record type, read and written as MovieInfo records. Static operations only.
//
// A follow is a favourite of an album still being updated. While a row is a follow the device is registered
// for the album's update pushes (TVUpdatePush, which the app wires to PushCommand); every change that creates, converts
// or removes a follow makes the push call first and the table change second, and undoes the push call when the table
// change fails. A failing push call stops the change. Each type keeps about 300 rows: adding a new row to a full type
// evicts its oldest ones first (the cap is soft: when a follow's eviction cannot unregister its push it stays).
//
// Threads: any thread (the database is shared and serialized). Operations that touch follows block on the
// push request (up to 15 s); PushCommand refuses to block the main thread and answers NO there, so a caller on
// the main thread runs them through PushCommand::performInBackground. No callbacks.

#include "Utility/MovieInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class HistoryCommand {
public:
    HistoryCommand() = delete;

    // Record types ("data_type").
    static constexpr const char* kPlayRecord = "0001";
    static constexpr const char* kFavourite = "0002";
    static constexpr const char* kFollow = "0003";

    static constexpr int kMaxRowsPerType = 300;
    static constexpr int kEvictedPlayRecordsOrFavourites = 10; // a full follow list loses one

    // Adds the record under its own data_type. An album already stored under that type answers YES and adds
    // nothing; a favourite added as a follow (or the reverse) is converted in place.
    static bool insertWithMovieInfo(const MovieInfo& info);

    // Newest first: play records by add time, favourites and follows by row id.
    static std::vector<MovieInfo> searchAll(const std::string& dataType);
    static std::vector<MovieInfo> searchAll(); // every row by add time, newest first
    static std::optional<MovieInfo> searchByID(int rowId);
    static std::optional<MovieInfo> searchByMovieIdAndDataType(const std::string& movieId, const std::string& dataType);
    // Whether the play record of the record's album exists with the same video id.
    static bool movieInfoIsExist(const MovieInfo& info);
    // Play records of the album; vType below 0 means every odumIndex.
    static std::vector<MovieInfo> searchPlayRecordByMovieIdAndVType(const std::string& movieId, int vType);

    // "0002", "0003" or "": the album's favourite state, first converted to a follow when `updating` (or back to
    // a favourite when not). When the conversion fails the stored state is answered.
    static std::string getFavAndFollowStatusByMovieIdAndUpdateStatus(const std::string& movieId, bool updating);
    static bool isAlreadyFavFavOrFollow(const std::string& movieId, bool updating);

    static bool deleteByID(int rowId);
    static bool deleteByDataTypeAndMovieId(const std::string& dataType, const std::string& movieId);
    static bool deleteByDataType(const std::string& dataType); // follows: every push of the device goes first
    // Evicts the oldest rows of the type: 10 play records (by add time), 10 favourites or 1 follow (by row id).
    static bool deleteAutoByDataType(const std::string& dataType);

    // Rewrites the stored row of the record's album and type; add_Time becomes now.
    static bool updateMovieInfo(const MovieInfo& info);
    // Converts the album's rows from one type to another. Blank arguments or equal types: YES, nothing done.
    static bool updateDataTypeToDataTypeByMovieId(const std::string& from, const std::string& to,
                                                  const std::string& movieId);
    // Sets add_Time of the album's play record ("yyyy-MM-dd HH:mm:ss"; now when `time` is blank).
    static bool updateLastRefreshTime(const std::string& movieId, const std::string& time);
    static bool fixHistoryWithVidAndVTypeByMovieId(const std::string& vid, int vType, const std::string& movieId);

    // Row counts; 0 when the query fails. A vType below 0 matches every odumIndex.
    static int countByDataType(const std::string& dataType);
    static int countByMovieIDAndVTypeByDataType(const std::string& movieId, int vType, const std::string& dataType);
    static int countByMovieIDByDataType(const std::string& movieId, const std::string& dataType);
    static int countByMovieIDAndVidAndVTypeByDataType(const std::string& movieId, const std::string& vid, int vType,
                                                      const std::string& dataType);
    static int countByMmsidByDataType(const std::string& mmsid, const std::string& dataType);

    // A record filled from the cursor's current row (NULL texts read "", NULL numbers 0, deviceType 3).
    static MovieInfo wrappResultSet(const db::ResultSet& row);
};
