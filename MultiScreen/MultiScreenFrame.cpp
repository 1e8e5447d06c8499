/*
 * Converts between message texts and the link's byte format, a four-byte big-endian length
 * followed by the body. Outgoing objects are written with single-quoted strings, incoming bodies
 * are cut from a buffer by FrameReader and parsed as JSON dictionaries.
 */
#include "MultiScreen/MultiScreenFrame.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Strings.h"

namespace multiscreen {

namespace {

void appendQuoted(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        // Escaping these two keeps a value from ending its own string: it's becomes 'it\'s'.
        if (c == '\'' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '\'';
}

} // namespace

std::string frame(std::string_view text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    std::string out;
    out.reserve(4 + text.size());
    // Highest byte first: a text of 300 bytes gets the prefix 00 00 01 2c.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((n >> shift) & 0xff);
    }
    out.append(text);
    return out;
}

std::string quotedObject(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out = "{";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendQuoted(out, pairs[i].first);
        out += ':';
        appendQuoted(out, pairs[i].second);
    }
    out += '}';
    return out;
}

std::optional<ns::Value> replyFromBody(std::string_view body) {
    if (!ns::isValidUtf8(body) || isBlankString(body)) {
        return std::nullopt;
    }
    auto parsed = ns::JSONSerialization::parse(body);
    if (!parsed || !parsed->isDictionary()) {
        return std::nullopt;
    }
    return parsed;
}

std::uint32_t FrameReader::announcedLength() const {
    if (buffer_.size() < 4) {
        return 0;
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the unsigned cast, a byte of 0x80 or more could sign-extend and overwrite the
        // higher bits.
        n = (n << 8) | static_cast<unsigned char>(buffer_[i]);
    }
    return n;
}

FrameReader::Status FrameReader::next(std::string& body) {
    if (buffer_.size() < 4) {
        return Status::NeedMore;
    }
    const std::uint32_t n = announcedLength();
    // Tested before waiting for the body, so an excessive length is reported at once; the buffer
    // is kept, and the next call answers the same.
    if (n > kMaxFrame) {
        return Status::TooLarge;
    }
    if (buffer_.size() - 4 < n) {
        return Status::NeedMore;
    }
    body.assign(buffer_, 4, n);
    // Removes prefix and body together, leaving the buffer at the next frame's length.
    buffer_.erase(0, 4 + static_cast<std::size_t>(n));
    return Status::Frame;
}

} // namespace multiscreen
