#pragma once

// media::BarcodeReader: finds a QR code or a one-dimensional bar code in a picture (ZXing underneath). The
// platform's scanner took a set of readers; here one reader decodes the formats it was made for.
//
// Thread: any; a reader has no mutable state, so one may be shared.

#include "platform/uikit/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace media {

enum class BarcodeKind { QRCode, OneD };

struct BarcodeResult {
    std::string text;              // UTF-8
    std::string format;            // "QRCode", "EAN-13", ...
    std::vector<ui::Point> points; // corners in the picture's pixels (of the whole picture, not the crop)
};

class BarcodeReader {
public:
    explicit BarcodeReader(std::vector<BarcodeKind> kinds = {BarcodeKind::QRCode}) : kinds_(std::move(kinds)) {}

    const std::vector<BarcodeKind>& kinds() const { return kinds_; }

    // Looks in `crop` (pixels; the whole picture when empty). Nothing found: no value.
    std::optional<BarcodeResult> decode(const ui::Image& picture, ui::Rect crop = {}) const;
    // 8-bit grey rows (stride bytes apart).
    std::optional<BarcodeResult> decodeLuminance(const unsigned char* grey, int width, int height, int stride) const;

private:
    std::vector<BarcodeKind> kinds_;
};

} // namespace media
