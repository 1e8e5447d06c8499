// A file the user imports or a download left damaged, played by the software player: opened, prepared, and when it
// prepares, played at decoding speed to its end (or for a few seconds), then released as the facade releases it.
// Exactly one of prepared and failed is told, the release ends, and nothing may crash.
#include "mediaplayer/NQMediaPlayer.h"
#include "mediaplayer/NQMediaPlyerDelegate.h"
#include "tests/mediaplayer/MediaTestSupport.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

class Events : public NQMediaPlyerDelegate {
public:
    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer*, int event, int, int) override {
        if (event == MEDIA_PREPARED) {
            ++prepared;
        } else if (event == MEDIA_PREPARE_FAILED) {
            ++failed;
        } else if (event == MEDIA_PLAYBACK_FINISHED) {
            ++finished;
        }
    }
    std::atomic<int> prepared{0};
    std::atomic<int> failed{0};
    std::atomic<int> finished{0};
};

// Off the caller's thread, as the facade does; a release that never ends is a fault.
void release(std::shared_ptr<NQMediaPlayer> player) {
    player->setDelegate({});
    std::atomic<bool> done{false};
    std::thread background([p = std::move(player), &done]() mutable {
        p->suspend();
        p->finish();
        p.reset();
        done = true;
    });
    if (!mptest::waitUntil([&] { return done.load(); }, 60)) {
        std::abort();
    }
    background.join();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testsupport::TempFolder folder;
    const std::string path = folder.file("movie.mp4");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto events = std::make_shared<Events>();
    auto sink = std::make_shared<mptest::FastSink>();
    auto player = std::make_shared<NQMediaPlayer>();
    player->reSet();
    player->setDelegate(events);
    player->setAudioSinkFactory([sink] { return sink; });
    player->setFreeRunning(true);
    if (player->setDataSource(path) == 0) {
        player->prepareSync();
        if (!mptest::waitUntil([&] { return events->prepared + events->failed > 0; }, 30)) {
            std::abort();
        }
        if (events->prepared + events->failed != 1) {
            std::abort();
        }
        if (events->prepared == 1 && player->start() == 0) {
            mptest::waitUntil([&] { return events->finished > 0; }, 5);
        }
    }
    release(std::move(player));
    return 0;
}
