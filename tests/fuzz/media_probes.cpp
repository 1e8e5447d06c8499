// A file the user imports or a download left half-written: the software player's probes (bit rate, a thumbnail
// written as a PNG) on a file of any bytes answer "not available" or a result, never a crash.
#include "mediaplayer/NQMediaPlayer.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testsupport::TempFolder folder;
    const std::string path = folder.file("movie.bin");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    (void)NQMediaPlayer::getBitrateOfMovie(path);
    (void)NQMediaPlayer::requestThumbnailImageOfMovie(path, 0.5f, 48, folder.file("thumbnail.png"));
    return 0;
}
