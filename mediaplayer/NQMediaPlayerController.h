#pragma once

// NQMediaPlayerController: the file-path player over the software engine (NQMediaPlayer), the software back-end of
// NQMoviePlayerManager. It turns the engine's numbered events, which arrive on the engine's threads, into
// notifications (sender: this object) and into work on the main thread: it makes the GL video view once the
// engine knows the picture format, and uploads each presented picture into it.
//
// Each controller drives an engine of its own, made at creation (an engine serves one playback); the engine holds
// the controller weakly as its delegate until releasePlayer().
// Thread: the operations on the main thread; refreshVideoFrame from any thread; the event callback on the engine's
// threads, serialised by the controller's lock, posting its notifications there.

#include "mediaplayer/NQMediaPlayer.h"
#include "mediaplayer/NQMediaPlyerDelegate.h"
#include "mediaplayer/NQMoviePlayerManager.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class NQMovieGLView;
namespace media {
class AudioSink;
}

class NQMediaPlayerController : public NQMoviePlayerManager::SoftwarePlayer,
                                public NQMediaPlyerDelegate,
                                public std::enable_shared_from_this<NQMediaPlayerController> {
public:
    static constexpr const char* kThumbnailImageRequestDidFinishNotification = NQMediaPlayer::kThumbnailNotification;

    // initWithFilePath:. A plain path (not a file: address).
    static std::shared_ptr<NQMediaPlayerController> create(const std::string& filePath);
    ~NQMediaPlayerController() override;

    // Where the sound goes (the default device when unset). Before play.
    void setAudioSinkFactory(std::function<std::shared_ptr<media::AudioSink>()> factory);

    const void* notificationSender() const override { return this; }
    void prepareToPlay() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seekTo(double seconds) override;
    double getDuration() override;
    double getCurrentPosition() override;
    double getPlayerableDuration() override;
    ui::Size getVideoNaturalSize() override;
    std::shared_ptr<ui::View> viewVideo() override;
    void refreshVideoFrame(const ui::Rect& frame) override;
    void releasePlayer() override;

    // Main thread.
    void updateVideoViewFrame(const std::string& rect);
    void loadGLView(const std::string& yuvFlag);
    void updateVideoImage();
    std::shared_ptr<NQMovieGLView> glView() const { return viewVideo_; }
    // The engine (null after releasePlayer); tests.
    std::shared_ptr<NQMediaPlayer> engine() const;

    void NQMediaPlyerEventExt1Ext2(NQMediaPlayer* player, int event, int ext1, int ext2) override;

    // File probes (no instance, no playback touched).
    static int getBitrateOfMovie(const std::string& filePath);
    static bool requestThumbnailImageOfMovie(const std::string& filePath, float position, float width,
                                             const std::string& pngPath);

    struct Token {};
    NQMediaPlayerController(Token, const std::string& filePath); // use create()

private:
    bool cancelled(const NQMediaPlayer& engine) const;
    void post(const char* name, ns::Value userInfo = {});

    mutable std::mutex mEngineLock;            // the engine lock: seeks and the release's first steps
    std::shared_ptr<NQMediaPlayer> engine_;    // mEngineLock for replacing; set at creation
    std::mutex mLock;                          // the controller lock: event handling
    std::shared_ptr<NQMovieGLView> viewVideo_; // main
    std::atomic<bool> uploadPending_{false};
};
