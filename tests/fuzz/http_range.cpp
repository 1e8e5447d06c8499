// An answer to a ranged download: the header block (one "Name: value" a line) and the status on the first line,
// checked against the asked range; any bytes give yes or no.
#include "platform/network/HTTPHeaders.h"
#include "platform/network/NetworkTransferOperation.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes pick the asked range (first byte, last byte or -1 for the end) and the status.
    std::int64_t first = data[0] % 4 == 0 ? 0 : std::int64_t(data[0]) * 1000;
    std::int64_t last = data[1] % 3 == 0 ? -1 : first + std::int64_t(data[1]) * 100;
    int status = data[1] % 2 == 0 ? 206 : 200;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    net::HTTPHeaders headers;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        headers.add(line.substr(0, colon), value);
    }
    (void)net::checkRangeResponse(status, headers, first, last);
    (void)net::checkRangeResponse(206, headers, 0, -1);
    return 0;
}
