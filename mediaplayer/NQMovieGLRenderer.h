#pragma once

// The picture-format renderers of the software player's video view: NQMovieGLRenderer_YUV (three one-byte
// textures and a full-range BT.601 YUV-to-RGB fragment shader) for planar YUV 4:2:0 pictures, and
// NQMovieGLRenderer_RGB (one RGB texture) for packed RGB24 pictures. An upload replaces the textures; the view
// draws whatever was uploaded last.
//
// Thread: the thread the view's context is current on (main), with that context current.

#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <vector>

struct NQDestinationPicture;

// Copies `rows` rows of min(lineSize, width) bytes each, stepping the source by lineSize, into one block.
std::vector<std::uint8_t> copyPlaneRows(const std::uint8_t* plane, int lineSize, int width, int rows);
// Compiles a shader; 0 on failure (logged).
unsigned buildShader(unsigned type, const char* source);
bool checkProgramValid(unsigned program);
// The standard orthographic projection, column by column.
void makeOrthoMatrix(float left, float right, float bottom, float top, float near, float far, float out[16]);

class NQMovieGLRenderer {
public:
    virtual ~NQMovieGLRenderer() = default;
    virtual bool isValid() const = 0;
    virtual const char* fragmentShader() const = 0;
    virtual void resolveUniforms(unsigned program) = 0;
    // Uploads the picture; size is its width and height in pixels.
    virtual void setFrame(const NQDestinationPicture& picture, ui::Size size) = 0;
    // Binds the textures for a draw; false while nothing was uploaded.
    virtual bool prepareRender() = 0;
};

class NQMovieGLRenderer_YUV : public NQMovieGLRenderer {
public:
    ~NQMovieGLRenderer_YUV() override;
    bool isValid() const override { return textures_[0] != 0; }
    const char* fragmentShader() const override;
    void resolveUniforms(unsigned program) override;
    void setFrame(const NQDestinationPicture& picture, ui::Size size) override;
    bool prepareRender() override;

private:
    unsigned textures_[3] = {};
    int uniformSamplers_[3] = {-1, -1, -1};
};

class NQMovieGLRenderer_RGB : public NQMovieGLRenderer {
public:
    ~NQMovieGLRenderer_RGB() override;
    bool isValid() const override { return texture_ != 0; }
    const char* fragmentShader() const override;
    void resolveUniforms(unsigned program) override;
    void setFrame(const NQDestinationPicture& picture, ui::Size size) override;
    bool prepareRender() override;

private:
    unsigned texture_ = 0;
    int uniformSampler_ = -1;
};
