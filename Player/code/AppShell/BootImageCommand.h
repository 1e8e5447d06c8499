#pragma once
// The boot pictures in the "bootimage" table of the app's shared database: one row per picture, keyed by its
// address, with the span in which it may be shown and a priority (0 an ordinary boot picture, 1 one put on top,
// 2 the booting ad's picture). The home page fills and prunes the table, the ad data drops the ad rows, the boot
// screen only reads. The table and its later columns come from SqlDBHelper's schema and upgrade steps.
//
// All operations are static and run one bound statement on the shared connection; an instance is one row read
// back. Threads: any (the connection is serialized). "Now" for the current rows is the main loop's clock.
#include "platform/foundation/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class BootImageCommand {
public:
    static constexpr int kAdPriority = 2;
    static constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";

    int id = 0;
    std::string name;
    std::optional<ns::Date> starttime;
    std::optional<ns::Date> endtime;
    int priority = 0;
    std::string type;
    std::string movieID;

    // Inserts the picture, or updates the row of the same name in place. NO, writing nothing, for a blank name,
    // or for a missing date unless the priority is 2 (ad pictures may come without dates).
    static bool insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(const std::string& name,
                                                                            std::optional<ns::Date> start,
                                                                            std::optional<ns::Date> end, int priority,
                                                                            const std::string& type,
                                                                            const std::string& movieID);
    static std::vector<BootImageCommand> searchAll();
    // Current rows (start before now, end after now, both strict) whose priority is not `priority`.
    static std::vector<BootImageCommand> searchNotOutOfDateExceptPriority(int priority);
    // Rows of `priority`: every one for priority 2, else only the current ones.
    static std::vector<BootImageCommand> searchNotOutOfDateByPriority(int priority);
    static std::optional<BootImageCommand> searchByName(const std::string& name);
    static bool deleteByName(const std::string& name);
    static bool deleteByPriority(int priority);
    static BootImageCommand wrappResultSet(const db::ResultSet& row);

    bool isCurrent(ns::Date now) const;
};
