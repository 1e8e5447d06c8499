/*
 * Checks a GLES 2 context together with the layer and view that receive its pictures. A
 * renderbuffer takes its storage from a layer, a frame is cleared or drawn into it, and presenting
 * hands the pixels to the layer, where the tests read them back. Those calls work on the bound
 * renderbuffer and the thread's current context, so the fixture makes its context current first
 * and the order of binds matters. One test gives pixels to the layer without GL, and the last
 * compares a shader's YUV conversion with the same sums done on the CPU.
 */
#include "platform/media/GLContext.h"

#include "platform/foundation/ManualClock.h"
#include "platform/media/GLLayer.h"
#include "platform/media/GLView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using media::GLContext;

// The software player's picture path: three luminance textures and a full-range BT.601 shader.
constexpr const char* kVertexShader = R"(
attribute vec4 position;
attribute vec2 texcoord;
uniform mat4 modelViewProjectionMatrix;
varying vec2 v_texcoord;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
    v_texcoord = texcoord;
}
)";

// Chroma is stored around the middle of its range, so 0.5 is taken off before the weights apply.
// Results outside 0 to 1 are clamped when written to the framebuffer. The CPU check in the last
// test repeats these weights, so the two must change together.
constexpr const char* kYuvShader = R"(
varying highp vec2 v_texcoord;
uniform sampler2D s_texture_y;
uniform sampler2D s_texture_u;
uniform sampler2D s_texture_v;
void main() {
    highp float y = texture2D(s_texture_y, v_texcoord).r;
    highp float u = texture2D(s_texture_u, v_texcoord).r - 0.5;
    highp float v = texture2D(s_texture_v, v_texcoord).r - 0.5;
    gl_FragColor = vec4(y + 1.402 * v, y - 0.344 * u - 0.714 * v, y + 1.772 * u, 1.0);
}
)";

// Uses EXPECT because ASSERT needs a function returning void. A failed compile is reported and the
// shader is still returned; the caller deletes it.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

GLuint linkProgram() {
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kYuvShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at the next link, so they are bound before it. The draw call feeds
    // positions to 0 and texture coordinates to 1.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texcoord");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    // Attached shaders are just marked here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Uploads one 8-bit plane, row by row, and leaves the texture bound to the active unit. The caller
// deletes it, and the plane must hold width times height bytes.
GLuint planeTexture(const std::vector<std::uint8_t>& plane, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default alignment of 4 would expect padding after rows whose width is not a multiple of
    // 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, plane.data());
    // The default minifying filter needs mipmaps, and without them the texture would be incomplete
    // and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES 2 also requires edge clamping for sizes that are not powers of two, such as the heights
    // 36 and 18 used here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Bilinear sample of a plane at texture coordinate (s, t) with clamped edges, as GL_LINEAR does.
double sample(const std::vector<std::uint8_t>& plane, int width, int height, double s, double t) {
    // Texel centres sit at half steps. With s = 0.5/64, a 64-wide plane gives x = 0, exactly the
    // first texel, while a 32-wide plane gives x = -0.25.
    double x = s * width - 0.5, y = t * height - 0.5;
    // Floor, not a plain cast: -0.25 must become -1 with a fraction of 0.75. A cast would give 0
    // and a negative weight.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // Clamping makes neighbours outside the plane repeat its edge, so for x = -0.25 both samples
    // are texel 0.
    auto at = [&](int px, int py) {
        px = std::clamp(px, 0, width - 1);
        py = std::clamp(py, 0, height - 1);
        return plane[static_cast<std::size_t>(py * width + px)] / 255.0;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

class GLContextTest : public ::testing::Test {
protected:
    ns::ManualClockScope scope;
    std::shared_ptr<GLContext> context = GLContext::create();

    void SetUp() override {
        // Skipping in SetUp also skips the test body, so tests may use the context without
        // checking it for null.
        if (!context) {
            GTEST_SKIP() << "no EGL surfaceless display";
        }
        ASSERT_TRUE(GLContext::setCurrentContext(context));
    }
    // Also runs after a skip. It releases the thread's context so the next test does not inherit
    // it.
    void TearDown() override { GLContext::setCurrentContext(nullptr); }
};

TEST_F(GLContextTest, CurrentContextIsPerThread) {
    EXPECT_EQ(GLContext::currentContext(), context);
    // Starts out non-null, so the null seen later can only have been written by the thread.
    std::shared_ptr<GLContext> seenElsewhere = context;
    bool madeCurrent = false;
    // Joined at once, so the locals captured by reference outlive the thread and are read after it
    // has finished.
    std::thread([&] {
        seenElsewhere = GLContext::currentContext();
        auto other = GLContext::create();
        madeCurrent = other && GLContext::setCurrentContext(other) && GLContext::currentContext() == other;
        // A context is current per thread, so the thread releases its own before it ends.
        GLContext::setCurrentContext(nullptr);
    }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_TRUE(madeCurrent);
    EXPECT_EQ(GLContext::currentContext(), context);
    // An API that is not supported gives null instead of a context of another version.
    EXPECT_EQ(GLContext::create(media::RenderingAPI::OpenGLES1), nullptr);
}

TEST_F(GLContextTest, RenderbufferFromTheLayerHasBoundsTimesScalePixels) {
    // 50.5 points at scale 2 make 101 pixels, an odd width that would show rounding done before
    // the scaling.
    auto view = std::make_shared<media::GLView>(ui::Rect{{0, 0}, {50.5, 20}});
    media::GLLayer& layer = view->glLayer();
    EXPECT_TRUE(layer.isOpaque());
    EXPECT_EQ(layer.contentsScale(), 2.0);
    EXPECT_EQ(layer.drawableProperties().colorFormat, "RGBA8");
    EXPECT_FALSE(layer.drawableProperties().retainedBacking);

    GLuint renderbuffer = 0;
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(layer)) << "no renderbuffer bound";
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(layer));
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 101);
    EXPECT_EQ(height, 40);

    // Clear the top half red and the bottom half blue (GL's y goes up); the layer's first row is the top.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // glClear respects the scissor box, so two clears can paint two halves without a shader.
    glEnable(GL_SCISSOR_TEST);
    // GL rows 0 to 19 are the bottom half, which become rows 20 to 39 of the layer's picture.
    glScissor(0, 0, width, height / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, height / 2, width, height / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(context->presentRenderbuffer());
    GLint stillBound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &stillBound);
    EXPECT_EQ(static_cast<GLuint>(stillBound), framebuffer) << "present leaves the caller's framebuffer bound";

    EXPECT_EQ(layer.presentCount(), 1u);
    auto image = layer.newestFrame();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 101);
    EXPECT_EQ(image->pixelHeight(), 40);
    EXPECT_EQ(image->scale(), 2.0);
    // Pixels read as alpha, red, green, blue from the high byte down: opaque red in the top row,
    // opaque blue in the last.
    EXPECT_EQ(image->pixelAt(3, 0), 0xFFFF0000u);
    EXPECT_EQ(image->pixelAt(3, 39), 0xFF0000FFu);

    // A renderbuffer not made from a layer is not presentable; neither is one whose view is gone.
    GLuint plain = 0;
    glGenRenderbuffers(1, &plain);
    glBindRenderbuffer(GL_RENDERBUFFER, plain);
    EXPECT_FALSE(context->presentRenderbuffer());
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The layer reference belongs to the view and must not be used after this. The context has to
    // notice that the layer is gone, although the renderbuffer itself still exists.
    view.reset();
    EXPECT_FALSE(context->presentRenderbuffer());
    // GL objects are deleted while the context is still current, before TearDown releases it.
    glDeleteRenderbuffers(1, &plain);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
}

// The layer's pixels follow the scale its view is drawn at (the window's, not the screen's nominal 2), so a video
// renderer scales each picture once, into a renderbuffer of that size, and the view copies the frame pixel for
// pixel instead of resampling four times the pixels every frame.
TEST_F(GLContextTest, LayerPixelsFollowTheScaleTheViewIsDrawnAt) {
    auto view = std::make_shared<media::GLView>(ui::Rect{0, 0, 64, 36});
    media::GLLayer& layer = view->glLayer();
    EXPECT_EQ(layer.drawableWidth(), 128) << "the screen's scale until drawn";
    for (double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Draws the view into a fresh bitmap at the given scale, which is also how the layer
        // learns the scale, and returns the bitmap.
        auto draw = [&] {
            ui::ImageContext drawn(view->bounds().size, true, scale);
            view->drawContent(drawn.context(), view->bounds());
            return drawn.image();
        };
        // The picture is dropped; this call is needed so that the layer has its new size before a
        // frame is presented.
        draw();
        // At scale 1.5, for example, 64 by 36 points become 96 by 54 pixels.
        const int width = static_cast<int>(std::lround(64 * scale)), height = static_cast<int>(std::lround(36 * scale));
        EXPECT_EQ(layer.drawableWidth(), width);
        EXPECT_EQ(layer.drawableHeight(), height);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        // Each channel wraps at 256 (x = 40 gives 280, stored as 24). Neighbouring pixels differ,
        // so a frame that is shifted or resampled does not match.
        auto colour = [](int x, int y) {
            return std::array<std::uint8_t, 3>{std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t((x + y) * 3)};
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto c = colour(x, y);
                std::copy(c.begin(), c.end(), rgba.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
                rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = 255;
            }
        }
        // Passes tightly packed RGBA rows, the top one first, straight to the layer, without a
        // renderbuffer.
        layer.present(rgba.data(), width, height);
        auto image = draw();
        for (int y = 0; y < height; y += 5) {
            for (int x = 0; x < width; x += 3) {
                auto c = colour(x, y);
                // The expected value is repacked from RGB bytes into the image's alpha-first
                // order. Equality is exact, since a copy without resampling changes nothing.
                ASSERT_EQ(image->pixelAt(x, y),
                          0xff000000u | std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2])
                    << x << "," << y;
            }
        }
    }
}

TEST_F(GLContextTest, Yuv420pFrameDrawsWithinOneLevelOfTheCpuConversion) {
    constexpr int W = 64, H = 36; // a 32 x 18 point view at scale 2
    auto view = std::make_shared<media::GLView>(ui::Rect{{0, 0}, {32, 18}});
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The storage takes its 64 by 36 size from the view's layer. The framebuffer is not complete
    // until its attachment has storage.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(view->glLayer()));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // A picture with gradients and sharp edges in every plane.
    std::vector<std::uint8_t> y(W * H), u(W / 2 * H / 2), v(W / 2 * H / 2);
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // A slope with a checkerboard of 4 by 4 blocks on top. In row 0, column 3 gives 12 and
            // column 4 gives 16 + 60 = 76; wrapping at 256 adds more hard edges.
            y[r * W + c] = static_cast<std::uint8_t>((c * 4 + r * 3 + ((r / 4 + c / 4) % 2) * 60) % 256);
        }
    }
    for (int r = 0; r < H / 2; ++r) {
        for (int c = 0; c < W / 2; ++c) {
            // Stays in a byte without wrapping: at most 64 + 124 + 40 = 228. The v plane runs
            // between 98 and 236.
            u[r * W / 2 + c] = static_cast<std::uint8_t>(64 + c * 4 + (r % 3) * 20);
            v[r * W / 2 + c] = static_cast<std::uint8_t>(200 - r * 6 + (c % 5) * 9);
        }
    }
    GLuint program = linkProgram();
    // glUniform calls write to the program in use, so this comes before the samplers and the
    // matrix are set.
    glUseProgram(program);
    GLuint textures[3] = {planeTexture(y, W, H), planeTexture(u, W / 2, H / 2), planeTexture(v, W / 2, H / 2)};
    const char* samplers[3] = {"s_texture_y", "s_texture_u", "s_texture_v"};
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        // The uploads all bound to one unit, replacing each other there, so each texture is now
        // bound to its own.
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glUniform1i(glGetUniformLocation(program, samplers[i]), i);
    }
    // Leaves x and y as they are and flips z, which is 0 for these vertices, so the strip fills
    // the viewport.
    const GLfloat ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "modelViewProjectionMatrix"), 1, GL_FALSE, ortho);
    const GLfloat vertices[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat texcoords[8] = {0, 1, 1, 1, 0, 0, 1, 0}; // the picture's first row at the top
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // With no array buffer bound, GL keeps a pointer to this array and reads it at the draw call,
    // so it must live until then.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // GL errors stay recorded until asked for, so this one check covers the calls above it.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(context->presentRenderbuffer());

    int width = 0, height = 0;
    auto rgba = view->glLayer().newestRGBA(&width, &height);
    ASSERT_EQ(width, W);
    ASSERT_EQ(height, H);
    int worst = 0;
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // Samples at pixel centres, as rasterization does; r = 0 is the picture's top row,
            // matching the flipped texture coordinates.
            double s = (c + 0.5) / W, t = (r + 0.5) / H;
            double yy = sample(y, W, H, s, t);
            double uu = sample(u, W / 2, H / 2, s, t) - 0.5;
            double vv = sample(v, W / 2, H / 2, s, t) - 0.5;
            double expected[3] = {yy + 1.402 * vv, yy - 0.344 * uu - 0.714 * vv, yy + 1.772 * uu};
            for (int k = 0; k < 3; ++k) {
                // Clamps and rounds the way an 8-bit colour buffer stores a value, so 1.2 becomes
                // 255.
                int want = static_cast<int>(std::lround(std::clamp(expected[k], 0.0, 1.0) * 255));
                int got = rgba[static_cast<std::size_t>((r * W + c) * 4 + k)];
                // Keeps the largest difference of the 6912 channel values, so a mismatch gives one
                // failure with its size.
                worst = std::max(worst, std::abs(want - got));
            }
            EXPECT_EQ(rgba[static_cast<std::size_t>((r * W + c) * 4 + 3)], 255);
        }
    }
    EXPECT_LE(worst, 1) << "largest difference in 1/255 steps";

    // The view draws the presented frame.
    scope.runUntilIdle();
    ASSERT_TRUE(view->glLayer().newestFrame());
    glDeleteTextures(3, textures);
    glDeleteProgram(program);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
}

} // namespace
