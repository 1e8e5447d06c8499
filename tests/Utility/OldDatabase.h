#pragma once
// Database files as older app versions left them, for upgrade tests. Thread: the test's thread.
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace testsupport {

// An existing database file without tables, so that setUp opens it instead of building one.
inline void makeEmptyDatabase(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    db::Database database;
    ASSERT_TRUE(database.open(path));
}

inline std::string protectedDatabase() {
    return FileManager::appQiroProtectedPath() + "/Qiro.sqlite";
}

// The database an app of `version` left in the protected folder: the first tables and every step up to and
// including that version. The shared connection stays open on it.
inline void makeOldDatabase(const std::string& version) {
    makeEmptyDatabase(protectedDatabase());
    {
        db::Database raw; // a stand-in first table, so the file passes for one of the app's
        ASSERT_TRUE(raw.open(protectedDatabase()));
        ASSERT_TRUE(raw.executeUpdate("CREATE TABLE history(ID integer primary key)"));
    }
    const auto database = SqlDBHelper::setUp();
    ASSERT_TRUE(database->beginTransaction());
    ASSERT_TRUE(database->executeUpdate("DROP TABLE history"));
    SqlDBHelper::initFor21();
    SqlDBHelper::updateFor23();
    const auto due = SqlDBHelper::upgradeStepsFromVersion(version);
    for (const auto& step : SqlDBHelper::upgradeStepsFromVersion("0")) {
        if (std::none_of(due.begin(), due.end(), [&](const auto& d) { return d.run == step.run; })) {
            step.run();
        }
    }
    ASSERT_TRUE(database->commit());
}

} // namespace testsupport
