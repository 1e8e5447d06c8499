#pragma once
// The search page's history in the "searchHistory" table of the app's shared database (made by SqlDBHelper's
// schema, or its upgrade step for databases older than 2.7): each keyword once, newest first (the higher "ID",
// the newer), at most ten rows after an insert. Keywords are compared as SQLite compares text (exactly), and
// reach SQL only as bound parameters.
//
// All operations are static and run on the shared connection; an instance is one row read back. A failed
// statement answers NO or an empty list and leaves the table as SQLite left it.
//
// Threads: the search page calls it on the main thread; the connection itself is serialized.
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class SearchHistoryCommand {
public:
    // Rows kept after an insert: the new keyword and the newest older ones.
    static constexpr std::size_t kMaxRows = 10;

    SearchHistoryCommand(long long ID, std::string searchWord);

    long long ID() const { return ID_; }
    const std::string& searchWord() const { return searchWord_; }

    // Every row, newest first; empty when there is none.
    static std::vector<SearchHistoryCommand> searchAll();
    // Puts the keyword on top: its old rows go, and the oldest rows beyond the newest nine; the result is the
    // insert's. The keyword is not tested (the page passes only non-blank ones).
    static bool insertWithSearchWord(const std::string& searchWord);
    static bool deleteAll();
    // Removes every row of the keyword.
    static bool deleteSearchWord(const std::string& searchWord);
    static int countForSearchWord(const std::string& searchWord);
    // The row at the result set's position: "ID" as an integer, "searchWord" ("" for NULL).
    static SearchHistoryCommand wrappResultSets(const db::ResultSet& row);

private:
    long long ID_ = 0;
    std::string searchWord_;
};
