/*
 * Composes the text for sharing a video and fills the stored address template with the video's id.
 * The template is read from the settings on every call, so a newly stored one takes effect at
 * once.
 */
#include "WeiBo/NQCommonMethod.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/SettingManager.h"

#include <algorithm>
#include <cctype>

namespace {

// Works byte by byte and keeps the length, so offsets found in the result also fit the original.
// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::string NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl(const std::string& title,
                                                                           const std::string& videoId,
                                                                           bool needAppendUrl) {
    return "我正在看#" + title + "# " + (needAppendUrl ? playUrlForVPlayVideo(videoId) : std::string());
}

std::string NQCommonMethod::playUrlForVPlayVideo(const std::string& videoId) {
    const ns::Value stored = SettingManager::getStringValueFromUserDefaults(SettingManager::kMovieSharePlayUrlKey);
    if (isBlankString(stored) || isBlankString(videoId)) {
        return "";
    }
    const std::string tmpl = stored.text();
    // The search runs on the lowered copy and the text is taken from the original, which keeps its
    // case. With "/vplay/{VID}.html" and id "42" the match is at 7, copying resumes at 12, and the
    // result is "/vplay/42.html". An inserted id isn't searched again.
    const std::string folded = lower(tmpl);
    static const std::string kPlaceholder = "{vid}";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = folded.find(kPlaceholder); at != std::string::npos; at = folded.find(kPlaceholder, from)) {
        out.append(tmpl, from, at - from).append(videoId);
        from = at + kPlaceholder.size();
    }
    out.append(tmpl, from, std::string::npos);
    return out;
}
