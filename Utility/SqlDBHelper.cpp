/*
 * Opens the app's one shared SQLite database and moves its schema from version to version. The
 * first setUp finds the file, brings it out of Documents or builds it from the bundled script,
 * checks it, and replaces a protected file that turns out damaged; later calls return the same
 * open connection. The schema steps and table helpers reach the database through setUp, so they
 * need no separate opening call. upgradeFromVersion picks the steps newer than a given version and
 * runs them in order inside one transaction. The shared pointer and its open flag are guarded by
 * one non-recursive mutex, so code running inside setUp must work on the connection it is handed
 * and never call setUp again.
 */
#include "Utility/SqlDBHelper.h"

#include "Utility/Additions/StringAdditions.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/Version.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <mutex>

namespace {

// Held for the whole of setUp, including a first build or a move of the file, so threads that
// arrive meanwhile wait and then get the finished connection.
std::mutex sharedMutex;
std::shared_ptr<db::Database> sharedDatabase; // sharedMutex
bool sharedOpen = false;                      // sharedMutex; kept here so setUp never waits on a cursor's lock

void logProblem(const std::string& what) {
    ns::log::error("database: " + what);
}

// databasePath returns exactly this string when the Documents file is used, and setUp compares
// against it to decide whether the file may be replaced. Both sides must keep building the path
// here, or that comparison fails.
std::string documentsFile() {
    return FileManager::appDocumentPath() + "/" + SqlDBHelper::kDatabaseFileName;
}

// The journals go together with the main file because SQLite would otherwise try to apply a
// leftover "-journal" or "-wal" to a new database created under the same name.
void removeWithJournals(const ns::FileManager& files, const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (files.fileExists(path + suffix)) {
            files.removeItem(path + suffix);
        }
    }
}

// The statements of a script, split at semicolons outside quotes, with "--" comments dropped.
std::vector<std::string> splitStatements(std::string_view script) {
    // A single pass with one state, the open quote character. For "INSERT INTO t VALUES('a;b'); --
    // don't" the semicolon inside the quotes is kept, the one after the bracket ends the
    // statement, and the apostrophe in the comment opens no quote. Block comments and trigger
    // bodies are not recognised, so the script must not have semicolons in them.
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            current += c;
            if (c == quote) {
                quote = 0; // a doubled quote closes and reopens, which keeps its text intact
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            current += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            // Stops on the newline itself, which the loop's own increment then passes over. The
            // newline added afterwards keeps the words on either side of the comment apart.
            while (i < script.size() && script[i] != '\n') {
                ++i;
            }
            current += '\n';
        } else if (c == ';') {
            // Blank pieces, such as the text between two semicolons or after the last one, are not
            // statements and are dropped.
            if (!isWhitespaceAndNewlines(current)) {
                statements.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!isWhitespaceAndNewlines(current)) {
        statements.push_back(current);
    }
    return statements;
}

// Builds the starting database at `target` from the schema script: made whole in a temporary file first, then
// renamed into place.
bool buildStartingDatabase(const ns::FileManager& files, const std::string& target) {
    const std::string script = ns::Bundle::shared()->pathForResource("Qiro", "sql");
    const auto bytes = script.empty() ? std::nullopt : files.contentsAtPath(script);
    if (!bytes) {
        logProblem("the schema script Qiro.sql is missing");
        return false;
    }
    const std::string temporary = target + ".new";
    removeWithJournals(files, temporary); // left by a launch that was killed while building
    // Carries the outcome through every stage: opening, beginning, each statement, the commit and
    // the rename. Once it is false the later stages are skipped, and the temporary file is removed
    // at the end.
    bool built = false;
    {
        // The inner block ends the life of this connection before the file is renamed or removed
        // below.
        db::Database database;
        built = database.open(temporary) && database.beginTransaction();
        for (const std::string& statement :
             splitStatements(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
            if (!built) {
                break;
            }
            // Unlike the upgrade steps, a single failing statement here abandons the whole build,
            // so a partly made schema never reaches the target path.
            built = database.executeUpdate(statement);
        }
        built = built && database.commit();
        if (!built) {
            logProblem("cannot build the starting database: " + database.lastErrorMessage());
        }
    }
    std::string error;
    if (built && !files.moveItem(temporary, target, &error)) {
        logProblem("cannot put the starting database in place: " + error);
        built = false;
    }
    if (!built) {
        removeWithJournals(files, temporary);
    }
    return built;
}

// Whether `path` opens as a database; opening rolls back a transaction that a killed writer left in its journal,
// so the file can then be moved alone.
bool settle(const std::string& path) {
    // A connection of its own, not the shared one: it lives just for this check and is gone before
    // databasePath moves the file.
    db::Database database;
    const bool ok = database.open(path);
    if (!ok) {
        logProblem("the old database in Documents does not open: " + database.lastErrorMessage());
    }
    return ok;
}

// The file to open: see the header for the order of the places.
std::string databasePath() {
    const auto files = ns::FileManager::shared();
    const std::string folder = FileManager::appQiroProtectedPath();
    const std::string protectedFile = folder.empty() ? std::string() : folder + "/" + SqlDBHelper::kDatabaseFileName;
    const bool inProtected = !protectedFile.empty() && files->fileExists(protectedFile);
    const std::string oldFile = documentsFile();
    // Four outcomes follow. An old file that opens is moved to the protected folder, or used in
    // place if the move fails; if a protected file exists, that one wins. An old file that does
    // not open is used in place unless a protected one exists. With no old file, the protected one
    // is used, and built first if absent.
    if (files->fileExists(oldFile) && settle(oldFile)) {
        if (inProtected) {
            // Only an outside hand makes both; the protected one is current and the other stays untouched.
            logProblem("both Documents and the protected folder hold a database; the protected one is used");
            return protectedFile;
        }
        std::string error;
        if (!protectedFile.empty() && files->moveItem(oldFile, protectedFile, &error)) {
            return protectedFile;
        }
        logProblem("cannot move the database out of Documents (used there this time): " +
                   (protectedFile.empty() ? std::string("no protected folder") : error));
        return oldFile;
    }
    if (!inProtected && files->fileExists(oldFile)) {
        // There but not opening now (another process holds it): a new empty database beside it would bury the
        // user's data for good. It is tried where it is, and moved at a start when it opens.
        logProblem("the database in Documents is used where it is this time");
        return oldFile;
    }
    if (protectedFile.empty()) {
        logProblem("no protected folder for the database");
        return {};
    }
    // Reached without a protected file only when Documents holds none either, so the new database
    // cannot hide existing data. An empty result tells setUp that there is nothing to open.
    if (!inProtected && !buildStartingDatabase(*files, protectedFile)) {
        return {};
    }
    return protectedFile;
}

// A file in the protected folder that is no database (damaged, or a folder in its place) is moved aside with its
// journals, kept for inspection, so a new starting database can take its place. Answers whether it was moved.
bool setAsideDamaged(const std::string& path, const std::string& reason) {
    const auto files = ns::FileManager::shared();
    // Seconds since the epoch keep the names of successive damaged files apart. If two fall in the
    // same second, the second gets "-1" after the stamp, the next "-2", and so on up to "-999".
    const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 1; files->fileExists(aside) && n < 1000; ++n) {
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    std::string error;
    // The main file moves first: if that fails, the journals are still beside it, and the false
    // answer keeps the caller from building over it.
    if (!files->moveItem(path, aside, &error)) {
        logProblem("the damaged database " + path + " (" + reason + ") cannot be moved aside: " + error);
        return false;
    }
    // The suffix is added to the new name, giving "….damaged-N-wal" beside "….damaged-N", because
    // SQLite finds a journal by the name of its database.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (files->fileExists(path + suffix)) {
            files->moveItem(path + suffix, aside + suffix);
        }
    }
    files->removeItem(path + "-shm"); // only an index of the wal, rebuilt from it
    logProblem("the database " + path + " is damaged (" + reason + "); kept as " + aside + ", starting a new one");
    return true;
}

// Tells damage from passing trouble, such as a file locked by another process, which must not cost
// the user the database. The mask reduces an extended result code to its primary one:
// SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT. A folder in the file's place
// is asked for separately, since SQLite reports it as a file it cannot open.
bool isDamaged(const db::Database& database, const std::string& path) {
    const int code = database.lastErrorCode() & 0xff;
    std::error_code ec;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || std::filesystem::is_directory(path, ec);
}

// Why an opened protected file cannot serve as the app's database, or "" when it can: a file of a database with
// a damaged page, or of another program's schema (no history table, which every version of the app has made).
std::string unusableBecause(db::Database& database) {
    // The argument 1 stops the check at the first problem, so one row is enough to read: "ok" or a
    // description of the fault.
    db::ResultSet check = database.executeQuery("PRAGMA quick_check(1)");
    if (!check.next()) {
        return "the integrity check does not run: " + database.lastErrorMessage();
    }
    const std::string verdict = check.stringForColumnIndex(0);
    // Closed before the next query, and before the caller may close the connection and move the
    // file; the verdict has already been copied out.
    check.close();
    if (verdict != "ok") {
        return "integrity check: " + verdict;
    }
    return database.tableExists("history") ? std::string() : std::string("no history table");
}

// A missing path or a failed size query answers false, so the caller removes a file only when it
// is known to hold zero bytes.
bool isEmptyFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
}

// A step's statements in one transaction (unless an upgrade already holds one), so a killed step leaves the
// schema as it was and other threads never see half of it. A failing statement undoes only itself.
// A file of this version that predates the download table's newest column gets it here: the version steps run
// only for files of an older version.
void addMissingDownloadColumns(db::Database& database) {
    // Takes the connection as a parameter because setUp calls it with the mutex held; going
    // through runStatements would lock the mutex a second time. The count tells three states
    // apart: 0 means the table is absent or older, and is left to the version steps, 1 that one of
    // the two columns is there, 2 that nothing is missing.
    db::ResultSet columns = database.executeQuery("SELECT COUNT(*) FROM pragma_table_info('NQDownloadHistory') "
                                                  "WHERE name IN ('download_size2', 'validator')");
    if (columns.next() && columns.intForColumnIndex(0) == 1) {
        // The cursor is finished before the table it describes is altered.
        columns.close();
        database.executeUpdate("ALTER TABLE NQDownloadHistory ADD COLUMN validator varchar(255) default '';");
    }
}

void runStatements(std::initializer_list<const char*> statements) {
    const auto database = SqlDBHelper::setUp();
    // False in two cases: a transaction is already open, whose owner will commit, or none could be
    // begun, and then each statement takes effect by itself. Either way the commit below is
    // skipped.
    const bool own = !database->inTransaction() && database->beginTransaction();
    for (const char* statement : statements) {
        // The result is ignored on purpose, which makes a step repeatable: adding a column that
        // exists fails with an error, SQLite keeps the transaction open, and the next statement
        // still runs.
        database->executeUpdate(statement); // a table or column already there fails alone
    }
    if (own) {
        database->commit();
    }
}

} // namespace

// Never returns null. When no database could be opened, the result is a closed connection on which
// queries fail, and the next call tries again from the start with the same object, because
// sharedOpen stayed false.
std::shared_ptr<db::Database> SqlDBHelper::setUp() {
    std::lock_guard lock(sharedMutex);
    if (sharedDatabase && sharedOpen) {
        return sharedDatabase;
    }
    if (!sharedDatabase) {
        sharedDatabase = std::make_shared<db::Database>();
    }
    // Placed before databasePath, which already opens databases while settling or building one;
    // SQLite accepts a process-wide threading mode only before it is initialised.
    db::configureSerialized();
    const std::string path = databasePath();
    const auto files = ns::FileManager::shared();
    if (!path.empty() && path != documentsFile() && isEmptyFile(path)) {
        // Holds nothing: the starting database takes its place (SQLite would open it as a database without tables).
        ns::log::warning("database: " + path + " is an empty file; starting a new database");
        removeWithJournals(*files, path);
        buildStartingDatabase(*files, path);
    }
    sharedOpen = !path.empty() && sharedDatabase->open(path);
    // Opening alone proves little, as SQLite reads the file's content lazily; the check reads it.
    // A Documents file is left out of this, since it must never be set aside.
    if (sharedOpen && path != documentsFile()) {
        const std::string reason = unusableBecause(*sharedDatabase);
        if (!reason.empty()) {
            // The connection must let go of the file before it is renamed. The chain after it
            // stops at the first failure, so nothing is built unless the damaged file was moved
            // away, and the reopening uses the same object.
            sharedDatabase->close();
            sharedOpen =
                setAsideDamaged(path, reason) && buildStartingDatabase(*files, path) && sharedDatabase->open(path);
        }
    }
    // Only the protected file is replaced: the Documents one may just be held by an old version at this moment.
    if (!sharedOpen && !path.empty() && path != documentsFile() && isDamaged(*sharedDatabase, path) &&
        setAsideDamaged(path, sharedDatabase->lastErrorMessage()) && buildStartingDatabase(*files, path)) {
        sharedOpen = sharedDatabase->open(path);
    }
    if (!path.empty() && !sharedOpen) {
        logProblem("cannot open " + path + ": " + sharedDatabase->lastErrorMessage());
    }
    // Runs once per successful opening, before the connection is handed out, so callers find the
    // column in place.
    if (sharedOpen) {
        addMissingDownloadColumns(*sharedDatabase);
    }
    return sharedDatabase;
}

// The next setUp makes a new connection object. Code that still holds the old pointer keeps a
// valid object, but a closed one, so pointers should be fetched from setUp again and not kept
// across a close.
void SqlDBHelper::close() {
    std::shared_ptr<db::Database> database;
    {
        std::lock_guard lock(sharedMutex);
        database = std::move(sharedDatabase);
        sharedDatabase.reset();
        sharedOpen = false;
    }
    if (database) {
        database->close(); // outside the lock: it waits for other threads' cursors
    }
}

bool SqlDBHelper::isTableExist(const std::string& tableName) {
    return setUp()->tableExists(tableName);
}

// Also the list of tables that dropTable is willing to drop; a new table has to be added here
// before it can be dropped through it.
const std::vector<std::string>& SqlDBHelper::knownTables() {
    static const std::vector<std::string> tables = {"history",           "downloadHistory", "bootimage",
                                                    "searchHistory",     "itunesmovie",     "nqPlayHistory",
                                                    "NQDownloadHistory", "liveOrder"};
    return tables;
}

// Matches without regard to case, as SQLite does for table names, and puts the list's own spelling
// into the statement: "HISTORY" drops "history". The caller's text never becomes part of the SQL,
// and a name outside the list is ignored without an error.
void SqlDBHelper::dropTable(const std::string& tableName) {
    const std::string wanted = ns::lowercase(tableName);
    for (const std::string& known : knownTables()) {
        if (ns::lowercase(known) == wanted) {
            if (isTableExist(known)) {
                setUp()->executeUpdate("drop table " + db::quoteIdentifier(known) + ";");
            }
            return;
        }
    }
}

// Works on files, not through the shared connection, and reaches only the Documents place; a
// database in the protected folder stays.
void SqlDBHelper::dropDatabase() {
    removeWithJournals(*ns::FileManager::shared(), documentsFile());
}

// The base tables that later steps extend. Neither this nor updateFor23 is in the list of
// upgradeStepsFromVersion, so upgradeFromVersion does not run them. The varchar lengths here and
// below are not enforced by SQLite, which stores longer text whole.
void SqlDBHelper::initFor21() {
    runStatements(
        {"CREATE TABLE history(ID integer primary key autoincrement unique,movie_ID varchar(20),p_ID "
         "varchar(20),mmsID varchar(20),title varchar(255),icon varchar(255),time_length varchar(15),play_times "
         "varchar(20),sourceType varchar(4), intro text,lp_url varchar(255),hp_url varchar(255),tags "
         "varchar(255),release_year varchar(4), director varchar(64),actor varchar(255),score "
         "varchar(4),movie_cate varchar(32), movie_area varchar(32), add_Time timestamp default (datetime('now', "
         "'localtime')),data_type varchar(4),cid varchar(4) default '86',odumIndex integer default 0,offset "
         "integer default 0);",
         "CREATE TABLE downloadHistory (ID integer primary key autoincrement unique,movie_id varchar(25),mmsid "
         "varchar(25),p_id varchar(25),icon varchar(255),title text,release_year varchar(4),director "
         "varchar(64),actor varchar(255),intro text,down_url varchar(255),add_Time timestamp default "
         "(datetime('now', 'localtime')),file_size varchar(20),download_size varchar(20),download_status "
         "varchar(2),locale_file_path varchar(255),sourceType varchar(4), finishtime timestamp default "
         "(datetime('now', 'localtime')));"});
}

// Rows already in the table read the given default for an added column. SQLite wants that default
// to be a constant when rows exist, so an expression such as datetime('now'), used in the CREATE
// statements, cannot be used in a step like this.
void SqlDBHelper::updateFor23() {
    runStatements({"ALTER TABLE downloadHistory ADD COLUMN vid varchar(20) default '0';",
                   "ALTER TABLE downloadHistory ADD COLUMN vtype integer default 0;"});
}

// Creates the table that updateBootImgFor38 later extends, so it must come earlier in the order of
// steps.
void SqlDBHelper::updateFor26() {
    runStatements({"CREATE TABLE bootimage(ID integer primary key autoincrement unique, pushpic "
                   "varchar(255),starttime timestamp default (datetime('now', 'localtime')), endtime timestamp "
                   "default (datetime('now', 'localtime')), priority varchar(1));"});
}

void SqlDBHelper::updateFor261() {
    runStatements({"ALTER TABLE downloadHistory ADD COLUMN cid varchar(20) default '';",
                   "ALTER TABLE downloadHistory ADD COLUMN main_title varchar(20) default '';"});
}

void SqlDBHelper::updateFor27() {
    runStatements({"CREATE TABLE searchHistory(ID integer primary key autoincrement unique,searchWord varchar(255));"});
}

void SqlDBHelper::updateFor29() {
    runStatements({"ALTER TABLE history ADD COLUMN vippf varchar(4) default '';",
                   "ALTER TABLE history ADD COLUMN viptag varchar(25) default '';"});
}

void SqlDBHelper::updateFor33() {
    runStatements({"CREATE TABLE itunesmovie(ID integer primary key autoincrement unique, movietitle "
                   "varchar(255), thumbnailtitle varchar(255), moviebitrate varchar(30), filesize varchar(20), "
                   "duration varchar(15), moviewidth varchar(15), movieheight varchar(15), importtime timestamp "
                   "default (datetime('now', 'localtime')));"});
}

// The check spares a failing statement when the table was dropped. Existing rows read '3' for the
// new column.
void SqlDBHelper::updateHistoryFor35() {
    if (isTableExist("history")) {
        runStatements({"ALTER TABLE history ADD COLUMN deviceType varchar(10) default '3'"});
    }
}

void SqlDBHelper::updateBootImgFor38() {
    if (isTableExist("bootimage")) {
        runStatements({"ALTER TABLE bootimage ADD COLUMN type varchar(4) default '0'",
                       "ALTER TABLE bootimage ADD COLUMN movieID varchar(20) default '0'"});
    }
}

// Copies no rows from the older downloadHistory; a caller that wants them carried over can do so
// in the afterStep callback of upgradeFromVersion. The columns that updateFor512 and updateFor522
// add are absent here, so those steps must run after this one.
void SqlDBHelper::updateDownloadHistoryFor38() {
    if (!isTableExist("NQDownloadHistory")) {
        runStatements(
            {"CREATE TABLE NQDownloadHistory (ID integer primary key autoincrement unique,a_id varchar(255),v_id "
             "varchar(255),m_id varchar(255),c_id varchar(20),video_number varchar(20),video_index "
             "varchar(20),video_source varchar(4),video_type varchar(4),score varchar(20),is_end "
             "varchar(4),duration varchar(20),director varchar(255),actor varchar(255),area "
             "varchar(255),sub_category varchar(255),play_tv varchar(50),school varchar(50),control_area "
             "varchar(255),disable_type varchar(4),need_pay varchar(4),single_price varchar(4),allow_month "
             "varchar(4),stamp varchar(4),btime integer default 0,etime integer default 0,desc text,a_title "
             "text,v_title text,icon varchar(255),release_date varchar(4),video_code integer default 0,down_url "
             "varchar(255),add_time timestamp default (datetime('now', 'localtime')),file_size "
             "varchar(20),download_size varchar(20),download_status varchar(2),locale_file_path "
             "varchar(255),finish_time timestamp default (datetime('now', 'localtime')));"});
    }
}

// Leaves the older history table and its rows as they are; unusableBecause relies on that table to
// recognise the app's own file.
void SqlDBHelper::updateHistoryFor38() {
    if (!isTableExist("nqPlayHistory")) {
        runStatements(
            {"CREATE TABLE nqPlayHistory(ID integer primary key autoincrement unique,movie_id varchar(20), nameCn "
             "varchar(64),subTitle varchar(64),icon varchar(255),score varchar(4),cid varchar(4) default "
             "'86',type varchar(4),at integer default 1,releaseDate varchar(20), directory varchar(64),starring "
             "varchar(255),desc varchar(255),area varchar(255),subCategory varchar(64),playTv varchar(64),school "
             "varchar(64),pid varchar(20),vid varchar(20),vnameCn varchar(64),vmid varchar(20),vepisode integer "
             "default 0,vporder integer default 0,vicon varchar(255),vtype varchar(8),pay varchar(1),duration "
             "integer default 0,offset integer default 0,updateTime timestamp default (datetime('now', "
             "'localtime')));"});
    }
}

void SqlDBHelper::updateFor512() {
    runStatements({"ALTER TABLE NQDownloadHistory ADD COLUMN storepath varchar(255) default '';",
                   "ALTER TABLE NQDownloadHistory ADD COLUMN subIcon varchar(255) default '';"});
}

// Adds validator together with download_size2. A file that has the second without the first is the
// case addMissingDownloadColumns completes when the database is opened.
void SqlDBHelper::updateFor522() {
    runStatements({"ALTER TABLE NQDownloadHistory ADD COLUMN download_size0 varchar(20) default '';",
                   "ALTER TABLE NQDownloadHistory ADD COLUMN download_size1 varchar(20) default '';",
                   "ALTER TABLE NQDownloadHistory ADD COLUMN download_size2 varchar(20) default '';",
                   "ALTER TABLE NQDownloadHistory ADD COLUMN validator varchar(255) default '';"});
}

std::vector<SqlDBHelper::UpgradeStep> SqlDBHelper::upgradeStepsFromVersion(std::string_view previousVersion) {
    // The order is the order of running and must stay ascending, because nothing sorts it and
    // later steps alter tables that earlier ones create: bootimage comes from the 2.6 step and is
    // altered by a 3.8 one.
    static const UpgradeStep steps[] = {
        {"2.6", "updateFor26", &SqlDBHelper::updateFor26},
        {"2.6.1", "updateFor261", &SqlDBHelper::updateFor261},
        {"2.7", "updateFor27", &SqlDBHelper::updateFor27},
        {"2.9", "updateFor29", &SqlDBHelper::updateFor29},
        {"3.3", "updateFor33", &SqlDBHelper::updateFor33},
        {"3.5", "updateHistoryFor35", &SqlDBHelper::updateHistoryFor35},
        {"3.8", "updateBootImgFor38", &SqlDBHelper::updateBootImgFor38},
        {"3.8", "updateDownloadHistoryFor38", &SqlDBHelper::updateDownloadHistoryFor38},
        {"3.8", "updateHistoryFor38", &SqlDBHelper::updateHistoryFor38},
        {"5.1", "updateFor512", &SqlDBHelper::updateFor512},
        {"5.2.2", "updateFor522", &SqlDBHelper::updateFor522},
    };
    std::vector<UpgradeStep> due;
    // Without a previous version there is nothing to upgrade from, so no step is due.
    if (isBlankString(previousVersion)) {
        return due;
    }
    for (const UpgradeStep& step : steps) {
        // Strictly older only: from "3.5" the step marked 3.5 compares equal and is left out,
        // while the three 3.8 steps and the two after them are due, five in all.
        if (versionCompareWith(previousVersion, step.version) < 0) {
            due.push_back(step);
        }
    }
    return due;
}

// True means that the transaction went through, not that each statement did, since runStatements
// ignores single failures. If the caller already holds a transaction, nothing is committed here
// and the caller must do it.
bool SqlDBHelper::upgradeFromVersion(std::string_view previousVersion,
                                     const std::function<void(const UpgradeStep&)>& afterStep) {
    const auto steps = upgradeStepsFromVersion(previousVersion);
    // Returns before setUp, so a start with no step due does not open the database here.
    if (steps.empty()) {
        return true;
    }
    const auto database = setUp();
    const bool own = !database->inTransaction();
    if (own && !database->beginTransaction()) {
        logProblem("cannot begin the upgrade from " + std::string(previousVersion) + ": " +
                   database->lastErrorMessage());
        return false;
    }
    for (const UpgradeStep& step : steps) {
        // The transaction begun above makes runStatements skip its own, so the steps take effect
        // together at the one commit below.
        step.run();
        if (afterStep) {
            // Called inside the same transaction: what it writes through the shared connection is
            // kept or undone with the schema. It must not commit or roll back itself.
            afterStep(step);
        }
    }
    if (own && !database->commit()) {
        logProblem("cannot commit the upgrade from " + std::string(previousVersion) + ": " +
                   database->lastErrorMessage());
        // Ends the transaction that a failed commit can leave open. The schema is then as it was
        // before the first step, so the same upgrade can be tried again.
        database->rollback();
        return false;
    }
    return true;
}
