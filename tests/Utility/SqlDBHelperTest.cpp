/*
 * Checks how the app's SQLite file is found, built, upgraded and replaced, with real files in a
 * temporary sandbox. SqlDBHelper keeps one shared connection: setUp opens it or returns the open
 * one, so close has to come before files are moved or swapped beneath it. The protected folder is
 * where the database belongs, and Documents is the older place from which it is moved. schemaOf
 * turns a database into a comparable map, makeOldDatabase produces the older versions, and
 * HistoryCommand shows that rows survive and not just tables.
 */
#include "Utility/SqlDBHelper.h"

#include "Utility/FileManager/FileManager.h"
#include "Utility/HistoryCommand.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/sqlite/Database.h"
#include "tests/Utility/OldDatabase.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>

namespace {

namespace fs = std::filesystem;

// Each table's columns as "name type default" in order.
using Schema = std::map<std::string, std::vector<std::string>>;

// Collects the table names first and then asks for the columns of each. Columns keep their order,
// so two tables with the same columns in another order are unequal. Names starting with "sqlite_"
// are SQLite's own tables and are left out.
Schema schemaOf(db::Database& database) {
    Schema schema;
    std::vector<std::string> tables;
    db::ResultSet names =
        database.executeQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (names.next()) {
        tables.push_back(names.stringForColumn("name"));
    }
    for (const std::string& table : tables) {
        db::ResultSet columns = database.executeQuery("SELECT name, type, dflt_value FROM pragma_table_info(?)", table);
        while (columns.next()) {
            schema[table].push_back(columns.stringForColumn("name") + " " + columns.stringForColumn("type") + " " +
                                    columns.stringForColumn("dflt_value"));
        }
    }
    return schema;
}

using testsupport::makeEmptyDatabase;
using testsupport::makeOldDatabase;

class SqlDBHelperTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the connection is closed while the
    // sandbox still exists and the next test does not inherit it.
    void TearDown() override { SqlDBHelper::close(); }

    // Spelt out instead of asked from FileManager, so a change of the folder fails here.
    std::string protectedFile() const { return sandbox_.path("Library/libQiroProtected/Qiro.sqlite"); }
    std::string documentsFile() const { return FileManager::appDocumentPath() + "/Qiro.sqlite"; }

    ns::testing::TempSandbox sandbox_;
};

// The starting schema, as a new installation gets it.
Schema startingSchema() {
    // A sandbox of its own, so that setUp finds no file and builds one. The connection is closed
    // before the sandbox goes, and the caller's next setUp starts afresh.
    ns::testing::TempSandbox sandbox;
    Schema schema = schemaOf(*SqlDBHelper::setUp());
    SqlDBHelper::close();
    return schema;
}

TEST_F(SqlDBHelperTest, FirstLaunchBuildsTheStartingDatabaseOnce) {
    const auto database = SqlDBHelper::setUp();
    ASSERT_TRUE(database->isOpen());
    EXPECT_EQ(database->path(), protectedFile());
    // The database is built under this name first, and nothing of it may remain once the build has
    // succeeded.
    EXPECT_FALSE(fs::exists(protectedFile() + ".new"));
    for (const std::string& table : SqlDBHelper::knownTables()) {
        EXPECT_TRUE(SqlDBHelper::isTableExist(table)) << table;
    }
    EXPECT_TRUE(SqlDBHelper::upgradeStepsFromVersion("").empty()); // a new installation runs no step
    // A second call returns the very same connection, not a second one on the same file.
    EXPECT_EQ(SqlDBHelper::setUp(), database);

    // Concurrent first calls make one connection.
    SqlDBHelper::close();
    std::vector<std::future<std::shared_ptr<db::Database>>> calls;
    for (int i = 0; i < 4; ++i) {
        // The explicit policy gives each call a thread. With the default one, the calls could be
        // put off and run one after another inside get.
        calls.push_back(std::async(std::launch::async, [] { return SqlDBHelper::setUp(); }));
    }
    const auto first = calls.front().get();
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].get(), first);
    }
    EXPECT_EQ(first->path(), protectedFile());
}

TEST_F(SqlDBHelperTest, StartingSchemaIsWhatTheStepsMakeOfTheOldestDatabase) {
    // Taken first, because it closes the shared connection that makeOldDatabase leaves open.
    const Schema starting = startingSchema();
    // All steps are still due for this version, so the helper runs none of them and leaves just
    // the first tables.
    makeOldDatabase("2.1");
    SqlDBHelper::upgradeFromVersion("2.1");
    Schema upgraded = schemaOf(*SqlDBHelper::setUp());
    ASSERT_EQ(starting.count("liveOrder"), 1u); // only a new installation has it
    EXPECT_EQ(upgraded.count("liveOrder"), 0u);
    Schema expected = starting;
    expected.erase("liveOrder");
    EXPECT_EQ(upgraded, expected);
    EXPECT_EQ(starting.at("NQDownloadHistory").size(), 45u);
    // SQLite puts an added column at the end of its table. The schema for new installations must
    // therefore list the columns in the order in which the steps add them, or the comparison above
    // fails.
    EXPECT_EQ(starting.at("history").back(), "deviceType varchar(10) '3'");
}

TEST_F(SqlDBHelperTest, StepsByPreviousVersion) {
    // Listed in the order in which they must run. from(n) leaves out the first n, so from(9) is
    // the last two.
    const std::vector<std::string> all = {
        "updateFor26",        "updateFor261",       "updateFor27",        "updateFor29",
        "updateFor33",        "updateHistoryFor35", "updateBootImgFor38", "updateDownloadHistoryFor38",
        "updateHistoryFor38", "updateFor512",       "updateFor522"};
    const auto from = [&](std::size_t first) { return std::vector<std::string>(all.begin() + first, all.end()); };
    // A step is not due for the version that already had it: "2.6" skips updateFor26, and "3.8"
    // skips all three steps ending in 38. Parts compare as numbers, so "5.10" is later than
    // "5.2.2" and needs nothing, where a comparison as text would put it earlier. The names are no
    // exact limits, as "5.1" already skips updateFor512.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},          {"2.5", all},        {"2.6", from(1)},   {"2.6.1", from(2)},
        {"2.8", from(3)},  {"3.6", from(6)},    {"3.7.9", from(6)}, {"3.8", from(9)},
        {"5.1", from(10)}, {"5.2.1", from(10)}, {"5.2.2", {}},      {"5.10", {}},
    };
    for (const auto& [version, expected] : cases) {
        std::vector<std::string> names;
        for (const auto& step : SqlDBHelper::upgradeStepsFromVersion(version)) {
            names.push_back(step.name);
        }
        EXPECT_EQ(names, expected) << version;
    }
}

// An old installation's file in Documents is moved into the protected folder, upgraded, and keeps its rows.
TEST(SqlDBHelperUpgradeTest, FromEachOlderVersionWithData) {
    // Read once before the loop, since it opens and closes the shared connection in a sandbox of
    // its own.
    const Schema starting = startingSchema();
    for (const char* version : {"2.1", "2.6", "2.6.1", "2.7", "2.9", "3.3", "3.5", "3.6", "3.8", "5.1", "5.2"}) {
        SCOPED_TRACE(version);
        // Made anew for each version, so that no pass sees the files of the one before.
        ns::testing::TempSandbox sandbox;
        {
            makeOldDatabase(version);
            // Names only three columns, and the later checks rely on what the others get when
            // nothing is given.
            ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
                "INSERT INTO history(movie_ID, title, data_type) VALUES (?, ?, ?)", "42", "旧收藏", "0002"));
            // Closed before the rename, so that the next use opens a file afresh instead of
            // keeping a connection to the moved one.
            SqlDBHelper::close();
            const std::string old = FileManager::appDocumentPath() + "/Qiro.sqlite";
            fs::rename(sandbox.path("Library/libQiroProtected/Qiro.sqlite"), old);
        }
        // The first use after the close, so the move out of Documents and the steps both happen in
        // this call.
        SqlDBHelper::upgradeFromVersion(version);
        EXPECT_EQ(SqlDBHelper::setUp()->path(), sandbox.path("Library/libQiroProtected/Qiro.sqlite"));
        EXPECT_FALSE(fs::exists(FileManager::appDocumentPath() + "/Qiro.sqlite"));
        Schema expected = starting;
        expected.erase("liveOrder");
        EXPECT_EQ(schemaOf(*SqlDBHelper::setUp()), expected);

        const auto favourites = HistoryCommand::searchAll(HistoryCommand::kFavourite);
        ASSERT_EQ(favourites.size(), 1u);
        EXPECT_EQ(favourites[0].title(), "旧收藏");
        // The insert gave neither value: 3 and 0 are what an old row shows for them after the
        // upgrade.
        EXPECT_EQ(favourites[0].deviceFromType(), 3);
        EXPECT_EQ(favourites[0].needpay(), 0);
        // This test has no fixture and so no TearDown, which makes the close before the sandbox
        // goes its own task.
        SqlDBHelper::close();
    }
}

TEST_F(SqlDBHelperTest, DocumentsFileThatCannotMoveIsUsedWhereItIsAndMovedLater) {
    makeEmptyDatabase(documentsFile());
    {
        // The block closes this connection before setUp tries to move the file.
        db::Database old;
        ASSERT_TRUE(old.open(documentsFile()));
        ASSERT_TRUE(old.executeUpdate("CREATE TABLE history(ID integer primary key, title text, add_Time text)"));
        ASSERT_TRUE(old.executeUpdate("INSERT INTO history(title) VALUES (?)", "mine"));
    }
    // A file where the protected folder should be: the folder cannot be made, so the move cannot happen.
    fs::create_directories(sandbox_.path("Library"));
    std::ofstream(sandbox_.path("Library/libQiroProtected")) << "x";

    // When the move fails, the file is used where it lies, and its row can be read.
    EXPECT_EQ(SqlDBHelper::setUp()->path(), documentsFile());
    EXPECT_EQ(HistoryCommand::searchAll().size(), 1u);
    // Without this, setUp would return the open connection and never try the move again.
    SqlDBHelper::close();

    fs::remove(sandbox_.path("Library/libQiroProtected"));
    EXPECT_EQ(SqlDBHelper::setUp()->path(), protectedFile());
    EXPECT_FALSE(fs::exists(documentsFile()));
    ASSERT_EQ(HistoryCommand::searchAll().size(), 1u);
    EXPECT_EQ(HistoryCommand::searchAll()[0].title(), "mine");
    EXPECT_FALSE(SqlDBHelper::isTableExist("bootimage")); // not replaced by the starting database
}

TEST_F(SqlDBHelperTest, DocumentsFileThatDoesNotOpenIsNeverBuriedUnderANewDatabase) {
    fs::create_directories(fs::path(documentsFile()).parent_path());
    std::ofstream(documentsFile()) << "held by another hand: not readable as a database now";
    // A failed open gives an object that is not open, not a null pointer.
    EXPECT_FALSE(SqlDBHelper::setUp()->isOpen());
    EXPECT_FALSE(fs::exists(protectedFile())) << "no empty database may take the place of the user's";
    // Starts over, so that the next setUp looks at the files again.
    SqlDBHelper::close();

    // At a later start it opens: it is moved with its rows.
    fs::remove(documentsFile());
    {
        db::Database old;
        ASSERT_TRUE(old.open(documentsFile()));
        ASSERT_TRUE(old.executeUpdate("CREATE TABLE history(ID integer primary key, title text, add_Time text)"));
        ASSERT_TRUE(old.executeUpdate("INSERT INTO history(title) VALUES (?)", "mine"));
    }
    // The good database is now taken over as usual, so the earlier failure has left nothing that
    // stands in its way.
    EXPECT_EQ(SqlDBHelper::setUp()->path(), protectedFile());
    EXPECT_FALSE(fs::exists(documentsFile()));
    ASSERT_EQ(HistoryCommand::searchAll().size(), 1u);
    EXPECT_EQ(HistoryCommand::searchAll()[0].title(), "mine");
}

// A damaged protected file is kept aside, byte for byte, and a new starting database takes its place; the
// Documents file is never treated so (see above).
TEST_F(SqlDBHelperTest, DamagedDatabaseIsKeptAsideAndANewOneStarts) {
    const auto garbage = [](const std::string& path) { std::ofstream(path) << "no database, not even its header"; };
    const auto brokenSchema = [](const std::string& path) { // a real header over a mangled first page
        {
            db::Database database;
            ASSERT_TRUE(database.open(path));
            ASSERT_TRUE(database.executeUpdate("CREATE TABLE history(ID integer primary key, title text)"));
        }
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite's header fills the first 100 bytes. Writing from offset 100 keeps it valid and
        // ruins the rest of the first page, where the schema table begins.
        file.seekp(100);
        file << std::string(400, '\x7f');
    };
    // The inner folder keeps it from being empty, so it can't just be removed like an empty
    // directory or a file.
    const auto folder = [](const std::string& path) { fs::create_directories(path + "/inside"); };
    const auto damagedPage = [](const std::string& path) { // opens, but a page of the rows is garbage
        {
            db::Database database;
            ASSERT_TRUE(database.open(path));
            ASSERT_TRUE(database.executeUpdate("CREATE TABLE history(ID integer primary key, title text)"));
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(database.executeUpdate("INSERT INTO history(title) VALUES (?)", std::string(300, 'x')));
            }
        }
        // 200 rows of 300 characters make at least 60,000 bytes, well above the 32,768 asked for.
        // The 4,096 bytes overwritten from offset 20,480 thus lie inside the file and behind the
        // first page, which stays whole so that the database still opens.
        ASSERT_GT(fs::file_size(path), 8u * 4096u);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(5 * 4096);
        file << std::string(4096, '\x35');
    };
    // A sound database, but without the app's tables, is set aside in the same way as a damaged
    // one.
    const auto otherSchema = [](const std::string& path) { // some other program's database
        db::Database database;
        ASSERT_TRUE(database.open(path));
        ASSERT_TRUE(database.executeUpdate("CREATE TABLE notes(ID integer primary key, body text)"));
        ASSERT_TRUE(database.executeUpdate("INSERT INTO notes(body) VALUES ('kept')"));
    };
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"garbage", garbage},
        {"mangled schema", brokenSchema},
        {"a folder", folder},
        {"damaged page", damagedPage},
        {"another schema", otherSchema}};
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        // Removes the file that the previous case set aside as well, or the count below would grow
        // with each pass.
        fs::remove_all(fs::path(protectedFile()).parent_path());
        fs::create_directories(fs::path(protectedFile()).parent_path());
        damage(protectedFile());
        const bool wasFolder = fs::is_directory(protectedFile());
        const auto before = wasFolder ? 0 : fs::file_size(protectedFile());

        std::vector<std::string> logged;
        ns::log::setSink([&](ns::log::Level, const std::string& line) { logged.push_back(line); });
        ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
        ns::log::setSink(nullptr);
        // Among these cases only a newly built database has this table, so it proves that the file
        // was replaced.
        EXPECT_TRUE(SqlDBHelper::isTableExist("liveOrder"));
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [](const std::string& line) { return line.find("is damaged") != std::string::npos; }));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(fs::path(protectedFile()).parent_path())) {
            // rfind with position 0 can match only at the start, so this tests for a prefix and
            // leaves the ending open.
            if (entry.path().filename().string().rfind("Qiro.sqlite.damaged-", 0) == 0) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::is_directory(aside[0]), wasFolder);
        if (!wasFolder) {
            EXPECT_EQ(fs::file_size(aside[0]), before);
        }
        // The next pass deletes the folder and needs a setUp that looks at the files again.
        SqlDBHelper::close();
    }
}

// An empty file (a launch killed before SQLite wrote a page, a copy gone wrong) holds nothing: the starting
// database takes its place, so favourites and history work from this start on.
TEST_F(SqlDBHelperTest, EmptyFileIsNoDatabase) {
    fs::create_directories(fs::path(protectedFile()).parent_path());
    // SQLite itself takes a file of zero bytes for a valid database without tables, so opening it
    // would raise no error and the case has to be noticed separately.
    std::ofstream(protectedFile()).close();
    std::vector<std::string> logged;
    ns::log::setSink([&](ns::log::Level, const std::string& line) { logged.push_back(line); });
    ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    ns::log::setSink(nullptr);
    // Exactly one line, and about an empty file: this is not reported as damage.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("empty file"), std::string::npos) << logged[0];
    for (const std::string& table : SqlDBHelper::knownTables()) {
        EXPECT_TRUE(SqlDBHelper::isTableExist(table)) << table;
    }
    MovieInfo favourite;
    favourite.setMovie_ID("1");
    favourite.setData_type(HistoryCommand::kFavourite);
    // Writing and counting a row shows that the tables can be used, not merely that they exist.
    EXPECT_TRUE(HistoryCommand::insertWithMovieInfo(favourite));
    EXPECT_EQ(HistoryCommand::countByDataType(HistoryCommand::kFavourite), 1);
}

TEST_F(SqlDBHelperTest, WithoutTheSchemaNothingIsMadeAndALaterStartBuildsIt) {
    ns::testing::TempFolder noResources;
    {
        // This bundle has no resources, so there is no schema to build from. The override ends
        // with the block, and the setUp after it finds the usual bundle.
        ns::ScopedOverride<ns::Bundle> bundle(std::make_shared<ns::Bundle>(noResources.path()));
        EXPECT_FALSE(SqlDBHelper::setUp()->isOpen());
        // Without an open database the helpers answer false and 0 instead of failing.
        EXPECT_FALSE(SqlDBHelper::isTableExist("history"));
        EXPECT_EQ(HistoryCommand::countByDataType("0002"), 0);
        // No file may be left, so that a later start still sees a new installation.
        EXPECT_FALSE(fs::exists(protectedFile()));
    }
    // A launch killed while building left its temporary file; it is made again.
    std::ofstream(protectedFile() + ".new") << "half a database";
    EXPECT_TRUE(SqlDBHelper::setUp()->isOpen()); // the next call tries again
    EXPECT_TRUE(SqlDBHelper::isTableExist("liveOrder"));
    EXPECT_FALSE(fs::exists(protectedFile() + ".new"));
}

TEST_F(SqlDBHelperTest, DatabaseLeftByAKilledWriterOpens) {
    MovieInfo kept;
    kept.setMovie_ID("1");
    kept.setData_type(HistoryCommand::kFavourite);
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(kept));
    // Closed before the fork, because an SQLite connection must not be carried into a child
    // process.
    SqlDBHelper::close();

    // Through the first pipe the child reports one byte when its rows are written. Nothing is ever
    // written to the second, so the child's read on it blocks until the kill.
    int ready[2];
    int hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const std::string path = protectedFile();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes a large transaction with a tiny cache, so pages reach the file before the commit that never comes.
        db::Database database;
        bool ok = database.open(path) && database.executeUpdate("PRAGMA cache_size = 2") && database.beginTransaction();
        // 300 rows of 2,000 characters are about 600,000 bytes, far more than a cache of two pages
        // can hold.
        const std::string intro(2000, 'x');
        for (int i = 0; ok && i < 300; ++i) {
            ok = database.executeUpdate("INSERT INTO history(movie_ID, intro, data_type) VALUES (?, ?, '0002')",
                                        std::to_string(1000 + i), intro);
        }
        const char answer = ok ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        char never;
        (void)!read(hold[0], &never, 1); // killed while waiting here
        // Leaves without running the exit handlers and destructors copied from the parent, which
        // belong to the test process.
        _exit(0);
    }
    char answer = 0;
    // If no byte comes within 60,000 milliseconds, answer stays 0 and the check below fails
    // instead of hanging. An 'n' means that a statement in the child failed.
    pollfd wait = {.fd = ready[0], .events = POLLIN, .revents = 0};
    if (poll(&wait, 1, 60000) == 1) { // a generous cap: the child may be slow under the sanitizers
        EXPECT_EQ(read(ready[0], &answer, 1), 1);
    }
    EXPECT_EQ(answer, 'y');
    EXPECT_TRUE(fs::exists(path + "-journal")); // a hot journal is left behind
    // This signal can't be caught, so the child neither commits nor rolls back.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and with it its locks on the file, before the database
    // is opened again.
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], hold[0], hold[1]}) {
        ::close(fd);
    }
    EXPECT_TRUE(WIFSIGNALED(status));

    // SQLite plays the journal back when the file is next used, which undoes the unfinished
    // transaction: the count is 1, not 301.
    ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    EXPECT_EQ(HistoryCommand::countByDataType(HistoryCommand::kFavourite), 1);
    // A second row shows that the recovered database can be written to as well as read.
    MovieInfo added;
    added.setMovie_ID("2");
    added.setData_type(HistoryCommand::kFavourite);
    EXPECT_TRUE(HistoryCommand::insertWithMovieInfo(added));
    EXPECT_EQ(HistoryCommand::countByDataType(HistoryCommand::kFavourite), 2);
    db::ResultSet check = SqlDBHelper::setUp()->executeQuery("PRAGMA integrity_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.stringForColumnIndex(0), "ok");
}

TEST_F(SqlDBHelperTest, StepsOnTablesThatAreThereOrNotChangeNothing) {
    for (const std::string& table : SqlDBHelper::knownTables()) {
        SqlDBHelper::dropTable(table);
    }
    SqlDBHelper::updateHistoryFor35(); // no "history": nothing
    SqlDBHelper::updateBootImgFor38();
    // Nothing at all is left, so knownTables covers each table of the starting database, and the
    // two steps made none of their own.
    EXPECT_TRUE(schemaOf(*SqlDBHelper::setUp()).empty());

    SqlDBHelper::updateFor26();
    SqlDBHelper::updateBootImgFor38();
    // The state after one run, against which the table is compared after the second.
    const Schema once = schemaOf(*SqlDBHelper::setUp());
    SqlDBHelper::updateFor26(); // "bootimage" already there: fails quietly
    SqlDBHelper::updateBootImgFor38();
    SqlDBHelper::updateDownloadHistoryFor38();
    SqlDBHelper::updateDownloadHistoryFor38();
    Schema twice = schemaOf(*SqlDBHelper::setUp());
    EXPECT_EQ(twice.at("bootimage"), once.at("bootimage"));
    // Running the step twice adds no column twice. The full table has 45 columns because other
    // steps, not run here, add the rest.
    EXPECT_EQ(twice.at("NQDownloadHistory").size(), 39u);
}

TEST_F(SqlDBHelperTest, DropTableTakesOnlyTheAppsTables) {
    const auto database = SqlDBHelper::setUp();
    // A doubled quote inside a quoted name stands for one quote, so the table is really called
    // other"; x.
    ASSERT_TRUE(database->executeUpdate("CREATE TABLE \"other\"\"; x\"(a)"));
    // The name is exact and the table exists, yet it stays, because it is not one of the app's.
    // The next call shows that a second statement hidden in the name is not run either.
    SqlDBHelper::dropTable("other\"; x");
    SqlDBHelper::dropTable("history; DROP TABLE bootimage");
    EXPECT_TRUE(SqlDBHelper::isTableExist("other\"; x"));
    EXPECT_TRUE(SqlDBHelper::isTableExist("bootimage"));

    SqlDBHelper::dropTable("downloadhistory"); // names compare as SQLite compares them
    EXPECT_FALSE(SqlDBHelper::isTableExist("downloadHistory"));
    SqlDBHelper::dropTable("downloadHistory"); // missing: nothing
    EXPECT_TRUE(SqlDBHelper::isTableExist("history"));

    // After close the next use opens the same file again.
    SqlDBHelper::close();
    // The drop was written to the file, and opening an existing database does not bring the table
    // back.
    EXPECT_FALSE(SqlDBHelper::isTableExist("downloadHistory"));
    EXPECT_TRUE(SqlDBHelper::isTableExist("other\"; x"));
    EXPECT_EQ(SqlDBHelper::setUp()->path(), protectedFile());
}

TEST_F(SqlDBHelperTest, DropDatabaseRemovesOnlyTheOldLocation) {
    // Made before any setUp, which would move the file out of Documents and leave nothing there to
    // drop.
    makeEmptyDatabase(documentsFile());
    std::ofstream(documentsFile() + "-journal") << "stale";
    SqlDBHelper::dropDatabase();
    EXPECT_FALSE(fs::exists(documentsFile()));
    EXPECT_FALSE(fs::exists(documentsFile() + "-journal"));
    EXPECT_TRUE(SqlDBHelper::setUp()->isOpen());
    // Called this time with the protected database open, which must survive.
    SqlDBHelper::dropDatabase();
    EXPECT_TRUE(fs::exists(protectedFile()));
}

} // namespace
