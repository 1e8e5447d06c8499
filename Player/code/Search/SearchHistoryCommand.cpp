/*
 * Keeps recent search keywords in a database table, one statement per call on the connection
 * SqlDBHelper::setUp() hands out. An insert runs in a fixed order: drop the keyword's old rows,
 * trim the oldest rows, then add the new one. The trimming relies on searchAll returning the
 * newest row first.
 */
#include "Player/code/Search/SearchHistoryCommand.h"

#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"

SearchHistoryCommand::SearchHistoryCommand(long long ID, std::string searchWord)
    : ID_(ID), searchWord_(std::move(searchWord)) {}

std::vector<SearchHistoryCommand> SearchHistoryCommand::searchAll() {
    std::vector<SearchHistoryCommand> rows;
    db::ResultSet result = SqlDBHelper::setUp()->executeQuery("select * from searchHistory Order By  ID Desc");
    while (result.next()) {
        rows.push_back(wrappResultSets(result));
    }
    result.close();
    return rows;
}

bool SearchHistoryCommand::insertWithSearchWord(const std::string& searchWord) {
    // Comes before the list is read, so an old row of this keyword does not take one of the nine
    // places kept for older words.
    if (countForSearchWord(searchWord) > 0) {
        deleteSearchWord(searchWord);
    }
    const std::vector<SearchHistoryCommand> rows = searchAll();
    // Index 9 is the tenth newest row. With 10 rows stored, rows[9] goes, nine stay, and the
    // insert below makes 10 again; with nine or fewer the loop does nothing.
    for (std::size_t i = kMaxRows - 1; i < rows.size(); ++i) {
        deleteSearchWord(rows[i].searchWord());
    }
    return SqlDBHelper::setUp()->executeUpdate("INSERT INTO searchHistory(searchWord) VALUES (?)", searchWord);
}

bool SearchHistoryCommand::deleteAll() {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM searchHistory");
}

bool SearchHistoryCommand::deleteSearchWord(const std::string& searchWord) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM searchHistory WHERE searchWord=?", searchWord);
}

int SearchHistoryCommand::countForSearchWord(const std::string& searchWord) {
    db::ResultSet result = SqlDBHelper::setUp()->executeQuery(
        "select count(*) as count from searchHistory where searchWord = ? ", searchWord);
    const int count = result.next() ? result.intForColumn("count") : 0;
    result.close();
    return count;
}

SearchHistoryCommand SearchHistoryCommand::wrappResultSets(const db::ResultSet& row) {
    return SearchHistoryCommand(row.longLongForColumn("ID"), safeString(row.objectForColumnName("searchWord")));
}
