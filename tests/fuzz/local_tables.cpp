// A damaged or hostile database file: the other tables' typed readers on it, as the pages read them (favourites
// and follows, play history, search history, imported films and live bookings), without the store's start-up,
// which the download_store and database_open targets cover. Each row read is looked up again by its key. A reader
// may find nothing or fail with an error; nothing may crash.
// The shared connection and its caches outlive each input, so libFuzzer's check of every input for a leak (a
// second run and a heap scan) would run on almost every input: local_tables.options turns it off; leaks are still
// reported when the run ends.
#include "DownloadManager/ItunesMovieCommand.h"
#include "Player/code/Live/LiveOrderCommand.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Player/code/Search/SearchHistoryCommand.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Date.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void readHistory() {
    for (const auto& info : HistoryCommand::searchAll()) {
        const std::string movieId = info.movie_ID().value_or("");
        (void)HistoryCommand::searchByID(info.ID());
        (void)HistoryCommand::countByMovieIDByDataType(movieId, "0");
    }
    (void)HistoryCommand::searchAll("1");
    (void)HistoryCommand::countByDataType("0");
}

void readPlayHistory() {
    for (const auto& row : NQPlayHistoryCommand::searchAll()) {
        if (row) {
            (void)NQPlayHistoryCommand::searchByMovieID(row->movie_id.value_or(""));
        }
    }
    (void)NQPlayHistoryCommand::searchByRecentCount(3);
    (void)NQPlayHistoryCommand::searchSpecialNumberRecord(2);
    (void)NQPlayHistoryCommand::countOfHistory();
}

void readOthers() {
    for (const auto& word : SearchHistoryCommand::searchAll()) {
        (void)SearchHistoryCommand::countForSearchWord(word.searchWord());
    }
    for (const auto& film : ItunesMovieCommand::searchAll()) {
        if (film) {
            (void)ItunesMovieCommand::searchByMovieTitle(film->movietitle);
        }
    }
    for (const auto& booking : LiveOrderCommand::searchAll()) {
        (void)LiveOrderCommand::searchByName(booking.orderName());
        if (booking.orderDate()) {
            (void)LiveOrderCommand::searchByOrderDate(*booking.orderDate());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
    SqlDBHelper::close();
    const std::string folder = FileManager::appQiroProtectedPath();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec); // a damaged file is set aside there
    std::filesystem::create_directories(folder, ec);
    std::ofstream(folder + "/" + SqlDBHelper::kDatabaseFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    readHistory();
    readPlayHistory();
    readOthers();
    SqlDBHelper::close();
    return 0;
}
