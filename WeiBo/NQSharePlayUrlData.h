#pragma once

// NQSharePlayUrlData: keeps the share play-page templates the service sends (URL module 109) in the settings store:
// "video_url" under "MovieSharePlayUrl" ("{vid}" stands for the video id) and "album_url" under "AblumSharePlayUrl"
// ("{aid}" for the album id). startRequest first stores the defaults where the stored value is the empty text,
// then asks the service; an answer stores each template that is a text and differs from the stored one. A missing
// or wrong-typed field keeps what is stored. Templates are only ever filled by replacing their placeholder, never
// used as formats.
//
// Made with ns::make (the request calls back through a guard). Thread: main thread; the answer arrives there.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class NQSharePlayUrlData : public ns::Object, public std::enable_shared_from_this<NQSharePlayUrlData> {
public:
    // The body of the last answer.
    const ns::Value& dataDictionary() const { return dataDictionary_; }

    void startRequest();

    // "http://<web site host>/ptv/vplay/{vid}.html" and "http://<web site host>/ptv/pplay/{aid}.html".
    static std::string defaultMoviePlayUrl();
    static std::string defaultAblumPlayUrl();

    static void setDefaultSharePlayUrl();
    static void setDefaultShareAblumPlayUrl();
    static void setDefaultShareMoviePlayUrl();
    // Stores `text` under `key` when the stored value is exactly the empty text.
    static void setDefaultSharePlayUrlWithKey(const std::string& text, const std::string& key);

    void saveSharePlayUrl();
    void saveShareAblumPlayUrl();
    void saveShareMoviePlayUrl();
    // Stores `value` under `key` when it is a text that differs from the stored value.
    static void saveSharePlayUrlWithKey(const ns::Value& value, const std::string& key);

private:
    ns::Value dataDictionary_;
};
