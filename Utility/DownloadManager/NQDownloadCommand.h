#pragma once
// The download table "NQDownloadHistory" of the app's database. Only the queries the foundation needs (the
// download badge, the free space for new downloads) are here so far; the download flow adds the record and the
// rest of the table's operations.
//
// Column names are passed as quoted identifiers and values as bound arguments; a failed query (no table, an
// unknown column) answers an empty list or 0.
//
// Threads: any thread (the shared connection is serialized). No callbacks.
#include <cstdint>
#include <string>
#include <vector>

class NQDownloadCommand {
public:
    static constexpr const char* kTableName = "NQDownloadHistory";

    // The values of one column of every row, in table order (NULL reads as "").
    static std::vector<std::string> searchForAttribute(const std::string& column);
    // The values of `attribute` of every row whose `column` equals `value`, in table order.
    static std::vector<std::string> searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                           const std::string& column,
                                                                           const std::string& value);
    // Sums over every row of the planned file sizes ("file_size") and of the bytes written ("download_size"); a
    // NULL cell counts 0, and a missing table gives 0.
    static std::int64_t qiRoDownloadFileSizeTotalSpace();
    static std::int64_t qiRoDownloadedTotalSpace();
};
