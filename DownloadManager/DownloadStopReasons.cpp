/*
 * Keeps a dictionary in the user settings that maps a video id to the stored name of its stop
 * reason, and turns that name back into a reason and its texts. One constant table links each
 * reason to its name and texts, and lookups in both directions search it. The settings are read
 * afresh on every call, so no copy in memory has to be kept in step; the installed notice is the
 * only state held here.
 */
#include "DownloadManager/DownloadStopReasons.h"

#include "Utility/SettingManager.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <utility>

namespace download_stop {

namespace {

// The settings key of the reasons, by video id.
constexpr const char* kReasonsKey = "downloadStopReasons";

struct Texts {
    Reason reason;
    const char* name;   // stored, so a reason added later never reads as another
    const char* tile;   // short: the tile's state line holds it with the percentage
    const char* notice; // the toast
};

// A new reason needs a row here and a larger array size; without a row, stopped ignores it.
// Changing a stored name makes reasons saved under the old one read as None.
constexpr std::array<Texts, 5> kTexts = {{
    {Reason::NoSpace, "noSpace", "空间不足", "下载已停止：存储空间不足"},
    {Reason::NotWritable, "notWritable", "无法写入", "下载已停止：无法写入下载文件"},
    {Reason::Refused, "refused", "服务器拒绝", "下载已停止：服务器拒绝了下载"},
    {Reason::FileChanged, "fileChanged", "文件已更换", "下载已停止：服务器上的文件已更换"},
    {Reason::Failed, "failed", "下载失败", "下载失败"},
}};

// Null for a reason without a row, such as None. The pointer refers to the constant table and
// stays valid.
const Texts* textsOf(Reason reason) {
    const auto found = std::find_if(kTexts.begin(), kTexts.end(), [&](const Texts& t) { return t.reason == reason; });
    return found == kTexts.end() ? nullptr : &*found;
}

// Returned by reference so that setNotice can replace the function in place.
std::function<void(const std::string&)>& installedNotice() {
    static std::function<void(const std::string&)> notice;
    return notice;
}

ns::Value stored() {
    return SettingManager::getDictionaryFromUserDefaults(kReasonsKey);
}

void store(const ns::Value& reasons) {
    SettingManager::saveDictionaryToUserDefaultsForKey(reasons.empty() ? ns::Value() : reasons, kReasonsKey);
}

} // namespace

std::string textOf(Reason reason) {
    const Texts* texts = textsOf(reason);
    return texts ? texts->tile : "";
}

Reason reasonOf(const std::string& vid) {
    const std::string name = stored().text(vid);
    const auto found = std::find_if(kTexts.begin(), kTexts.end(), [&](const Texts& t) { return name == t.name; });
    // A name that is not in the table reads as None.
    return found == kTexts.end() ? Reason::None : found->reason;
}

void stopped(const std::vector<std::string>& vids, Reason reason, const std::string& notice) {
    const Texts* texts = textsOf(reason);
    if (!texts) {
        return;
    }
    if (!vids.empty()) {
        // Reads the whole dictionary first, so the reasons of other videos survive the write. All
        // ids are set before the single store.
        ns::Value reasons = stored();
        if (!reasons.isDictionary()) {
            reasons = ns::Value::emptyDictionary();
        }
        for (const auto& vid : vids) {
            reasons.set(vid, ns::Value(texts->name));
        }
        store(reasons);
    }
    // Comes after the store, so a notice that calls reasonOf already sees the new reason. It runs
    // once per call, even for several ids or none.
    if (installedNotice()) {
        installedNotice()(notice.empty() ? texts->notice : notice);
    }
}

void clear(const std::string& vid) {
    ns::Value reasons = stored();
    // Nothing is written when the video has no reason.
    if (reasons.hasKey(vid)) {
        reasons.remove(vid);
        store(reasons);
    }
}

std::function<void(const std::string&)> setNotice(std::function<void(const std::string&)> notice) {
    // The returned function lets a caller put the earlier notice back; passing an empty one turns
    // notices off.
    return std::exchange(installedNotice(), std::move(notice));
}

} // namespace download_stop
