/*
 * Turns a picture, or a plane of grey bytes, into the text, format name and corner points of a bar
 * code found in it. Both public methods check their input, wrap the caller's pixels in a ZXing
 * view and hand it to read(), which runs the decoder. Bad input, no code found and a thrown
 * std::exception all come back as no value.
 */
#include "platform/media/BarcodeReader.h"

// Has to precede the ZXing header: with it text() gives a UTF-8 std::string, as
// BarcodeResult::text needs.
#define ZX_USE_UTF8 1
#include "platform/uikit/Image.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace media {

namespace {

ZXing::BarcodeFormats formatsFor(const std::vector<BarcodeKind>& kinds) {
    ZXing::BarcodeFormats formats;
    for (auto kind : kinds) {
        formats |= kind == BarcodeKind::QRCode ? ZXing::BarcodeFormats(ZXing::BarcodeFormat::QRCode)
                                               : ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes);
    }
    return formats;
}

std::optional<BarcodeResult> read(const ZXing::ImageView& view, const std::vector<BarcodeKind>& kinds, int dx, int dy) {
    // ZXing takes an empty format set as "any format", so a reader made for no kinds must stop
    // here.
    if (kinds.empty()) {
        return std::nullopt;
    }
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(formatsFor(kinds));
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid()) {
            return std::nullopt;
        }
        BarcodeResult out;
        out.text = result.text();
        out.format = ZXing::ToString(result.format());
        // Corners are relative to the view; with a crop starting at x = 100, a corner at 12
        // becomes 112.
        for (const auto& p : result.position()) {
            out.points.push_back({static_cast<double>(p.x + dx), static_cast<double>(p.y + dy)});
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<BarcodeResult> BarcodeReader::decode(const ui::Image& picture, ui::Rect crop) const {
    int width = picture.pixelWidth();
    int height = picture.pixelHeight();
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    // Rounds outwards so that partly covered pixels count: x = 10.4 with width 20.2 gives columns
    // 10 to 31, end excluded. A crop wholly outside the picture clamps to nothing and is refused
    // below.
    if (crop.size.width > 0 && crop.size.height > 0) {
        x0 = std::clamp(static_cast<int>(std::floor(crop.origin.x)), 0, width);
        y0 = std::clamp(static_cast<int>(std::floor(crop.origin.y)), 0, height);
        x1 = std::clamp(static_cast<int>(std::ceil(crop.origin.x + crop.size.width)), 0, width);
        y1 = std::clamp(static_cast<int>(std::ceil(crop.origin.y + crop.size.height)), 0, height);
    }
    if (x1 - x0 < 1 || y1 - y0 < 1 || !picture.pixels()) {
        return std::nullopt;
    }
    // Cairo's native-endian ARGB32 is B, G, R, A in memory on little-endian machines.
    const std::uint8_t* origin = picture.pixels() + static_cast<std::size_t>(y0) * picture.stride() + x0 * 4;
    ZXing::ImageView view(origin, x1 - x0, y1 - y0, ZXing::ImageFormat::BGRX, picture.stride());
    return read(view, kinds_, x0, y0);
}

std::optional<BarcodeResult> BarcodeReader::decodeLuminance(const unsigned char* grey, int width, int height,
                                                            int stride) const {
    if (!grey || width < 1 || height < 1 || stride < width) {
        return std::nullopt;
    }
    return read(ZXing::ImageView(grey, width, height, ZXing::ImageFormat::Lum, stride), kinds_, 0, 0);
}

} // namespace media
