/*
 * Brings the download table and the movie files on disk into agreement at app start, after moving
 * both on from what an earlier app version left. prepareStore runs the part the caller waits for
 * in a fixed order: version check and table upgrade, pausing of unfinished rows, then matching of
 * rows with files. processDownloadData follows it with the import of the old history table on a
 * background queue and a status check on its own thread. The version file acts as the commit mark:
 * after an upgrade it is written last, so an interrupted one runs again at the next start. The
 * state shared between threads here is the step observer, which hears of each named point the work
 * passes.
 */
#include "DownloadManager/NQDownloadProcess.h"

#include "DownloadManager/DownloadHistoryCommand.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQFileBackgroundDownloadManager.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/Version.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/NetworkReachability.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "service/VideoModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFileNameLimit = 255; // bytes, as the file system counts a name

std::mutex observerMutex;
std::function<void(std::string_view)> stepObserver; // observerMutex

// The observer is copied under the lock and called outside it, so it may itself call
// setStepObserver without deadlocking on the mutex. An observer replaced at that moment can still
// get one last call.
void passed(std::string_view step) {
    std::function<void(std::string_view)> observer;
    {
        std::lock_guard lock(observerMutex);
        observer = stepObserver;
    }
    if (observer) {
        observer(step);
    }
}

void logProblem(const std::string& what) {
    ns::log::error("download store: " + what);
}

// Rows carry their sizes as text; compared as text, "9" would rank above "10".
std::int64_t sizeOf(const std::string& text) {
    return ns::integerValue(text);
}

// lstat does not follow links, so a link to a movie file answers false, as do a missing file and
// an empty path.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// `name` inside `folder`; "" when either is unusable.
std::string inFolder(const std::string& folder, const std::string& name) {
    // The empty result can go straight into isRegularFile, which answers false for it.
    return folder.empty() || !ns::FileManager::isSafeFileName(name) ? std::string() : folder + "/" + name;
}

// The rows the background transfer left: reset to an empty paused download. Runs inside the upgrade's
// transaction; a stop after a file went but before the commit finds the row again as one without its file.
// Every unfinished row with `everyRow`, else only those the background transfer left.
void resetBackgroundTransferRows(bool everyRow = false) {
    for (const auto& row : NQDownloadCommand::searchAllDownloading()) {
        const std::string vid = row->videoModel->id().value_or("");
        // With an unusable name the path stays empty and the tests on disk find nothing; such a
        // row is then reset only if it claims progress, or with everyRow.
        const std::string path = ns::FileManager::isSafeFileName(row->locale_file_path)
                                     ? FileManager::appMovieFullFilePath(row->locale_file_path)
                                     : std::string();
        const bool resumeData = !path.empty() && isRegularFile(path + NQDownloadCommand::kResumeDataSuffix);
        const std::int64_t onDisk = path.empty() ? 0 : FileManager::getFileSizeWithPath(path);
        const bool identified =
            !isBlankString(NQFileBackgroundDownloadManager::backgroundSessionIdentifierForVID(vid).value_or(""));
        // A short file alone proves nothing, since an ordinary download leaves one too. A file of
        // 300 bytes for a size of 1000 counts only when the video also has a session identifier;
        // at 1000 bytes it is no longer partial.
        const bool partial = identified && onDisk > 0 && onDisk < sizeOf(row->file_size);
        // The row claims bytes that are not on disk. A row with download_size 0 and no file has
        // simply not begun and is left alone.
        const bool lost =
            sizeOf(row->download_size) > 0 && (path.empty() || !ns::FileManager::shared()->fileExists(path));
        if (!everyRow && !resumeData && !partial && !lost) {
            continue;
        }
        NQDownloadCommand::removeMovieFileAndResumeData(row->locale_file_path);
        // With the progress at 0, updateDownloadDataV522new, which runs next in the upgrade,
        // passes over this row.
        NQDownloadCommand::updateByVidDownloadSize(vid, "0");
        NQDownloadCommand::updateByVidDownload_urlFile_size(vid, "", "0");
        NQDownloadCommand::updateByVidStorePath(vid, "");
        NQDownloadCommand::updateByVidDownloadStatus(vid, NQDownloadCommand::kStatusPaused);
    }
}

// Must come after resetBackgroundTransferRows, which needs the session identifiers to recognise
// partial files.
void clearBackgroundTransferStore() {
    NQFileBackgroundDownloadManager::removeAllBackgroundSessionIdentifiers();
    NQDownloadProcess::removeBackgroundDownloadFile();
}

// canonical resolves links and fails for a path that does not exist. The error code overload keeps
// that from throwing, and callers have to test for the empty path.
fs::path canonicalOrEmpty(const std::string& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    return ec ? fs::path() : resolved;
}

// Compares path components as text without looking at the disk, so both paths must already be
// canonical. "/a/b/c" in "/a/b" gives "c" and is within; "/a/bc" gives "../bc" and is not, though
// a plain prefix test would accept it. Equal paths give "." and count as within.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != "..";
}

// Whether the background transfer's folder may be emptied: an absolute path without links, strictly inside one of
// the app's roots, holding none of the app's own folders.
bool isDisposableFolder(const std::string& folder) {
    fs::path given = fs::path(folder).lexically_normal();
    // "/a/b/" normalised still ends in an empty component and would not equal its canonical form
    // "/a/b" below.
    if (given.filename().empty()) {
        given = given.parent_path(); // a trailing separator
    }
    const fs::path resolved = canonicalOrEmpty(given.string());
    // A link anywhere in the path makes the canonical form differ from the given one, so the
    // folder is refused wherever the link leads.
    if (!given.is_absolute() || resolved.empty() || resolved != given || !fs::is_directory(resolved)) {
        return false;
    }
    const auto sandbox = ns::Sandbox::shared();
    std::vector<std::string> roots = sandbox->roots();
    roots.push_back(sandbox->tmp());
    // The separate inequality test is needed because isWithin accepts equal paths; a root itself
    // must not be emptied.
    const bool inside = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        const fs::path r = canonicalOrEmpty(root);
        return !r.empty() && resolved != r && isWithin(resolved, r);
    });
    if (!inside) {
        return false;
    }
    const std::vector<std::string> own = {sandbox->root(),
                                          sandbox->documents(),
                                          sandbox->library(),
                                          sandbox->caches(),
                                          sandbox->applicationSupport(),
                                          sandbox->preferences(),
                                          sandbox->tmp(),
                                          FileManager::appQiroProtectedPath(),
                                          FileManager::appMovieCachePath(),
                                          FileManager::appMovieSupportPath()};
    // The direction matters: what is refused is a folder that is, or contains, one of the app's
    // own. A subfolder of the caches folder passes, while the caches folder and its parent do not.
    return std::none_of(own.begin(), own.end(), [&](const std::string& folderOfApp) {
        const fs::path f = canonicalOrEmpty(folderOfApp);
        return !f.empty() && (f == resolved || isWithin(f, resolved));
    });
}

bool writeVersionFile(const std::string& path, const std::string& version) {
    if (!ns::KeyedArchiver::archiveToFile(ns::Value(version), path)) {
        logProblem("cannot write " + path);
        return false;
    }
    return true;
}

// COUNT(*) yields a row even when the table is missing, so 0 covers both a missing table and a
// missing column.
bool hasCurrentDownloadTable() {
    db::ResultSet columns = SqlDBHelper::setUp()->executeQuery(
        "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = 'download_size2'", NQDownloadCommand::kTableName);
    return columns.next() && columns.intForColumnIndex(0) == 1;
}

// One safe file name for an imported movie made of `title`: separators and control characters replaced, dots at
// the start removed, cut to the file system's limit at a character boundary; `fallback` when nothing is left.
std::string importedFileName(const std::string& title, const std::string& fallback) {
    std::string base;
    // The byte must be unsigned: where char is signed, the bytes of a multi-byte UTF-8 character
    // would be negative, fall below 0x20 and be replaced.
    for (unsigned char c : title) {
        base += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
    }
    // For a title of dots alone the search gives npos, so everything is erased and the fallback is
    // used. "..a/b" ends as "a_b.mp4".
    base.erase(0, base.find_first_not_of('.'));
    if (base.empty() || base.find_first_not_of(' ') == std::string::npos) {
        return fallback;
    }
    // Leaves 255 - 4 - 8 = 243 bytes for the title. The longest mark freeName adds, " (999)",
    // takes 6 bytes, so the full name stays within the limit.
    const std::size_t room = kFileNameLimit - 4 - 8; // ".mp4" and a " (NNNN)" to tell copies apart
    if (base.size() > room) {
        std::size_t cut = room;
        // base[cut] is the first byte to be dropped; if it continues a UTF-8 character, the cut
        // moves back to that character's first byte. A three-byte character at 242 to 244 moves
        // the cut from 243 to 242 and is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        base.resize(cut);
    }
    return base + ".mp4";
}

// A name in `folder` not yet taken, "name (2).mp4" and so on after the first; "" when none is free.
std::string freeName(const std::string& folder, const std::string& name) {
    const auto files = ns::FileManager::shared();
    // Splits at the last dot, so the second copy of "a.b.mp4" becomes "a.b (2).mp4".
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension;
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link whose target is gone still occupies
        // its name.
        if (!fs::exists(fs::symlink_status(folder + "/" + candidate, ec))) {
            return candidate;
        }
    }
    return {};
}

} // namespace

// An empty function turns reporting off. The observer must cope with calls from the background
// queue, because updateDbV38 reports steps from there.
void NQDownloadProcess::setStepObserver(std::function<void(std::string_view)> observer) {
    std::lock_guard lock(observerMutex);
    stepObserver = std::move(observer);
}

// The table has to be upgraded before the later steps read and change its rows. A failed pausing
// is only logged, and the files are still checked.
int NQDownloadProcess::prepareStore() {
    const int type = processDataBaseVersion();
    if (!NQDownloadCommand::processDataForInitAndTerminate()) {
        logProblem("cannot pause the unfinished downloads: " + SqlDBHelper::setUp()->lastErrorMessage());
    }
    passed("processDataForInitAndTerminate");
    updateDb();
    return type;
}

void NQDownloadProcess::processDownloadData(std::function<void()> legacyImportDone) {
    userType_ = prepareStore();
    // The import is not waited for: checkDownloadStatus may run before, during or after it, and
    // legacyImportDone is called on the background queue, not on the caller's thread.
    ns::dispatchGlobal(ns::DispatchPriority::Default, [done = std::move(legacyImportDone)] {
        updateDbV38();
        if (done) {
            done();
        }
    });
    checkDownloadStatus();
}

int NQDownloadProcess::processDataBaseVersion(Store store) {
    const std::string folder = FileManager::appQiroProtectedPath();
    if (folder.empty()) {
        logProblem("no protected folder: the version is not checked");
        return kUserTypeFirstRun;
    }
    const std::string versionFile = folder + "/" + kVersionFileName;
    const std::string oldFile = FileManager::appDocumentPath() + "/" + kVersionFileName;
    // Moved before the version is read, since the read below looks only in the protected folder.
    if (ns::FileManager::shared()->fileExists(oldFile)) {
        if (!FileManager::moveFileDest(oldFile, versionFile)) {
            logProblem("cannot move " + oldFile + " into the protected folder");
        }
        passed("versionFileMoved");
    }
    // A missing or unreadable file gives a blank version, which is handled as a first run and not
    // as an upgrade.
    const auto stored = ns::KeyedArchiver::unarchiveFile(versionFile, ns::KeyedArchiver::Shape::Text);
    const std::string previous = stored ? stored->text() : std::string();
    const std::string current = ns::Bundle::shared()->version();
    if (!isBlankString(previous) && versionCompareWith(current, previous) == 0) {
        return kUserTypeSameVersion;
    }
    if (isBlankString(previous)) {
        // There is no earlier version to upgrade from, so the second store gets these two table
        // steps directly.
        if (store == Store::Second) {
            SqlDBHelper::updateFor512();
            passed("updateFor512");
            SqlDBHelper::updateFor522();
            passed("updateFor522");
        }
        writeVersionFile(versionFile, current);
        return kUserTypeFirstRun;
    }
    bool clearLeftovers = false;
    const bool committed = SqlDBHelper::upgradeFromVersion(previous, [&](const SqlDBHelper::UpgradeStep& step) {
        passed(step.name);
        // The step is recognised by its function, not by its name. Rows are reset first, so that
        // the split into ranges sees only progress that is being kept.
        if (store == Store::Live && step.run == &SqlDBHelper::updateFor522) {
            resetBackgroundTransferRows();
            passed("updateBackgroundTransferData");
            updateDownloadDataV522new();
            passed("updateDownloadDataV522new");
            // Only noted here, because deleted files and identifiers could not come back if the
            // transaction were rolled back.
            clearLeftovers = true;
        }
    });
    // After a rollback the identifiers are still there, and the repeated upgrade can recognise the
    // same partial rows.
    if (committed && clearLeftovers) {
        clearBackgroundTransferStore();
        passed("removeBackgroundDownloadFile");
    }
    // Returning before the version file is written is what makes the upgrade run again.
    if (!committed || !hasCurrentDownloadTable()) {
        logProblem("the upgrade from " + previous + " did not finish; it runs again at the next start");
        return kUserTypeUpgraded;
    }
    if (writeVersionFile(versionFile, current)) {
        passed("versionFileWritten");
    }
    return kUserTypeUpgraded;
}

void NQDownloadProcess::updateDownloadDataV522() {
    // Resets each unfinished row whatever is on disk; updateBackgroundTransferData is the
    // selective counterpart.
    resetBackgroundTransferRows(true);
    clearBackgroundTransferStore();
}

void NQDownloadProcess::updateBackgroundTransferData() {
    resetBackgroundTransferRows();
    clearBackgroundTransferStore();
}

// Spreads one progress figure over three ranges, filled from the front. For a size of 900, 750
// bytes become 300, 300, 150; 450 become 300, 150, 0; and 200 become 200, 0, 0. The last range
// takes the rounding remainder: 1000 of 1000 gives 333, 333, 334.
void NQDownloadProcess::updateDownloadDataV522new() {
    for (const auto& row : NQDownloadCommand::searchAllDownloading()) {
        const std::int64_t done = sizeOf(row->download_size);
        const std::int64_t size = sizeOf(row->file_size);
        const std::int64_t third = size / 3;
        // This also skips rows with an unknown size: with file_size 0, positive progress is larger
        // than the size.
        if (done <= 0 || done > size) {
            continue;
        }
        std::int64_t ranges[3] = {done, 0, 0};
        if (done > 2 * third) {
            ranges[0] = third;
            ranges[1] = third;
            ranges[2] = done - 2 * third;
        } else if (done > third) {
            ranges[0] = third;
            ranges[1] = done - third;
        }
        const std::string vid = row->videoModel->id().value_or("");
        for (int i = 0; i < 3; ++i) {
            NQDownloadCommand::updateByVidFieldFieldValue(vid, "download_size" + std::to_string(i),
                                                          std::to_string(ranges[i]));
        }
    }
}

void NQDownloadProcess::removeBackgroundDownloadErrorFile() {
    std::set<std::string> paused;
    for (const auto& row : NQDownloadCommand::searchAllByStatus({NQDownloadCommand::kStatusPaused})) {
        paused.insert(row->locale_file_path);
    }
    const std::string folder = FileManager::appMovieSupportPath();
    const std::string suffix = NQDownloadCommand::kResumeDataSuffix;
    const auto files = ns::FileManager::shared();
    bool left = false;
    for (const std::string& entry : files->contentsOfDirectory(folder).value_or(std::vector<std::string>())) {
        // An entry consisting of the suffix alone is skipped too, as no movie name would be left
        // to look up.
        if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const bool kept = paused.count(entry.substr(0, entry.size() - suffix.size())) > 0;
        const bool removed = !kept && files->removeRegularFile(folder + "/" + entry);
        // True once any resume data remains, either because a paused row needs it or because it
        // could not be deleted.
        left = left || !removed;
    }
    // The background folder is emptied only when no resume data remains and no row is paused.
    if (!left && paused.empty()) {
        removeBackgroundDownloadFile();
    }
}

void NQDownloadProcess::removeBackgroundDownloadFile() {
    const std::string folder = SettingManager::backgroundDownloadFileDirectory();
    if (isBlankString(folder)) {
        return;
    }
    // The folder comes from a stored setting and its whole content is about to be deleted, so it
    // is checked at each call.
    if (!isDisposableFolder(folder)) {
        logProblem("the background download folder " + folder +
                   " is not one of the app's own folders: nothing deleted, setting cleared");
        // With the setting blank, the next call returns at the first test and does not log the
        // problem again.
        SettingManager::setBackgroundDownloadFileDirectory("");
        return;
    }
    for (const std::string& entry :
         ns::FileManager::shared()->contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        FileManager::deleteFileWithPath(folder + "/" + entry);
    }
}

void NQDownloadProcess::updateDb(Store store) {
    // From system version 5.0.1 on, files from the old folder go to the support folder, before
    // that to the cache folder.
    const bool newer = DeviceManager::sysVersionCompareWith("5.0.1") >= 0;
    const std::string oldFolder = FileManager::appMovieOldPath();
    const std::string cacheFolder = FileManager::appMovieCachePath();
    const std::string supportFolder = FileManager::appMovieSupportPath();
    // Without this return, rows with progress would all seem to have lost their files and be
    // deleted below.
    if (cacheFolder.empty() && supportFolder.empty()) {
        logProblem("no movie folder: files are not checked this time");
        return;
    }
    // The second store knows only whole movie files; the live one also counts a movie whose range files are there.
    const auto present = [store](const std::string& path) {
        return store == Store::Second ? isRegularFile(path) : FileManager::downloadSegmentFileExistAtPath(path);
    };
    for (const auto& row : NQDownloadCommand::searchAll()) {
        const std::string& name = row->locale_file_path;
        const std::string vid = row->videoModel->id().value_or("");
        // Such a row cannot be matched with a file, so it is never deleted here; it is logged only
        // if it claims progress.
        if (!ns::FileManager::isSafeFileName(name)) {
            if (sizeOf(row->download_size) != 0) {
                logProblem("row of video \"" + vid + "\" names no movie file it may use; kept as it is");
            }
            continue;
        }
        const std::string old = inFolder(oldFolder, name);
        const std::string cache = inFolder(cacheFolder, name);
        const std::string support = inFolder(supportFolder, name);
        if (isRegularFile(old)) {
            const std::string target = newer ? support : cache;
            // After a failed move the row is kept as well, because the test for missing files is
            // not reached.
            if (target.empty() || !FileManager::moveFileDest(old, target)) {
                logProblem("cannot move " + old + " into the movie folder; it stays");
            }
        } else if (!present(cache) && !present(support) && sizeOf(row->download_size) != 0) {
            // Reached only when the row claims progress and its movie is in none of the three
            // folders. A row at 0 has no file yet and stays.
            NQDownloadCommand::deleteByVID(vid);
        }
        passed("updateDb");
    }
}

void NQDownloadProcess::updateDbV38() {
    // The normal case once an import has finished, since the table is dropped at its end.
    if (!SqlDBHelper::isTableExist(DownloadHistoryCommand::kTableName)) {
        return;
    }
    const std::string documents = FileManager::appDocumentPath();
    const std::string cacheFolder = FileManager::appMovieCachePath();
    const std::string supportFolder = FileManager::appMovieSupportPath();
    bool keepTable = false;
    for (const auto& row : DownloadHistoryCommand::searchAll()) {
        std::string file = inFolder(cacheFolder, row->locale_file_path);
        if (!isRegularFile(file)) {
            file = inFolder(supportFolder, row->locale_file_path);
        }
        // A finished movie is moved to Documents under its title, an unfinished one is deleted.
        // With no file in either folder only the row goes.
        if (isRegularFile(file)) {
            if (row->download_status == NQDownloadCommand::kStatusFinished) {
                const std::string name = freeName(documents, importedFileName(row->title, row->locale_file_path));
                if (name.empty() || !FileManager::moveFileDest(file, documents + "/" + name)) {
                    logProblem("cannot keep the finished file " + file + " in Documents; its old row stays");
                    // File and row both stay in place, so the next start can try this movie again.
                    keepTable = true;
                    continue;
                }
                passed("updateDbV38.kept");
            } else {
                ns::FileManager::shared()->removeRegularFile(file);
            }
        }
        // The row goes only after its file has been dealt with. A stop in between leaves a row
        // without a file, which the next start just deletes; the other order could leave a file
        // that no row names.
        if (!DownloadHistoryCommand::deleteByID(row->ID)) {
            keepTable = true;
        }
        passed("updateDbV38.row");
    }
    if (keepTable) {
        logProblem("the old download table is kept for the next start");
        return;
    }
    // Reached only when each row was deleted, so no movie still waiting for its move loses its
    // record.
    SqlDBHelper::dropTable(DownloadHistoryCommand::kTableName);
    passed("updateDbV38");
}
