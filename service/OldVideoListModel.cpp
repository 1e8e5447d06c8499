/*
 * Fills one video entry from its JSON object, keeping the values as text.
 */
#include "service/OldVideoListModel.h"

// Reading stops at the first failure, so a missing title rejects the entry before the optional
// fields are read.
bool OldVideoListModel::readJSON(Reader& reader) {
    return reader.text("title", title_, false) && reader.text("releasedate", releasedate_, true) &&
           reader.text("videotype", videotype_, true) && reader.text("vid", vid_, true) &&
           reader.text("mmsid", mmsid_, true) && reader.text("brList", brList_, true) &&
           reader.text("allownDownload", allownDownload_, true) && reader.text("btime", btime_, true) &&
           reader.text("etime", etime_, true) && reader.text("duration", duration_, true) &&
           reader.text("icon", icon_, true) && reader.text("pay", pay_, true);
}
