/*
 * Decodes PNG, JPEG, SVG and a run-length artwork form into Cairo ARGB32 surfaces, and copies,
 * crops, blurs and writes them out again as PNG, JPEG or artwork. Each decoder makes its surface
 * only after the declared size has passed the limits, and gives null on failure; the Image
 * constructor then takes over the surface's reference and the destructor drops it.
 * Image::imageNamed ties the loading together under one mutex: cache, picture files, a drawing or
 * its stored rendering, and at last a grey placeholder. Pixels in surfaces are premultiplied, so
 * reading PNG multiplies by alpha and writing PNG divides.
 */
#include "platform/uikit/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

#include <cairo.h>
#include <jpeglib.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace ui {

namespace {

constexpr int kMaxDimension = 16384; // larger images are refused rather than allocated

// The declared size, read from the header before any pixel buffer is made, must fit both limits.
bool withinBudget(std::uint64_t width, std::uint64_t height) {
    // The product is taken in 64 bits and only after both sides are known to be at most 16384, so
    // it is at most 268435456 and cannot wrap.
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= Image::kMaxDecodedPixels;
}

namespace fs = std::filesystem;

// Packs straight RGBA into one word with alpha on top, the form of Cairo's ARGB32. Each colour is
// scaled by a / 255 and rounded to nearest by the + 127: 200 at alpha 128 gives (25600 + 127) /
// 255 = 100. A colour of 255 comes out equal to alpha, so no result exceeds its alpha.
std::uint32_t premultiply(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    if (a == 255) {
        return 0xff000000u | r << 16 | g << 8 | b;
    }
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Null is the one sign of failure for callers. Cairo itself returns an error surface rather than
// null, so its status is tested and that surface dropped here.
cairo_surface_t* newSurface(int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// A new surface filled row by row from caller pixels; copyRow(source row, surface row) converts one row.
template <typename CopyRow>
cairo_surface_t* surfaceFromRows(int width, int height, int stride, const std::uint8_t* bytes, CopyRow copyRow) {
    cairo_surface_t* s = newSurface(width, height);
    if (!s) {
        return nullptr;
    }
    // Cairo needs a flush before its pixels are touched directly and mark_dirty afterwards, or it
    // may go on using what it knew of the old ones.
    cairo_surface_flush(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    // Cairo chooses the surface's stride, which need not equal the caller's, so the rows are
    // converted one at a time.
    int dstStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        copyRow(bytes + static_cast<std::ptrdiff_t>(y) * stride, data + static_cast<std::ptrdiff_t>(y) * dstStride);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Uses libpng's two-step simplified reading: the first step parses the header, so the size can be
// refused before memory is spent, and the second writes the pixels. Asking for RGBA in between
// makes libpng convert palette, grey and 16-bit files to 8-bit straight RGBA.
cairo_surface_t* decodePNG(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    if (!withinBudget(image.width, image.height)) {
        // Giving up between the two steps must release what the first one allocated.
        png_image_free(&image);
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows, which is why the copy below steps by w * 4.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    int w = static_cast<int>(image.width);
    int h = static_cast<int>(image.height);
    return surfaceFromRows(w, h, w * 4, rgba.data(), [w](const std::uint8_t* src, std::uint8_t* dst) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst);
        for (int x = 0; x < w; ++x, src += 4) {
            row[x] = premultiply(src[0], src[1], src[2], src[3]);
        }
    });
}

// mgr must stay the first member: libjpeg holds only its address, and jpegErrorExit casts that
// pointer back to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's own handler ends the process, and error_exit is not allowed to return, so this jumps
// back to the setjmp of decodeJPEG or encodeJPEG.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// These two drop libjpeg's warnings and messages, which would otherwise go to stderr.
void jpegSilence(j_common_ptr, int) {}
void jpegNoOutput(j_common_ptr) {}

// No C++ object with a destructor lives in this frame across setjmp.
cairo_surface_t* decodeJPEG(const std::uint8_t* bytes, unsigned long size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    err.mgr.output_message = jpegNoOutput;
    // Both pointers change after setjmp and are read after a longjmp. Without volatile their
    // values would be indeterminate there, and the cleanup could not rely on them.
    cairo_surface_t* volatile surface = nullptr;
    std::uint8_t* volatile line = nullptr;
    // A libjpeg error raised at any later stage lands here, so the cleanup copes with a surface
    // and a row buffer that may or may not exist yet.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) {
            cairo_surface_destroy(surface);
        }
        std::free(line);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !withinBudget(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo); // before jpeg_start_decompress, which sizes its buffers by the header
        return nullptr;
    }
    // The library converts grey and YCbCr files to RGB; a colour space it cannot convert ends in
    // jpegErrorExit. The test of output_components below then makes sure of three bytes a pixel
    // before rows are unpacked by threes.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width);
    int h = static_cast<int>(cinfo.output_height);
    surface = newSurface(w, h);
    line = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(w) * 3 + 16));
    if (!surface || !line || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) {
            cairo_surface_destroy(surface);
        }
        std::free(line);
        return nullptr;
    }
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = line;
        jpeg_read_scanlines(&cinfo, &row, 1);
        auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            dst[x] =
                0xff000000u | std::uint32_t(line[x * 3]) << 16 | std::uint32_t(line[x * 3 + 1]) << 8 | line[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(line);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The leading bytes decide the format, not a file's extension. The length is tested first, so
// empty or short data gives null without a read past its end. SVG and stored artwork are not
// recognised here; they have their own ways in.
cairo_surface_t* decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        return decodePNG(bytes);
    }
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return decodeJPEG(bytes.data(), bytes.size());
    }
    return nullptr;
}

// Our own artwork is drawn as SVG; it is rendered once at the screen's scale onto a surface of its own. The
// document's width and height are its size in points.
cairo_surface_t* renderSVG(std::span<const std::uint8_t> bytes, double scale) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle) {
        if (error) {
            g_error_free(error);
        }
        return nullptr;
    }
    // At 72 dots an inch a length written in pt comes out as the same number of pixels, and the
    // scale is applied separately below.
    rsvg_handle_set_dpi(handle, 72.0);
    gdouble w = 0, h = 0;
    cairo_surface_t* s = nullptr;
    // A drawing sized in percentages has no intrinsic size in pixels, so it ends as null like one
    // that fails to render.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0) {
        // Rounded up so that a fractional edge is not cut off: 10.3 points at scale 2 take a
        // surface of 21 pixels, while the viewport keeps the true 20.6.
        auto pw = static_cast<std::uint64_t>(std::ceil(w * scale));
        auto ph = static_cast<std::uint64_t>(std::ceil(h * scale));
        if (withinBudget(pw, ph)) {
            s = newSurface(static_cast<int>(pw), static_cast<int>(ph));
        }
    }
    if (s) {
        cairo_t* cr = cairo_create(s);
        RsvgRectangle viewport{0, 0, w * scale, h * scale};
        bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        // A drawing that fails part way is thrown away rather than returned half painted.
        if (!drawn) {
            cairo_surface_destroy(s);
            s = nullptr;
        }
    }
    if (error) {
        g_error_free(error);
    }
    g_object_unref(handle);
    return s;
}

// --- the artwork kept by the build ---
//
// Cairo's premultiplied pixels as they are, each row as runs: a flat drawing's rows are a few long runs of one
// colour, which come back at the speed of a fill (inflating a PNG of the same pixels costs more than rendering
// the drawing). Little-endian throughout:
//   "QIROART1", width, height (u32), scale (f64), payload size, CRC-32 of the payload (u32), payload.
// The payload is each row in turn as tokens: a u32 count (1 to the row's remaining pixels) whose top bit set
// says one pixel value follows for all of them, clear says count pixel values follow; the pixels are ARGB u32s.

constexpr char kArtworkMagic[8] = {'Q', 'I', 'R', 'O', 'A', 'R', 'T', '1'};
// The magic's 8 bytes, width and height at 8 and 12, the scale's two halves at 16 and 20, the
// payload size at 24 and its checksum at 28: 8 + 6 * 4 = 32.
constexpr std::size_t kArtworkHeader = 32;
// A count can never reach this bit, since it is at most a row's width and newSurface allows no
// more than 16384.
constexpr std::uint32_t kRun = 0x80000000u;

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters.
std::uint32_t loadLE(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void appendLE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void appendPixels(std::vector<std::uint8_t>& out, const std::uint32_t* pixels, std::size_t count) {
    // On a little-endian host the words already lie in memory in the file's byte order, so they go
    // out in one copy.
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
        out.insert(out.end(), bytes, bytes + count * 4);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            appendLE(out, pixels[i]);
        }
    }
}

// Scans each row for repeats: three or more equal pixels become one run token, and shorter
// stretches wait to go out together as literals. Runs stop at the row's end, as decodeArtwork
// demands. A row A A A A B C becomes a run of 4 (8 bytes) and 2 literals (4 + 8 bytes), 20 bytes
// against 24 raw.
std::vector<std::uint8_t> encodeArtwork(const std::uint8_t* data, int w, int h, int stride, double scale) {
    std::vector<std::uint8_t> payload;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        int literal = 0; // start of the pixels not yet written
        int x = 0;
        auto flushLiteral = [&](int upTo) {
            if (upTo > literal) {
                appendLE(payload, static_cast<std::uint32_t>(upTo - literal));
                appendPixels(payload, row + literal, static_cast<std::size_t>(upTo - literal));
            }
        };
        while (x < w) {
            int run = 1;
            while (x + run < w && row[x + run] == row[x]) {
                ++run;
            }
            // Two equal pixels cost as much as a run as among the literals.
            if (run >= 3) {
                // The waiting literals go out first because tokens must keep the order of the
                // pixels; literal then moves past the run so that its pixels are not written
                // again.
                flushLiteral(x);
                appendLE(payload, kRun | static_cast<std::uint32_t>(run));
                appendLE(payload, row[x]);
                literal = x + run;
            }
            x += run;
        }
        // Whatever is still waiting belongs to this row and must be written before the next one
        // starts.
        flushLiteral(w);
    }
    std::vector<std::uint8_t> out(kArtworkMagic, kArtworkMagic + sizeof kArtworkMagic);
    appendLE(out, static_cast<std::uint32_t>(w));
    appendLE(out, static_cast<std::uint32_t>(h));
    // The scale is stored as the double's bit pattern, low half first, so it comes back exactly
    // and can be compared with == in storedArtwork.
    const auto bits = std::bit_cast<std::uint64_t>(scale);
    appendLE(out, static_cast<std::uint32_t>(bits));
    appendLE(out, static_cast<std::uint32_t>(bits >> 32));
    appendLE(out, static_cast<std::uint32_t>(payload.size()));
    appendLE(out, static_cast<std::uint32_t>(crc32(0, payload.data(), static_cast<uInt>(payload.size()))));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A long run is copied from its own start in doubling steps: memcpy's speed, where a loop storing one pixel at a
// time is several times slower.
void fillRun(std::uint32_t* out, std::uint32_t count, std::uint32_t value) {
    if (count < 16) {
        std::fill_n(out, count, value);
        return;
    }
    std::fill_n(out, 8, value);
    // Each step copies at most what is already done, so source and destination never overlap, as
    // memcpy requires. A count of 20 stores 8 pixels, copies 8, then the last 4.
    for (std::uint32_t done = 8; done < count;) {
        const std::uint32_t n = std::min(done, count - done);
        std::memcpy(out + done, out, std::size_t{n} * 4);
        done += n;
    }
}

// Null unless the bytes are exactly one whole picture in the form above: header, sizes, checksum, and every
// row's tokens adding up to its width with nothing left over.
cairo_surface_t* decodeArtwork(std::span<const std::uint8_t> bytes, double* scale) {
    // The length is tested first, so that the reads at fixed offsets below stay inside the buffer.
    if (bytes.size() < kArtworkHeader || std::memcmp(bytes.data(), kArtworkMagic, sizeof kArtworkMagic) != 0) {
        return nullptr;
    }
    const std::uint8_t* header = bytes.data();
    const std::uint32_t w = loadLE(header + 8);
    const std::uint32_t h = loadLE(header + 12);
    const double found =
        std::bit_cast<double>(std::uint64_t{loadLE(header + 16)} | std::uint64_t{loadLE(header + 20)} << 32);
    const std::uint32_t size = loadLE(header + 24);
    const std::span<const std::uint8_t> payload = bytes.subspan(kArtworkHeader);
    // Written as a negation so that a scale of NaN, for which both comparisons are false, is
    // refused too. All of this is settled before a surface is made.
    if (!withinBudget(w, h) || !(found > 0 && found <= 16) || size != payload.size() ||
        loadLE(header + 28) != crc32(0, payload.data(), static_cast<uInt>(payload.size()))) {
        return nullptr;
    }
    cairo_surface_t* s = newSurface(static_cast<int>(w), static_cast<int>(h));
    if (!s) {
        return nullptr;
    }
    cairo_surface_flush(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::uint8_t* p = payload.data();
    const std::uint8_t* end = p + payload.size();
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (std::uint32_t x = 0; x < w;) {
            if (end - p < 4) {
                cairo_surface_destroy(s);
                return nullptr;
            }
            const std::uint32_t token = loadLE(p);
            const std::uint32_t count = token & ~kRun;
            // A run is followed by a single pixel value whatever its count, literals by one value
            // for each pixel.
            const std::size_t following = token & kRun ? 4 : std::size_t{count} * 4;
            p += 4;
            // A count of 0 would never advance x, one above w - x would write past the row, and a
            // short payload would be read past its end.
            if (count == 0 || count > w - x || static_cast<std::size_t>(end - p) < following) {
                cairo_surface_destroy(s);
                return nullptr;
            }
            if (token & kRun) {
                fillRun(row + x, count, loadLE(p));
            } else if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(row + x, p, following);
            } else {
                for (std::uint32_t i = 0; i < count; ++i) {
                    row[x + i] = loadLE(p + i * 4);
                }
            }
            p += following;
            x += count;
        }
    }
    if (p != end) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // The caller's scale is set only from here on, so a refused file leaves it as it was.
    cairo_surface_mark_dirty(s);
    *scale = found;
    return s;
}

// Opens at the end to learn the size, then reads the whole file from the start; a short read
// counts as failure. An empty file succeeds with no bytes: imageWithSVGFile tests for that itself,
// and the other decoders refuse it by its length.
bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), size);
    return in.gcount() == size;
}

// --- imageNamed's cache and size table ---

struct Registry {
    // Guards all the fields below. imageNamed and reloadSizeTable take it, and loadSizes expects
    // its caller to hold it.
    std::mutex mutex;
    // The references are strong, so a named image stays in memory until reloadSizeTable clears the
    // map.
    std::map<std::string, std::shared_ptr<Image>> named; // by the name asked
    std::map<std::string, Size> sizes;                   // placeholder sizes by base name
    bool sizesLoaded = false;
    std::set<std::string> warned;
};

Registry& registry() {
    static Registry r;
    return r;
}

void loadSizes(Registry& r) {
    r.sizes.clear();
    // Set before the file is looked for, so that a missing folder or table is not tried again at
    // each lookup.
    r.sizesLoaded = true;
    std::string folder = Image::imagesFolder();
    if (folder.empty()) {
        return;
    }
    std::ifstream in(folder + "/sizes");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        double w = 0, h = 0;
        // A line needs a name and two positive numbers, or it is passed over; further fields are
        // ignored. A name given twice keeps its last size.
        if (fields >> name >> w >> h && w > 0 && h > 0) {
            r.sizes[name] = {w, h};
        }
    }
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The name becomes part of a path, so an absolute path, ".." anywhere and an embedded NUL, which
// would cut the path short, are refused. A slash further in is allowed and leads to a subfolder.
bool safeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find('\0') == std::string::npos &&
           name[0] != '/';
}

// The drawing's picture as the build rendered it, when there is one no older than the drawing: an edited drawing
// is rendered afresh until the next build. A damaged file is passed over and the drawing rendered.
std::shared_ptr<Image> storedArtwork(const std::string& name, const std::string& svg) {
    const std::string folder = Image::artworkFolder();
    if (folder.empty()) {
        return nullptr;
    }
    const std::string path = folder + "/" + name + ".art";
    std::error_code ec;
    // No stored file for this name shows up here as an error code, and the caller then renders the
    // drawing.
    const auto stored = fs::last_write_time(path, ec);
    if (ec) {
        return nullptr;
    }
    const auto drawn = fs::last_write_time(svg, ec);
    // Equal times count as up to date; only a strictly older picture is passed over.
    if (ec || stored < drawn) {
        return nullptr;
    }
    auto image = Image::imageWithArtworkFile(path);
    // The scale must be the one imageNamed renders drawings at, so that both ways give a surface
    // of the same resolution.
    if (!image || image->scale() != Image::kArtworkScale) {
        ns::log::debug("stored artwork " + path + " is unreadable: the drawing is rendered instead");
        return nullptr;
    }
    return image;
}

} // namespace

// Takes over the caller's reference to the surface, which must not be null; no reference is added.
// A scale of zero or less, or NaN, becomes 1, because size() divides by it.
Image::Image(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale > 0 ? scale : 1.0) {
    width_ = cairo_image_surface_get_width(surface_);
    height_ = cairo_image_surface_get_height(surface_);
}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

namespace {

// An empty QIRO_RESOURCES counts as unset, unlike QIRO_ARTWORK in artworkFolder, where an empty
// value is taken as the answer.
std::string resourcesFolder() {
    if (const char* env = std::getenv("QIRO_RESOURCES"); env && *env) {
        return env;
    }
    return ns::Bundle::shared()->resourcePath();
}

} // namespace

std::string Image::imagesFolder() {
    const std::string res = resourcesFolder();
    return res.empty() ? std::string() : res + "/images";
}

std::string Image::artworkFolder() {
    // Set but empty, the variable gives an empty folder, which storedArtwork reads as none: that
    // switches stored artwork off and has every drawing rendered afresh.
    if (const char* env = std::getenv("QIRO_ARTWORK")) {
        return env;
    }
    std::error_code ec;
    // The folder beside the resources comes before the one named at build time. Its existence is
    // enough; whether it holds a given picture is found out in storedArtwork.
    if (const std::string res = resourcesFolder(); !res.empty() && fs::is_directory(res + "/artwork", ec)) {
        return res + "/artwork";
    }
#ifdef QIRO_BUILD_ARTWORK
    if (fs::is_directory(QIRO_BUILD_ARTWORK, ec)) {
        return QIRO_BUILD_ARTWORK;
    }
#endif
    return {};
}

void Image::reloadSizeTable() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Only the flag is reset; the table is read again by the next lookup that needs a size. Images
    // already handed out live on through their own shared_ptr, but the next request for the same
    // name makes a new object.
    r.sizesLoaded = false;
    r.named.clear();
    r.warned.clear(); // the new table may lack other names, or the same ones again
}

// A name that passes safeName gives null only when not even a placeholder can be made. The lock is
// held while files are read and decoded, so two threads asking for one name get the same object.
// std::mutex is not recursive, so nothing called from here may call imageNamed or reloadSizeTable.
std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (!safeName(name)) {
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.named.find(name); it != r.named.end()) {
        return it->second;
    }
    std::string base = name;
    std::string ext;
    for (const char* e : {".png", ".jpg", ".jpeg"}) {
        if (hasSuffix(base, e)) {
            ext = e;
            base.resize(base.size() - ext.size());
            break;
        }
    }
    bool explicit2x = hasSuffix(base, "@2x");
    std::string plain = explicit2x ? base.substr(0, base.size() - 3) : base;
    std::string folder = imagesFolder();
    std::shared_ptr<Image> image;
    if (!folder.empty()) {
        std::vector<std::string> exts =
            ext.empty() ? std::vector<std::string>{".png", ".jpg"} : std::vector<std::string>{ext};
        for (const auto& e : exts) {
            for (bool retina : {true, false}) {
                std::string path = folder + "/" + plain + (retina ? "@2x" : "") + e;
                std::error_code ec;
                if (!fs::is_regular_file(path, ec)) {
                    continue;
                }
                image = imageWithContentsOfFile(path);
                if (image) {
                    break;
                }
            }
            if (image) {
                break;
            }
        }
        // plain carries no extension, so a drawing is found even when the name asked for a .png or
        // .jpg.
        if (!image) {
            std::string path = folder + "/" + plain + ".svg";
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) {
                image = storedArtwork(plain, path);
                if (!image) {
                    image = imageWithSVGFile(path, kArtworkScale);
                }
            }
        }
    }
    if (!image) {
        // The table is read only when a picture is first found missing, so a program with all its
        // artwork never opens it.
        if (!r.sizesLoaded) {
            loadSizes(r);
        }
        Size size{1, 1};
        if (auto it = r.sizes.find(plain); it != r.sizes.end()) {
            size = it->second;
            ns::log::debug("image \"" + plain + "\" has no artwork: a box of " + std::to_string(int(size.width)) +
                           " x " + std::to_string(int(size.height)) + " stands in");
        } else if (r.warned.insert(plain).second) {
            // insert reports whether the name is new, so each missing name is logged here once
            // until the table is reloaded.
            ns::log::info("image \"" + plain + "\" has no artwork and no entry in images/sizes");
        }
        image = placeholder(size, plain);
    }
    if (image) {
        // Set before the image is shared. It is the bare name, without extension or @2x, whichever
        // form was asked for.
        image->name_ = plain;
        // Keyed by the name as asked, so "box" and "box.png" are two objects even when they come
        // from one file. Placeholders are kept too: artwork added later is seen only after
        // reloadSizeTable.
        r.named[name] = image;
    }
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    std::string stem = fs::path(path).stem().string();
    return imageWithData(std::span<const std::uint8_t>(bytes), hasSuffix(stem, "@2x") ? 2.0 : 1.0);
}

std::shared_ptr<Image> Image::imageWithSVGFile(const std::string& path, double scale) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes) || bytes.empty() || scale <= 0) {
        return nullptr;
    }
    cairo_surface_t* s = renderSVG(std::span<const std::uint8_t>(bytes), scale);
    if (!s) {
        ns::log::warning("artwork " + path + " does not render");
        return nullptr;
    }
    return std::shared_ptr<Image>(new Image(s, scale));
}

std::shared_ptr<Image> Image::imageWithArtworkFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    double scale = 0;
    cairo_surface_t* s = decodeArtwork(std::span<const std::uint8_t>(bytes), &scale);
    return s ? std::shared_ptr<Image>(new Image(s, scale)) : nullptr;
}

std::vector<std::uint8_t> Image::artworkData() const {
    // encodeArtwork reads the memory directly, so any drawing Cairo still holds back must reach it
    // first.
    cairo_surface_flush(surface_);
    return encodeArtwork(pixels(), width_, height_, stride(), scale_);
}

bool Image::writeArtwork(const std::string& path) const {
    auto bytes = artworkData();
    if (bytes.empty()) {
        return false;
    }
    // Complete or absent under its name, never half written; a build tree needs no fsync.
    const fs::path target(path);
    // The partial file lies in the target's own folder because a rename replaces a file in one
    // step only within one file system.
    const fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code ec;
    // The stream is closed before this test so that a failure in the last flush is seen; fail() is
    // also set when the file never opened. The comma expression does the rename first and then
    // tests its error code.
    if (out.fail() || (fs::rename(part, target, ec), ec)) {
        fs::remove(part, ec);
        return false;
    }
    return true;
}

std::shared_ptr<Image> Image::imageWithData(std::span<const std::uint8_t> bytes, double scale) {
    cairo_surface_t* s = decode(bytes);
    if (!s) {
        return nullptr;
    }
    return std::shared_ptr<Image>(new Image(s, scale));
}

std::shared_ptr<Image> Image::imageWithData(const std::string& bytes, double scale) {
    return imageWithData(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), scale);
}

// The size is taken as pixels at scale 1, rounded up and at least 1 x 1, so an empty size still
// gives an image that can be tiled or stretched.
std::shared_ptr<Image> Image::imageWithColor(const Color& color, Size size) {
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    cairo_surface_t* s = newSurface(w, h);
    if (!s) {
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return std::shared_ptr<Image>(new Image(s, 1.0));
}

// Reads each pixel as red, green, blue bytes and makes it opaque. The bytes stay the caller's,
// since they are copied, and rows may be padded: stride is only required to be at least three
// bytes a pixel.
std::shared_ptr<Image> Image::fromRGB24(int width, int height, int stride, const std::uint8_t* bytes) {
    if (!bytes || stride < width * 3) {
        return nullptr;
    }
    cairo_surface_t* s =
        surfaceFromRows(width, height, stride, bytes, [width](const std::uint8_t* src, std::uint8_t* row) {
            auto* dst = reinterpret_cast<std::uint32_t*>(row);
            for (int x = 0; x < width; ++x, src += 3) {
                dst[x] = 0xff000000u | std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
            }
        });
    return s ? std::shared_ptr<Image>(new Image(s, 1.0)) : nullptr;
}

// The rows must already be in Cairo's form, premultiplied native-endian words, because they are
// copied unconverted. A stride wider than the picture is allowed, and cropped depends on that.
std::shared_ptr<Image> Image::fromARGB32(int width, int height, int stride, const std::uint8_t* bytes, double scale) {
    if (!bytes || stride < width * 4) {
        return nullptr;
    }
    cairo_surface_t* s =
        surfaceFromRows(width, height, stride, bytes, [width](const std::uint8_t* src, std::uint8_t* row) {
            std::memcpy(row, src, static_cast<std::size_t>(width) * 4);
        });
    return s ? std::shared_ptr<Image>(new Image(s, scale)) : nullptr;
}

std::shared_ptr<Image> Image::placeholder(Size size, const std::string& name) {
    int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    cairo_surface_t* s = newSurface(w, h);
    // A size beyond newSurface's limit shrinks to one pixel, so the caller still gets an image.
    if (!s) {
        s = newSurface(1, 1);
        if (!s) {
            return nullptr;
        }
    }
    // A see-through grey box with a darker outline: visible where artwork is missing, never mistaken for it, and
    // a missing frame or overlay does not hide the picture under it.
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.82, 0.82, 0.82, 0.35);
    cairo_paint(cr);
    // A box of two pixels or fewer on a side would be all outline.
    if (w > 2 && h > 2) {
        cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 1);
        cairo_set_line_width(cr, 1);
        // The path runs half a pixel inside the edge, so a line one pixel wide covers exactly the
        // outermost pixels instead of blurring over two.
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto image = std::shared_ptr<Image>(new Image(s, 1.0));
    image->name_ = name;
    image->placeholder_ = true;
    return image;
}

Size Image::size() const {
    return {width_ / scale_, height_ / scale_};
}

int Image::stride() const {
    return cairo_image_surface_get_stride(surface_);
}

// Borrowed from the surface: the pointer holds only while this image, or another sharing its
// surface, is alive.
const std::uint8_t* Image::pixels() const {
    return cairo_image_surface_get_data(surface_);
}

// A point outside the picture gives 0, the same value as a fully transparent pixel.
std::uint32_t Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return reinterpret_cast<const std::uint32_t*>(pixels() + static_cast<std::ptrdiff_t>(y) * stride())[x];
}

// The copy shares the surface instead of duplicating pixels; cairo_surface_reference gives it a
// count of its own for its destructor to release. The name and the placeholder mark go along.
std::shared_ptr<Image> Image::withCaps(const EdgeInsets& caps) const {
    auto copy = std::shared_ptr<Image>(new Image(cairo_surface_reference(surface_), scale_));
    copy->caps_ = caps;
    copy->name_ = name_;
    copy->placeholder_ = placeholder_;
    return copy;
}

// A cap on one side leaves a strip of one pixel, 1 / scale_ points, to stretch, and the opposite
// cap takes the rest. At 21 points wide and scale 2, a left cap of 10 gives a right cap of 21 - 10
// - 0.5 = 10.5. A cap of zero or less leaves its axis without caps.
std::shared_ptr<Image> Image::stretchableImage(double leftCapWidth, double topCapHeight) const {
    Size s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = std::min(leftCapWidth, s.width);
        caps.right = std::max(0.0, s.width - caps.left - 1.0 / scale_);
    }
    if (topCapHeight > 0) {
        caps.top = std::min(topCapHeight, s.height);
        caps.bottom = std::max(0.0, s.height - caps.top - 1.0 / scale_);
    }
    return withCaps(caps);
}

// A negative inset counts as no cap on that side.
std::shared_ptr<Image> Image::resizableImage(const EdgeInsets& capInsets) const {
    EdgeInsets caps{std::max(0.0, capInsets.top), std::max(0.0, capInsets.left), std::max(0.0, capInsets.bottom),
                    std::max(0.0, capInsets.right)};
    return withCaps(caps);
}

bool Image::hasCaps() const {
    return caps_.top > 0 || caps_.left > 0 || caps_.bottom > 0 || caps_.right > 0;
}

// The rect is in points and is turned into whole pixels first: 5, 5, 10 x 10 at scale 2 is 10, 10,
// 20 x 20. A part hanging over the edge is cut off, and null comes back when nothing is left. The
// result has its own pixels and keeps the scale, but not the name or the caps.
std::shared_ptr<Image> Image::cropped(const Rect& rect) const {
    Rect px(rect.minX() * scale_, rect.minY() * scale_, rect.width() * scale_, rect.height() * scale_);
    Rect hit = px.integral().intersection(Rect(0, 0, width_, height_));
    if (hit.isEmpty()) {
        return nullptr;
    }
    int x0 = static_cast<int>(hit.minX());
    int y0 = static_cast<int>(hit.minY());
    // The pointer starts at the first wanted pixel while the stride stays that of the whole
    // picture, so each step lands on the same column one row down.
    return fromARGB32(static_cast<int>(hit.width()), static_cast<int>(hit.height()), stride(),
                      pixels() + static_cast<std::ptrdiff_t>(y0) * stride() + x0 * 4, scale_);
}

namespace {

// The blur's loops are worth the vectoriser's time (the whole screen, six passes) whatever the build's level.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O3")
#endif

// Rounded division of a box's sum by its width as a multiply and a shift: exact while the sums stay under 2^16
// (the divisor is then under 2^9), which the radii in use keep to; wider boxes divide.
struct BoxDivider {
    std::uint32_t n;
    std::uint32_t inverse;
    bool exact;
    // inverse is 2^32 / width rounded up: for 5 it is 858993460, and a sum of 12 gives (14 *
    // 858993460) >> 32 = 2, the same as 14 / 5. A width of 1 is left out because its inverse,
    // 2^32, does not fit 32 bits. The widest odd box that passes is 255 (65025 + 127 = 65152); 257
    // gives 65663 and divides.
    explicit BoxDivider(std::uint32_t width)
        : n(width), inverse(static_cast<std::uint32_t>(((std::uint64_t{1} << 32) + width - 1) / width)),
          exact(width > 1 && 255u * width + width / 2 < 65536u) {}
    std::uint8_t fast(std::uint32_t sum) const {
        return static_cast<std::uint8_t>((std::uint64_t{sum + n / 2} * inverse) >> 32);
    }
    std::uint8_t slow(std::uint32_t sum) const { return static_cast<std::uint8_t>((sum + n / 2) / n); }
};

// One box pass along a row, four 8-bit channels a pixel; edges repeat their last sample. A running sum per
// channel: each step adds the sample entering the window and drops the one leaving it.
template <bool Exact> void boxAcross(const std::uint8_t* s, std::uint8_t* d, int w, int r, const BoxDivider& div) {
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // The first window is centred on pixel 0 and hangs over the left edge, where the clamp counts
    // the edge pixel again: with r = 2 it sums pixels 0, 0, 0, 1, 2.
    for (int k = -r; k <= r; ++k) {
        const std::uint8_t* p = s + std::clamp(k, 0, w - 1) * 4;
        for (int c = 0; c < 4; ++c) {
            sum[c] += p[c];
        }
    }
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* entering = s + std::min(x + r + 1, w - 1) * 4;
        const std::uint8_t* leaving = s + std::max(x - r, 0) * 4;
        for (int c = 0; c < 4; ++c) {
            d[x * 4 + c] = Exact ? div.fast(sum[c]) : div.slow(sum[c]);
            // The difference may wrap below zero, but unsigned arithmetic brings the sum back to
            // its right value. This comes after the output, since the window now moves on to x +
            // 1.
            sum[c] += static_cast<std::uint32_t>(entering[c]) - leaving[c];
        }
    }
}

// One round: a box pass across every row, then one down the columns. The down pass keeps a row of sums and
// takes the rows passed across from a ring of the 2r + 2 it needs, so the round reads and writes the picture
// once and needs no second picture (fresh memory is costly to touch). src may be dst: a row is passed across
// before the row written over it.
template <bool Exact>
void boxRound(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int stride, int r, const BoxDivider& div) {
    const std::size_t count = static_cast<std::size_t>(w) * 4;
    // A picture with fewer rows than the window needs gets one slot for each row, and then no slot
    // is ever reused.
    const int slots = std::min(2 * r + 2, h);
    // Two rows are added behind the ring for the picture's first and last rows. They stand in for
    // rows beyond the edges and must outlive their turn in the ring.
    std::vector<std::uint8_t> ring(count * static_cast<std::size_t>(slots + 2));
    std::uint8_t* first = ring.data() + count * static_cast<std::size_t>(slots);
    std::uint8_t* last = first + count;
    auto across = [&](int y, std::uint8_t* out) {
        boxAcross<Exact>(src + static_cast<std::ptrdiff_t>(y) * stride, out, w, r, div);
    };
    // Gives row y after the across pass, with the edge rows repeated outside the picture. Within
    // it, the row must be one still held in the ring.
    auto passed = [&](int y) -> const std::uint8_t* {
        if (y < 0) {
            return first;
        }
        if (y > h - 1) {
            return last;
        }
        return ring.data() + count * static_cast<std::size_t>(y % slots);
    };
    // Both edge rows are worked out before anything is written: when src is dst, row 0 is
    // overwritten in the first step while the window still needs it.
    across(0, first);
    across(h - 1, last);
    // Rows 0 to r are all the first window needs from inside the picture; the r rows above it are
    // the repeated first row.
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        across(y, ring.data() + count * static_cast<std::size_t>(y % slots));
    }
    std::vector<std::uint32_t> sum(count, 0);
    for (int k = -r; k <= r; ++k) {
        const std::uint8_t* p = passed(k);
        for (std::size_t i = 0; i < count; ++i) {
            sum[i] += p[i];
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::size_t i = 0; i < count; ++i) {
            d[i] = Exact ? div.fast(sum[i]) : div.slow(sum[i]);
        }
        const int e = y + r + 1;
        if (e <= h - 1) {
            // Row e lies below the row just written, so it is still unchanged even when src is
            // dst. Its slot last held row y - r - 1, which has already left the window, while row
            // y - r, about to leave, is intact: with r = 2 and y = 10, row 13 takes slot 1 from
            // row 7 and row 8 stays.
            across(e, ring.data() + count * static_cast<std::size_t>(e % slots));
        }
        const std::uint8_t* entering = passed(e);
        const std::uint8_t* leaving = passed(y - r);
        for (std::size_t i = 0; i < count; ++i) {
            sum[i] += static_cast<std::uint32_t>(entering[i]) - leaving[i];
        }
    }
}

template <bool Exact>
void boxBlur(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int stride, int r, const BoxDivider& div) {
    // The first round reads the source, and the other two rework dst in place, so the source is
    // never written to.
    for (int round = 0; round < 3; ++round) {
        boxRound<Exact>(round == 0 ? src : dst, dst, w, h, stride, r, div);
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

} // namespace

std::shared_ptr<Image> Image::gaussianBlur(double radius) const {
    // Three box passes each way approximate a Gaussian whose standard deviation is the radius.
    const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(12 * radius * radius / 3 + 1))));
    const int r = box / 2;
    cairo_surface_t* s = radius > 0 && r > 0 ? newSurface(width_, height_) : nullptr;
    // boxBlur takes one stride for both pictures, so a surface with a different one cannot be
    // used.
    if (!s || cairo_image_surface_get_stride(s) != stride()) {
        if (s) {
            cairo_surface_destroy(s);
        }
        // Null means that a blur was wanted but no surface could be had. A radius too small to
        // reach the next pixel gives a plain copy instead: 0.5 gives sqrt(2), a box of 1 and r =
        // 0.
        return radius > 0 && r > 0 ? nullptr : fromARGB32(width_, height_, stride(), pixels(), scale_);
    }
    auto out = std::shared_ptr<Image>(new Image(s, scale_));
    cairo_surface_flush(surface_);
    const BoxDivider div(static_cast<std::uint32_t>(2 * r + 1));
    std::uint8_t* data = cairo_image_surface_get_data(s);
    // The way of dividing is chosen once here and compiled into the loops, so they need no test
    // for each sample.
    if (div.exact) {
        boxBlur<true>(pixels(), data, width_, height_, stride(), r, div);
    } else {
        boxBlur<false>(pixels(), data, width_, height_, stride(), r, div);
    }
    cairo_surface_mark_dirty(s);
    return out;
}

// PNG stores straight alpha, so each colour is divided by its alpha again and rounded. What
// premultiply lost does not return: 200 at alpha 128 was kept as 100 and comes back as (25500 +
// 64) / 128 = 199. The limit of 255 catches a colour larger than its alpha, and alpha 0 gives
// black instead of a division by zero. An empty vector means failure.
std::vector<std::uint8_t> Image::pngData() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels() + static_cast<std::ptrdiff_t>(y) * stride());
        std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x, dst += 4) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            // Most of a screen is opaque: its colours need no division.
            auto un = [a](std::uint32_t c) {
                return a == 255 ? c : a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
            };
            dst[0] = static_cast<std::uint8_t>(un((p >> 16) & 0xff));
            dst[1] = static_cast<std::uint8_t>(un((p >> 8) & 0xff));
            dst[2] = static_cast<std::uint8_t>(un(p & 0xff));
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // One pass into a buffer of the largest size the picture can take: asking for the size first compresses the
    // picture twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> out(size);
    // size goes in as the buffer's capacity and comes back as the bytes written, which the resize
    // below then cuts to.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

bool Image::writePNG(const std::string& path) const {
    auto bytes = pngData();
    // A temporary file of its own next to the target, removed when the rename fails.
    return !bytes.empty() && ns::FileManager::shared()->writeAtomically(path, std::span<const std::uint8_t>(bytes));
}

namespace {

// No C++ object with a destructor lives in this frame across setjmp.
bool encodeJPEG(const std::uint8_t* rgb, int w, int h, int quality, unsigned char** out, unsigned long* outSize) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    err.mgr.output_message = jpegNoOutput;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The caller passes a null buffer and a size of 0, which makes libjpeg allocate the memory
    // with malloc and report it through both pointers; jpegData frees it.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE holds the quantisation values to 8 bits, as baseline JPEG requires.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, though compression only reads from it; next_scanline is
        // advanced by the write below.
        JSAMPROW row = const_cast<std::uint8_t*>(rgb) + static_cast<std::size_t>(cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

// JPEG has no alpha, so dropping it from the premultiplied pixels leaves the picture as it looks
// on black. An empty vector means that encoding failed.
std::vector<std::uint8_t> Image::jpegData(double quality) const {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t p = pixelAt(x, y); // premultiplied: already the composite over black
            std::uint8_t* dst = rgb.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
            dst[0] = static_cast<std::uint8_t>(p >> 16);
            dst[1] = static_cast<std::uint8_t>(p >> 8);
            dst[2] = static_cast<std::uint8_t>(p);
        }
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Maps 0 to 1 onto libjpeg's 1 to 100: 0.85 gives 85, 0 or less gives 1, and anything above 1
    // gives 100.
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    std::vector<std::uint8_t> out;
    if (encodeJPEG(rgb.data(), width_, height_, q, &buffer, &size) && buffer) {
        // Copied out because the buffer is malloc's memory and has to go back through free.
        out.assign(buffer, buffer + size);
    }
    std::free(buffer);
    return out;
}

} // namespace ui
