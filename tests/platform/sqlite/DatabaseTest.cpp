/*
 * Exercises db::Database against real SQLite files in a temporary folder: opening, binding and
 * reading values, errors, transactions, threads sharing one connection, and recovery after a
 * killed process. Each test starts with an unopened database, opens it itself, changes data
 * through executeUpdate and reads rows by stepping the cursor that executeQuery returns. The last
 * error belongs to the database rather than to a call, so it is checked before the next statement
 * replaces it. An open cursor or transaction also keeps other threads waiting, which is why
 * several tests care where a cursor ends.
 */
#include "platform/sqlite/Database.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so no file, connection or error state
// carries over from one test to the next.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test, so it must also succeed when an earlier test in the same process
        // has already used SQLite.
        ASSERT_TRUE(db::configureSerialized());
        // A failed assertion here keeps the test body from running. With an empty folder, paths
        // such as folder / "garbage.sqlite" would be relative and land in the working directory.
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
        path = temp.file("Qiro.sqlite");
    }
    // Runs even when an ASSERT has left the test body early. Cursors local to the body are already
    // destroyed by then.
    void TearDown() override { database.close(); }

    testsupport::TempFolder temp; // removed after the database below is closed and gone
    fs::path folder;
    std::string path;
    db::Database database;
};

TEST_F(DatabaseTest, OpensCreatesAndReopensAFile) {
    EXPECT_FALSE(database.isOpen());
    ASSERT_TRUE(database.open(path)) << database.lastErrorMessage();
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(database.path(), path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(database.tableExists("history"));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE history(ID integer primary key autoincrement, title text)"));
    EXPECT_TRUE(database.tableExists("history"));
    // SQLite compares table names without regard to ASCII case, and tableExists has to agree with
    // it.
    EXPECT_TRUE(database.tableExists("HISTORY"));
    // Pasted into SQL text, this name would end the string literal and add a condition that is
    // true for every row. The false answer shows it is compared as one whole name.
    EXPECT_FALSE(database.tableExists("history' OR '1'='1"));
    ASSERT_TRUE(database.executeUpdate("INSERT INTO history(title) VALUES (?)", "kept"));
    database.close();
    EXPECT_FALSE(database.isOpen());
    EXPECT_FALSE(database.executeUpdate("INSERT INTO history(title) VALUES ('x')"));
    EXPECT_EQ(database.lastErrorCode(), 21); // misuse: not open
    // A query on a closed database still returns a cursor, one with no rows, so a loop over next()
    // simply does not run.
    EXPECT_FALSE(database.executeQuery("SELECT 1").next());

    // The same object can be opened again after close. Finding the row shows that it reached the
    // file and was not only held by the first connection.
    ASSERT_TRUE(database.open(path));
    auto rows = database.executeQuery("SELECT title FROM history");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.stringForColumn("title"), "kept");
}

TEST_F(DatabaseTest, RefusesWhatIsNoDatabase) {
    // SQLite does not read a file's header when it merely opens it, so refusing this one means
    // that open has to touch the content before it reports success.
    std::ofstream(folder / "garbage.sqlite", std::ios::binary) << std::string(4096, 'x');
    fs::create_directories(folder / "a-folder");
    // The folder must stay last: the check for code 14 after the loop sees only the error of the
    // final attempt. The first path fails because SQLite creates a missing file but not its
    // missing parent folder.
    const std::string paths[] = {(folder / "missing" / "Qiro.sqlite").string(), (folder / "garbage.sqlite").string(),
                                 (folder / "a-folder").string()};
    for (const auto& bad : paths) {
        EXPECT_FALSE(database.open(bad)) << bad;
        EXPECT_FALSE(database.isOpen()) << bad;
        EXPECT_NE(database.lastErrorCode(), 0) << bad;
        EXPECT_FALSE(database.lastErrorMessage().empty()) << bad;
    }
    EXPECT_EQ(database.lastErrorCode(), 14); // cannot open, for the folder
    // Three failed attempts leave the object usable, and a successful open resets the error code
    // to 0.
    ASSERT_TRUE(database.open(path));
    EXPECT_EQ(database.lastErrorCode(), 0);
}

TEST_F(DatabaseTest, BindsEveryKindOfValueAndReadsItBack) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("PRAGMA synchronous = OFF"));
    // Column v has no declared type, so SQLite stores each value in the class it was bound with. A
    // text column, for example, would turn 12.7 into the string '12.7' and spoil the typeof check.
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE t(id integer primary key, v)"));
    struct Case {
        const char* name;
        ns::Value value;
        const char* sqlType;
    };
    // The length is passed explicitly because construction from a plain C string would stop at the
    // NUL and give just "a".
    const std::string nul("a\0b", 3);
    // sqlType is what SQLite's typeof must report for the stored value. The two empty cases matter
    // because a binding that passes a null pointer for zero bytes would store NULL instead of an
    // empty text or blob.
    const Case cases[] = {
        {"quotes", ns::Value("O'Brien \"x\"; DROP TABLE t;--"), "text"},
        {"nul inside", ns::Value(nul), "text"},
        {"chinese and emoji", ns::Value("片名 🎬"), "text"},
        {"empty text", ns::Value(""), "text"},
        {"int64 max", ns::Value(INT64_MAX), "integer"},
        {"int64 min", ns::Value(INT64_MIN), "integer"},
        {"double", ns::Value(12.7), "real"},
        {"bool", ns::Value(true), "integer"},
        {"null", ns::Value::null(), "null"},
        {"absent", ns::Value(), "null"},
        {"data", ns::Value::data({0x00, 0xff, 0x27, 0x00}), "blob"},
        {"empty data", ns::Value::data({}), "blob"},
    };
    for (const auto& c : cases) {
        // Every case reuses id 1, so the previous row has to go first or the insert would break
        // the primary key.
        ASSERT_TRUE(database.executeUpdate("DELETE FROM t"));
        ASSERT_TRUE(database.executeUpdate("INSERT INTO t(id, v) VALUES (?, ?)", 1, c.value)) << c.name;
        auto rows = database.executeQuery("SELECT v, typeof(v) AS type FROM t WHERE id = ?", 1);
        ASSERT_TRUE(rows.next()) << c.name;
        EXPECT_EQ(rows.stringForColumn("type"), c.sqlType) << c.name;
        ns::Value read = rows.objectForColumnName("v");
        // Chosen by the kind that was bound, not the kind read back, because some kinds change on
        // the way: an absent value returns as null and a bool as an integer.
        switch (c.value.kind()) {
        case ns::ValueKind::Absent:
        case ns::ValueKind::Null:
            EXPECT_TRUE(read.isNull()) << c.name;
            EXPECT_TRUE(rows.columnIsNull("v")) << c.name;
            break;
        // SQLite has no boolean storage class, so true is kept as the integer 1 and boolForColumn
        // turns it back.
        case ns::ValueKind::Bool:
            EXPECT_TRUE(read.isInteger()) << c.name;
            EXPECT_EQ(read.integerValue(), 1) << c.name;
            EXPECT_TRUE(rows.boolForColumn("v")) << c.name;
            break;
        case ns::ValueKind::Text:
            EXPECT_EQ(read.text(), c.value.text()) << c.name;
            EXPECT_EQ(rows.stringForColumn("v"), c.value.text()) << c.name;
            EXPECT_FALSE(rows.columnIsNull("v")) << c.name;
            break;
        case ns::ValueKind::Data:
            EXPECT_TRUE(read.isData()) << c.name;
            EXPECT_EQ(read.bytes(), c.value.bytes()) << c.name;
            EXPECT_EQ(rows.dataForColumn("v"), c.value.bytes()) << c.name;
            EXPECT_FALSE(rows.columnIsNull("v")) << c.name;
            break;
        // Integers and doubles arrive here. The kind is checked besides the value, so the extremes
        // of int64 must return as integers and not as rounded doubles.
        default:
            EXPECT_TRUE(read.equals(c.value)) << c.name << ": " << read.description();
            EXPECT_EQ(read.kind(), c.value.kind()) << c.name;
            break;
        }
    }
    // The injection attempt above was stored as text, not run.
    EXPECT_TRUE(database.tableExists("t"));
}

TEST_F(DatabaseTest, ReadsColumnsByNameAndIndexAsEachType) {
    ASSERT_TRUE(database.open(path));
    // The varchar columns have text affinity, so "86" and "9.5" stay text in the file, and the
    // numeric getters below have to convert them.
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE m(movie_ID varchar(20), score varchar(4), plays integer, "
                                       "rate real, missing text)"));
    // 5000000000 is beyond the 32-bit maximum of 2147483647, so a getter that narrowed it would be
    // caught.
    ASSERT_TRUE(database.executeUpdate("INSERT INTO m VALUES (?, ?, ?, ?, ?)", "86", "9.5", 5000000000LL, 0.25,
                                       ns::Value::null()));
    auto rows = database.executeQuery("SELECT * FROM m");
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.columnCount(), 5);
    EXPECT_EQ(rows.columnIndexForName("MOVIE_id"), 0);
    EXPECT_EQ(rows.columnNameForIndex(2), "plays");

    EXPECT_EQ(rows.objectForColumnName("movie_ID"), ns::Value("86"));
    EXPECT_EQ(rows.intForColumn("movie_ID"), 86);
    EXPECT_DOUBLE_EQ(rows.doubleForColumn("score"), 9.5);
    EXPECT_EQ(rows.longLongForColumn("plays"), 5000000000LL);
    EXPECT_EQ(rows.stringForColumn("plays"), "5000000000");
    EXPECT_TRUE(rows.objectForColumnName("plays").isInteger());
    EXPECT_TRUE(rows.objectForColumnIndex(3).isDouble());
    EXPECT_EQ(rows.stringForColumnIndex(0), "86");
    EXPECT_TRUE(rows.columnIsNull("missing"));
    EXPECT_TRUE(rows.objectForColumnName("missing").isNull());
    EXPECT_EQ(rows.stringForColumn("missing"), "");

    // Unknown names and indexes read as nothing, never as another column.
    EXPECT_EQ(rows.columnIndexForName("nope"), -1);
    // An unknown column reads as absent, while a column holding NULL reads as null. That
    // difference is visible only through the object getters: columnIsNull answers true for both.
    EXPECT_TRUE(rows.objectForColumnName("nope").isAbsent());
    EXPECT_EQ(rows.intForColumn("nope"), 0);
    EXPECT_EQ(rows.stringForColumn("nope"), "");
    EXPECT_TRUE(rows.columnIsNull("nope"));
    EXPECT_TRUE(rows.objectForColumnIndex(99).isAbsent());
    EXPECT_TRUE(rows.dataForColumnIndex(-1).empty());

    // Has to be taken while the cursor stands on a row. The NULL column keeps its key, which is
    // why the count is 5 and not 4.
    ns::Value row = rows.resultDictionary();
    EXPECT_EQ(row.value("movie_ID"), ns::Value("86"));
    EXPECT_TRUE(row.value("missing").isNull());
    EXPECT_EQ(row.count(), 5u);

    // There is one row, so this second step runs past the end. The cursor then converts to false,
    // and reading a column gives an empty value instead of the old row's "86".
    EXPECT_FALSE(rows.next());
    EXPECT_FALSE(rows) << "an exhausted cursor closes";
    EXPECT_EQ(rows.stringForColumnIndex(0), "");
}

TEST_F(DatabaseTest, QuotesCheckedIdentifiers) {
    ASSERT_TRUE(database.open(path));
    EXPECT_EQ(db::quoteIdentifier("history"), "\"history\"");
    // Each inner quote is doubled and the whole is wrapped in quotes, so "odd" with its quotes
    // becomes ""odd"" inside the identifier.
    EXPECT_EQ(db::quoteIdentifier("my \"odd\" table"), "\"my \"\"odd\"\" table\"");
    // An empty name, or one containing NUL, cannot be quoted and gives an empty string. Statements
    // built from it are then incomplete and fail, as the last DROP TABLE in this test shows,
    // instead of acting on a table named by the part before the NUL.
    EXPECT_EQ(db::quoteIdentifier(""), "");
    EXPECT_EQ(db::quoteIdentifier(std::string("a\0b", 3)), "");

    // Inside the quotes the semicolon and the DROP are just characters of the name. tableExists
    // takes the raw name, while SQL text needs the quoted one.
    const std::string odd = "my \"odd\" table; DROP TABLE x";
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE " + db::quoteIdentifier(odd) + "(v)"));
    EXPECT_TRUE(database.tableExists(odd));
    ASSERT_TRUE(database.executeUpdate("INSERT INTO " + db::quoteIdentifier(odd) + " VALUES (?)", 1));
    ASSERT_TRUE(database.executeUpdate("DROP TABLE " + db::quoteIdentifier(odd)));
    EXPECT_FALSE(database.tableExists(odd));
    EXPECT_FALSE(database.executeUpdate("DROP TABLE " + db::quoteIdentifier(std::string("a\0b", 3))));
}

TEST_F(DatabaseTest, FailuresAnswerFalseWithTheirCodeAndMessage) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE u(k text unique)"));
    ASSERT_TRUE(database.executeUpdate("INSERT INTO u VALUES (?)", "a"));

    // Each call is wrapped in a lambda so that it runs inside the loop, right before its own code
    // and message are checked, and not while the table is being built.
    struct Case {
        const char* name;
        std::function<bool()> run;
        int code;
        const char* messagePart;
    };
    // The codes are SQLite result codes: 1 error, 19 constraint, 20 mismatch, 21 misuse and 25
    // range. None of these calls may change the table, which the insert and count at the end rely
    // on.
    const Case cases[] = {
        {"syntax", [&] { return database.executeUpdate("INSERT INTO u VALUS (1)"); }, 1, "syntax error"},
        {"missing table", [&] { return database.executeUpdate("SELECT * FROM no_such_table"); }, 1, "no such table"},
        {"unique", [&] { return database.executeUpdate("INSERT INTO u VALUES (?)", "a"); }, 19, "UNIQUE"},
        {"too few arguments", [&] { return database.executeUpdate("INSERT INTO u VALUES (?)"); }, 25, "placeholders"},
        {"too many arguments", [&] { return database.executeUpdate("INSERT INTO u VALUES (?)", "b", "c"); }, 25,
         "placeholders"},
        {"container argument",
         [&] {
             return database.executeUpdate("INSERT INTO u VALUES (?)", ns::Value::arrayOf({1, 2}));
         },
         20, "argument 1"},
        {"empty statement", [&] { return database.executeUpdate("  "); }, 21, "no statement"},
        {"query syntax", [&] { return static_cast<bool>(database.executeQuery("SELEC 1")); }, 1, "syntax error"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_EQ(database.lastErrorCode(), c.code) << c.name;
        EXPECT_TRUE(database.hadError()) << c.name;
        EXPECT_NE(database.lastErrorMessage().find(c.messagePart), std::string::npos)
            << c.name << ": " << database.lastErrorMessage();
    }
    // A failed query is an empty cursor; the next success clears the error.
    auto none = database.executeQuery("SELECT * FROM no_such_table");
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.next());
    // This also shows that the "too many arguments" case stored nothing: had its "b" been
    // inserted, the unique column would refuse this one.
    EXPECT_TRUE(database.executeUpdate("INSERT INTO u VALUES (?)", "b"));
    EXPECT_EQ(database.lastErrorCode(), 0);
    EXPECT_FALSE(database.hadError());
    auto count = database.executeQuery("SELECT count(*) AS n FROM u");
    ASSERT_TRUE(count.next());
    // The rows are "a" from the setup and "b" from just above.
    EXPECT_EQ(count.intForColumn("n"), 2);
}

TEST_F(DatabaseTest, ReportsInsertIdsAndChanges) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE h(ID integer primary key autoincrement, v integer)"));
    // Autoincrement starts at 1 in a new table, so the row id equals i on each pass.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(database.executeUpdate("INSERT INTO h(v) VALUES (?)", i));
        EXPECT_EQ(database.lastInsertRowId(), i);
        EXPECT_EQ(database.changes(), 1);
    }
    // The values are 1, 2 and 3. Two of them match and become 12 and 13.
    ASSERT_TRUE(database.executeUpdate("UPDATE h SET v = v + 10 WHERE v >= ?", 2));
    EXPECT_EQ(database.changes(), 2);
    // The largest value is now 13, so nothing matches. That is still a success, and changes() must
    // say 0 rather than repeat the 2 from the update.
    ASSERT_TRUE(database.executeUpdate("DELETE FROM h WHERE v > ?", 100));
    EXPECT_EQ(database.changes(), 0);
}

TEST_F(DatabaseTest, TransactionsCommitOrRollBackTogether) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE d(v text)"));
    ASSERT_TRUE(database.executeUpdate("INSERT INTO d VALUES ('old')"));
    // The cursor lives only inside this lambda, so it is gone before the caller goes on to commit
    // or roll back.
    auto values = [&] {
        std::vector<std::string> out;
        auto rows = database.executeQuery("SELECT v FROM d ORDER BY v");
        while (rows.next()) {
            out.push_back(rows.stringForColumn("v"));
        }
        return out;
    };

    // Delete and insert in one transaction: a rollback keeps the old row.
    ASSERT_TRUE(database.beginTransaction());
    EXPECT_TRUE(database.inTransaction());
    // The refused second begin must leave the first transaction open, since the statements below
    // are still rolled back as part of it.
    EXPECT_FALSE(database.beginTransaction()) << "no nesting";
    EXPECT_TRUE(database.executeUpdate("DELETE FROM d"));
    EXPECT_TRUE(database.executeUpdate("INSERT INTO d VALUES (?)", "new"));
    // A connection sees its own uncommitted changes, so the new row shows before the rollback
    // removes it.
    EXPECT_EQ(values(), std::vector<std::string>{"new"});
    ASSERT_TRUE(database.rollback());
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(values(), std::vector<std::string>{"old"});

    // In SQLite a deferred transaction takes its file locks when a statement first needs them, not
    // at the start. The committed result must be the same.
    ASSERT_TRUE(database.beginDeferredTransaction());
    EXPECT_TRUE(database.executeUpdate("DELETE FROM d"));
    EXPECT_TRUE(database.executeUpdate("INSERT INTO d VALUES (?)", "new"));
    ASSERT_TRUE(database.commit());
    EXPECT_EQ(values(), std::vector<std::string>{"new"});

    EXPECT_FALSE(database.commit()) << "nothing to commit";
    EXPECT_FALSE(database.rollback());

    // Closing in a transaction rolls it back and frees the connection for other threads.
    ASSERT_TRUE(database.beginTransaction());
    EXPECT_TRUE(database.executeUpdate("DELETE FROM d"));
    database.close();
    // Opening from another thread would wait forever if close had kept the hold that the
    // transaction took. The row read afterwards shows that the uncommitted DELETE was undone.
    auto other = std::async(std::launch::async, [&] { return database.open(path); });
    ASSERT_TRUE(other.get());
    EXPECT_EQ(values(), std::vector<std::string>{"new"});
}

TEST_F(DatabaseTest, SharedByThreadsWithoutStatementsLandingInsideAnotherTransaction) {
    ASSERT_TRUE(database.open(path));
    // Durability is not what this test is about: without syncs it stays fast on a busy machine.
    ASSERT_TRUE(database.executeUpdate("PRAGMA synchronous = OFF"));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE w(ID integer primary key autoincrement, writer integer, n)"));
    constexpr int kRows = 150;
    // Counted atomically because all three threads add to it. The main thread checks the sum once
    // they have been joined.
    std::atomic<int> failures{0};
    auto writer = [&](int id) {
        for (int i = 0; i < kRows; ++i) {
            // Every tenth row takes the transaction path, 15 of each writer's 150, so transactions
            // and single inserts from both writers keep meeting.
            if (i % 10 == 0) {
                // Insert, then read the id back inside a transaction: another thread's insert cannot
                // interleave.
                if (!database.beginTransaction()) {
                    ++failures;
                    continue;
                }
                bool ok = database.executeUpdate("INSERT INTO w(writer, n) VALUES (?, ?)", id, i);
                // The last insert id belongs to the connection, which the threads share. Outside
                // the transaction, the other writer could insert between these two calls and this
                // would return its id.
                int64_t rowId = database.lastInsertRowId();
                auto rows = database.executeQuery("SELECT writer, n FROM w WHERE ID = ?", rowId);
                ok = ok && rows.next() && rows.intForColumn("writer") == id && rows.intForColumn("n") == i;
                rows.close();
                // commit() stands first so that it runs even when ok is already false. In the
                // other order a failed check would skip it and leave the transaction open, with
                // the other threads waiting.
                ok = database.commit() && ok;
                failures += ok ? 0 : 1;
            } else if (!database.executeUpdate("INSERT INTO w(writer, n) VALUES (?, ?)", id, i)) {
                ++failures;
            }
        }
    };
    // Walks the whole table while the writers are busy. Both always bind a writer id, so an absent
    // or null one means the cursor was disturbed between next() and the read.
    auto reader = [&] {
        for (int i = 0; i < 50; ++i) {
            auto rows = database.executeQuery("SELECT writer, n FROM w ORDER BY ID");
            int previous = -1;
            while (rows.next()) {
                if (rows.objectForColumnName("writer").isAbsentOrNull()) {
                    ++failures;
                }
                previous = rows.intForColumn("n");
            }
            (void)previous;
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    std::thread c(reader);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
    // One row per writer, in the order 1, 2. Each must have all 150 rows, so neither a lost insert
    // nor one stored under the wrong writer goes unnoticed.
    auto counts = database.executeQuery("SELECT writer, count(*) AS n FROM w GROUP BY writer ORDER BY writer");
    ASSERT_TRUE(counts.next());
    EXPECT_EQ(counts.intForColumn("n"), kRows);
    ASSERT_TRUE(counts.next());
    EXPECT_EQ(counts.intForColumn("n"), kRows);
}

TEST_F(DatabaseTest, AnOpenCursorHoldsOffOtherThreadsButNotItsOwn) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE c(v integer)"));
    ASSERT_TRUE(database.executeUpdate("INSERT INTO c VALUES (1), (2)"));

    std::atomic<bool> cursorClosed{false};
    // Declared outside the block on purpose. The destructor of a future from std::async waits for
    // its task, so one declared after the cursor in the block would wait while the cursor was
    // still open and blocking that task.
    std::future<bool> other;
    {
        auto rows = database.executeQuery("SELECT v FROM c");
        ASSERT_TRUE(rows.next());
        // The thread that holds the cursor may still write.
        EXPECT_TRUE(database.executeUpdate("INSERT INTO c VALUES (3)"));
        // The flag is read after the insert returns, so the result is true only if the insert
        // succeeded and finished once the flag had been set.
        other = std::async(std::launch::async, [&] {
            bool ok = database.executeUpdate("INSERT INTO c VALUES (4)");
            return ok && cursorClosed.load();
        });
        // Set just before the cursor is destroyed, not after. A thread released by the destructor
        // could otherwise finish its insert and read the flag while it was still false.
        cursorClosed = true;
    } // destroying the cursor lets the other thread in
    EXPECT_TRUE(other.get()) << "the other thread's statement ran while the cursor was open";
    auto count = database.executeQuery("SELECT count(*) FROM c");
    ASSERT_TRUE(count.next());
    // Two rows from the setup, one from the thread holding the cursor and one from the waiting
    // thread.
    EXPECT_EQ(count.intForColumnIndex(0), 4);
}

TEST_F(DatabaseTest, AFileLeftByAKilledWriterStillOpens) {
    ASSERT_TRUE(database.open(path));
    ASSERT_TRUE(database.executeUpdate("CREATE TABLE k(n integer, pad text)"));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(database.executeUpdate("INSERT INTO k VALUES (?, ?)", i, std::string(200, 'c')));
    }
    // Closed before the fork because an SQLite connection must not be carried into a child
    // process. The child opens its own.
    database.close();

    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child must leave by _exit or the signal and never return from here: it would carry on as
    // a second test run, and its copy of the fixture would remove the temporary folder the parent
    // still needs.
    if (child == 0) {
        // The writer: a transaction big enough to spill into the file, then killed before it commits.
        db::Database writer;
        // With room for only 2 pages in the cache, SQLite has to write changed pages to the
        // database file before the commit. Without this the killed writer might leave the file
        // untouched and nothing to recover.
        if (!writer.open(path) || !writer.executeUpdate("PRAGMA cache_size = 2") || !writer.beginTransaction()) {
            ::_exit(3);
        }
        for (int i = 0; i < 2000; ++i) {
            // Values from 1000 up cannot be confused with the committed 0 to 9, so a surviving row
            // would show in both the count and the maximum below.
            if (!writer.executeUpdate("INSERT INTO k VALUES (?, ?)", 1000 + i, std::string(200, 'w'))) {
                ::_exit(4);
            }
        }
        ::raise(SIGKILL);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit means the writer never reached the kill: 3 is a failed setup, 4 a failed
    // insert and 5 a signal that did not end it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    // The journal holds the original content of the pages that were overwritten. SQLite uses it to
    // roll the file back when the database is next accessed.
    EXPECT_TRUE(fs::exists(path + "-journal")) << "the killed writer left its journal";

    ASSERT_TRUE(database.open(path)) << database.lastErrorMessage();
    auto count = database.executeQuery("SELECT count(*) AS n, max(n) AS top FROM k");
    ASSERT_TRUE(count.next());
    // Only the ten committed rows, 0 to 9, may remain. Any trace of the writer would raise the
    // maximum to at least 1000.
    EXPECT_EQ(count.intForColumn("n"), 10);
    EXPECT_EQ(count.intForColumn("top"), 9);
    count.close();
    auto check = database.executeQuery("PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.stringForColumnIndex(0), "ok");
    check.close();
    // Recovery must leave the file writable, not just readable.
    EXPECT_TRUE(database.executeUpdate("INSERT INTO k VALUES (?, ?)", 10, "after"));
}

} // namespace
