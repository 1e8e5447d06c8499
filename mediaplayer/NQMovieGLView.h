#pragma once

// NQMovieGLView: the software player's video view, backed by an OpenGL ES 2 layer. It is made with the renderer
// of the engine's picture format (YUV or RGB); render() uploads a picture into the renderer's textures, and a
// display link draws the current textures on every second screen refresh while the drawing clock runs
// (start/pause); a picture given while it is stopped is drawn at once. Until the first upload it shows black.
//
// Owns its context, framebuffer, renderbuffer, program, renderer and display link.
// Thread: main thread only.

#include "mediaplayer/NQMovieGLRenderer.h"
#include "platform/media/GLView.h"

#include <memory>

namespace media {
class DisplayLink;
class GLContext;
} // namespace media

class NQMovieGLView : public media::GLView {
public:
    // initWithFrame:andYUVFmtFlag:. Null when OpenGL ES cannot be set up.
    static std::shared_ptr<NQMovieGLView> create(const ui::Rect& frame, bool yuv);
    ~NQMovieGLView() override;

    // Clears to black and uploads the picture given; while the drawing clock is stopped (paused) it also draws it.
    void render(const NQDestinationPicture* picture, ui::Size size);
    void start();
    void pause();
    void drawView();
    void updateVertices();
    bool loadShaders();
    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;
    void setContentMode(ui::ContentMode mode) override;

    bool isDrawing() const { return displayLink_ != nullptr; }
    bool usesYUV() const { return yuv_; }
    const float* vertices() const { return vertices_; }
    int backingWidth() const { return backingWidth_; }
    int backingHeight() const { return backingHeight_; }

    // Use create().
    NQMovieGLView(const ui::Rect& frame, bool yuv);

private:
    bool setUp();
    bool makeCurrent();
    void releaseGL();

    bool yuv_ = false;
    std::shared_ptr<media::GLContext> context_;
    unsigned framebuffer_ = 0;
    unsigned renderbuffer_ = 0;
    int backingWidth_ = 0;
    int backingHeight_ = 0;
    unsigned program_ = 0;
    int uniformMatrix_ = -1;
    float vertices_[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    std::shared_ptr<media::DisplayLink> displayLink_;
    std::unique_ptr<NQMovieGLRenderer> renderer_;
};
