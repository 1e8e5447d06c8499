#pragma once

// The demuxers a local file may be opened with: every one of FFmpeg's except those that open further files named
// inside the input (playlists, concatenation lists, manifests, numbered picture sequences, subtitle pairs). A
// file anyone can put into the app's folders is played as the one medium it is, never as a list of others.

#include <string>

namespace media {

// FFmpeg's "format_whitelist" value: the allowed demuxers' names, comma-separated. Any thread.
const std::string& singleMediaDemuxers();

} // namespace media
