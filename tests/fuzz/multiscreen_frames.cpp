// The multi-screen link's bytes from a peer: gathered into frames as they arrive (the first byte picks the size of
// the pieces), each body read as a reply, and also as the client's quoted object the demo television reads.
// Nothing may crash; no frame above the limit is ever taken, and a reply is always a JSON object.
#include "MultiScreen/MultiScreenFrame.h"
#include "demo/src/TvPeer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t piece = 1 + static_cast<unsigned char>(bytes[0]) % 64;
    multiscreen::FrameReader reader;
    std::string body;
    for (std::size_t at = 1; at < size; at += piece) {
        reader.append(bytes.substr(at, piece));
        for (;;) {
            const auto status = reader.next(body);
            if (status == multiscreen::FrameReader::Status::TooLarge) {
                if (reader.announcedLength() <= multiscreen::FrameReader::kMaxFrame) {
                    std::abort();
                }
                return 0; // the link drops here
            }
            if (status == multiscreen::FrameReader::Status::NeedMore) {
                break;
            }
            if (body.size() > multiscreen::FrameReader::kMaxFrame) {
                std::abort();
            }
            const auto reply = multiscreen::replyFromBody(body);
            if (reply && !reply->isDictionary()) {
                std::abort();
            }
            (void)demo::parseQuotedObject(body);
        }
    }
    return 0;
}
