#pragma once
// The share text and the play-page address of a video. The address comes from the template stored under
// "MovieSharePlayUrl" (the service's, kept by NQSharePlayUrlData); "{vid}" in it, in any case, stands for the
// video id. Thread: any thread (the settings store serializes itself).
#include <string>

class NQCommonMethod {
public:
    NQCommonMethod() = delete;

    // "我正在看#<title># " followed by the play-page address when `needAppendUrl`.
    static std::string shareTextForVPlayVideoWithVideoIdNeedAppendUrl(const std::string& title,
                                                                      const std::string& videoId, bool needAppendUrl);
    // "" when no template is stored or the id is blank.
    static std::string playUrlForVPlayVideo(const std::string& videoId);
};
