#pragma once
// The lists the download centre shows: the main grid's entries (an album of a series channel folded into one
// folder entry), an open folder's episodes and the imported files; and the deletion of one entry by what it
// names (a video, an album or a file) rather than by its place, so a rebuild between the touch and the deletion
// (a finished download refreshes the lists) cannot delete a neighbour.
// Thread: main thread.

#include "DownloadManager/NQDownloadCommand.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace download_center {

// What a touch on a download (or its button) does, by the row's status.
enum class TapAction { None, Pause, Resume, Play };
// "1" and "16" pause, "2" and "8" resume, "4" plays, anything else does nothing.
TapAction tapActionForStatus(const std::string& status);

struct EntryKey {
    enum class Kind { Video, Album, ImportedFile };
    Kind kind = Kind::Video;
    std::string id; // the video id, the album id or the file's full path

    friend bool operator==(const EntryKey&, const EntryKey&) = default;
};

class DownloadCenterLists {
public:
    // The table's rows in the order they were queued; the played marks go until they are built again.
    void rebuildMain();
    // The album's rows that have a channel id, each marked played when the play records hold its album and
    // video.
    void rebuildFolder(const std::string& albumId);
    // Marks each main entry played: a folder when any of its episodes has a local play-history row, a single
    // download when its own video has one. The page answers the test from the play-history table.
    using PlayHistoryTest = std::function<bool(const std::string& albumId, const std::string& vid)>;
    void rebuildMainPlayedMarks(const PlayHistoryTest& hasPlayHistory);
    // The playable files of the documents folder, in the folder listing's order.
    void rebuildImported();
    // The same from a listing read elsewhere (off the main loop).
    void setImported(std::vector<std::string> paths) { imported_ = std::move(paths); }

    // Drops the open folder's lists (the folder was closed).
    void closeFolder();

    const NQDownloadCommand::Grid& main() const { return main_; }
    const NQDownloadCommand::SubFolder& folder() const { return folder_; }
    const std::string& folderAlbumId() const { return folderAlbumId_; }
    const std::vector<std::string>& imported() const { return imported_; }
    // Whether entry i shows the played stamp; nullopt where the marks have no entry i (the stamp is hidden).
    std::optional<bool> mainPlayed(std::size_t i) const;
    std::optional<bool> folderPlayed(std::size_t i) const;

    // What entry i names; nullopt for an index outside the list.
    std::optional<EntryKey> mainKey(std::size_t i) const;
    std::optional<EntryKey> folderKey(std::size_t i) const;
    std::optional<EntryKey> importedKey(std::size_t i) const;

    // Puts fresh rows in place of the listed ones of the same video, in the open folder (`inFolder`) or in the
    // main entries (a folder entry keeps its record); answers the indexes replaced, in the order given. A row
    // not listed changes nothing.
    std::vector<std::size_t> refreshRecords(const NQDownloadCommand::Records& records, bool inFolder);

    bool lists(const EntryKey& key) const;
    // Deletes what the key names while the lists still hold it: a video's file and row, every download of an
    // album (also its rows without a channel id, which the folder does not show), an imported file with its
    // thumbnail and facts. NO, deleting nothing, when the key is no longer listed.
    bool deleteEntry(const EntryKey& key);

private:
    NQDownloadCommand::Grid main_;
    NQDownloadCommand::SubFolder folder_;
    std::vector<bool> mainPlayed_;
    std::vector<bool> folderPlayed_;
    std::string folderAlbumId_;
    std::vector<std::string> imported_;
};

} // namespace download_center
