#include "Utility/HistoryCommand.h"

#include "platform/sqlite/ResultSet.h"

// Stub: the table operations follow.

bool HistoryCommand::insertWithMovieInfo(const MovieInfo& info) {
    (void)info;
    return false;
}

std::vector<MovieInfo> HistoryCommand::searchAll(const std::string& dataType) {
    (void)dataType;
    return {};
}

std::vector<MovieInfo> HistoryCommand::searchAll() {

    return {};
}

std::optional<MovieInfo> HistoryCommand::searchByID(int rowId) {
    (void)rowId;
    return {};
}

std::optional<MovieInfo> HistoryCommand::searchByMovieIdAndDataType(const std::string& movieId,
                                                                    const std::string& dataType) {
    (void)movieId;
    (void)dataType;
    return {};
}

bool HistoryCommand::movieInfoIsExist(const MovieInfo& info) {
    (void)info;
    return false;
}

std::vector<MovieInfo> HistoryCommand::searchPlayRecordByMovieIdAndVType(const std::string& movieId, int vType) {
    (void)movieId;
    (void)vType;
    return {};
}

std::string HistoryCommand::getFavAndFollowStatusByMovieIdAndUpdateStatus(const std::string& movieId, bool updating) {
    (void)movieId;
    (void)updating;
    return {};
}

bool HistoryCommand::isAlreadyFavFavOrFollow(const std::string& movieId, bool updating) {
    (void)movieId;
    (void)updating;
    return false;
}

bool HistoryCommand::deleteByID(int rowId) {
    (void)rowId;
    return false;
}

bool HistoryCommand::deleteByDataTypeAndMovieId(const std::string& dataType, const std::string& movieId) {
    (void)dataType;
    (void)movieId;
    return false;
}

bool HistoryCommand::deleteByDataType(const std::string& dataType) {
    (void)dataType;
    return false;
}

bool HistoryCommand::deleteAutoByDataType(const std::string& dataType) {
    (void)dataType;
    return false;
}

bool HistoryCommand::updateMovieInfo(const MovieInfo& info) {
    (void)info;
    return false;
}

bool HistoryCommand::updateDataTypeToDataTypeByMovieId(const std::string& from, const std::string& to,
                                                       const std::string& movieId) {
    (void)from;
    (void)to;
    (void)movieId;
    return false;
}

bool HistoryCommand::updateLastRefreshTime(const std::string& movieId, const std::string& time) {
    (void)movieId;
    (void)time;
    return false;
}

bool HistoryCommand::fixHistoryWithVidAndVTypeByMovieId(const std::string& vid, int vType, const std::string& movieId) {
    (void)vid;
    (void)vType;
    (void)movieId;
    return false;
}

int HistoryCommand::countByDataType(const std::string& dataType) {
    (void)dataType;
    return 0;
}

int HistoryCommand::countByMovieIDAndVTypeByDataType(const std::string& movieId, int vType,
                                                     const std::string& dataType) {
    (void)movieId;
    (void)vType;
    (void)dataType;
    return 0;
}

int HistoryCommand::countByMovieIDByDataType(const std::string& movieId, const std::string& dataType) {
    (void)movieId;
    (void)dataType;
    return 0;
}

int HistoryCommand::countByMovieIDAndVidAndVTypeByDataType(const std::string& movieId, const std::string& vid,
                                                           int vType, const std::string& dataType) {
    (void)movieId;
    (void)vid;
    (void)vType;
    (void)dataType;
    return 0;
}

int HistoryCommand::countByMmsidByDataType(const std::string& mmsid, const std::string& dataType) {
    (void)mmsid;
    (void)dataType;
    return 0;
}

MovieInfo HistoryCommand::wrappResultSet(const db::ResultSet& row) {
    (void)row;
    return {};
}
