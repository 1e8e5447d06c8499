/*
 * Clamps components as colours are made and packs them into pixels. The factories here build
 * through the clamping constructor, and colorWithAlphaComponent clamps its own input, so argb32
 * can multiply without range checks.
 */
#include "platform/uikit/Color.h"

#include "platform/uikit/Image.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double clamp01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}
// Rounds to the nearest step instead of truncating: 0.5 gives 127.5 and so 128.
std::uint32_t byte(double v) {
    return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0));
}
} // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(clamp01(red)), green_(clamp01(green)), blue_(clamp01(blue)), alpha_(clamp01(alpha)) {}

Color Color::rgb255(double r, double g, double b, double alpha) {
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
}

Color Color::fromHex(std::uint32_t rgb, double alpha) {
    return rgb255((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

Color Color::colorWithPatternImage(std::shared_ptr<const Image> image) {
    Color c(1, 1, 1, 1);
    c.pattern_ = std::move(image);
    return c;
}

Color Color::colorWithAlphaComponent(double alpha) const {
    Color c = *this;
    c.alpha_ = clamp01(alpha);
    return c;
}

std::uint32_t Color::argb32() const {
    std::uint32_t a = byte(alpha_);
    // A pattern's red, green and blue are only the white set by colorWithPatternImage, so they are
    // left out.
    if (pattern_) {
        return a << 24;
    }
    // Colour is scaled by alpha before rounding: (1, 0, 0, 0.5) gives 0x80800000.
    return a << 24 | byte(red_ * alpha_) << 16 | byte(green_ * alpha_) << 8 | byte(blue_ * alpha_);
}

bool operator==(const Color& x, const Color& y) {
    return x.red_ == y.red_ && x.green_ == y.green_ && x.blue_ == y.blue_ && x.alpha_ == y.alpha_ &&
           x.pattern_ == y.pattern_;
}

} // namespace ui
