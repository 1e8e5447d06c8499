/*
 * Turns decoded pictures into GL textures and binds them for drawing, with one class for
 * three-plane YUV and one for RGB, beside helpers that build shaders, validate a program and fill
 * a projection matrix. The view links a renderer's fragment shader, then has resolveUniforms()
 * look up the samplers; from then on setFrame() uploads and prepareRender() binds. Textures are
 * made at the first accepted upload, and a nonzero name doubles as the sign that there is
 * something to draw. Destructors delete the names, so they too need the context current.
 */
#include "mediaplayer/NQMovieGLRenderer.h"

#include "mediaplayer/NQMediaLog.h"
#include "mediaplayer/NQMediaPlayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

namespace {

// Subtracting 0.5 centres chroma on zero, so u = v = 0.5 gives grey. With y = 0.5, u = 0.5 and v =
// 1.0, red is 0.5 + 0.701 = 1.201, which the framebuffer clamps to 1, green is 0.143 and blue 0.5.
// Precision is spelled out because fragment shaders have no default for floats.
constexpr const char* kYuvFragmentShader = R"(
varying highp vec2 v_texcoord;
uniform sampler2D s_texture_y;
uniform sampler2D s_texture_u;
uniform sampler2D s_texture_v;
void main() {
    highp float y = texture2D(s_texture_y, v_texcoord).r;
    highp float u = texture2D(s_texture_u, v_texcoord).r - 0.5;
    highp float v = texture2D(s_texture_v, v_texcoord).r - 0.5;
    highp float r = y + 1.402 * v;
    highp float g = y - 0.344 * u - 0.714 * v;
    highp float b = y + 1.772 * u;
    gl_FragColor = vec4(r, g, b, 1.0);
}
)";

constexpr const char* kRgbFragmentShader = R"(
varying highp vec2 v_texcoord;
uniform sampler2D s_texture;
void main() {
    gl_FragColor = texture2D(s_texture, v_texcoord);
}
)";

// ES 2 wants the internal format equal to the pixel format. Picture sizes are rarely powers of
// two, and such a texture samples as black unless it clamps at the edges and uses a filter without
// mipmaps.
void specifyTexture(GLuint texture, GLenum format, int width, int height, const std::uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

// With lineSize 448, width 427 and 240 rows, row 1 is read at offset 448 and written at 427, and
// the block holds 102480 bytes. A lineSize below width shortens the rows, so the caller must size
// its texture by the same minimum. The plane must not be null when there is anything to copy.
std::vector<std::uint8_t> copyPlaneRows(const std::uint8_t* plane, int lineSize, int width, int rows) {
    const int bytes = std::max(0, std::min(lineSize, width));
    std::vector<std::uint8_t> block(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows && bytes > 0; ++row) {
        std::memcpy(block.data() + static_cast<std::size_t>(row) * bytes,
                    plane + static_cast<std::ptrdiff_t>(row) * lineSize, static_cast<std::size_t>(bytes));
    }
    return block;
}

unsigned buildShader(unsigned type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (shader == 0 || shader == GL_INVALID_ENUM) {
        nqMediaLog("Failed to create shader %d", type);
        return 0;
    }
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // The length counts the closing null, so 1 means an empty log. Warnings are logged for shaders
    // that compile, too.
    if (logLength > 1) {
        std::vector<char> log(static_cast<std::size_t>(logLength));
        glGetShaderInfoLog(shader, logLength, &logLength, log.data());
        nqMediaLog("Shader compile log:\n%s", log.data());
    }
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        glDeleteShader(shader);
        nqMediaLog("Failed to compile shader:\n");
        return 0;
    }
    return shader;
}

// Validation judges the program against the current GL state. A failed program is left for the
// caller to delete.
bool checkProgramValid(unsigned program) {
    glValidateProgram(program);
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 1) {
        std::vector<char> log(static_cast<std::size_t>(logLength));
        glGetProgramInfoLog(program, logLength, &logLength, log.data());
        nqMediaLog("Program validate log:\n%s", log.data());
    }
    GLint status = 0;
    glGetProgramiv(program, GL_VALIDATE_STATUS, &status);
    if (status == GL_FALSE) {
        nqMediaLog("Failed to validate program %d", program);
        return false;
    }
    return true;
}

// Opposite edges must differ, or the divisions are by zero. For -1..1 on each axis the scales are
// 1, 1 and -1 and the offsets 0, so x and y pass through unchanged.
void makeOrthoMatrix(float left, float right, float bottom, float top, float near, float far, float out[16]) {
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = -2.0f / (far - near);
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = -(far + near) / (far - near);
    out[15] = 1.0f;
}

// --- YUV ---

NQMovieGLRenderer_YUV::~NQMovieGLRenderer_YUV() {
    if (textures_[0]) {
        glDeleteTextures(3, textures_);
    }
}

const char* NQMovieGLRenderer_YUV::fragmentShader() const {
    return kYuvFragmentShader;
}

void NQMovieGLRenderer_YUV::resolveUniforms(unsigned program) {
    uniformSamplers_[0] = glGetUniformLocation(program, "s_texture_y");
    uniformSamplers_[1] = glGetUniformLocation(program, "s_texture_u");
    uniformSamplers_[2] = glGetUniformLocation(program, "s_texture_v");
}

void NQMovieGLRenderer_YUV::setFrame(const NQDestinationPicture& picture, ui::Size size) {
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0 || !picture.data[0] || !picture.data[1] || !picture.data[2]) {
        return;
    }
    // Chroma of an odd size keeps its last column and row, as the decoder made them.
    const int widths[3] = {width, (width + 1) / 2, (width + 1) / 2};
    // An 853 by 479 picture has 427 by 240 chroma.
    const int heights[3] = {height, (height + 1) / 2, (height + 1) / 2};
    // GL assumes rows padded to 4 bytes by default: a 427-byte row would be read as 428 and the
    // picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (textures_[0] == 0) {
        glGenTextures(3, textures_);
    }
    for (int i = 0; i < 3; ++i) {
        const int rowBytes = std::min(picture.linesize[i], widths[i]);
        // Packed rows go up as they are; padded ones (a decoder's own planes) are packed first.
        if (picture.linesize[i] == rowBytes) {
            specifyTexture(textures_[i], GL_LUMINANCE, rowBytes, heights[i], picture.data[i]);
        } else {
            const auto block = copyPlaneRows(picture.data[i], picture.linesize[i], widths[i], heights[i]);
            specifyTexture(textures_[i], GL_LUMINANCE, rowBytes, heights[i], block.data());
        }
    }
}

// Needs the program in use, since glUniform1i writes to the current one. Uploads leave their last
// texture bound on whichever unit was active, so each plane is bound again to its own unit here.
bool NQMovieGLRenderer_YUV::prepareRender() {
    if (textures_[0] == 0) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        glUniform1i(uniformSamplers_[i], i);
    }
    return true;
}

// --- RGB ---

NQMovieGLRenderer_RGB::~NQMovieGLRenderer_RGB() {
    if (texture_) {
        glDeleteTextures(1, &texture_);
    }
}

const char* NQMovieGLRenderer_RGB::fragmentShader() const {
    return kRgbFragmentShader;
}

void NQMovieGLRenderer_RGB::resolveUniforms(unsigned program) {
    uniformSampler_ = glGetUniformLocation(program, "s_texture");
}

void NQMovieGLRenderer_RGB::setFrame(const NQDestinationPicture& picture, ui::Size size) {
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // The rows must be packed (3 bytes a pixel), as the destination picture makes them.
    if (width <= 0 || height <= 0 || !picture.data[0] || picture.linesize[0] < 3 * width) {
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
    }
    if (picture.linesize[0] == 3 * width) {
        specifyTexture(texture_, GL_RGB, width, height, picture.data[0]);
    } else {
        // The width is passed in bytes: 640 pixels need 1920, so a line size of 1924 is repacked
        // and one of 1900 was refused above, leaving the earlier texture in place.
        const auto block = copyPlaneRows(picture.data[0], picture.linesize[0], 3 * width, height);
        specifyTexture(texture_, GL_RGB, width, height, block.data());
    }
}

bool NQMovieGLRenderer_RGB::prepareRender() {
    if (texture_ == 0) {
        return false;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(uniformSampler_, 0);
    return true;
}
