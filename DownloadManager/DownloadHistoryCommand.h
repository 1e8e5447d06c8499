#pragma once
// The legacy download table "downloadHistory" of versions before 3.8, keyed by media id (`mmsid`) and album id
// (`movie_id`). Nothing writes it any more: the store start-up (NQDownloadProcess) reads each row once, keeps
// the finished movie files as imported files, deletes the row and drops the table. The further readings and
// writes below are called by nothing in the app; a row is keyed by its media id.
//
// The reader takes any shape the table ever had: a column the table lacks reads as NULL would, "" for a text
// and 0 for a number; so does a NULL cell. A failed query gives an empty list; a failed delete answers NO.
//
// Threads: any thread (the shared connection is serialized; each operation closes its cursor before it
// returns). The start-up calls it from a background queue. No callbacks.
#include <cstdint>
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

    using Records = std::vector<std::shared_ptr<DownloadHistoryCommand>>;

    // The table's columns in every shape it had; a column name a caller passes must be one of them, any other
    // answers NO, 0 or an empty list without reaching SQL.
    static bool isColumn(const std::string& name);

    // Lists in ascending row ID.
    static Records searchAllByStatus(const std::vector<std::string>& statuses); // empty: every row
    static Records searchAllDownloading();                                      // "16", "1", "8" and "2"
    static Records searchAllDownloadComplete();                                 // "4"
    static Records searchAllForColumnColumnValue(const std::string& column, const std::string& value);
    // The first row, or null.
    static std::shared_ptr<DownloadHistoryCommand> searchByMMSID(const std::string& mmsid);
    static std::shared_ptr<DownloadHistoryCommand> searchByMovieIDAndVid(const std::string& movieId,
                                                                         const std::string& vid);
    static std::shared_ptr<DownloadHistoryCommand> searchByMovieID(const std::string& movieId);

    // The old download centre's grid: an album of channel 2, 5 or 19 is one folded entry at the place of its
    // first row; `ids` holds the album id of a folded entry, else the media id.
    struct GridEntry {
        bool isFold = false;
        std::shared_ptr<DownloadHistoryCommand> downloadInfo;
    };
    struct Grid {
        std::vector<GridEntry> entries;
        std::vector<std::string> ids;
    };
    static Grid searchAllForMovieId();
    // The album's rows with a channel id, and their media ids.
    struct SubFolder {
        Records records;
        std::vector<std::string> mmsids;
    };
    static SubFolder searchAllForSubFolderMovieId(const std::string& movieId);
    // `column`'s values of every row, and `attribute`'s values of the rows whose `column` equals `value`.
    static std::vector<std::string> searchForAttribute(const std::string& column);
    static std::vector<std::string> searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                           const std::string& column,
                                                                           const std::string& value);
    static int countForSubFolder(const std::string& movieId);
    // Rows with a channel id whose every named column equals the value at the same place; every row when a
    // list is empty or the lengths differ.
    static int countForSubFolderColumnArrayColumnValueArray(const std::vector<std::string>& columns,
                                                            const std::vector<std::string>& values);
    static std::int64_t totalSizeForSubFolder(const std::string& movieId);
    static std::int64_t downloadedSizeForSubFolder(const std::string& movieId);
    static std::int64_t qiRoDownloadedTotalSpace() { return searchAllDownloadedSize(); }
    static std::int64_t qiRoDownloadFileSizeTotalSpace() { return searchAllDownloadFileSize(); }
    static int count();
    static int count(const std::string& status);
    static int countForColumnColumnValue(const std::string& column, const std::string& value);
    static int movieCountByMMSID(const std::string& mmsid);
    // Sums of sizes; 0 when the table does not exist.
    static std::int64_t searchAllDownloadedSize();
    static std::int64_t searchAllDownloadFileSize();

    // Replaces the media id's rows by one row of `row`'s values (its ID and add time aside; the add time is now),
    // in one transaction so a failed insert keeps the old rows; a failure also files a video error report.
    static bool insertWith(const DownloadHistoryCommand& row);
    static bool delete_(const std::string& movieId);
    static bool deleteByMMSID(const std::string& mmsid);
    static bool updateDownloadSize(const std::string& mmsid, const std::string& size);
    static bool updateDownloadStatus(const std::string& mmsid, const std::string& status);
    static bool updateFinishTime(const std::string& mmsid, const std::string& time);
    static bool updateFieldFieldValue(const std::string& mmsid, const std::string& column, const std::string& value);
    static bool updateDownload_urlFile_size(const std::string& mmsid, const std::string& url,
                                            const std::string& fileSize);
    static bool updateCodeRate(const std::string& mmsid, int codeRate);
    static bool updateForPre23VidVtype(const std::string& mmsid, const std::string& vid, int vtype);
    // Every row downloading, waiting or failed becomes paused.
    static bool processDataForInitAndTerminate();
};
