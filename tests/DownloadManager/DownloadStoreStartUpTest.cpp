/*
 * Checks how the download store left by an older installation is brought to the current shape at
 * start-up, and that an upgrade which was blocked or killed is completed by a later start. A test
 * opens a temporary sandbox, lays down rows, files, a version file and settings as an earlier run
 * would have left them, runs one start-up step or the whole start-up, and reads the database and
 * the folders back. The path helpers and the shared database connection belong to the sandbox in
 * force, so the sandbox has to exist before a helper is called, and the connection is closed
 * before another sandbox takes over. The fixture pins the app version, against which the stored
 * version is judged.
 */
#include "DownloadManager/DownloadHistoryCommand.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQDownloadDatabaseManager.h"
#include "DownloadManager/NQDownloadProcess.h"
#include "Utility/ExtensionNSString/Version.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sqlite/Database.h"
#include "service/VideoModel.h"
#include "tests/Utility/OldDatabase.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <type_traits>

namespace {

namespace fs = std::filesystem;
using Cmd = NQDownloadCommand;
using Process = NQDownloadProcess;
// Made by ns::make alone (its didMake() starts the observers downloads need): no other spelling compiles.
static_assert(std::is_abstract_v<Process> && !std::is_default_constructible_v<Process>);

// The fixture gives this version to the bundle. A stored "6.0" therefore means the same version,
// and the older numbers used below, such as "5.1" or "5.2.2", mean an upgrade.
constexpr const char* kCurrentVersion = "6.0";

std::string supportFolder() {
    return FileManager::appMovieSupportPath();
}

std::string cacheFolder() {
    return FileManager::appMovieCachePath();
}

std::string documents() {
    return FileManager::appDocumentPath();
}

std::string versionFile() {
    return FileManager::appQiroProtectedPath() + "/version.info";
}

// Creates missing parent folders first, because an ofstream opens no file in a folder that does
// not exist. The content is a run of one letter: the tests tell files apart by name and size, so
// sizes are chosen to differ where it matters.
void writeFile(const std::string& path, std::size_t bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'm');
}

// A missing file and an unreadable one both give "(none)", which equals no version used here, so a
// comparison fails with a readable message instead of dereferencing an empty result.
std::string storedVersion() {
    const auto stored = ns::KeyedArchiver::unarchiveFile(versionFile(), ns::KeyedArchiver::Shape::Text);
    return stored ? stored->text() : "(none)";
}

// A download row as an old version wrote it (only the columns every shape has).
void addRow(const std::string& vid, const std::string& status, const std::string& done, const std::string& size,
            const std::string& file) {
    // The values are bound in the order of the column list, where file_size stands before
    // download_size, so `size` is passed ahead of `done`, the reverse of the parameters. The
    // assertion leaves this helper alone; the calling test goes on after a failure here.
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "INSERT INTO NQDownloadHistory (a_id, v_id, m_id, c_id, v_title, down_url, file_size, download_size, "
        "download_status, locale_file_path, add_time, finish_time) VALUES ('a', ?, 'm', '2', ?, 'http://f', ?, ?, "
        "?, ?, '2014-01-01 00:00:00', '2014-01-01 00:00:00')",
        vid, "片" + vid, size, done, status, file));
}

void addLegacyRow(const std::string& title, const std::string& status, const std::string& file) {
    ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
        "INSERT INTO downloadHistory (mmsid, title, download_status, locale_file_path) VALUES ('m', ?, ?, ?)", title,
        status, file));
}

// The data an app of `previous` left: its database (in Documents before 3.8) and version file, download rows with
// their files when the table existed then, a row the background transfer left, and legacy rows.
void makeStore(const std::string& previous) {
    // The rows are picked so that different start-up steps have work. "run" has 450 of 900 bytes
    // and a file of that size, "wait" has neither bytes nor file, "old" still has its file in
    // Documents, and "bg" has resume data beside its movie. The legacy rows cover a finished file,
    // an unfinished one and a finished row whose file is absent.
    testsupport::makeOldDatabase(previous);
    const bool downloadTable = SqlDBHelper::isTableExist(Cmd::kTableName);
    if (downloadTable) {
        addRow("fin", "4", "12", "12", "fin.mp4");
        writeFile(supportFolder() + "/fin.mp4", 12);
        addRow("run", "1", "450", "900", "run.mp4");
        writeFile(supportFolder() + "/run.mp4", 450);
        addRow("wait", "16", "0", "0", "wait.mp4");
        addRow("old", "2", "300", "900", "old.mp4");
        writeFile(documents() + "/old.mp4", 300);
        addRow("bg", "8", "200", "900", "bg.mp4");
        writeFile(supportFolder() + "/bg.mp4", 200);
        writeFile(supportFolder() + "/bg.mp4.resumeData", 10);
    }
    addLegacyRow("老片", "4", "l1.mp4");
    writeFile(cacheFolder() + "/l1.mp4", 6);
    addLegacyRow("半截", "2", "l2.mp4");
    writeFile(cacheFolder() + "/l2.mp4", 3);
    addLegacyRow("没文件", "4", "l3.mp4");
    // The connection must be closed before the rename below: an open one would go on using the
    // moved file instead of opening the database afresh at its path.
    SqlDBHelper::close();
    // The comparison is negative for "2.5" and "3.3", which puts the database and version file in
    // Documents; "3.8" compares equal and so already belongs to the protected folder.
    const bool oldPlace = versionCompareWith(previous, "3.8") < 0; // the database and version file's old place
    const std::string base = oldPlace ? documents() : FileManager::appQiroProtectedPath();
    if (oldPlace) {
        fs::rename(testsupport::protectedDatabase(), documents() + "/Qiro.sqlite");
    }
    ASSERT_TRUE(ns::KeyedArchiver::archiveToFile(ns::Value(previous), base + "/version.info"));
}

// Runs the whole start-up and waits for its legacy import; answers the user type.
int startUp() {
    // The import reports its end through the callback, so the promise holds the caller back until
    // the files and the legacy table have reached their final state. Without the wait, a test
    // could look at a half-imported store. The limit turns an import that does not report into a
    // failure instead of a hang.
    std::promise<void> imported;
    const auto process = ns::make<Process>();
    process->processDownloadData([&imported] { imported.set_value(); });
    EXPECT_EQ(imported.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return process->userType();
}

// What the store holds, without anything that names the sandbox: the tables, the download rows, the files and
// the background transfer's setting.
std::string dump() {
    // Two dumps are compared as plain text, so whatever has no fixed order is sorted: tables by
    // name, rows by ID, and files after collection, since directory iteration promises no order.
    // Column names are written beside the values, so a difference in the schema shows up as well.
    std::string out;
    const auto database = SqlDBHelper::setUp();
    db::ResultSet tables = database->executeQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (tables.next()) {
        out += "table " + tables.stringForColumnIndex(0) + "\n";
    }
    db::ResultSet rows = database->executeQuery("SELECT * FROM NQDownloadHistory ORDER BY ID");
    while (rows.next()) {
        for (int i = 0; i < rows.columnCount(); ++i) {
            out += rows.columnNameForIndex(i) + "=" + rows.stringForColumnIndex(i) + "|";
        }
        out += "\n";
    }
    // Paths are taken relative to the root because sandboxes have different roots, and the dump of
    // one is compared with that of another.
    const fs::path root = ns::Sandbox::shared()->root();
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // The database and preference files are left out because their sizes can differ while they
        // hold the same data; their content enters the dump through the queries and the
        // identifiers line. The substring match also drops SQLite's side files, whose names begin
        // with the database's name.
        if (entry.is_regular_file() && relative.find("Qiro.sqlite") == std::string::npos &&
            relative.find("Preferences") == std::string::npos) {
            files.push_back(relative + " " + std::to_string(entry.file_size()));
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        out += file + "\n";
    }
    out += "version " + storedVersion() + "\n";
    out += "identifiers " + SettingManager::vIDsWithBackgroundIdentifiers().description() + "\n";
    return out;
}

class DownloadStoreStartUpTest : public ::testing::Test {
protected:
    DownloadStoreStartUpTest() { bundle_->setVersion(kCurrentVersion); }
    // The step observer is static and the tests' observers capture local variables by reference.
    // Clearing it here also covers a test that an assertion ended early, so that no later start-up
    // calls into variables that are gone.
    void TearDown() override {
        Process::setStepObserver({});
        SqlDBHelper::close();
    }

    ns::ScopedOverride<ns::Bundle> bundle_{std::make_shared<ns::Bundle>()};
};

// In the table nullptr means no file, an empty string means a file that is not an archive, and
// other text is archived as the version. An unreadable file is expected to count as a first
// install, not as an upgrade, and to be replaced by the current version.
TEST_F(DownloadStoreStartUpTest, VersionFileDecidesTheUserTypeAndIsWrittenOnce) {
    struct Case {
        const char* what;
        const char* inProtected; // nullptr: no file there
        const char* inDocuments;
        int userType;
        const char* stored;
    } cases[] = {
        {"first install", nullptr, nullptr, Process::kUserTypeFirstRun, kCurrentVersion},
        {"same version", "6.0", nullptr, Process::kUserTypeSameVersion, "6.0"},
        {"left in Documents", nullptr, "6.0", Process::kUserTypeSameVersion, "6.0"},
        {"upgrade", "5.2.2", nullptr, Process::kUserTypeUpgraded, kCurrentVersion},
        {"unreadable", "", nullptr, Process::kUserTypeFirstRun, kCurrentVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ns::testing::TempSandbox sandbox;
        if (c.inProtected && *c.inProtected) {
            ASSERT_TRUE(ns::KeyedArchiver::archiveToFile(ns::Value(c.inProtected), versionFile()));
        } else if (c.inProtected) {
            std::ofstream(versionFile()) << "not an archive";
        }
        if (c.inDocuments) {
            ASSERT_TRUE(ns::KeyedArchiver::archiveToFile(ns::Value(c.inDocuments), documents() + "/version.info"));
        }
        // The file's time is set back a day so that a rewrite would show. In the "left in
        // Documents" case the old copy gets the stamp, and the protected file must carry the same
        // time afterwards: the file has to be moved, because writing a new one would give it the
        // present time.
        const fs::path written = fs::exists(versionFile()) ? versionFile() : documents() + "/version.info";
        const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
        if (fs::exists(written)) {
            fs::last_write_time(written, stamp);
        }
        EXPECT_EQ(Process::processDataBaseVersion(), c.userType);
        EXPECT_EQ(storedVersion(), c.stored);
        if (c.userType == Process::kUserTypeSameVersion) {
            EXPECT_EQ(fs::last_write_time(versionFile()), stamp); // not written again
        }
        EXPECT_FALSE(fs::exists(documents() + "/version.info"));
        SqlDBHelper::close();
    }
}

// From each older shape of the store to today's: the schema of a new installation, every download row kept,
// finished legacy files kept as imported files; a second start changes nothing.
TEST_F(DownloadStoreStartUpTest, EveryOlderStoreEndsInTodaysShape) {
    // The columns of a newly created store serve as the yardstick for the upgraded ones. They are
    // first compared with Cmd::columns(), names and order alike, so a mismatch between the new
    // table and the command's own list stops the test before any upgrade is judged. The inner
    // scope ends this sandbox before the older stores are built.
    std::vector<std::string> currentColumns;
    {
        ns::testing::TempSandbox fresh;
        db::ResultSet columns =
            SqlDBHelper::setUp()->executeQuery("SELECT name FROM pragma_table_info(?)", Cmd::kTableName);
        while (columns.next()) {
            currentColumns.push_back(columns.stringForColumnIndex(0));
        }
        SqlDBHelper::close();
    }
    ASSERT_EQ(currentColumns, Cmd::columns());

    for (const char* previous : {"2.5", "3.3", "3.8", "5.0", "5.1", "5.2.1"}) {
        SCOPED_TRACE(previous);
        ns::testing::TempSandbox sandbox;
        makeStore(previous);
        // Stores older than 3.8 had no download table, so after the upgrade theirs must exist and
        // be empty, while later ones must still hold their five rows.
        const bool hadDownloads = versionCompareWith(previous, "3.8") >= 0;

        EXPECT_EQ(startUp(), Process::kUserTypeUpgraded);
        std::vector<std::string> columns;
        db::ResultSet info =
            SqlDBHelper::setUp()->executeQuery("SELECT name FROM pragma_table_info(?)", Cmd::kTableName);
        while (info.next()) {
            columns.push_back(info.stringForColumnIndex(0));
        }
        EXPECT_EQ(columns, currentColumns);
        EXPECT_FALSE(SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName));
        EXPECT_EQ(storedVersion(), kCurrentVersion);
        EXPECT_EQ(SqlDBHelper::setUp()->path(), testsupport::protectedDatabase());

        // The legacy rows: the finished file kept under its title, the unfinished one's file gone.
        EXPECT_EQ(fs::file_size(documents() + "/老片.mp4"), 6u);
        EXPECT_FALSE(fs::exists(cacheFolder() + "/l1.mp4"));
        EXPECT_FALSE(fs::exists(cacheFolder() + "/l2.mp4"));

        if (hadDownloads) {
            // Keyed by video so that the checks do not depend on the order of searchAll(). Two
            // rows with the same video would collapse into one entry and fail the count of five.
            std::map<std::string, std::shared_ptr<Cmd>> rows;
            for (const auto& row : Cmd::searchAll()) {
                rows[row->videoModel->id().value_or("")] = row;
            }
            ASSERT_EQ(rows.size(), 5u);
            EXPECT_EQ(rows["fin"]->download_status, "4");
            // These rows began with statuses 1, 16, 2 and 8. After a start no transfer is running,
            // so all four are expected as paused, "2".
            for (const char* vid : {"run", "wait", "old", "bg"}) {
                EXPECT_EQ(rows[vid]->download_status, "2") << vid;
            }
            const auto ranges = [](const Cmd& r) {
                return r.download_size0 + "," + r.download_size1 + "," + r.download_size2;
            };
            // A third of 900 is 300, so 450 bytes fill the first range and leave 150 for the
            // second and 0 for the third. The 300 bytes of "old" fill the first range exactly.
            EXPECT_EQ(ranges(*rows["run"]), "300,150,0");
            EXPECT_EQ(ranges(*rows["old"]), "300,0,0");
            EXPECT_EQ(rows["bg"]->download_size, "0"); // left by the background transfer: reset
            EXPECT_EQ(rows["bg"]->file_size, "0");
            EXPECT_EQ(rows["bg"]->download_url, "");
            // Two commas with nothing around them mean that all three range counts are empty
            // strings, not "0". The URL kept by "run" just below shows that the reset did not
            // reach a row without background leftovers.
            EXPECT_EQ(ranges(*rows["bg"]), ",,");
            EXPECT_EQ(rows["run"]->download_url, "http://f");
            EXPECT_FALSE(fs::exists(supportFolder() + "/bg.mp4"));
            EXPECT_FALSE(fs::exists(supportFolder() + "/bg.mp4.resumeData"));
            EXPECT_EQ(fs::file_size(supportFolder() + "/old.mp4"), 300u); // moved out of Documents
            EXPECT_FALSE(fs::exists(documents() + "/old.mp4"));
            EXPECT_EQ(fs::file_size(supportFolder() + "/fin.mp4"), 12u);
        } else {
            EXPECT_TRUE(Cmd::searchAll().empty());
        }

        // A repeated start now finds the current version stored. Comparing complete dumps catches
        // a step that would run twice, for example one that moves a file again or spreads the
        // counts anew.
        const std::string once = dump();
        EXPECT_EQ(startUp(), Process::kUserTypeSameVersion);
        EXPECT_EQ(dump(), once);
        SqlDBHelper::close();
    }
}

// The single count fills the ranges from the front, each up to a third of the size, and the last
// range takes the remainder. For 700 of 901 the third is 300, which gives 300, 300 and 100. A
// count of 0, a count above the size and an empty size leave the columns as they were. The case of
// 4000000000 of 6000000000 needs arithmetic wider than 32 bits.
TEST_F(DownloadStoreStartUpTest, SingleCountsSpreadOverTheThreeRanges) {
    ns::testing::TempSandbox sandbox;
    struct Case {
        const char* done;
        const char* size;
        const char* ranges;
    } cases[] = {
        {"450", "900", "300,150,0"}, {"900", "900", "300,300,300"},
        {"1000", "900", "a,b,c"},    {"0", "900", "a,b,c"},
        {"200", "900", "200,0,0"},   {"700", "901", "300,300,100"},
        {"5", "", "a,b,c"},          {"4000000000", "6000000000", "2000000000,2000000000,0"},
    };
    for (const auto& c : cases) {
        const std::string vid = std::string(c.done) + "/" + c.size;
        addRow(vid, "2", c.done, c.size, "f.mp4");
        // The letters are markers no calculation would produce. They separate a row that was left
        // alone from one that was written with "0" or an empty string.
        ASSERT_TRUE(SqlDBHelper::setUp()->executeUpdate(
            "UPDATE NQDownloadHistory SET download_size0 = 'a', download_size1 = 'b', download_size2 = 'c' WHERE "
            "v_id = ?",
            vid));
    }
    // With 450 of 900 this row would become 300,150,0 if it were processed. Its first range count
    // staying empty proves that finished rows are passed over.
    addRow("finished", "4", "450", "900", "g.mp4");
    Process::updateDownloadDataV522new();
    for (const auto& c : cases) {
        const auto row = Cmd::searchByVID(std::string(c.done) + "/" + c.size);
        EXPECT_EQ(row->download_size0 + "," + row->download_size1 + "," + row->download_size2, c.ranges)
            << c.done << " of " << c.size;
    }
    EXPECT_EQ(Cmd::searchByVID("finished")->download_size0, "");
}

// Each row stands for one situation. "resume" has resume data, "partial" has 100 bytes on disk
// against a stored count of 0, and "gone" counts 10 bytes but has no file; these three are reset.
// "whole" has a file matching its count and "fresh" has neither bytes nor file, so both keep their
// address, even though "whole" has a session identifier like "partial".
TEST_F(DownloadStoreStartUpTest, BackgroundTransferLeftoversAreReset) {
    ns::testing::TempSandbox sandbox;
    addRow("resume", "2", "0", "900", "resume.mp4");
    writeFile(supportFolder() + "/resume.mp4", 100);
    writeFile(supportFolder() + "/resume.mp4.resumeData", 5);
    addRow("partial", "1", "0", "900", "partial.mp4");
    writeFile(supportFolder() + "/partial.mp4", 100);
    addRow("whole", "16", "900", "900", "whole.mp4");
    writeFile(supportFolder() + "/whole.mp4", 900);
    addRow("gone", "8", "10", "900", "gone.mp4");
    addRow("fresh", "16", "0", "900", "fresh.mp4");
    addRow("done", "4", "900", "900", "done.mp4"); // finished rows are not looked at
    ns::Value identifiers;
    identifiers.set("partial", ns::Value("session-1"));
    identifiers.set("whole", ns::Value("session-2"));
    SettingManager::setVIDsWithBackgroundIdentifiers(identifiers);
    const std::string handedOver = sandbox.path("tmp/handed-over");
    writeFile(handedOver + "/a.tmp", 3);
    fs::create_directories(handedOver + "/inner");
    SettingManager::setBackgroundDownloadFileDirectory(handedOver);

    Process::updateBackgroundTransferData();
    for (const char* vid : {"resume", "partial", "gone"}) {
        const auto row = Cmd::searchByVID(vid);
        // The fields are joined to check them in one go: size "0", file size "0", empty URL, empty
        // store path and status "2" read as "002".
        EXPECT_EQ(row->download_size + row->file_size + row->download_url + row->storepath + row->download_status,
                  "002")
            << vid;
    }
    EXPECT_FALSE(fs::exists(supportFolder() + "/resume.mp4"));
    EXPECT_FALSE(fs::exists(supportFolder() + "/resume.mp4.resumeData"));
    EXPECT_FALSE(fs::exists(supportFolder() + "/partial.mp4"));
    EXPECT_TRUE(fs::exists(supportFolder() + "/whole.mp4"));
    for (const char* vid : {"whole", "fresh", "done"}) {
        EXPECT_EQ(Cmd::searchByVID(vid)->download_url, "http://f") << vid;
    }
    // The identifier of "whole" goes as well, although its row is kept: the table is cleared as a
    // whole, not row by row. The handed-over folder loses its file and its inner folder but
    // remains itself.
    EXPECT_TRUE(SettingManager::vIDsWithBackgroundIdentifiers().empty());
    EXPECT_TRUE(fs::is_directory(handedOver));
    EXPECT_TRUE(fs::is_empty(handedOver));

    // A stored folder that is not one of the app's own is never emptied; the setting is cleared.
    ns::testing::TempFolder elsewhere;
    writeFile(elsewhere.file("keep.txt"), 1);
    fs::create_directories(sandbox.path("tmp"));
    fs::create_symlink(elsewhere.path(), sandbox.path("tmp/link"));
    writeFile(documents() + "/imported.mp4", 1);
    // The list covers a folder outside the sandbox, a link inside tmp that leads outside, a path
    // that climbs out with "..", a relative path, and folders of the app that hold more than
    // transfer leftovers, once with a trailing slash. The files checked after the loop are the
    // witnesses: keep.txt for the outside folder and the link, imported.mp4 for Documents, and
    // whole.mp4 for the movie folder and Library above it.
    for (const std::string& folder :
         {elsewhere.path(), sandbox.path("tmp/link"), sandbox.path("tmp/../../x"), documents(), sandbox.root(),
          sandbox.path("Library"), std::string("relative/folder"), supportFolder(), sandbox.path("Library/")}) {
        SettingManager::setBackgroundDownloadFileDirectory(folder);
        Process::removeBackgroundDownloadFile();
        EXPECT_EQ(SettingManager::backgroundDownloadFileDirectory(), "") << folder;
    }
    EXPECT_TRUE(fs::exists(elsewhere.file("keep.txt")));
    EXPECT_TRUE(fs::exists(documents() + "/imported.mp4"));
    EXPECT_TRUE(fs::exists(supportFolder() + "/whole.mp4"));
}

// The unconditional form resets every unfinished row, finished ones stay.
TEST_F(DownloadStoreStartUpTest, EveryUnfinishedRowIsResetByTheUnconditionalForm) {
    ns::testing::TempSandbox sandbox;
    addRow("whole", "16", "900", "900", "whole.mp4");
    writeFile(supportFolder() + "/whole.mp4", 900);
    addRow("done", "4", "900", "900", "done.mp4");
    writeFile(supportFolder() + "/done.mp4", 900);
    // The "whole" row has the same counts and the same complete file as the one the previous test
    // sees kept. Here it is reset and its file deleted, because this form does not look at the
    // state of the transfer.
    Process::updateDownloadDataV522();
    const auto row = Cmd::searchByVID("whole");
    EXPECT_EQ(row->download_size + row->file_size + row->download_url + row->storepath + row->download_status, "002");
    EXPECT_FALSE(fs::exists(supportFolder() + "/whole.mp4"));
    EXPECT_TRUE(fs::exists(supportFolder() + "/done.mp4"));
    EXPECT_EQ(Cmd::searchByVID("done")->download_status, "4");
}

// Resume data that no paused row owns goes; the handed-over folder is emptied only once none is left and
// nothing is paused.
TEST_F(DownloadStoreStartUpTest, StrayResumeDataGoesAndThenTheHandedOverFolder) {
    ns::testing::TempSandbox sandbox;
    // Only "kept" is paused, so its resume data has an owner. The finished row does not count as
    // an owner of its resume data, and "stray" has no row at all. The folder whose name ends in
    // .resumeData checks that the name alone is not enough for removal.
    addRow("kept", "2", "10", "900", "kept.mp4");
    addRow("done", "4", "900", "900", "done.mp4");
    writeFile(supportFolder() + "/kept.mp4.resumeData", 5);
    writeFile(supportFolder() + "/done.mp4.resumeData", 5);
    writeFile(supportFolder() + "/stray.mp4.resumeData", 5);
    writeFile(supportFolder() + "/done.mp4", 900);
    fs::create_directories(supportFolder() + "/folder.resumeData");
    const std::string handedOver = sandbox.path("tmp/handed-over");
    writeFile(handedOver + "/a.tmp", 3);
    SettingManager::setBackgroundDownloadFileDirectory(handedOver);

    Process::removeBackgroundDownloadErrorFile();
    EXPECT_TRUE(fs::exists(supportFolder() + "/kept.mp4.resumeData"));
    EXPECT_FALSE(fs::exists(supportFolder() + "/done.mp4.resumeData"));
    EXPECT_FALSE(fs::exists(supportFolder() + "/stray.mp4.resumeData"));
    EXPECT_TRUE(fs::exists(supportFolder() + "/done.mp4"));
    EXPECT_TRUE(fs::exists(supportFolder() + "/folder.resumeData")); // never a folder
    EXPECT_TRUE(fs::exists(handedOver + "/a.tmp"));

    // With the row gone, kept.mp4.resumeData has no owner. The one call below has to delete it
    // first and then find that nothing remains, so that the handed-over folder is emptied in the
    // same pass.
    ASSERT_TRUE(Cmd::deleteByVID("kept"));
    fs::remove(supportFolder() + "/folder.resumeData");
    Process::removeBackgroundDownloadErrorFile();
    EXPECT_FALSE(fs::exists(supportFolder() + "/kept.mp4.resumeData"));
    EXPECT_FALSE(fs::exists(handedOver + "/a.tmp"));
}

// "orphan" counts bytes but has no file anywhere, so its row goes, while "empty" has counted
// nothing and may lack a file. "segments" has just the range files seg.mp40, seg.mp41 and
// seg.mp42, which count as present in this step. "odd" names a path that climbs out of the folder;
// its row is kept although no such file exists.
TEST_F(DownloadStoreStartUpTest, FilesMoveAndOrphanRowsGo) {
    ns::testing::TempSandbox sandbox;
    addRow("orphan", "2", "500000", "900000", "orphan.mp4");
    addRow("empty", "16", "0", "0", "empty.mp4");
    addRow("segments", "2", "30", "90", "seg.mp4");
    for (int i = 0; i < 3; ++i) {
        writeFile(supportFolder() + "/seg.mp4" + std::to_string(i), 10);
    }
    addRow("cached", "4", "5", "5", "cached.mp4");
    writeFile(cacheFolder() + "/cached.mp4", 5);
    addRow("documents", "4", "5", "5", "doc.mp4");
    writeFile(documents() + "/doc.mp4", 5);
    addRow("odd", "2", "5", "5", "../odd.mp4");
    addRow("link", "2", "5", "5", "link.mp4");
    fs::create_symlink(sandbox.path("nowhere"), documents() + "/link.mp4");

    Process::updateDb();
    EXPECT_FALSE(Cmd::searchByVID("orphan"));
    EXPECT_FALSE(Cmd::searchByVID("link")); // a link in Documents is no movie file
    for (const char* kept : {"empty", "segments", "cached", "documents", "odd"}) {
        EXPECT_TRUE(Cmd::searchByVID(kept)) << kept;
    }
    EXPECT_TRUE(fs::exists(supportFolder() + "/doc.mp4"));
    EXPECT_FALSE(fs::exists(documents() + "/doc.mp4"));

    // Before system 5.0.1 the movie folder was the cache.
    addRow("older", "4", "5", "5", "older.mp4");
    writeFile(documents() + "/older.mp4", 5);
    // The system version is lowered for one call, so that the file in Documents is moved to the
    // cache folder instead of the support folder, and raised again before the results are read.
    ns::DeviceFacts::shared()->setSystemVersion("5.0");
    Process::updateDb();
    ns::DeviceFacts::shared()->setSystemVersion("7.0");
    EXPECT_TRUE(fs::exists(cacheFolder() + "/older.mp4"));
    EXPECT_TRUE(Cmd::searchByVID("older"));
}

// The second store's start-up: a first install runs the 5.1 and 5.2.2 steps, an upgrade leaves the range counts
// and background leftovers alone, the same version runs nothing, and a movie present only as range files does not
// count as present.
TEST_F(DownloadStoreStartUpTest, TheSecondStoreStartsUpItsOwnWay) {
    // The user type is returned directly, but the legacy import reports through the callback, so
    // the lambda returns once both are done.
    const auto initialize = [] {
        std::promise<void> imported;
        const int type = NQDownloadDatabaseManager::downloadDatabaseInitialize([&imported] { imported.set_value(); });
        EXPECT_EQ(imported.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return type;
    };
    {
        ns::testing::TempSandbox sandbox;
        std::vector<std::string> steps;
        // Each step name is copied into a string because a string_view does not own its text. The
        // list is emptied between the two starts so that the second is judged by its own steps,
        // and the observer is removed before the list goes out of scope.
        Process::setStepObserver([&steps](std::string_view step) { steps.emplace_back(step); });
        EXPECT_EQ(initialize(), Process::kUserTypeFirstRun);
        EXPECT_NE(std::find(steps.begin(), steps.end(), "updateFor512"), steps.end());
        EXPECT_NE(std::find(steps.begin(), steps.end(), "updateFor522"), steps.end());
        EXPECT_EQ(storedVersion(), kCurrentVersion);
        steps.clear();
        EXPECT_EQ(initialize(), Process::kUserTypeSameVersion);
        EXPECT_TRUE(std::find(steps.begin(), steps.end(), "updateFor522") == steps.end());
        Process::setStepObserver({});

        addRow("segments", "1", "30", "90", "seg.mp4");
        for (int i = 0; i < 3; ++i) {
            writeFile(supportFolder() + "/seg.mp4" + std::to_string(i), 10);
        }
        addRow("whole", "16", "5", "9", "whole.mp4");
        writeFile(supportFolder() + "/whole.mp4", 5);
        // The version is unchanged by now, yet this start still tidies the rows: the one without a
        // movie file is deleted, and the waiting "whole" becomes paused. The three range files
        // that keep a row alive in updateDb() do not help here.
        initialize();
        EXPECT_FALSE(Cmd::searchByVID("segments")) << "range files are no movie file to the second store";
        ASSERT_TRUE(Cmd::searchByVID("whole"));
        EXPECT_EQ(Cmd::searchByVID("whole")->download_status, Cmd::kStatusPaused);
        SqlDBHelper::close();
    }
    {
        ns::testing::TempSandbox sandbox;
        makeStore("5.1");
        EXPECT_EQ(initialize(), Process::kUserTypeUpgraded);
        EXPECT_EQ(storedVersion(), kCurrentVersion);
        const auto background = Cmd::searchByVID("bg");
        ASSERT_TRUE(background);
        // The row counts 200 of 900 bytes, so spreading would have put "200" into the first range.
        EXPECT_TRUE(background->download_size0.empty() || background->download_size0 == "0")
            << "the single count is not spread over the ranges: " << background->download_size0;
        EXPECT_TRUE(fs::exists(supportFolder() + "/bg.mp4.resumeData")) << "the background leftovers stay";
    }
}

// Titles become file names. In "../../evil" the slashes turn into underscores and the leading dots
// go, giving "_.._evil.mp4". A title of dots alone leaves nothing, so the stored file name is
// used; that case has index 3, hence legacy3.mp4. The title with a NUL is built with its length,
// since a plain literal would end at the NUL. A name already in use gets " (2)", whether the file
// was there before or came from this import.
TEST_F(DownloadStoreStartUpTest, LegacyFinishedFilesBecomeImportedFilesUnderASafeName) {
    ns::testing::TempSandbox sandbox;
    ASSERT_TRUE(SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName));
    writeFile(documents() + "/taken.mp4", 1);
    struct Case {
        std::string title;
        std::string expected; // in Documents
    } cases[] = {
        {"ABC", "ABC.mp4"},
        {"../../evil", "_.._evil.mp4"},
        {"a/b\\c", "a_b_c.mp4"},
        {"...", "legacy3.mp4"},
        {std::string("x\0y\ny", 5), "x_y_y.mp4"},
        {"taken", "taken (2).mp4"},
        {"ABC", "ABC (2).mp4"},
        {std::string(300, 'z'), std::string(243, 'z') + ".mp4"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = "legacy" + std::to_string(n++) + ".mp4";
        addLegacyRow(c.title, "4", file);
        // `n` has already been incremented, so the first file goes to the cache folder, the second
        // to the support folder, and so on in turn. The import has to find files in both.
        writeFile((n % 2 ? cacheFolder() : supportFolder()) + "/" + file, 4);
    }
    addLegacyRow("unfinished", "16", "u.mp4");
    writeFile(supportFolder() + "/u.mp4", 4);
    // This finished row names a path outside the movie folders. The file must stay where it is,
    // and the row must not keep the legacy table alive, which is checked to be gone afterwards.
    addLegacyRow("outside", "4", "../../../victim.mp4");
    writeFile(sandbox.path("Library/victim.mp4"), 4);

    Process::updateDbV38();
    for (const auto& c : cases) {
        EXPECT_EQ(fs::file_size(documents() + "/" + c.expected), 4u) << c.expected;
    }
    // The file that was there first has 1 byte and imported ones have 4, so the size proves that
    // it was not overwritten.
    EXPECT_EQ(fs::file_size(documents() + "/taken.mp4"), 1u);
    EXPECT_FALSE(fs::exists(supportFolder() + "/u.mp4"));
    EXPECT_TRUE(fs::exists(sandbox.path("Library/victim.mp4")));
    EXPECT_FALSE(SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName));
    Process::updateDbV38(); // nothing left to do

    // A finished file that cannot be kept now keeps its row, and the table, for the next start.
    SqlDBHelper::initFor21();
    addLegacyRow("later", "4", "later.mp4");
    writeFile(cacheFolder() + "/later.mp4", 4);
    const std::string folder = documents();
    // With a plain file in the place of Documents, nothing can be moved into it. The import must
    // then leave the source file, its row and the table alone, and the same call succeeds once the
    // folder is back.
    fs::rename(folder, sandbox.path("Documents.away"));
    std::ofstream(folder) << "a file where the folder was";
    Process::updateDbV38();
    EXPECT_EQ(DownloadHistoryCommand::searchAll().size(), 1u);
    EXPECT_TRUE(fs::exists(cacheFolder() + "/later.mp4"));
    fs::remove(folder);
    fs::rename(sandbox.path("Documents.away"), folder);
    Process::updateDbV38();
    EXPECT_EQ(fs::file_size(documents() + "/later.mp4"), 4u);
    EXPECT_FALSE(SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName));
}

// A start-up killed at any of its steps - inside the upgrade's transaction, between its file moves, in the legacy
// import - is finished by the next start, which ends exactly where an undisturbed start-up ends.
TEST_F(DownloadStoreStartUpTest, StartUpKilledAtAnyStepIsFinishedByTheNextStart) {
    const auto prepare = [] {
        makeStore("5.1");
        ns::Value identifiers;
        identifiers.set("run", ns::Value("session"));
        SettingManager::setVIDsWithBackgroundIdentifiers(identifiers);
    };
    std::string expected;
    int steps = 0;
    {
        ns::testing::TempSandbox sandbox;
        prepare();
        // The undisturbed run supplies both the number of steps to kill at and the dump each
        // interrupted run must end with. The lower bound on the count keeps the loop below from
        // passing with hardly any kills.
        Process::setStepObserver([&steps](std::string_view) { ++steps; });
        startUp();
        Process::setStepObserver({});
        expected = dump();
        SqlDBHelper::close();
    }
    ASSERT_GT(steps, 10);
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE("killed at step " + std::to_string(stop));
        ns::testing::TempSandbox sandbox;
        prepare();
        // The settings have to be on disk before the fork: a child killed early may not write
        // them, and the parent later reads them from the file instead of its own memory. The
        // database was closed by makeStore(), which matters because an SQLite connection must not
        // be carried across a fork.
        ASSERT_TRUE(sandbox.defaults()->synchronize());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child runs the start-up's steps in order on its own thread (the parent's thread pool does not
            // exist here) and is killed at step `stop`.
            std::atomic<int> passed{0};
            // SIGKILL cannot be caught, so no destructor, rollback or flush runs, as when the
            // system ends the process. The count runs across both calls below, and together they
            // must pass as many steps as startUp() did; otherwise the child exits with 3 and the
            // parent's signal check fails.
            Process::setStepObserver([&passed, stop](std::string_view) {
                if (++passed == stop) {
                    raise(SIGKILL);
                }
            });
            Process::prepareStore();
            Process::updateDbV38();
            _exit(3); // never reached the step
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // What the child stored, read again as the next start would.
        ns::ScopedOverride<ns::UserDefaults> defaults(
            std::make_shared<ns::UserDefaults>(sandbox.sandbox().preferences() + "/" QIRO_BUNDLE_ID ".json"));
        // The user type is not compared here: it depends on whether the kill came before or after
        // the new version was stored. What counts is that the final dump is the same for each
        // stopping point.
        startUp();
        EXPECT_EQ(dump(), expected);
        SqlDBHelper::close();
    }
}

// A database that cannot be written now (held by another connection, or read only) or is no database at all:
// nothing is lost, and an upgrade that could not run runs at the next start.
TEST_F(DownloadStoreStartUpTest, StoreThatCannotBeWrittenNowIsUpgradedLater) {
    // Each entry sets up its obstacle when called and returns the function that removes it, so the
    // loop can run the same checks for both.
    const std::vector<std::pair<const char*, std::function<std::function<void()>()>>> obstacles = {
        {"locked",
         [] {
             auto other = std::make_shared<db::Database>();
             EXPECT_TRUE(other->open(testsupport::protectedDatabase()));
             // A deferred transaction takes no write lock until its first write, so the update
             // that changes nothing is what locks the database. The returned function holds the
             // connection, and with it the lock, until it rolls back.
             EXPECT_TRUE(other->beginDeferredTransaction());
             EXPECT_TRUE(other->executeUpdate("UPDATE history SET title = title"));
             return std::function<void()>([other] { other->rollback(); });
         }},
        {"read only",
         [] {
             EXPECT_TRUE(SqlDBHelper::setUp()->executeUpdate("PRAGMA query_only = 1"));
             return std::function<void()>([] { SqlDBHelper::close(); });
         }},
    };
    for (const auto& [name, obstruct] : obstacles) {
        SCOPED_TRACE(name);
        ns::testing::TempSandbox sandbox;
        makeStore("5.1");
        const auto release = obstruct();
        // The start still reports an upgrade, but the version file must stay at "5.1". Had the new
        // version been stored, the next start would take the store for current and skip the steps
        // that could not run.
        EXPECT_EQ(Process::processDataBaseVersion(), Process::kUserTypeUpgraded);
        EXPECT_EQ(storedVersion(), "5.1");
        release();
        EXPECT_EQ(Cmd::searchAll().size(), 5u);
        EXPECT_EQ(Cmd::searchByVID("run")->download_size, "450");

        EXPECT_EQ(Process::prepareStore(), Process::kUserTypeUpgraded);
        EXPECT_EQ(storedVersion(), kCurrentVersion);
        // The 450 bytes were spread as 300, 150 and 0, which shows that the upgrade's data steps
        // ran this time and not just the version write.
        EXPECT_EQ(Cmd::searchByVID("run")->download_size1, "150");
        EXPECT_EQ(Cmd::searchAll().size(), 5u);
        SqlDBHelper::close();
    }

    // No database at all: it is kept aside and the start-up goes on with a new one.
    ns::testing::TempSandbox sandbox;
    makeStore("5.1");
    // Truncating replaces the database with seven bytes that are no SQLite header. The version
    // file is untouched, so the start still counts as an upgrade although the new database has no
    // rows to convert.
    std::ofstream(testsupport::protectedDatabase(), std::ios::trunc) << "garbage";
    EXPECT_EQ(startUp(), Process::kUserTypeUpgraded);
    EXPECT_EQ(storedVersion(), kCurrentVersion);
    EXPECT_TRUE(Cmd::searchAll().empty());
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(testsupport::protectedDatabase()).parent_path())) {
        // The comparison adds 1 for each matching name. Exactly one is expected, so the damaged
        // file is set aside once and not again when the connection is reopened.
        aside += entry.path().filename().string().find(".damaged-") != std::string::npos;
    }
    EXPECT_EQ(aside, 1u);
}

} // namespace
