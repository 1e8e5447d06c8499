/*
 * Builds the comma-separated list once, on the first call, by walking FFmpeg's demuxers and
 * leaving out the refused ones; later calls return the same string.
 */
#include "platform/media/SingleMediaFormats.h"

#include <set>
#include <sstream>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

const std::string& singleMediaDemuxers() {
    static const std::string list = [] {
        const std::set<std::string> refused = {"hls", "applehttp", "concat", "dash",
                                               "imf", "image2",    "vobsub", "webm_dash_manifest"};
        std::string out;
        void* opaque = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&opaque)) {
            std::stringstream names(format->name);
            std::string name;
            bool refuse = false;
            std::string accepted;
            // One demuxer may carry several names, such as "mov,mp4"; a single refused name drops
            // the whole entry, so none of its aliases gets through.
            while (std::getline(names, name, ',')) {
                refuse = refuse || refused.count(name) > 0;
                accepted += (accepted.empty() ? "" : ",") + name;
            }
            if (!refuse && !accepted.empty()) {
                out += (out.empty() ? "" : ",") + accepted;
            }
        }
        return out;
    }();
    return list;
}

} // namespace media
