/*
 * Wraps one engine for playback from a file path and shows its pictures in a GL view. Operations
 * take a snapshot of the engine pointer and do nothing, or answer zero, once it is gone. Events
 * come the other way: the callback turns the prepared event into a view, then a notification, and
 * each render event into at most one waiting upload, which fetches the newest picture on the main
 * thread. Two locks divide the state: mEngineLock covers the engine pointer, mLock the event
 * handling. Releasing empties the pointer first, so later calls find no engine while a background
 * queue shuts the old one down.
 */
#include "mediaplayer/NQMediaPlayerController.h"

#include "mediaplayer/NQMediaLog.h"
#include "mediaplayer/NQMovieGLView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"

#include <cmath>

// The delegate is set here and not in the constructor, because a shared pointer to the controller
// exists only once make_shared has returned. It is set before the data source, so that it is in
// place when the engine learns the path.
std::shared_ptr<NQMediaPlayerController> NQMediaPlayerController::create(const std::string& filePath) {
    auto controller = std::make_shared<NQMediaPlayerController>(Token{}, filePath);
    controller->engine_->setDelegate(controller);
    controller->engine_->setDataSource(filePath);
    return controller;
}

// The path is ignored here; create() passes it to the engine after the delegate is set.
NQMediaPlayerController::NQMediaPlayerController(Token, const std::string&)
    : engine_(NQMediaPlayer::createMediaPlayer()) {
    engine_->reSet();
}

NQMediaPlayerController::~NQMediaPlayerController() {
    // An owner releases first; a controller dropped without it still must not leave a running engine behind.
    releasePlayer();
}

// Returns a copy of the pointer, so a caller can use the engine after the lock is dropped even if
// releasePlayer() empties engine_ meanwhile. The lock is not recursive: code already holding
// mEngineLock must use engine_ directly, as seekTo() does.
std::shared_ptr<NQMediaPlayer> NQMediaPlayerController::engine() const {
    std::lock_guard lock(mEngineLock);
    return engine_;
}

void NQMediaPlayerController::setAudioSinkFactory(std::function<std::shared_ptr<media::AudioSink>()> factory) {
    if (auto engine = this->engine()) {
        engine->setAudioSinkFactory(std::move(factory));
    }
}

void NQMediaPlayerController::prepareToPlay() {
    if (auto engine = this->engine()) {
        engine->prepareSync();
    }
}

void NQMediaPlayerController::play() {
    if (auto engine = this->engine()) {
        engine->start();
    }
    // The view is absent until a prepared event has made one, and stays absent for a file that
    // reports no picture format.
    if (viewVideo_) {
        viewVideo_->start();
    }
}

void NQMediaPlayerController::pause() {
    if (auto engine = this->engine()) {
        engine->pause();
    }
    if (viewVideo_) {
        viewVideo_->pause();
    }
}

void NQMediaPlayerController::stop() {
    if (auto engine = this->engine()) {
        engine->stop();
    }
}

void NQMediaPlayerController::seekTo(double seconds) {
    // Holds the lock through the call, unlike the other operations, so a seek finishes before
    // releasePlayer() can take the engine or finds none. The time is cut to whole milliseconds:
    // 1.5 s becomes 1500. An int of milliseconds ends near 2,147,483 s.
    std::lock_guard lock(mEngineLock);
    if (engine_) {
        engine_->seekTo(static_cast<int>(seconds * 1000));
    }
}

namespace {

// Seconds of an engine reading in milliseconds (single precision, as the engine's figures are whole
// milliseconds); 0 when the engine cannot tell.
double engineSeconds(const std::shared_ptr<NQMediaPlayer>& engine, int (NQMediaPlayer::*reading)(int*)) {
    int milliseconds = 0;
    if (!engine || (engine.get()->*reading)(&milliseconds) != 0) {
        return 0;
    }
    // A float holds whole milliseconds exactly up to 16,777,216, about 4.6 hours; beyond that the
    // reading is rounded to the nearest value it can hold.
    return static_cast<float>(milliseconds) / 1000.0f;
}

} // namespace

double NQMediaPlayerController::getDuration() {
    return engineSeconds(engine(), &NQMediaPlayer::getDuration);
}

double NQMediaPlayerController::getCurrentPosition() {
    return engineSeconds(engine(), &NQMediaPlayer::getCurrentPosition);
}

double NQMediaPlayerController::getPlayerableDuration() {
    // Reports the full duration, not a measure of what has been buffered.
    return getDuration();
}

ui::Size NQMediaPlayerController::getVideoNaturalSize() {
    auto engine = this->engine();
    if (!engine || engine->hasNoVideo()) {
        return {0, 0};
    }
    return engine->getVideoSize();
}

std::shared_ptr<ui::View> NQMediaPlayerController::viewVideo() {
    return viewVideo_;
}

void NQMediaPlayerController::refreshVideoFrame(const ui::Rect& frame) {
    // The frame travels as text captured by value, so the caller's rectangle need not outlive this
    // call.
    ns::dispatchAsyncMain(ns::guard(this, [this, text = ui::stringFromRect(frame)] { updateVideoViewFrame(text); }));
}

void NQMediaPlayerController::updateVideoViewFrame(const std::string& rect) {
    if (viewVideo_) {
        viewVideo_->setFrame(ui::rectFromString(rect));
    }
}

void NQMediaPlayerController::loadGLView(const std::string& yuvFlag) {
    const bool yuv = ns::Value(yuvFlag).boolValue();
    // The view starts at 1 by 1 and keeps that size until updateVideoViewFrame() runs; a frame
    // sent before the view exists is dropped there, not remembered.
    viewVideo_ = NQMovieGLView::create(ui::Rect{{0, 0}, {1, 1}}, yuv);
    if (viewVideo_) {
        viewVideo_->setBackgroundColor(ui::Color::blackColor());
        nqMediaLog("load gl view ok");
    }
}

void NQMediaPlayerController::updateVideoImage() {
    // Cleared before the picture is fetched. A render event arriving from here on queues another
    // upload; clearing it at the end would let a picture published during the upload go unshown
    // until the next event.
    uploadPending_ = false;
    auto engine = this->engine();
    if (!engine || !viewVideo_) {
        return;
    }
    // The published picture is never rewritten while held here: the engine draws into its other buffer.
    auto picture = engine->pictureDst();
    if (picture) {
        viewVideo_->render(picture.get(), {static_cast<double>(picture->width), static_cast<double>(picture->height)});
    }
}

void NQMediaPlayerController::releasePlayer() {
    nqMediaLog("release player begin");
    std::shared_ptr<NQMediaPlayer> engine;
    {
        std::lock_guard lock(mEngineLock);
        // The move leaves engine_ null, so a second call, such as the destructor's after an
        // explicit release, skips the whole engine part.
        engine = std::move(engine_);
        if (engine) {
            engine->setDelegate({});
            // The engine joins its threads: on a background queue, never here. The queue's work holds the engine
            // until it is done.
            ns::dispatchGlobal(ns::DispatchPriority::Default, [engine] {
                engine->suspend();
                engine->finish();
            });
            engine->pause();
        }
    }
    if (viewVideo_) {
        viewVideo_->pause();
        viewVideo_.reset();
    }
    nqMediaLog("release player end");
}

bool NQMediaPlayerController::cancelled(const NQMediaPlayer& engine) const {
    return engine.GetCancelState() != 0 || engine.currentState() == MEDIA_PLAYER_STOPPED;
}

void NQMediaPlayerController::post(const char* name, ns::Value userInfo) {
    ns::NotificationCenter::shared()->post(name, this, {}, std::move(userInfo));
}

void NQMediaPlayerController::NQMediaPlyerEventExt1Ext2(NQMediaPlayer* player, int event, int ext1, int ext2) {
    if (!player) {
        return;
    }
    switch (event) {
    case MEDIA_PREPARED: {
        std::lock_guard lock(mLock);
        // A stopped or cancelled engine gets no view and no prepared notification, even if the
        // event was already on its way.
        if (cancelled(*player)) {
            nqMediaLog("MEDIA_PREPARED event, cancel");
            return;
        }
        if (ext1 >= 0) {
            const std::string flag = ext1 == 1 ? "1" : "0";
            // Waits until the view exists, so observers of the prepared notification can already
            // ask for viewVideo(). mLock is held during the wait: nothing on the main thread may
            // take mLock or block on the engine's threads, or both sides would wait forever. ext1
            // of 1 selects YUV, any other value from 0 up does not, and a negative one makes no
            // view.
            ns::dispatchSyncMain(ns::guard(this, [this, flag] { loadGLView(flag); }));
        }
        post(kPreparedNotification);
        break;
    }
    case MEDIA_PLAYBACK_FINISHED: {
        std::lock_guard lock(mLock);
        nqMediaLog("playback complete");
        // ext1 1: the file ended cut short, which is a failed playback.
        post(kPlaybackDidFinishNotification, ns::Value::dictionaryOf({{"error", ext1 == 1 ? "1" : "0"}}));
        break;
    }
    case MEDIA_VIDEO_SIZE: {
        std::lock_guard lock(mLock);
        post(kVideoSizePreparedNotification,
             ns::Value::dictionaryOf(
                 {{"size", ui::stringFromSize({static_cast<double>(ext1), static_cast<double>(ext2)})}}));
        break;
    }
    case MEDIA_PREPARE_FAILED: {
        std::lock_guard lock(mLock);
        nqMediaLog("playback error");
        // A failed preparation uses the same notification as the end of playback; observers tell
        // them apart from a normal end by the error entry "1".
        post(kPlaybackDidFinishNotification, ns::Value::dictionaryOf({{"error", "1"}}));
        break;
    }
    case MEDIA_RENDER: {
        std::lock_guard lock(mLock);
        if (cancelled(*player)) {
            nqMediaLog("MEDIA_RENDER event, cancel");
            return;
        }
        // One upload waiting on the main thread at a time: it takes the newest picture anyway.
        if (!uploadPending_.exchange(true)) {
            ns::dispatchAsyncMain(ns::guard(this, [this] { updateVideoImage(); }));
        }
        break;
    }
    default:
        break;
    }
    (void)ext2;
}

int NQMediaPlayerController::getBitrateOfMovie(const std::string& filePath) {
    return NQMediaPlayer::getBitrateOfMovie(filePath);
}

// Works on the calling thread until the thumbnail is done. The notification it posts has a null
// sender, so observers filtering on a controller do not see it.
bool NQMediaPlayerController::requestThumbnailImageOfMovie(const std::string& filePath, float position, float width,
                                                           const std::string& pngPath) {
    return NQMediaPlayer::requestThumbnailImageOfMovie(filePath, position, width, pngPath);
}
