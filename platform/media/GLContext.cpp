/*
 * Creates and switches EGL contexts without a surface, and copies finished renderbuffers into
 * layer frames in memory. The caller makes a context current, binds a renderbuffer and calls
 * renderbufferStorageFromDrawable, which sizes it and notes its layer in layers_. After drawing,
 * presentRenderbuffer, with the same renderbuffer bound, finds the layer by that name, reads the
 * pixels, turns the rows over and hands them to GLLayer::present. The contexts share one display
 * in Egl, while tCurrent records for each thread which GLContext is current.
 */
#include "platform/media/GLContext.h"

#include "platform/media/GLLayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace media {

// The process's one EGL display on the surfaceless platform, initialised on first use and kept.
struct GLContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool ok = false;

    static Egl& get() {
        static Egl egl;
        static std::once_flag once;
        // Threads that arrive during init() wait for it to end. A failure leaves ok false and is
        // not tried again.
        std::call_once(once, [] { egl.init(); });
        return egl;
    }

    void init() {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            return;
        }
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) || !eglBindAPI(EGL_OPENGL_ES_API)) {
            return;
        }
        // Drawing goes into framebuffer objects, so any ES 2 config does; none at all works with
        // EGL_KHR_no_config_context.
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                     EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed and still find no match, so the count is tested too.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
            config = EGL_NO_CONFIG_KHR;
        }
        ok = true;
    }
};

namespace {

// What each thread has current. Weak: the context's owner decides its life.
thread_local std::weak_ptr<GLContext> tCurrent;

} // namespace

std::shared_ptr<GLContext> GLContext::create(RenderingAPI api) {
    if (api != RenderingAPI::OpenGLES2) {
        return nullptr;
    }
    Egl& egl = Egl::get();
    if (!egl.ok) {
        return nullptr;
    }
    // The bound API is a setting of each thread. init() made it only on the thread that ran it,
    // and eglCreateContext goes by the calling thread's.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(egl.display, egl.config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    std::shared_ptr<GLContext> result(new GLContext());
    result->context_ = context;
    return result;
}

GLContext::~GLContext() {
    Egl& egl = Egl::get();
    // glDeleteFramebuffers acts on whichever context is current, so without this test it could
    // delete another context's framebuffer of the same number. Otherwise the framebuffer goes with
    // its context.
    if (readFramebuffer_ != 0 && eglGetCurrentContext() == context_) {
        glDeleteFramebuffers(1, &readFramebuffer_);
    }
    if (eglGetCurrentContext() == context_) {
        eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // EGL keeps a context current on another thread alive until that thread releases it.
    eglDestroyContext(egl.display, context_);
}

bool GLContext::setCurrentContext(const std::shared_ptr<GLContext>& context) {
    Egl& egl = Egl::get();
    if (!egl.ok) {
        return !context;
    }
    EGLContext target = context ? context->context_ : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, target)) {
        return false;
    }
    // Recorded only after EGL has agreed, so a refused switch leaves the earlier record in place.
    tCurrent = context;
    return true;
}

std::shared_ptr<GLContext> GLContext::currentContext() {
    auto current = tCurrent.lock();
    // A direct eglMakeCurrent elsewhere does not update tCurrent; comparing the handles turns such
    // an outdated record into null.
    if (current && eglGetCurrentContext() != current->context_) {
        return nullptr;
    }
    return current;
}

bool GLContext::renderbufferStorageFromDrawable(GLLayer& layer) {
    if (eglGetCurrentContext() != context_) {
        return false;
    }
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    int width = layer.drawableWidth();
    int height = layer.drawableHeight();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (bound == 0 || width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        return false;
    }
    // GL keeps an error until it is read, so one left by earlier calls would look like a failure
    // of the allocation below.
    while (glGetError() != GL_NO_ERROR) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    if (glGetError() != GL_NO_ERROR) {
        return false;
    }
    // A second call for the same renderbuffer, as after a resize, replaces its entry.
    layers_[static_cast<unsigned>(bound)] = std::static_pointer_cast<void>(layer.frames().lock());
    return true;
}

bool GLContext::presentRenderbuffer() {
    if (eglGetCurrentContext() != context_) {
        return false;
    }
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto it = layers_.find(static_cast<unsigned>(bound));
    if (it == layers_.end()) {
        return false;
    }
    auto frames = std::static_pointer_cast<GLLayer::Frames>(it->second.lock());
    if (!frames) {
        // The layer is gone for good, so the entry is dropped and later presents end at the
        // lookup.
        layers_.erase(it);
        return false;
    }
    GLint width = 0, height = 0;
    // The size comes from the renderbuffer and not from the layer, whose view may have been
    // resized since the storage was made.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Read through our own framebuffer so the caller's bindings stay as they were.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (readFramebuffer_ == 0) {
        glGenFramebuffers(1, &readFramebuffer_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, static_cast<GLuint>(bound));
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<std::uint8_t> pixels;
    if (complete) {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        GLint alignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        // Rows must be packed without gaps to fit the vector. At width 3 a row has 12 bytes; a
        // caller's alignment of 8 would start rows 16 bytes apart and write past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    }
    // Detached so that our framebuffer does not keep the storage alive after the caller deletes
    // the renderbuffer. This and the rebinding come before the test of complete, so the failing
    // path restores the caller's binding too.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        return false;
    }
    // GL's first row is the bottom one; the layer's is the top.
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> flipped(pixels.size());
    // With a height of 3, y = 0 takes GL row 2, y = 1 row 1 and y = 2 row 0.
    for (GLint y = 0; y < height; ++y) {
        std::copy_n(pixels.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    }
    GLLayer::present(frames, flipped.data(), width, height);
    return true;
}

} // namespace media
