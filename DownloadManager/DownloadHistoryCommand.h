#pragma once
// The legacy download table "downloadHistory" of versions before 3.8, keyed by media id (`mmsid`) and album id
// (`movie_id`). Nothing writes it any more: the store start-up (NQDownloadProcess) reads each row once, keeps
// the finished movie files as imported files, deletes the row and drops the table.
//
// The reader takes any shape the table ever had: a column the table lacks reads as NULL would, "" for a text
// and 0 for a number; so does a NULL cell. A failed query gives an empty list; a failed delete answers NO.
//
// Threads: any thread (the shared connection is serialized; each operation closes its cursor before it
// returns). The start-up calls it from a background queue. No callbacks.
#include <memory>
#include <string>
#include <vector>

namespace db {
class ResultSet;
}

class DownloadHistoryCommand {
public:
    static constexpr const char* kTableName = "downloadHistory";

    DownloadHistoryCommand(int ID, std::string icon, std::string movieID, std::string v_id, std::string c_id,
                           std::string intro, std::string title, std::string mainTitle, std::string url,
                           std::string add_time, std::string mmsid, std::string file_size, std::string download_size,
                           std::string download_status, std::string locale_file_path, std::string sourceType,
                           std::string video_type, int btime, int etime, int videCodeType, std::string vippf,
                           std::string viptag);

    int ID = 0;
    std::string icon;
    std::string movieID;
    std::string v_id;
    std::string c_id;
    std::string intro;
    std::string title;
    std::string mainTitle;
    std::string url;
    std::string add_time;
    std::string mmsid;
    std::string file_size;
    std::string download_size;
    std::string download_status;
    std::string locale_file_path;
    std::string sourceType;
    std::string video_type;
    int btime = 0;
    int etime = 0;
    int videCodeType = 0; // the code rate
    std::string vippf;
    std::string viptag;

    static std::vector<std::shared_ptr<DownloadHistoryCommand>> searchAll(); // newest row first
    static bool deleteByID(int ID);
    static std::shared_ptr<DownloadHistoryCommand> wrappResultSet(const db::ResultSet& row);
};
