/*
 * Checks the stored search words by running the static functions of SearchHistoryCommand against a
 * real database. The fixture gives each test a sandbox and closes the database when the test ends.
 * Tests fill the table with numbered words, insert or delete, then read everything back newest
 * first. The last two tests go around the command through SqlDBHelper, to set up states the
 * command cannot make itself.
 */
#include "Player/code/Search/SearchHistoryCommand.h"

#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SearchHistoryCommandTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the database is closed while
    // the sandbox still exists.
    ~SearchHistoryCommandTest() override { SqlDBHelper::close(); }

    static std::vector<std::string> words() {
        std::vector<std::string> out;
        for (const auto& row : SearchHistoryCommand::searchAll()) {
            out.push_back(row.searchWord());
        }
        return out;
    }
    // Inserts "w1" .. "wN", oldest first.
    static void insertWords(int n) {
        // A failed ASSERT leaves only this function, not the calling test, so the caller would go
        // on with fewer words.
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(SearchHistoryCommand::insertWithSearchWord("w" + std::to_string(i)));
        }
    }
    static std::vector<std::string> newestFirst(int from, int to) {
        std::vector<std::string> out;
        // newestFirst(2, 4) gives w4, w3, w2; a range with from above to gives an empty list.
        for (int i = to; i >= from; --i) {
            out.push_back("w" + std::to_string(i));
        }
        return out;
    }

    ns::testing::TempSandbox sandbox;
};

TEST_F(SearchHistoryCommandTest, KeepsEachWordOnceNewestFirstAndAtMostTen) {
    struct Case {
        const char* what;
        int present;          // w1..wN inserted before
        std::string inserted; // then this
        std::vector<std::string> expected;
    };
    auto with = [](std::string top, std::vector<std::string> rest) {
        rest.insert(rest.begin(), std::move(top));
        return rest;
    };
    // With twelve inserted, w1 and w2 have already gone, and the new word pushes out w3, which
    // leaves w4 to w12 below it. When w1 is repeated in a full table, its old row makes the room;
    // if the oldest remaining row went as well, w2 would be missing.
    const std::vector<Case> cases = {
        {"into an empty table", 0, "新词", {"新词"}},
        {"nine present: nothing goes", 9, "新词", with("新词", newestFirst(1, 9))},
        {"ten present: the oldest goes", 10, "新词", with("新词", newestFirst(2, 10))},
        {"a full table keeps its newest nine", 12, "新词", with("新词", newestFirst(4, 12))},
        {"a word present moves to the top", 5, "w2", {"w2", "w5", "w4", "w3", "w1"}},
        {"the oldest of ten again: only its own row goes", 10, "w1", with("w1", newestFirst(2, 10))},
        {"case counts", 1, "W1", {"W1", "w1"}},
    };
    for (const Case& c : cases) {
        // All cases share one table, so each must start by clearing it.
        ASSERT_TRUE(SearchHistoryCommand::deleteAll());
        insertWords(c.present);
        ASSERT_TRUE(SearchHistoryCommand::insertWithSearchWord(c.inserted)) << c.what;
        EXPECT_EQ(words(), c.expected) << c.what;
        EXPECT_EQ(SearchHistoryCommand::countForSearchWord(c.inserted), 1) << c.what;
    }
}

TEST_F(SearchHistoryCommandTest, AWordSearchedAgainGetsANewerRow) {
    insertWords(3);
    // Rows come newest first, so back() is the oldest, w1. Its ID is kept to show that the repeat
    // makes a new row instead of reusing the old one.
    const long long before = SearchHistoryCommand::searchAll().back().ID(); // w1
    ASSERT_TRUE(SearchHistoryCommand::insertWithSearchWord("w1"));
    const auto rows = SearchHistoryCommand::searchAll();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().searchWord(), "w1");
    EXPECT_GT(rows.front().ID(), rows[1].ID());
    EXPECT_GT(rows.front().ID(), before);
}

TEST_F(SearchHistoryCommandTest, QuotesSQLAndEmojiAreStoredAndFoundUnchanged) {
    // Seven different words stay below the limit of ten, so none is pushed out before the checks.
    const std::vector<std::string> odd = {
        "it's", "say \"hi\"", "'); DROP TABLE searchHistory; --", "100%_", "😀 星河🎬", "a\nb", "",
    };
    for (const auto& word : odd) {
        ASSERT_TRUE(SearchHistoryCommand::insertWithSearchWord(word)) << word;
    }
    std::vector<std::string> expected(odd.rbegin(), odd.rend());
    EXPECT_EQ(words(), expected);
    for (const auto& word : odd) {
        EXPECT_EQ(SearchHistoryCommand::countForSearchWord(word), 1) << word;
    }
    // As a LIKE pattern, "100%" would match the stored "100%_" and count 1.
    EXPECT_EQ(SearchHistoryCommand::countForSearchWord("100%"), 0) << "compared exactly, no pattern";
    ASSERT_TRUE(SearchHistoryCommand::deleteSearchWord("it's"));
    EXPECT_EQ(SearchHistoryCommand::countForSearchWord("it's"), 0);
    EXPECT_EQ(words().size(), odd.size() - 1);
}

TEST_F(SearchHistoryCommandTest, DeletingAndReadingAnEmptyTable) {
    EXPECT_TRUE(SearchHistoryCommand::deleteAll());
    EXPECT_TRUE(SearchHistoryCommand::searchAll().empty());
    EXPECT_EQ(SearchHistoryCommand::countForSearchWord("w1"), 0);
    // Deleting a word that is not there still counts as success, so the result does not tell
    // whether a row went.
    EXPECT_TRUE(SearchHistoryCommand::deleteSearchWord("w1"));
    insertWords(3);
    EXPECT_TRUE(SearchHistoryCommand::deleteAll());
    EXPECT_TRUE(SearchHistoryCommand::searchAll().empty());
}

TEST_F(SearchHistoryCommandTest, ANullWordReadsAsEmptyText) {
    // Written as raw SQL because insertWithSearchWord takes a string and cannot pass a NULL.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate("INSERT INTO searchHistory(searchWord) VALUES (NULL)"));
    const auto rows = SearchHistoryCommand::searchAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].searchWord(), "");
    EXPECT_GT(rows[0].ID(), 0);
}

TEST_F(SearchHistoryCommandTest, ADatabaseWithoutTheTableAnswersNoAndNothing) {
    // Without the table, inserting reports false, while reading and counting give the same results
    // as an empty table.
    SqlDBHelper::dropTable("searchHistory");
    EXPECT_FALSE(SearchHistoryCommand::insertWithSearchWord("w1"));
    EXPECT_TRUE(SearchHistoryCommand::searchAll().empty());
    EXPECT_EQ(SearchHistoryCommand::countForSearchWord("w1"), 0);
    SqlDBHelper::updateFor27(); // the upgrade step of older databases makes it
    EXPECT_TRUE(SearchHistoryCommand::insertWithSearchWord("w1"));
    EXPECT_EQ(words(), std::vector<std::string>{"w1"});
}

} // namespace
