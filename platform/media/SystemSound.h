#pragma once

// media::SystemSound: short sounds played by id, as the platform's system sound services had them. Each id keeps
// its decoded sound (an AudioPlayer); every play is recorded so tests can see what was played.
//
// Thread: main thread.

#include <cstdint>
#include <string>
#include <vector>

namespace media {

using SystemSoundID = std::uint32_t;

class SystemSound {
public:
    // 0 and *outID set when the file (URL or path) decodes; an error status otherwise.
    static int createSystemSoundID(const std::string& url, SystemSoundID* outID);
    static int disposeSystemSoundID(SystemSoundID id);
    // Unknown ids are ignored (and not recorded).
    static void playSystemSound(SystemSoundID id);
    // The files played, in order (tests).
    static std::vector<std::string> playedSounds();
    static void clearPlayedSounds();
};

} // namespace media
