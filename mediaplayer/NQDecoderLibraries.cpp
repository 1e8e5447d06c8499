/*
 * Joins FFmpeg's runtime version string and libavcodec's licence into one line.
 */
#include "mediaplayer/NQDecoderLibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

std::string decoderLibrariesNotice() {
    return std::string("FFmpeg ") + av_version_info() + "，" + avcodec_license();
}
