#include "DownloadManager/DownloadHistoryCommand.h"

#include "Utility/SqlDBHelper.h"
#include "platform/sqlite/Database.h"

namespace {

std::string table() {
    return db::quoteIdentifier(DownloadHistoryCommand::kTableName);
}

// A missing column reads as "" (the cursor answers "" for an unknown name), as does NULL.
std::string text(const db::ResultSet& row, const char* name) {
    return row.columnIsNull(name) ? std::string() : row.stringForColumn(name);
}

} // namespace

DownloadHistoryCommand::DownloadHistoryCommand(int ID_, std::string icon_, std::string movieID_, std::string v_id_,
                                               std::string c_id_, std::string intro_, std::string title_,
                                               std::string mainTitle_, std::string url_, std::string add_time_,
                                               std::string mmsid_, std::string file_size_, std::string download_size_,
                                               std::string download_status_, std::string locale_file_path_,
                                               std::string sourceType_, std::string video_type_, int btime_, int etime_,
                                               int videCodeType_, std::string vippf_, std::string viptag_)
    : ID(ID_), icon(std::move(icon_)), movieID(std::move(movieID_)), v_id(std::move(v_id_)), c_id(std::move(c_id_)),
      intro(std::move(intro_)), title(std::move(title_)), mainTitle(std::move(mainTitle_)), url(std::move(url_)),
      add_time(std::move(add_time_)), mmsid(std::move(mmsid_)), file_size(std::move(file_size_)),
      download_size(std::move(download_size_)), download_status(std::move(download_status_)),
      locale_file_path(std::move(locale_file_path_)), sourceType(std::move(sourceType_)),
      video_type(std::move(video_type_)), btime(btime_), etime(etime_), videCodeType(videCodeType_),
      vippf(std::move(vippf_)), viptag(std::move(viptag_)) {}

std::shared_ptr<DownloadHistoryCommand> DownloadHistoryCommand::wrappResultSet(const db::ResultSet& row) {
    return std::make_shared<DownloadHistoryCommand>(
        row.intForColumn("ID"), text(row, "icon"), text(row, "movie_id"), text(row, "vid"), text(row, "cid"),
        text(row, "intro"), text(row, "title"), text(row, "main_title"), text(row, "down_url"), text(row, "add_Time"),
        text(row, "mmsid"), text(row, "file_size"), text(row, "download_size"), text(row, "download_status"),
        text(row, "locale_file_path"), text(row, "sourceType"), text(row, "vtype"), row.intForColumn("btime"),
        row.intForColumn("etime"), row.intForColumn("videocode"), text(row, "vippf"), text(row, "viptag"));
}

std::vector<std::shared_ptr<DownloadHistoryCommand>> DownloadHistoryCommand::searchAll() {
    std::vector<std::shared_ptr<DownloadHistoryCommand>> found;
    db::ResultSet rows = SqlDBHelper::setUp()->executeQuery("SELECT * FROM " + table() + " ORDER BY ID DESC");
    while (rows.next()) {
        found.push_back(wrappResultSet(rows));
    }
    return found;
}

bool DownloadHistoryCommand::deleteByID(int ID) {
    return SqlDBHelper::setUp()->executeUpdate("DELETE FROM " + table() + " WHERE ID = ?", ID);
}
