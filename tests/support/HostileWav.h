#pragma once
// A 112-byte WAV whose LIST/INFO entry claims `claimed` bytes: FFmpeg's demuxer makes and clears a buffer that
// large before it finds that the file ends. What a user may drop among the imported files.

#include <cstdint>
#include <string>
#include <utility>

namespace testsupport {

inline std::string hostileWav(std::uint32_t claimed) {
    std::string bytes = "RIFF";
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    put(0xffffffff, 4);
    bytes += "WAVEfmt ";
    // PCM, mono, 8 kHz, 16 bits.
    for (const auto& [value, size] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {8000u, 4}, {16000u, 4}, {2u, 2}, {16u, 2}}) {
        put(value, size);
    }
    bytes += "LIST";
    put(0xfffffff0, 4);
    bytes += "INFOINAM";
    put(claimed, 4);
    bytes.resize(112, '\0');
    return bytes;
}

} // namespace testsupport
