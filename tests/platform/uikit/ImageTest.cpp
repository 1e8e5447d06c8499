/*
 * Exercises Image end to end: decoding and encoding PNG and JPEG, lookup by file and by name,
 * caps, cropping, raw pixel input and blur. Pictures are mostly drawn through an ImageContext or
 * built byte by byte, sent through Image, and checked with pixelAt against premultiplied ARGB
 * values from argb. Header builders patch or assemble compressed files so that size limits can be
 * tested without large fixtures. Tests that need files hold a ResourcesFolder, which changes the
 * process-wide QIRO_RESOURCES variable and Image's size table, so it must outlive each lookup that
 * relies on it.
 */
#include "platform/uikit/Image.h"

#include "platform/uikit/ImageContext.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ui;
namespace fs = std::filesystem;

namespace {

// Packs the parts as pixelAt returns them, with colours already multiplied by alpha. Nothing is
// masked, so a part above 255 would spill into the channel above it.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A 4 x 2 picture: red, green, blue, half-transparent white / black row.
std::shared_ptr<Image> sample() {
    ImageContext ctx({4, 2});
    ctx.context().fillRect({0, 0, 1, 1}, Color::redColor());
    ctx.context().fillRect({1, 0, 1, 1}, Color::greenColor());
    ctx.context().fillRect({2, 0, 1, 1}, Color::blueColor());
    // Half-transparent white is the one pixel here whose stored and straight forms differ: in
    // memory it reads 128 in all four channels, in a PNG the colours are 255 with alpha 128.
    ctx.context().fillRect({3, 0, 1, 1}, Color(1, 1, 1, 0.5));
    ctx.context().fillRect({0, 1, 4, 1}, Color::blackColor());
    return ctx.image();
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps byte 10 from being translated on platforms that do so. The stream closes
    // when the function returns, so a test can read the file straight away.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Points imageNamed at a temporary resources folder for one test.
class ResourcesFolder {
public:
    ResourcesFolder() {
        // The process id keeps test processes running side by side apart, and the object's address
        // separates two folders alive in one process.
        root_ = fs::temp_directory_path() / ("qiro-images-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root_ / "images");
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable changes.
        if (const char* old = std::getenv("QIRO_RESOURCES")) {
            previous_ = old;
        }
        setenv("QIRO_RESOURCES", root_.c_str(), 1);
        // The size table belongs to whichever folder the variable names, so it is reloaded after
        // the variable changes, here and in the destructor. Reloading first would pick up the old
        // folder.
        Image::reloadSizeTable();
    }
    ~ResourcesFolder() {
        if (previous_) {
            setenv("QIRO_RESOURCES", previous_->c_str(), 1);
        } else {
            unsetenv("QIRO_RESOURCES");
        }
        Image::reloadSizeTable();
        // With an error_code, remove_all reports failure without throwing a filesystem_error,
        // which would end the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path images() const { return root_ / "images"; }

private:
    fs::path root_;
    // Empty means the variable was not set at all, which the destructor restores with unsetenv; a
    // variable set to an empty string is kept as a value and put back as such.
    std::optional<std::string> previous_;
};

} // namespace

TEST(ImageTest, DecodesPngJpegAndRefusesGarbage) {
    auto original = sample();
    auto png = original->pngData();
    ASSERT_FALSE(png.empty());
    auto jpeg = Image::imageWithColor(Color::rgb255(200, 40, 40), {16, 8})->jpegData(0.9);
    ASSERT_FALSE(jpeg.empty());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
        // For refused inputs these stay 0 and are not compared, since there is no image to
        // measure.
        int width, height;
    } cases[] = {
        {"png", png, true, 4, 2},
        {"jpeg", jpeg, true, 16, 8},
        {"empty", {}, false, 0, 0},
        {"garbage", {'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3, 4, 5}, false, 0, 0},
        {"png signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, false, 0, 0},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
         false, 0, 0},
        {"jpeg marker only", {0xff, 0xd8, 0xff, 0xe0, 0, 0x10}, false, 0, 0},
        {"truncated jpeg", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 40), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::imageWithData(std::span<const std::uint8_t>(c.bytes));
        // The fatal form ends the test at the first wrong outcome, so the size checks and the
        // pixel checks after the loop do not run on a null image.
        ASSERT_EQ(image != nullptr, c.decodes);
        if (image) {
            EXPECT_EQ(image->pixelWidth(), c.width);
            EXPECT_EQ(image->pixelHeight(), c.height);
            EXPECT_EQ(image->scale(), 1.0);
        }
    }

    // PNG keeps pixels exactly (premultiplied in memory, straight in the file).
    auto back = Image::imageWithData(std::span<const std::uint8_t>(png));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(back->pixelAt(x, y), original->pixelAt(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(back->pixelAt(0, 0), argb(255, 255, 0, 0));
    // Alpha 0.5 becomes 128, and white times 128/255 is 128 in each colour. Getting 255 here would
    // mean that the straight colours of the file were not multiplied again on decoding.
    EXPECT_EQ(back->pixelAt(3, 0), argb(128, 128, 128, 128));
    // Column 9, row 9 lies outside the 4 x 2 picture; such a read gives 0, not a failure.
    EXPECT_EQ(back->pixelAt(9, 9), 0u);

    // JPEG is lossy but close.
    auto j = Image::imageWithData(std::span<const std::uint8_t>(jpeg));
    std::uint32_t p = j->pixelAt(8, 4);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 200, 6);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 40, 6);
}

namespace {

// Bitwise CRC-32 as PNG chunks use it, lowest bit first. It takes two arguments, so calls here do
// not pick the three-argument crc32 from zlib.h.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction turns the lowest bit into a mask: 1 becomes all ones and applies the
            // polynomial, 0 becomes zero and leaves only the shift.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Overwrites two bytes in place, high byte first, and drops everything above 16 bits. The vector
// must already reach at + 1. For example 65500 (0xffdc) is written as ff dc.
void putBig16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    bytes[at] = std::uint8_t(v >> 8);
    bytes[at + 1] = std::uint8_t(v);
}

void putBig32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    putBig16(bytes, at, v >> 16);
    putBig16(bytes, at + 2, v & 0xffff);
}

// A PNG whose header declares another size (its CRC mended, so only the size is wrong).
std::vector<std::uint8_t> pngDeclaring(std::vector<std::uint8_t> png, std::uint32_t w, std::uint32_t h) {
    // Offsets follow the fixed start of a PNG: 8 signature bytes, 4 of chunk length, 4 of type,
    // then width at 16 and height at 20. The header data ends at 28, so its CRC sits at 29 and
    // covers the 17 bytes from 12 on, type included. The CRC has to be computed after both sizes
    // are written.
    putBig32(png, 16, w);
    putBig32(png, 20, h);
    putBig32(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// A JPEG whose frame header declares another size.
std::vector<std::uint8_t> jpegDeclaring(std::vector<std::uint8_t> jpeg, std::uint32_t w, std::uint32_t h) {
    // The search starts behind the two-byte start marker and stops at the first baseline (c0) or
    // progressive (c2) frame header. From the marker, two bytes of length and one of precision
    // follow, so height is at i + 5 and width at i + 7. The bound i + 8 keeps the last byte
    // written inside the vector.
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
            putBig16(jpeg, i + 5, h);
            putBig16(jpeg, i + 7, w);
            break;
        }
    }
    return jpeg;
}

// A whole PNG of w x h transparent pixels, compressed as the network would send it (a few kilobytes).
std::vector<std::uint8_t> blankPng(std::uint32_t w, std::uint32_t h) {
    // Each row takes one filter byte plus 4 bytes per pixel. Zero is both the "no filter" type and
    // a transparent pixel, so the whole buffer can stay zero. The product is computed in size_t so
    // that it does not wrap at 32 bits.
    std::vector<std::uint8_t> raw((std::size_t(w) * 4 + 1) * h, 0);
    // Starts as the worst-case size that the buffer needs; compress2 replaces it with the real
    // length, to which the buffer is then cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&png](const char* type, const std::vector<std::uint8_t>& data) {
        // The start is kept as an offset, since the resize may move the bytes. The 12 extra bytes
        // are length, type and CRC; the length field counts the data alone, while the CRC covers
        // type and data.
        const std::size_t at = png.size();
        png.resize(at + 12 + data.size());
        putBig32(png, at, std::uint32_t(data.size()));
        std::memcpy(png.data() + at + 4, type, 4);
        std::copy(data.begin(), data.end(), png.begin() + long(at + 8));
        putBig32(png, at + 8 + data.size(), crc32(png.data() + at + 4, data.size() + 4));
    };
    std::vector<std::uint8_t> header(13, 0);
    putBig32(header, 0, w);
    putBig32(header, 4, h);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

} // namespace

// The declared size is judged before any pixel buffer is made: a few hundred bytes must not cost gigabytes.
TEST(ImageTest, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    auto small = Image::imageWithColor(Color::rgb255(10, 20, 30), {8, 8});
    const auto png = small->pngData();
    const auto jpeg = small->jpegData(0.8);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"png 4096 x 4096", blankPng(4096, 4096)},
        {"png one row over the budget", blankPng(2048, 6145)},
        {"png header 16384 x 16384", pngDeclaring(png, 16384, 16384)},
        {"png header 65535 x 1", pngDeclaring(png, 65535, 1)},
        {"jpeg header 65500 x 65500", jpegDeclaring(jpeg, 65500, 65500)},
        {"jpeg header 8192 x 8192", jpegDeclaring(jpeg, 8192, 8192)},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Image::imageWithData(std::span<const std::uint8_t>(c.bytes)), nullptr) << c.name;
    }
    // A whole screen at scale 2 decodes.
    const auto screen = blankPng(2048, 1536);
    // The counterpart to the refusals: 2048 x 1536 is 3,145,728 pixels, and its success shows that
    // blankPng builds files the decoder accepts.
    auto decoded = Image::imageWithData(std::span<const std::uint8_t>(screen));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 2048);
}

TEST(ImageTest, FilesAndScaleFromTheName) {
    ResourcesFolder folder;
    writeFile(folder.images() / "pic@2x.png", sample()->pngData());
    auto image = Image::imageWithContentsOfFile((folder.images() / "pic@2x.png").string());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    // The @2x in the name sets the scale, so 4 x 2 pixels measure 2 x 1 points.
    EXPECT_EQ(image->size(), (Size{2, 1}));
    EXPECT_EQ(Image::imageWithContentsOfFile((folder.images() / "missing.png").string()), nullptr);
    writeFile(folder.images() / "bad.png", {1, 2, 3});
    EXPECT_EQ(Image::imageWithContentsOfFile((folder.images() / "bad.png").string()), nullptr);
}

TEST(ImageTest, NamedImagesArtworkRetinaAndPlaceholders) {
    ResourcesFolder folder;
    writeFile(folder.images() / "logo.png", sample()->pngData());
    writeFile(folder.images() / "icon@2x.png", Image::imageWithColor(Color::redColor(), {40, 40})->pngData());
    writeFile(folder.images() / "icon.png", Image::imageWithColor(Color::blueColor(), {20, 20})->pngData());
    writeFile(folder.images() / "photo.jpg", Image::imageWithColor(Color::whiteColor(), {10, 6})->jpegData(0.8));
    // Written after the folder's constructor has called reloadSizeTable, so the sizes expected
    // below depend on the table being read no earlier than the first lookup. The malformed last
    // line must not spoil the entries before it.
    std::ofstream(folder.images() / "sizes") << "# name width height (points)\n"
                                                "play_button 64 48\n"
                                                "tab_bg 1024 49\n"
                                                "broken line\n";

    struct Case {
        const char* name;
        Size size;
        double scale;
        bool placeholder;
    } cases[] = {
        {"logo", {4, 2}, 1, false},
        {"logo.png", {4, 2}, 1, false},
        {"icon", {20, 20}, 2, false}, // the @2x artwork wins
        {"icon.png", {20, 20}, 2, false},
        {"photo.jpg", {10, 6}, 1, false},
        {"photo", {10, 6}, 1, false},
        {"play_button", {64, 48}, 1, true},
        {"play_button.png", {64, 48}, 1, true},
        {"play_button@2x.png", {64, 48}, 1, true},
        {"tab_bg", {1024, 49}, 1, true},
        {"never_listed", {1, 1}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->isPlaceholder(), c.placeholder);
    }
    // Both icon files measure 20 x 20 points; the red pixel shows that the @2x file was the one
    // loaded.
    EXPECT_EQ(Image::imageNamed("icon")->pixelAt(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(Image::imageNamed("play_button")->name(), "play_button");
    // Cached: the same object each time.
    EXPECT_EQ(Image::imageNamed("logo"), Image::imageNamed("logo"));
    // Placeholders are neutral grey boxes, see-through so that a missing overlay hides nothing under it.
    auto box = Image::imageNamed("play_button");
    std::uint32_t inside = box->pixelAt(32, 24);
    EXPECT_GT(inside >> 24, 0u);
    EXPECT_LT(inside >> 24, 128u);
    EXPECT_EQ((inside >> 16) & 0xff, inside & 0xff);
    // Names that would leave the folder, and the empty name, give nothing.
    EXPECT_EQ(Image::imageNamed(""), nullptr);
    EXPECT_EQ(Image::imageNamed("../secret"), nullptr);
}

TEST(ImageTest, RepositorySizeTableParses) {
    // The shipped table: every line is "name width height" with positive sizes.
    const char* res = std::getenv("QIRO_RESOURCES");
    // Reads the variable as the test run set it, which works after other tests only because
    // ResourcesFolder puts the old value back.
    ASSERT_NE(res, nullptr);
    std::ifstream in(std::string(res) + "/images/sizes");
    ASSERT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        double w = 0, h = 0;
        std::string extra;
        EXPECT_TRUE(fields >> name >> w >> h) << line;
        // A fourth field must fail to parse, so a name containing a space or a trailing note is
        // reported.
        EXPECT_FALSE(fields >> extra) << line;
        EXPECT_GT(w, 0) << line;
        EXPECT_GT(h, 0) << line;
    }
    // Empty is fine: every picture named so far has its drawing.
    EXPECT_TRUE(in.eof());
}

TEST(ImageTest, CapsStretchAndResize) {
    auto image = Image::imageWithColor(Color::redColor(), {21, 11});
    auto stretch = image->stretchableImage(10, 5);
    // The old-style caps leave one pixel to stretch: right is 21 - 10 - 1 = 10 and bottom is 11 -
    // 5 - 1 = 5. Insets run top, left, bottom, right.
    EXPECT_EQ(stretch->capInsets(), (EdgeInsets{5, 10, 5, 10}));
    EXPECT_EQ(stretch->leftCapWidth(), 10);
    EXPECT_EQ(stretch->topCapHeight(), 5);
    EXPECT_TRUE(stretch->hasCaps());
    EXPECT_EQ(stretch->size(), image->size());
    EXPECT_FALSE(image->hasCaps());

    auto horizontal = image->stretchableImage(10, 0);
    // A cap of 0 means no caps in that direction. The one-pixel rule alone would give a bottom
    // inset of 11 - 0 - 1 = 10.
    EXPECT_EQ(horizontal->capInsets(), (EdgeInsets{0, 10, 0, 10}));
    auto resizable = image->resizableImage({1, 2, 3, 4});
    EXPECT_EQ(resizable->capInsets(), (EdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(resizable->pixelAt(0, 0), image->pixelAt(0, 0));
}

TEST(ImageTest, RawPixelsColourCropAndBlur) {
    // RGB24 rows with padding.
    std::uint8_t rgb[2 * 8] = {255, 0, 0,   0,  255, 0,  9, 9, //
                               0,   0, 255, 10, 20,  30, 9, 9};
    // Two pixels take 6 bytes, so the stride of 8 skips the two 9s closing each row. A stride of 5
    // could not hold a row and is refused below.
    auto image = Image::fromRGB24(2, 2, 8, rgb);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(image->pixelAt(1, 0), argb(255, 0, 255, 0));
    EXPECT_EQ(image->pixelAt(0, 1), argb(255, 0, 0, 255));
    EXPECT_EQ(image->pixelAt(1, 1), argb(255, 10, 20, 30));
    EXPECT_EQ(Image::fromRGB24(2, 2, 5, rgb), nullptr); // stride too short
    EXPECT_EQ(Image::fromRGB24(0, 2, 8, rgb), nullptr);

    auto colour = Image::imageWithColor(Color(0, 0, 1, 0.5), {3, 2});
    EXPECT_EQ(colour->size(), (Size{3, 2}));
    EXPECT_EQ(colour->pixelAt(2, 1), argb(128, 0, 0, 128));
    EXPECT_EQ(Image::imageWithColor(Color::whiteColor())->size(), (Size{1, 1}));

    // The crop starts at column 1, so its first pixel is the sample's green one. A rectangle
    // wholly outside the picture gives null instead of an empty image.
    auto crop = sample()->cropped({1, 0, 2, 2});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->size(), (Size{2, 2}));
    EXPECT_EQ(crop->pixelAt(0, 0), argb(255, 0, 255, 0));
    EXPECT_EQ(sample()->cropped({10, 10, 2, 2}), nullptr);

    // A blur spreads a bright dot and keeps the picture's size.
    ImageContext ctx({21, 21});
    ctx.context().fillRect({0, 0, 21, 21}, Color::blackColor());
    ctx.context().fillRect({10, 10, 1, 1}, Color::whiteColor());
    auto blurred = ctx.image()->gaussianBlur(8);
    EXPECT_EQ(blurred->size(), (Size{21, 21}));
    std::uint32_t centre = blurred->pixelAt(10, 10) & 0xff;
    std::uint32_t near = blurred->pixelAt(12, 10) & 0xff;
    EXPECT_LT(centre, 255u);
    EXPECT_GT(near, 0u);
    EXPECT_GE(centre, near);
}

// Three box passes each way, the box summed afresh at every pixel: what the blur must equal exactly.
std::vector<std::uint32_t> boxBlurReference(std::vector<std::uint32_t> px, int w, int h, int r) {
    // Blurs one row or column in place; index maps a position along the line to its place in px.
    // The line is copied first, since otherwise later sums would read pixels already blurred.
    auto pass = [&](int count, auto index) {
        std::vector<std::uint32_t> line(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = px[index(i)];
        }
        for (int i = 0; i < count; ++i) {
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                std::uint32_t sum = 0;
                for (int k = i - r; k <= i + r; ++k) {
                    // Positions beyond either end repeat the edge pixel, so the box always sums 2r
                    // + 1 values, even when it is wider than the line.
                    sum += (line[static_cast<std::size_t>(std::clamp(k, 0, count - 1))] >> (c * 8)) & 0xff;
                }
                // Adding half the box rounds to nearest: with r = 1, a sum of 4 gives 5 / 3 = 1
                // and a sum of 5 gives 6 / 3 = 2. The result stays at or below 255, so no channel
                // runs into the next.
                v |= ((sum + (2 * r + 1) / 2) / (2 * r + 1)) << (c * 8);
            }
            px[index(i)] = v;
        }
    };
    // Each pass rounds to whole bytes, so the order of rows and columns can change the result; an
    // exact match needs this same order.
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            pass(w, [&](int i) { return static_cast<std::size_t>(y * w + i); });
        }
        for (int x = 0; x < w; ++x) {
            pass(h, [&](int i) { return static_cast<std::size_t>(i * w + x); });
        }
    }
    return px;
}

TEST(ImageTest, BlurEqualsThreeBoxPassesEachWay) {
    // Wider and taller than the box, a single column and a single row.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 9}, std::pair{9, 1}}) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * h * 4));
        std::uint32_t seed = 5;
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint8_t a = static_cast<std::uint8_t>(seed >> 24);
            for (int c = 0; c < 3; ++c) {
                // The modulo keeps each colour at or below alpha, as premultiplied pixels require;
                // alpha 0 forces all colours to 0.
                bytes[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((seed >> (c * 8)) % (a + 1u));
            }
            bytes[i + 3] = a;
        }
        const auto picture = Image::fromARGB32(w, h, w * 4, bytes.data(), 1);
        ASSERT_TRUE(picture);
        std::vector<std::uint32_t> original;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                original.push_back(picture->pixelAt(x, y));
            }
        }
        for (const double radius : {0.1, 1.0, 3.0, 8.0, 30.0, 200.0}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " radius " << radius);
            // Three boxes of width b have a combined variance of 3(b² - 1) / 12; solving for b
            // with radius as the standard deviation gives this formula. Radius 3 gives √37,
            // rounded to 6, so r = 3 and the box is 7 wide. Radius 0.1 gives width 1 and r = 0,
            // which leaves the picture unchanged, and radius 200 gives a box of 401, far wider
            // than the pictures.
            const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(12 * radius * radius / 3 + 1))));
            const auto expected = boxBlurReference(original, w, h, box / 2);
            const auto blurred = picture->gaussianBlur(radius);
            ASSERT_TRUE(blurred);
            EXPECT_EQ(blurred->size(), picture->size());
            std::vector<std::uint32_t> got;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    got.push_back(blurred->pixelAt(x, y));
                }
            }
            // Compared as one bool, so a mismatch does not print whole pixel vectors; the trace
            // names the size and radius.
            EXPECT_TRUE(got == expected);
        }
    }
}

TEST(ImageTest, WritesPngFiles) {
    ResourcesFolder folder;
    fs::path path = folder.images() / "out.png";
    ASSERT_TRUE(sample()->writePNG(path.string()));
    auto back = Image::imageWithContentsOfFile(path.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelAt(1, 0), argb(255, 0, 255, 0));
    // Writing does not create missing directories; the failure comes back as false.
    EXPECT_FALSE(sample()->writePNG((folder.images() / "no-such-dir" / "x.png").string()));
}
