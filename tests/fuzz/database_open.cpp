// A damaged database file: the bytes are written as the file and opened, then read as the history and settings
// tables are read. Opening may fail with an error; nothing may crash.
#include "platform/sqlite/Database.h"
#include "platform/sqlite/ResultSet.h"
#include "tests/fuzz/FuzzSandbox.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::preferMemoryFolders();
    static testsupport::TempFolder folder;
    std::string path = folder.file("fuzz.db");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    db::Database database;
    if (database.open(path)) {
        auto tables = database.executeQuery("SELECT name FROM sqlite_master WHERE type = 'table'");
        if (tables) {
            std::vector<std::string> names;
            while (tables.next()) {
                names.push_back(tables.stringForColumnIndex(0));
            }
            tables.close();
            for (const auto& name : names) {
                auto rows = database.executeQuery("SELECT * FROM " + db::quoteIdentifier(name) + " LIMIT 100");
                while (rows && rows.next()) {
                    (void)rows.resultDictionary();
                }
            }
        }
        database.executeUpdate("PRAGMA integrity_check");
    }
    database.close();
    return 0;
}
