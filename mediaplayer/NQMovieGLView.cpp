/*
 * Shows pictures through an OpenGL ES layer: setup builds the context, framebuffer and program,
 * render() uploads a picture, and drawView() draws a textured quad and presents it. The two are
 * decoupled through the renderer's textures, so the display link can redraw the same picture many
 * times between uploads. The quad's corners and the backing size are shared state, refreshed by
 * layout, and the corners also by a change of content mode. Methods that issue GL calls make the
 * context current first, and teardown stops the clock before it frees GL objects.
 */
#include "mediaplayer/NQMovieGLView.h"

#include "mediaplayer/NQMediaLog.h"
#include "mediaplayer/NQMediaPlayer.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/DisplayLink.h"
#include "platform/media/GLContext.h"
#include "platform/media/GLLayer.h"
#include "platform/uikit/Color.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace {

// The position attribute is fed two floats per corner; GL fills in z = 0 and w = 1, which lets the
// matrix offsets apply.
constexpr const char* kVertexShader = R"(
attribute vec4 position;
attribute vec2 texcoord;
uniform mat4 modelViewProjectionMatrix;
varying vec2 v_texcoord;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
    v_texcoord = texcoord.xy;
}
)";

// The picture's first row at the top.
constexpr GLfloat kTexCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};

} // namespace

// setUp() can fail halfway with some GL objects already made, so they are freed here. The
// destructor's later releaseGL() then finds no context and does nothing more.
std::shared_ptr<NQMovieGLView> NQMovieGLView::create(const ui::Rect& frame, bool yuv) {
    auto view = std::make_shared<NQMovieGLView>(frame, yuv);
    if (!view->setUp()) {
        view->releaseGL();
        return nullptr;
    }
    return view;
}

NQMovieGLView::NQMovieGLView(const ui::Rect& frame, bool yuv) : media::GLView(frame), yuv_(yuv) {}

NQMovieGLView::~NQMovieGLView() {
    pause();
    releaseGL();
}

// The current context is per-thread state that other GL code may have changed, hence the call at
// each entry point. False without a context, which turns the drawing methods into no-ops after
// releaseGL().
bool NQMovieGLView::makeCurrent() {
    return context_ && media::GLContext::setCurrentContext(context_);
}

// The renderer comes first because loadShaders() asks it for the fragment shader, and the layer's
// properties are set before storage is taken from it.
bool NQMovieGLView::setUp() {
    if (yuv_) {
        renderer_ = std::make_unique<NQMovieGLRenderer_YUV>();
        nqMediaLog("OK use YUV GL renderer");
    } else {
        renderer_ = std::make_unique<NQMovieGLRenderer_RGB>();
        nqMediaLog("OK use RGB GL renderer");
    }
    media::GLLayer& layer = glLayer();
    layer.setOpaque(true);
    layer.setDrawableProperties({.retainedBacking = false, .colorFormat = "RGBA8"});
    context_ = media::GLContext::create(media::RenderingAPI::OpenGLES2);
    if (!context_ || !makeCurrent()) {
        nqMediaLog("failed to setup EAGLContext");
        // Dropping the context makes releaseGL() take its short path, with no GL calls.
        context_.reset();
        return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &renderbuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    context_->renderbufferStorageFromDrawable(layer);
    // The layer decides the pixel size of the storage, so it is read back rather than computed
    // from the frame.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        nqMediaLog("failed to make complete framebuffer object %x", status);
        return false;
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        nqMediaLog("failed to setup GL %x", error);
        return false;
    }
    if (!loadShaders()) {
        return false;
    }
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    std::copy(std::begin(corners), std::end(corners), vertices_);
    nqMediaLog("OK setup GL");
    return true;
}

// The order matters: GL names can be deleted only while their context is current, so the context
// is detached and dropped last. Zeroed names and the null context make a second call harmless.
void NQMovieGLView::releaseGL() {
    if (!context_) {
        renderer_.reset();
        return;
    }
    makeCurrent();
    renderer_.reset(); // deletes its textures with the context current
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }
    if (renderbuffer_) {
        glDeleteRenderbuffers(1, &renderbuffer_);
        renderbuffer_ = 0;
    }
    if (program_) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    media::GLContext::setCurrentContext(nullptr);
    context_.reset();
}

bool NQMovieGLView::loadShaders() {
    bool result = false;
    program_ = glCreateProgram();
    GLuint vertexShader = buildShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragmentShader = renderer_ ? buildShader(GL_FRAGMENT_SHADER, renderer_->fragmentShader()) : 0;
    if (vertexShader && fragmentShader) {
        glAttachShader(program_, vertexShader);
        glAttachShader(program_, fragmentShader);
        // Attribute locations take effect at link time, so they are fixed before it; drawView()
        // relies on 0 and 1.
        glBindAttribLocation(program_, 0, "position");
        glBindAttribLocation(program_, 1, "texcoord");
        glLinkProgram(program_);
        GLint status = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &status);
        if (status == GL_FALSE) {
            nqMediaLog("Failed to link program %d", program_);
        } else {
            result = checkProgramValid(program_);
            // Uniform locations exist only once the program has linked.
            uniformMatrix_ = glGetUniformLocation(program_, "modelViewProjectionMatrix");
            renderer_->resolveUniforms(program_);
        }
    }
    // A shader still attached to a program is merely marked and lives as long as the program does.
    // After a failed compile this frees the one that succeeded.
    if (vertexShader) {
        glDeleteShader(vertexShader);
    }
    if (fragmentShader) {
        glDeleteShader(fragmentShader);
    }
    if (result) {
        nqMediaLog("OK setup GL programm");
    } else {
        glDeleteProgram(program_);
        program_ = 0;
    }
    return result;
}

// Scales the quad by how the backing's pixels per point differ between the axes. With 2 vertically
// and 3 horizontally, fit takes 2 and gives h = 1, w = 0.67; fill takes 3 and gives h = 1.5, w =
// 1, cropping the overflow. With equal ratios the quad fills the view. The picture's own
// proportions play no part, so the frame must already have them.
void NQMovieGLView::updateVertices() {
    const bool fit = contentMode() == ui::ContentMode::ScaleAspectFit;
    const ui::Rect rect = frame();
    const double W = rect.size.width;
    const double H = rect.size.height;
    if (W <= 0 || H <= 0 || backingWidth_ <= 0 || backingHeight_ <= 0) {
        return;
    }
    const double dH = backingHeight_ / H;
    const double dW = backingWidth_ / W;
    const double d = fit ? std::min(dH, dW) : std::max(dH, dW);
    const float h = static_cast<float>(H * d / backingHeight_);
    const float w = static_cast<float>(W * d / backingWidth_);
    const float corners[8] = {-w, -h, w, -h, -w, h, w, h};
    std::copy(std::begin(corners), std::end(corners), vertices_);
}

void NQMovieGLView::render(const NQDestinationPicture* picture, ui::Size size) {
    if (!makeCurrent()) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    // Without a picture the buffer is cleared but not presented, and the textures keep their last
    // content.
    if (!picture) {
        return;
    }
    if (!renderer_) {
        pause();
        return;
    }
    renderer_->setFrame(*picture, size);
    // Paused, the drawing clock does not run: the picture a seek lands on is drawn at once.
    if (!isDrawing()) {
        drawView();
    }
}

// A second call keeps the running link, so there is one clock at most.
void NQMovieGLView::start() {
    if (displayLink_) {
        return;
    }
    displayLink_ = media::DisplayLink::create(ns::guard(this, [this](media::DisplayLink&) { drawView(); }));
    displayLink_->setFrameInterval(2);
    displayLink_->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Default);
}

// Dropping the link also turns isDrawing() false, which switches render() to drawing at once;
// start() makes a new link.
void NQMovieGLView::pause() {
    if (displayLink_) {
        displayLink_->invalidate();
        displayLink_.reset();
    }
}

void NQMovieGLView::drawView() {
    if (!makeCurrent() || !renderer_) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, backingWidth_, backingHeight_);
    glUseProgram(program_);
    if (renderer_->prepareRender()) {
        GLfloat matrix[16];
        makeOrthoMatrix(-1, 1, -1, 1, -1, 1, matrix);
        glUniformMatrix4fv(uniformMatrix_, 1, GL_FALSE, matrix);
        // No vertex buffer is used: GL reads vertices_ from memory at glDrawArrays(), so new
        // corners show from the next draw. Their order, bottom left, bottom right, top left, top
        // right, is what the strip needs and must match kTexCoords.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexCoords);
        glEnableVertexAttribArray(1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Presenting works on the bound renderbuffer, and happens even if prepareRender() had nothing
    // to draw.
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    context_->presentRenderbuffer();
}

// New storage goes to the same renderbuffer name, so the framebuffer attachment still holds. The
// backing size must be read before updateVertices() divides by it and render() sets the viewport
// from it.
void NQMovieGLView::layoutSubviews() {
    media::GLView::layoutSubviews();
    if (!makeCurrent()) {
        return;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    context_->renderbufferStorageFromDrawable(glLayer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        nqMediaLog("failed to make complete framebuffer object %x", status);
    } else {
        nqMediaLog("OK setup GL framebuffer %d:%d", backingWidth_, backingHeight_);
    }
    updateVertices();
    render(nullptr, {0, 0});
}

void NQMovieGLView::setFrame(const ui::Rect& rect) {
    // Read before the base class stores the new frame. A mere move keeps the storage, since its
    // size depends on the view's size alone.
    const ui::Size before = frame().size;
    media::GLView::setFrame(rect);
    if (before.width != rect.size.width || before.height != rect.size.height) {
        setNeedsLayout();
    }
}

void NQMovieGLView::setContentMode(ui::ContentMode mode) {
    media::GLView::setContentMode(mode);
    updateVertices();
    render(nullptr, {0, 0});
}
