// Hostile rows in the download table: the bytes are rows (split at newlines) of fields (split at tabs) in the
// table's column order, each text, or NULL when it is the byte 0x01 alone, or a blob of the rest after a leading
// 0x02. They replace the rows of a store set up once, then the table is read as the badge, the download centre and
// the queue read it. A row the table refuses is left out; nothing may crash. The start-up on a whole damaged file
// is the download_store target's.
// The shared connection and its caches outlive each input, so libFuzzer's check of every input for a leak (a
// second run and a heap scan) would run on almost every input: download_table.options turns it off; leaks are still
// reported when the run ends.
#include "DownloadManager/NQDownloadProcess.h"
#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"
#include "tests/fuzz/DownloadTableReads.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMostRows = 16;

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

ns::Value fieldValue(std::string_view field) {
    if (field == "\x01") {
        return ns::Value();
    }
    if (!field.empty() && field[0] == '\x02') {
        return ns::Value::data(ns::Value::Bytes(field.begin() + 1, field.end()));
    }
    return ns::Value(std::string(field));
}

// The insert of a row with its first `count` columns given.
std::string insertOf(const std::vector<std::string>& columns, std::size_t count) {
    std::string names;
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) {
        names += (i == 0 ? "" : ",") + db::quoteIdentifier(columns[i]);
        marks += i == 0 ? "?" : ",?";
    }
    return "INSERT INTO NQDownloadHistory (" + names + ") VALUES (" + marks + ")";
}

// The store of the current version, made once; its table's columns in their order.
const std::vector<std::string>& preparedColumns() {
    static const std::vector<std::string> columns = [] {
        (void)NQDownloadProcess::prepareStore();
        std::vector<std::string> names;
        auto rows = SqlDBHelper::setUp()->executeQuery("SELECT name FROM pragma_table_info('NQDownloadHistory')");
        while (rows.next()) {
            names.push_back(rows.stringForColumnIndex(0));
        }
        if (names.empty()) {
            std::abort(); // no download table to fill
        }
        return names;
    }();
    return columns;
}

void replaceRows(std::string_view input) {
    const auto& columns = preparedColumns();
    const auto database = SqlDBHelper::setUp();
    database->beginTransaction();
    database->executeUpdate("DELETE FROM NQDownloadHistory");
    int count = 0;
    for (std::string_view row : split(input, '\n')) {
        if (++count > kMostRows) {
            break;
        }
        std::vector<ns::Value> values;
        for (std::string_view field : split(row, '\t')) {
            if (values.size() == columns.size()) {
                break;
            }
            values.push_back(fieldValue(field));
        }
        database->executeUpdateWithArgumentsInArray(insertOf(columns, values.size()), values);
    }
    database->commit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietMemorySandbox();
    replaceRows(std::string_view(reinterpret_cast<const char*>(data), size));

    fuzzsupport::readDownloadTable();
    return 0;
}
