#pragma once

// The wire form of the multi-screen link. Each message, both ways, is one frame: the byte count of the text as
// 4 bytes, most significant first, then the text's UTF-8 bytes. The client writes its messages as a single-quoted
// object ({'key':'value',...}, every value quoted, a quote or backslash inside a value escaped with a backslash);
// the peer answers with a JSON object.
//
// MultiScreenFrameReader gathers the frames out of the bytes as they arrive (in pieces, or several at once). The
// length is checked before the body is waited for: a frame announced above kMaxFrame is refused at once, so a
// peer can never make the client hold more than one read beyond the limit.
//
// Pure values: any thread, one thread at a time per reader.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace multiscreen {

// One frame of `text`.
std::string frame(std::string_view text);

// {'k1':'v1','k2':'v2'} with ' and \ inside keys and values escaped.
std::string quotedObject(const std::vector<std::pair<std::string, std::string>>& pairs);

// The reply a frame body carries: a JSON object. None for a blank body (empty, white space only or "(null)"), a
// body that is not UTF-8, not JSON, or JSON other than an object.
std::optional<ns::Value> replyFromBody(std::string_view body);

class FrameReader {
public:
    static constexpr std::uint32_t kMaxFrame = 1024 * 1024;

    enum class Status {
        NeedMore, // no whole frame yet
        Frame,    // `body` holds the next frame's text
        TooLarge, // the next frame announces more than kMaxFrame bytes: the link is to be dropped
    };

    void append(std::string_view bytes) { buffer_.append(bytes); }
    // Takes the next whole frame, if there is one; bytes beyond it stay for the next call.
    Status next(std::string& body);
    // The length announced by the frame being gathered; 0 before its 4 length bytes are in.
    std::uint32_t announcedLength() const;
    std::size_t buffered() const { return buffer_.size(); }
    void reset() { buffer_.clear(); }

private:
    std::string buffer_;
};

} // namespace multiscreen
