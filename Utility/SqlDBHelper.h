#pragma once

// The app's one SQLite database, "Qiro.sqlite" in the protected library folder, shared by every table class,
// and the steps that bring the file of an older app version up to the current schema. Static operations only.
//
// setUp finds or makes the file, then opens one connection in serialized mode and keeps it:
// - a file left in Documents by an old installation is moved into the protected folder (after an open that
//   rolls back whatever a killed writer left); when that open or the move fails, the Documents file is used
//   where it is for this run and the move is tried again at the next start: user data is never left behind;
// - only when neither folder holds the file is the starting database built, from the schema script
//   resources/Qiro.sql, into a temporary file renamed into place, so an interrupted first launch never leaves a
//   half-made file that would later pass for the user's.
// - a protected file that is no database (damaged, or a folder in its place) is moved aside to
//   "Qiro.sqlite.damaged-<unix time>", logged, and the starting database is built in its place.
// Failed moves, builds and opens are logged as errors (ns::log); the tables then answer NO, 0 or empty lists.
//
// Threads: any thread. Concurrent first calls of setUp make one connection; the connection itself is
// serialized (each statement and cursor holds it). No callbacks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Database;
}

class SqlDBHelper {
public:
    SqlDBHelper() = delete;

    static constexpr const char* kDatabaseFileName = "Qiro.sqlite";

    // The shared connection, opened on first use. Never null; not open when the file could not be opened (a later
    // call tries again).
    static std::shared_ptr<db::Database> setUp();
    // Closes and forgets the shared connection; the next setUp opens the file again.
    static void close();

    static bool isTableExist(const std::string& tableName);
    // Drops one of the app's own tables when it exists; any other name does nothing.
    static void dropTable(const std::string& tableName);
    // Removes the old-location file from Documents (with its journal files), ignoring errors.
    static void dropDatabase();

    // The tables of the current schema; dropTable takes only these.
    static const std::vector<std::string>& knownTables();

    // Upgrade steps. Each runs its statements in order, in one transaction; a statement that fails (a table or
    // column already there) undoes only itself and does not stop the next.
    static void initFor21(); // creating statements of the first tables; no upgrade runs it
    static void updateFor23();
    static void updateFor26();
    static void updateFor261();
    static void updateFor27();
    static void updateFor29();
    static void updateFor33();
    static void updateHistoryFor35();
    static void updateBootImgFor38();
    static void updateDownloadHistoryFor38();
    static void updateHistoryFor38();
    static void updateFor512();
    static void updateFor522();

    struct UpgradeStep {
        const char* version; // the step runs when the previous version is below this one
        const char* name;
        void (*run)();
    };
    // The steps an app that last ran `previousVersion` needs, in the order they run (none for a blank version:
    // a new installation starts from the current schema).
    static std::vector<UpgradeStep> upgradeStepsFromVersion(std::string_view previousVersion);
    // Runs those steps in one transaction: a killed upgrade leaves the old schema whole, to be upgraded again.
    // `afterStep` runs after each step inside the transaction (data moves that belong to the step). Answers
    // whether the transaction committed (YES when no step was due); on NO nothing of the steps stays.
    static bool upgradeFromVersion(std::string_view previousVersion,
                                   const std::function<void(const UpgradeStep&)>& afterStep = {});
};
