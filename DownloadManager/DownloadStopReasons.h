#pragma once
// Why a download stopped by itself, kept per video id in the settings so its tile still says it after a restart,
// and told to the user once, when it happens, through the notice the app installs (a toast). A reason holds
// until the download starts again or its row goes.
//
// Thread: main thread.

#include <functional>
#include <string>
#include <vector>

namespace download_stop {

enum class Reason {
    None,
    NoSpace,     // the disk ran out of free space
    NotWritable, // the movie file could not be written
    Refused,     // the server refused the file's ranges or its size
    FileChanged, // the server's file changed under the download, again and again
    Failed,      // anything else: no stream, a connection that failed
};

// The short text of the reason on a tile ("" for None).
std::string textOf(Reason reason);
Reason reasonOf(const std::string& vid);
// Keeps `reason` for each of `vids` (none: a stop of no row) and tells the user once: `notice`, else the
// reason's own notice ("下载已停止：" and what happened).
void stopped(const std::vector<std::string>& vids, Reason reason, const std::string& notice = {});
// Forgets the reason of `vid` (started again, finished or deleted).
void clear(const std::string& vid);
// Shows the text of a stop; the app installs a toast at launch. Without one nothing is shown. Answers the notice
// it replaces.
std::function<void(const std::string&)> setNotice(std::function<void(const std::string&)> notice);

} // namespace download_stop
