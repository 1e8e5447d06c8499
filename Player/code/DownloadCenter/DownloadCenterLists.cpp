/*
 * Holds the lists behind the download centre: the main list, the episodes of an open album folder
 * and the imported files, with played marks beside the first two. The rebuild methods read them
 * afresh, while refreshRecords swaps changed rows in place without reordering. Marks match their
 * entries by position, so a rebuild must clear or refill them together with the list. Callers turn
 * a position into an EntryKey, which still names the same entry after a rebuild, and deleteEntry
 * checks that key against the current lists.
 */
#include "Player/code/DownloadCenter/DownloadCenterLists.h"

#include "DownloadManager/NQFileDownloadManager.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/HistoryCommand.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"

#include <algorithm>

namespace download_center {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Gives the first match, so of duplicate ids only the earliest position is found.
std::optional<std::size_t> indexOf(const std::vector<std::string>& list, const std::string& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? std::nullopt : std::optional<std::size_t>(it - list.begin());
}

std::string albumIdOf(const NQDownloadCommand& record) {
    return record.movieDetailModel ? record.movieDetailModel->id().value_or("") : "";
}

std::string vidOf(const NQDownloadCommand& record) {
    return record.videoModel ? record.videoModel->id().value_or("") : "";
}

// A position beyond the marks gives no value, which is how a list whose marks are not built yet
// differs from one marked unplayed.
std::optional<bool> markAt(const std::vector<bool>& marks, std::size_t i) {
    return i < marks.size() ? std::optional<bool>(marks[i]) : std::nullopt;
}

} // namespace

TapAction tapActionForStatus(const std::string& status) {
    if (status == NQDownloadCommand::kStatusDownloading || status == NQDownloadCommand::kStatusWaiting) {
        return TapAction::Pause;
    }
    // A failed download resumes on a tap just as a paused one does.
    if (status == NQDownloadCommand::kStatusPaused || status == NQDownloadCommand::kStatusFailed) {
        return TapAction::Resume;
    }
    if (status == NQDownloadCommand::kStatusFinished) {
        return TapAction::Play;
    }
    return TapAction::None;
}

// Returns the positions whose record was replaced, in the order of the input, so the caller can
// redraw just those tiles. Nothing is added or removed: a record whose id is not listed is
// skipped. Two records for the same entry give its position twice, and the later one stays.
std::vector<std::size_t> DownloadCenterLists::refreshRecords(const NQDownloadCommand::Records& records, bool inFolder) {
    std::vector<std::size_t> replaced;
    for (const auto& record : records) {
        if (!record || !record->videoModel) {
            continue;
        }
        const std::string vid = vidOf(*record);
        if (inFolder) {
            const auto i = indexOf(folder_.vids, vid);
            // Ids and records are parallel lists; the second test guards against a record list
            // shorter than the ids.
            if (i && *i < folder_.records.size()) {
                folder_.records[*i] = record;
                replaced.push_back(*i);
            }
            continue;
        }
        // A video of a channel may stand in its album's folder: the album id is looked for first.
        std::optional<std::size_t> i;
        if (!isBlankString(record->videoModel->cid().value_or("")) && record->movieDetailModel) {
            i = indexOf(main_.ids, albumIdOf(*record));
        }
        if (!i) {
            i = indexOf(main_.ids, vid);
        }
        // A folder entry stands for its whole album, so one episode's record must not replace its
        // row. When the album id matched a folder, the video id is not tried any more and the
        // record is dropped here.
        if (i && *i < main_.entries.size() && !main_.entries[*i].isFold) {
            main_.entries[*i].downloadInfo = record;
            replaced.push_back(*i);
        }
    }
    return replaced;
}

void DownloadCenterLists::rebuildMain() {
    main_ = NQDownloadCommand::searchAllForAId();
    mainPlayed_.clear(); // the marks of the old entries would stand at the wrong places
}

// Unlike the main list, the folder gets its marks in the same step. A null record still adds a
// false mark, which keeps mark i beside record i.
void DownloadCenterLists::rebuildFolder(const std::string& albumId) {
    folderAlbumId_ = albumId;
    folder_ = NQDownloadCommand::searchAllForSubFolderAId(albumId);
    folderPlayed_.clear();
    for (const auto& record : folder_.records) {
        folderPlayed_.push_back(
            record && HistoryCommand::countByMovieIDAndVidAndVTypeByDataType(albumIdOf(*record), vidOf(*record), -1,
                                                                             HistoryCommand::kPlayRecord) >= 1);
    }
}

void DownloadCenterLists::closeFolder() {
    folderAlbumId_.clear();
    folder_ = {};
    folderPlayed_.clear();
}

// Tries each id as an album first. If that finds episodes, one played episode marks the entry:
// with only the second of three played, the result is true. If it finds none, the id is taken as a
// video id and its own entry is looked up.
void DownloadCenterLists::rebuildMainPlayedMarks(const PlayHistoryTest& hasPlayHistory) {
    mainPlayed_.clear();
    for (const auto& id : main_.ids) {
        bool played = false;
        const auto episodes = NQDownloadCommand::searchAllForSubFolderAId(id);
        if (!episodes.records.empty()) {
            for (const auto& record : episodes.records) {
                // Once played is true the history test is no longer called for the remaining
                // episodes.
                played = played || (record && hasPlayHistory(albumIdOf(*record), vidOf(*record)));
            }
        } else {
            for (const auto& entry : main_.entries) {
                if (entry.downloadInfo && vidOf(*entry.downloadInfo) == id) {
                    played = hasPlayHistory(albumIdOf(*entry.downloadInfo), id);
                    break;
                }
            }
        }
        // One mark per id, also when no entry was found, so mark i belongs to id i.
        mainPlayed_.push_back(played);
    }
}

std::optional<bool> DownloadCenterLists::mainPlayed(std::size_t i) const {
    return markAt(mainPlayed_, i);
}

std::optional<bool> DownloadCenterLists::folderPlayed(std::size_t i) const {
    return markAt(folderPlayed_, i);
}

void DownloadCenterLists::rebuildImported() {
    imported_ = NQItunesMovieProcess::importedMoviePaths();
}

std::optional<EntryKey> DownloadCenterLists::mainKey(std::size_t i) const {
    // Both parallel lists must reach the position, since the kind comes from one and the id from
    // the other.
    if (i >= main_.entries.size() || i >= main_.ids.size()) {
        return std::nullopt;
    }
    return EntryKey{main_.entries[i].isFold ? EntryKey::Kind::Album : EntryKey::Kind::Video, main_.ids[i]};
}

std::optional<EntryKey> DownloadCenterLists::folderKey(std::size_t i) const {
    if (i >= folder_.vids.size()) {
        return std::nullopt;
    }
    return EntryKey{EntryKey::Kind::Video, folder_.vids[i]};
}

std::optional<EntryKey> DownloadCenterLists::importedKey(std::size_t i) const {
    if (i >= imported_.size()) {
        return std::nullopt;
    }
    return EntryKey{EntryKey::Kind::ImportedFile, imported_[i]};
}

// The kind has to match as well as the id, so an album key does not find a single video with the
// same id. A video may also stand in the open folder, which is searched after the main list; after
// closeFolder that part is empty.
bool DownloadCenterLists::lists(const EntryKey& key) const {
    switch (key.kind) {
    case EntryKey::Kind::ImportedFile:
        return contains(imported_, key.id);
    case EntryKey::Kind::Album:
    case EntryKey::Kind::Video:
        for (std::size_t i = 0; i < main_.ids.size() && i < main_.entries.size(); ++i) {
            if (main_.ids[i] == key.id && main_.entries[i].isFold == (key.kind == EntryKey::Kind::Album)) {
                return true;
            }
        }
        return key.kind == EntryKey::Kind::Video && contains(folder_.vids, key.id);
    }
    return false;
}

bool DownloadCenterLists::deleteEntry(const EntryKey& key) {
    // A key kept from before a rebuild may name an entry that has since gone; it is refused here,
    // before any delete call.
    if (key.id.empty() || !lists(key)) {
        return false;
    }
    switch (key.kind) {
    case EntryKey::Kind::ImportedFile:
        NQItunesMovieProcess::sharedItunesMovieProcess()->removeItunesMovie(key.id);
        break;
    case EntryKey::Kind::Video:
        NQFileDownloadManager::deleteFileWithMmsid(key.id);
        break;
    case EntryKey::Kind::Album:
        // The video ids come from the download table by album id and not from the open folder, so
        // an album can be deleted while its folder is closed.
        for (const auto& vid : NQDownloadCommand::searchAllForAttributeColumnColumnValue("v_id", "a_id", key.id)) {
            NQFileDownloadManager::deleteFileWithMmsid(vid);
        }
        break;
    }
    // True means the key was listed and its deletion was requested, not that files were removed.
    // The lists themselves are unchanged, so the entry stays in them until the next rebuild.
    return true;
}

} // namespace download_center
