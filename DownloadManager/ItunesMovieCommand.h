#pragma once
// The table "itunesmovie": what the app knows of each file imported into the documents folder (its thumbnail's
// name, bit rate, picture size, byte size and length), one row per file name. An object is one record; the static
// operations are the table's queries and updates and keep no state between calls.
//
// Numbers are stored as decimal text and read back as integers (a NULL or non-numeric text reads 0). Values always
// reach SQLite as bound arguments. A failed query reads as no rows; a failed write answers NO and reports nothing
// else.
//
// Threads: any thread (the shared connection is serialized; each operation closes its cursor before it returns).
// No callbacks.
#include "platform/foundation/Date.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class ItunesMovieCommand {
public:
    using Records = std::vector<std::shared_ptr<ItunesMovieCommand>>;

    static constexpr const char* kTableName = "itunesmovie";

    int id = 0;
    std::string movietitle;     // the file's name in the documents folder
    std::string thumbnailtitle; // the thumbnail's file name in the thumbnail folder
    int movieBitrate = 0;       // bits per second
    int movieWidth = 0;         // 0 for a file without pictures
    int movieHeight = 0;
    std::int64_t fileSize = 0;
    int duration = 0; // whole seconds
    std::optional<ns::Date> importTime;

    static Records searchAll(); // ascending ID
    static std::shared_ptr<ItunesMovieCommand> searchByMovieTitle(const std::string& movieTitle);
    // Stores a file's facts: the rows of that name are updated when there are any, otherwise one is inserted;
    // importtime becomes now (local time). NO without a statement when either name is blank.
    static bool insertWithMovieTitleAndThumbnailTitleAndMovieBitrateAndMovieWidthAndMovieHeightAndFileSizeAndDuration(
        const std::string& movieTitle, const std::string& thumbnailTitle, int movieBitrate, int movieWidth,
        int movieHeight, std::int64_t fileSize, int duration);
    static bool updateBitrateForMovieTitle(int movieBitrate, const std::string& movieTitle);
    static bool deleteByMovieTitle(const std::string& movieTitle);

    static std::shared_ptr<ItunesMovieCommand> wrappResultSet(const db::ResultSet& row);
};
