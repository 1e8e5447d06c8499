#pragma once
// The download table "NQDownloadHistory": one row per video the user queued for download, whatever its state.
// An object is one record (a row read into plain fields and an album and a video model); the static operations
// are the table's queries and updates, and keep no state between calls.
//
// Statuses are decimal texts: "16" waiting, "1" downloading, "2" paused, "4" finished, "8" failed. Sizes are
// signed 64-bit byte counts kept as decimal text; a NULL or empty size counts 0.
//
// Values always reach SQLite as bound arguments. A column name passed by a caller must be one of the table's
// own columns: any other name answers NO, 0 or an empty list without reaching SQL. Reading gives "" for a NULL
// text and 0 for a NULL integer (the video model's type reads 1 when NULL). A failed query reads as no rows;
// a failed write answers NO and reports nothing else. Lists are in ascending row ID unless said otherwise.
//
// Threads: any thread (the shared connection is serialized; each operation closes its cursor before it
// returns). No callbacks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MovieDetailModel;
class VideoModel;
namespace db {
class ResultSet;
}

class NQDownloadCommand {
public:
    using Records = std::vector<std::shared_ptr<NQDownloadCommand>>;

    static constexpr const char* kTableName = "NQDownloadHistory";

    static constexpr const char* kStatusWaiting = "16";
    static constexpr const char* kStatusDownloading = "1";
    static constexpr const char* kStatusPaused = "2";
    static constexpr const char* kStatusFinished = "4";
    static constexpr const char* kStatusFailed = "8";

    // The suffix of the resume-data file kept beside a movie file.
    static constexpr const char* kResumeDataSuffix = ".resumeData";

    // The table's 45 columns in table order.
    static const std::vector<std::string>& columns();
    static bool isColumn(const std::string& name);

    // One record.
    int ID = 0;
    std::string icon;
    std::string subIcon;
    std::string add_time;
    int video_code = 0;
    std::string download_url; // column down_url
    std::string storepath;
    std::string file_size;
    std::string download_size;
    std::string download_size0;
    std::string download_size1;
    std::string download_size2;
    // What names the version of the server's file the bytes on disk belong to (a strong ETag or a Last-Modified
    // date, sent as If-Range on resume); "" when the server sent neither or no answer arrived yet.
    std::string validator;
    std::string download_status;
    std::string locale_file_path; // the movie file's name inside the movie folder
    std::shared_ptr<MovieDetailModel> movieDetailModel;
    std::shared_ptr<VideoModel> videoModel;

    // Records.
    static Records searchAll(); // newest row first
    // The download centre's main grid: an album of channel 2, 5 or 19 is one folded entry at the place of its
    // first queued row (represented by that row); every other row is an entry of its own. `ids` holds the album
    // id of a folded entry, else the video id.
    struct GridEntry {
        bool isFold = false;
        std::shared_ptr<NQDownloadCommand> downloadInfo;
    };
    struct Grid {
        std::vector<GridEntry> entries;
        std::vector<std::string> ids;
    };
    static Grid searchAllForAId();
    // The rows of an album whose video has a channel id, and their video ids in the same order.
    struct SubFolder {
        Records records;
        std::vector<std::string> vids;
    };
    static SubFolder searchAllForSubFolderAId(const std::string& albumId);
    static Records searchAllForColumnColumnValue(const std::string& column, const std::string& value);
    static Records searchAllByStatus(const std::vector<std::string>& statuses);    // empty: every row
    static Records searchAllDownloading();                                         // "16", "1", "8" and "2"
    static std::shared_ptr<NQDownloadCommand> searchByVID(const std::string& vid); // the first, or null
    static std::shared_ptr<NQDownloadCommand> wrappResultSet(const db::ResultSet& row);

    // Single columns: `column`'s values of every row, and `attribute`'s values of the rows whose `column` equals
    // `value` (NULL reads as "").
    static std::vector<std::string> searchForAttribute(const std::string& column);
    static std::vector<std::string> searchAllForAttributeColumnColumnValue(const std::string& attribute,
                                                                           const std::string& column,
                                                                           const std::string& value);

    // Counts.
    static int countForStatus(const std::string& status);
    static int movieCountByVID(const std::string& vid);
    static int countForSubFolder(const std::string& albumId); // the album's rows with a channel id
    // Rows with a channel id whose every named column equals the value at the same place; every row when a
    // list is empty or the lengths differ.
    static int countForSubFolderColumnArrayColumnValueArray(const std::vector<std::string>& columns,
                                                            const std::vector<std::string>& values);

    // Sums of sizes; 0 when the table does not exist.
    static std::int64_t searchAllDownloadedSize();
    static std::int64_t searchAllDownloadFileSize();
    static std::int64_t qiRoDownloadedTotalSpace() { return searchAllDownloadedSize(); }
    static std::int64_t qiRoDownloadFileSizeTotalSpace() { return searchAllDownloadFileSize(); }
    static std::int64_t totalSizeForSubFolder(const std::string& albumId);
    static std::int64_t downloadedSizeForSubFolder(const std::string& albumId);

    // Writes.
    // Queues the video: its rows are replaced by one new row in one transaction, so a failed insert keeps the
    // old row. A replaced row's movie file and resume data are removed after the commit when the new row names
    // another file. NO without a video id, and for a media id that is not a plain name (letters, digits, "-",
    // "_") or a file name that is not a bare name: both name files in the movie folder.
    static bool
    insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
        const std::shared_ptr<MovieDetailModel>& album, const std::shared_ptr<VideoModel>& video, int codeRate,
        const std::string& icon, const std::string& downloadUrl, const std::string& fileSize,
        const std::string& downloadSize, const std::string& status, const std::string& fileName);
    static bool deleteByVID(const std::string& vid);
    static bool updateByVidDownloadSize(const std::string& vid, const std::string& size);
    static bool updateByVidDownloadStatus(const std::string& vid, const std::string& status);
    static bool updateByVidFinishTime(const std::string& vid, const std::string& time);
    // Status finished and its time, in one statement.
    static bool updateByVidFinishedAt(const std::string& vid, const std::string& time);
    // The count of range `index` (0-2, "download_size0/1/2") and the row's total, in one statement.
    static bool updateByVidRangeCountDownloadSize(const std::string& vid, int index, const std::string& count,
                                                  const std::string& total);
    static bool updateByVidFieldFieldValue(const std::string& vid, const std::string& column, const std::string& value);
    static bool updateByVidDownload_urlFile_size(const std::string& vid, const std::string& url,
                                                 const std::string& fileSize);
    static bool updateByVidCodeRate(const std::string& vid, int codeRate);
    static bool updateByVidStorePath(const std::string& vid, const std::string& storePath);
    static bool updateByVidValidator(const std::string& vid, const std::string& validator);
    // Every row downloading, waiting or failed becomes paused.
    static bool processDataForInitAndTerminate();

    // Further readings and one write that no screen or transfer of the app uses; the table offers them so that
    // its surface is whole.
    // The records grouped by album, the groups in the order of their first row; a group runs by episode number,
    // the highest first in an album of the variety channel (11).
    static std::vector<Records> searchAllDownloadFold();
    // The album's rows in any of the statuses; none for an empty list.
    static Records searchAllByStatusAndAID(const std::vector<std::string>& statuses, const std::string& albumId);
    static Records searchAllDownloadCompleteByAID(const std::string& albumId);
    static Records searchAllDownloadComplete();
    static std::shared_ptr<NQDownloadCommand> searchByID(int rowId);
    static std::shared_ptr<NQDownloadCommand> searchByAIDAndVid(const std::string& albumId, const std::string& vid);
    static std::shared_ptr<NQDownloadCommand> searchByAID(const std::string& albumId);
    // The movie file of the video's finished row, or "".
    static std::string searchPlayUrlByAIDAndVid(const std::string& albumId, const std::string& vid);
    static int downloadCount();
    static int countForColumnColumnValue(const std::string& column, const std::string& value);
    static bool updateByVidDownload_url(const std::string& vid, const std::string& url);

    // Removes the movie file `fileName` of the movie folder and its resume data: regular files only, never a
    // folder or what a link points at; a name that is not a bare file name removes nothing.
    static void removeMovieFileAndResumeData(const std::string& fileName);
};
