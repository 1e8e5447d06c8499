#pragma once

// A colour: straight (not premultiplied) RGBA in 0-1, or a tiled pattern image. Value type; immutable
// once made, so any thread may read it.

#include <cstdint>
#include <memory>

namespace ui {

class Image;

class Color {
public:
    Color() = default; // clear
    Color(double red, double green, double blue, double alpha = 1.0);

    static Color colorWithRedGreenBlueAlpha(double r, double g, double b, double a) { return {r, g, b, a}; }
    static Color colorWithWhiteAlpha(double white, double alpha) { return {white, white, white, alpha}; }
    // Components in 0-255, alpha in 0-1.
    static Color rgb255(double r, double g, double b, double alpha = 1.0);
    // 0xRRGGBB.
    static Color fromHex(std::uint32_t rgb, double alpha = 1.0);
    // Drawn by tiling the image from the origin of the filled view.
    static Color colorWithPatternImage(std::shared_ptr<const Image> image);

    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color cyanColor() { return {0, 1, 1, 1}; }
    static Color yellowColor() { return {1, 1, 0, 1}; }
    static Color magentaColor() { return {1, 0, 1, 1}; }
    static Color orangeColor() { return {1, 0.5, 0, 1}; }
    static Color purpleColor() { return {0.5, 0, 0.5, 1}; }
    static Color brownColor() { return {0.6, 0.4, 0.2, 1}; }
    static Color clearColor() { return {0, 0, 0, 0}; }

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // Nothing to draw: zero alpha and no pattern.
    bool isClear() const { return alpha_ <= 0 && !pattern_; }
    const std::shared_ptr<const Image>& patternImage() const { return pattern_; }
    Color colorWithAlphaComponent(double alpha) const;
    // Premultiplied ARGB32 as Cairo and SDL store it (a pattern answers its alpha only).
    std::uint32_t argb32() const;

    friend bool operator==(const Color& x, const Color& y);

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
    std::shared_ptr<const Image> pattern_;
};

} // namespace ui
