/*
 * Reads and writes the itunesmovie table over the connection that SqlDBHelper hands out. Searches
 * go through query, which turns each row into a record with wrappResultSet, while writes bind
 * their values and return the database's own answer. The movie title serves as the key: storing a
 * file first searches for its title and then updates or inserts. Import times are written and
 * parsed with one shared format, so changing it affects the rows already stored.
 */
#include "DownloadManager/ItunesMovieCommand.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// NULL and a stored empty string look the same to the caller.
std::string text(const db::ResultSet& row, const char* name) {
    return row.columnIsNull(name) ? std::string() : row.stringForColumn(name);
}

std::int64_t number(const db::ResultSet& row, const char* name) {
    return ns::integerValue(text(row, name));
}

// The columns read this way are written from int parameters, so the narrowing keeps their values.
int smallNumber(const db::ResultSet& row, const char* name) {
    return static_cast<int>(number(row, name));
}

// where is either empty or starts with a space, because it is joined directly to the table name.
// It needs one ? for each entry of args, in the same order.
ItunesMovieCommand::Records query(const std::string& where, const std::vector<ns::Value>& args) {
    ItunesMovieCommand::Records found;
    db::ResultSet rows = SqlDBHelper::setUp()->executeQueryWithArgumentsInArray(
        "SELECT * FROM itunesmovie" + where + " ORDER BY ID ASC", args);
    while (rows.next()) {
        found.push_back(ItunesMovieCommand::wrappResultSet(rows));
    }
    return found;
}

} // namespace

ItunesMovieCommand::Records ItunesMovieCommand::searchAll() {
    return query("", {});
}

// When several rows share the title, the one with the lowest ID is returned, since query sorts
// ascending.
std::shared_ptr<ItunesMovieCommand> ItunesMovieCommand::searchByMovieTitle(const std::string& movieTitle) {
    auto found = query(" WHERE movietitle = ?", {ns::Value(movieTitle)});
    return found.empty() ? nullptr : found.front();
}

bool ItunesMovieCommand::
    insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
        const std::string& movieTitle, const std::string& thumbnailTitle, int movieBitrate, int movieWidth,
        int movieHeight, std::int64_t fileSize, int duration) {
    if (isBlankString(movieTitle) || isBlankString(thumbnailTitle)) {
        return false;
    }
    const std::string now = ns::DateFormatter::format(ns::Date::now(), kTimeFormat);
    const auto d = [](auto value) { return ns::Value(std::to_string(value)); };
    // One list serves both statements below. movieTitle comes last because the UPDATE uses it in
    // its WHERE clause, and the INSERT names movietitle last to match. A new column must go before
    // it, at the same place in both statements.
    std::vector<ns::Value> values = {ns::Value(thumbnailTitle),
                                     d(movieBitrate),
                                     d(movieWidth),
                                     d(movieHeight),
                                     d(fileSize),
                                     d(duration),
                                     ns::Value(now),
                                     ns::Value(movieTitle)};
    const auto database = SqlDBHelper::setUp();
    if (searchByMovieTitle(movieTitle)) {
        return database->executeUpdateWithArgumentsInArray(
            "UPDATE itunesmovie SET thumbnailtitle = ?, moviebitrate = ?, moviewidth = ?, movieheight = ?, filesize = "
            "?, duration = ?, importtime = ? WHERE movietitle = ?",
            values);
    }
    return database->executeUpdateWithArgumentsInArray(
        "INSERT INTO itunesmovie (thumbnailtitle, moviebitrate, moviewidth, movieheight, filesize, duration, "
        "importtime, movietitle) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        values);
}

bool ItunesMovieCommand::updateBitrateForMovieTitle(int movieBitrate, const std::string& movieTitle) {
    // The bit rate is bound as decimal text, the same form the insert stores.
    return SqlDBHelper::setUp()->executeUpdate("UPDATE itunesmovie SET moviebitrate = ? WHERE movietitle = ?",
                                               std::to_string(movieBitrate), movieTitle);
}

bool ItunesMovieCommand::deleteByMovieTitle(const std::string& movieTitle) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM itunesmovie WHERE movietitle = ?", movieTitle);
}

// The cursor must already stand on a row, as it does in query after next() returned true.
std::shared_ptr<ItunesMovieCommand> ItunesMovieCommand::wrappResultSet(const db::ResultSet& row) {
    auto record = std::make_shared<ItunesMovieCommand>();
    record->id = row.intForColumn("ID");
    record->movietitle = text(row, "movietitle");
    record->thumbnailtitle = text(row, "thumbnailtitle");
    record->movieBitrate = smallNumber(row, "moviebitrate");
    record->movieWidth = smallNumber(row, "moviewidth");
    record->movieHeight = smallNumber(row, "movieheight");
    record->fileSize = number(row, "filesize");
    record->duration = smallNumber(row, "duration");
    // A NULL time reaches the parser as an empty string.
    record->importTime = ns::DateFormatter(kTimeFormat).dateFromString(text(row, "importtime"));
    return record;
}
