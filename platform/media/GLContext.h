#pragma once

// media::GLContext: an OpenGL ES 2 rendering context over EGL, headless (the surfaceless Mesa platform; the
// default EGL display needs an X server). There is no window surface: drawing goes into framebuffer objects whose
// colour renderbuffer gets its storage from a GLLayer, and presentRenderbuffer() reads that renderbuffer back
// into the layer's frame, which the view tree draws. Code calls GLES2 directly while the context is current.
//
// Thread: a context is current on at most one thread at a time; setCurrentContext() works per thread and every
// other member needs the context current on the calling thread. Creation and destruction from any thread.

#include <map>
#include <memory>

namespace media {

class GLLayer;

enum class RenderingAPI : int { OpenGLES1 = 1, OpenGLES2 = 2 };

class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    // Null when EGL or an ES 2 context is not available (and for ES 1, which is not provided).
    static std::shared_ptr<GLContext> create(RenderingAPI api = RenderingAPI::OpenGLES2);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes `context` current on the calling thread (null: none). False when EGL refuses.
    static bool setCurrentContext(const std::shared_ptr<GLContext>& context);
    static std::shared_ptr<GLContext> currentContext();

    RenderingAPI api() const { return RenderingAPI::OpenGLES2; }

    // Gives the bound GL_RENDERBUFFER RGBA8 storage of the layer's bounds x contentsScale pixels (rounded) and
    // ties it to the layer. False without bounds or when GL refuses.
    bool renderbufferStorageFromDrawable(GLLayer& layer);
    // Reads the bound GL_RENDERBUFFER back into the layer it was made for (top row first). False when the bound
    // renderbuffer has no layer or the layer is gone.
    bool presentRenderbuffer();

private:
    struct Egl;
    GLContext() = default;
    void* context_ = nullptr;                        // EGLContext
    unsigned readFramebuffer_ = 0;                   // our own FBO for read-backs; made on first present
    std::map<unsigned, std::weak_ptr<void>> layers_; // renderbuffer name -> its layer's frames
};

} // namespace media
