#include "platform/foundation/Log.h"
#include "platform/uikit/Image.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace ui;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The width and height of the document's root element: the picture's size in points.
Size declaredSize(const std::string& svg) {
    std::smatch m;
    static const std::regex root(R"re(<svg[^>]*\bwidth="([0-9.]+)"[^>]*\bheight="([0-9.]+)")re");
    if (!std::regex_search(svg, m, root)) {
        return {};
    }
    return {std::stod(m[1].str()), std::stod(m[2].str())};
}

std::set<std::string> listedBoxes(const fs::path& sizes) {
    std::set<std::string> names;
    std::ifstream in(sizes);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        if (!line.empty() && line[0] != '#' && fields >> name) {
            names.insert(name);
        }
    }
    return names;
}

bool anyVisiblePixel(const Image& image) {
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixelAt(x, y) >> 24) {
                return true;
            }
        }
    }
    return false;
}

bool samePixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) {
        return false;
    }
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixelAt(x, y) != b.pixelAt(x, y)) {
                return false;
            }
        }
    }
    return true;
}

std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xff000000u | r << 16 | g << 8 | b;
}

// Sets an environment variable (null: unsets it) for one scope and clears imageNamed's cache both ways.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        set(value);
    }
    ~ScopedVariable() { set(previous_ ? previous_->c_str() : nullptr); }
    void set(const char* value) {
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
        Image::reloadSizeTable();
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(ArtworkTest, EverySvgRendersAtItsSizeAndTheSizeTableListsOnlyBoxes) {
    const fs::path folder = Image::imagesFolder();
    ASSERT_FALSE(folder.empty());
    const auto boxes = listedBoxes(folder / "sizes");
    int drawings = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++drawings;
        const Size size = declaredSize(readText(entry.path()));
        ASSERT_GT(size.width, 0);
        ASSERT_GT(size.height, 0);
        auto image = Image::imageWithSVGFile(entry.path().string());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), Image::kArtworkScale);
        EXPECT_EQ(image->size(), size);
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(size.width * Image::kArtworkScale));
        EXPECT_TRUE(anyVisiblePixel(*image));
        // The screens ask with ".png"; the drawing answers and no box is listed for it any more.
        auto named = Image::imageNamed(name + ".png");
        ASSERT_TRUE(named);
        EXPECT_FALSE(named->isPlaceholder());
        EXPECT_EQ(named->size(), size);
        EXPECT_EQ(boxes.count(name), 0u);
    }
    EXPECT_GT(drawings, 100);
}

TEST(ArtworkTest, PicturesKeepTheSizesTheScreensLayOutAndShowTheirState) {
    struct Sized {
        const char* name;
        Size size;
    } sizes[] = {
        {"home_normal.png", {60, 60}},     {"more_selected.png", {60, 60}},     {"index_dot_active.png", {16, 16}},
        {"star_2.png", {90, 16}},          {"mp_play.png", {58, 58}},           {"mp_playnext.png", {35, 35}},
        {"mp_volume0.png", {24, 24}},      {"mp_time_tip.png", {106, 47}},      {"mp_video_code.png", {74, 39}},
        {"mp_err_network.png", {70, 70}},  {"md_title_back.png", {44, 44}},     {"operator_switch_bg.png", {150, 30}},
        {"uc_check_on_btn.png", {20, 20}}, {"index_logo.png", {300, 90}},       {"qirologo.png", {60, 44}},
        {"subject_num_7.png", {18, 26}},   {"common_left_arrow.png", {11, 20}}, {"mp_prg_bg.png", {1024, 106}},
        {"firstPage_pop", {564, 560}},     {"firstPage_play", {50, 50}},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.name);
        auto image = Image::imageNamed(s.name);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isPlaceholder());
        EXPECT_EQ(image->size(), s.size);
    }
    // The two pictures of one control never look alike.
    const std::pair<const char*, const char*> states[] = {
        {"mp_play", "mp_pause"},
        {"mp_volume0", "mp_volume3"},
        {"mp_volume1", "mp_volume2"},
        {"index_dot_active", "index_dot_inactive"},
        {"star_1", "star_2"},
        {"home_normal", "home_selected"},
        {"md_to_top", "md_to_top_click"},
        {"md_fav_normal", "md_fav_hightlight"},
        {"md_share_normal", "md_share_select"},
        {"default_search", "default_search_select"},
        {"mp_airplay_normal", "mp_airplay_disable"},
    };
    for (const auto& [a, b] : states) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        EXPECT_FALSE(samePixels(*Image::imageNamed(a), *Image::imageNamed(b)));
    }
    // The accent colours: the played part of the progress bar and the active page dot are the blue, the filled
    // stars the orange, the muted speaker's cross the red.
    auto played = Image::imageNamed("mp_prg_up");
    EXPECT_EQ(played->pixelAt(1, 9), opaque(0, 160, 233));
    auto dot = Image::imageNamed("index_dot_active");
    EXPECT_EQ(dot->pixelAt(16, 16), opaque(0, 160, 233));
    auto stars = Image::imageNamed("star_2");
    EXPECT_EQ(stars->pixelAt(18, 18), opaque(246, 135, 3));
    auto muted = Image::imageNamed("mp_volume0");
    EXPECT_EQ(muted->pixelAt(36, 24), opaque(230, 0, 18));
}

// The picture names one source file hands the loader: the texts inside an imageNamed(...) call (a choice between
// two included), the texts given to a name that a call passes alone (`badge = "vip_icon_senior"`, `kLogo =
// "qirologo"`), and every "*.png" or "*.jpg" text wherever it goes (a helper that loads it later). A name with
// "%d" is a numbered series; fragments a screen completes ("md_", "_normal") are left out.
std::set<std::string> pictureNamesIn(const std::string& text) {
    static const std::regex pictureFile(R"re([A-Za-z0-9_@%-]+\.(png|jpg))re");
    static const std::regex pictureName(R"re([A-Za-z0-9_@%.-]+)re");
    // The string literals of a piece of code, escapes kept as written.
    auto literalsIn = [](std::string_view part, std::set<std::string>& into) {
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\'' && i + 2 < part.size()) {
                i += part[i + 1] == '\\' ? 3 : 2; // a character literal, '"' among them
            } else if (part[i] == '"') {
                std::size_t end = i + 1;
                while (end < part.size() && part[end] != '"' && part[end] != '\n') {
                    end += part[end] == '\\' ? 2 : 1;
                }
                into.insert(std::string(part.substr(i + 1, end - i - 1)));
                i = end;
            }
        }
    };
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // The argument text of the call opening at `from`, up to its closing parenthesis.
    auto argumentAt = [&text](std::size_t from) {
        int depth = 1;
        std::size_t i = from;
        for (; i < text.size() && depth > 0; ++i) {
            if (text[i] == '(') {
                ++depth;
            } else if (text[i] == ')') {
                --depth;
            } else if (text[i] == '"') {
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    i += text[i] == '\\' ? 1 : 0;
                }
            }
        }
        return text.substr(from, i - from - (depth == 0 ? 1 : 0));
    };
    // What the file gives `name`: the text after each `name =`, `name{` or `name(` up to the statement's end.
    auto assignmentsOf = [&](const std::string& name, std::set<std::string>& into) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const std::size_t after = at + name.size();
            if ((at > 0 && isWordChar(text[at - 1])) || (after < text.size() && isWordChar(text[after]))) {
                continue;
            }
            const std::size_t next = text.find_first_not_of(" \t\n", after);
            if (next == std::string::npos || std::string_view("={(").find(text[next]) == std::string_view::npos) {
                continue;
            }
            const std::size_t end = text.find(';', next);
            literalsIn(std::string_view(text).substr(next, end == std::string::npos ? end : end - next), into);
        }
    };
    std::set<std::string> found;
    static const std::string call = "imageNamed(";
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const std::string argument = argumentAt(at + call.size());
        std::set<std::string> inside;
        literalsIn(argument, inside);
        const std::size_t first = argument.find_first_not_of(" \t\n");
        const std::size_t last = argument.find_last_not_of(" \t\n");
        if (inside.empty() && first != std::string::npos) {
            const std::string name = argument.substr(first, last - first + 1);
            if (std::all_of(name.begin(), name.end(), isWordChar) &&
                !std::isdigit(static_cast<unsigned char>(name[0]))) {
                assignmentsOf(name, inside);
            }
        }
        found.insert(inside.begin(), inside.end());
    }
    std::set<std::string> all;
    literalsIn(text, all);
    for (const auto& t : all) {
        if (std::regex_match(t, pictureFile)) {
            found.insert(t);
        }
    }
    std::set<std::string> names;
    for (std::string name : found) {
        if (!std::regex_match(name, pictureName)) {
            continue;
        }
        for (const char* suffix : {".png", ".jpg", "@2x"}) {
            if (name.ends_with(suffix)) {
                name.resize(name.size() - std::strlen(suffix));
            }
        }
        // Pieces a screen joins into a name: a prefix ("md_"), a state ("_normal"), an extension.
        if (!name.empty() && !name.ends_with("_") && !name.starts_with("_")) {
            names.insert(name);
        }
    }
    return names;
}

// The names of `names` that have neither a drawing in `folder` nor a box in its size table; a numbered series
// needs one drawing or box at least.
std::set<std::string> withoutPicture(const std::set<std::string>& names, const fs::path& folder) {
    const auto boxes = listedBoxes(folder / "sizes");
    std::set<std::string> pictures = boxes;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".svg") {
            pictures.insert(entry.path().stem().string());
        }
    }
    std::set<std::string> missing;
    for (const auto& name : names) {
        if (name.find('%') == std::string::npos) {
            if (pictures.count(name) == 0) {
                missing.insert(name);
            }
            continue;
        }
        const std::regex series(std::regex_replace(name, std::regex("%[0-9]*d"), "[0-9]+"));
        if (std::none_of(pictures.begin(), pictures.end(),
                         [&series](const std::string& p) { return std::regex_match(p, series); })) {
            missing.insert(name);
        }
    }
    return missing;
}

// Every picture a screen names has a drawing or a box of its size: a name with neither draws a 1 x 1 grey dot
// (a card without its background, a badge without its caption's room).
TEST(ArtworkTest, EveryPictureTheScreensNameHasADrawingOrABox) {
    const fs::path folder = Image::imagesFolder();
    ASSERT_FALSE(folder.empty());
    std::set<std::string> names;
    for (const char* layer : {"Utility", "service", "ui", "Player", "mediaplayer", "advertising", "statistics", "WeiBo",
                              "MultiScreen", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(QIRO_TEST_SOURCE_DIR) / layer)) {
            const auto ext = entry.path().extension();
            if (ext == ".cpp" || ext == ".h") {
                const auto found = pictureNamesIn(readText(entry.path()));
                names.insert(found.begin(), found.end());
            }
        }
    }
    EXPECT_GT(names.size(), 200u);
    const auto missing = withoutPicture(names, folder);
    EXPECT_TRUE(missing.empty()) << "no drawing and no box: " << *missing.begin();
}

// The scan finds the names however the code hands them over, and misses none of them.
TEST(ArtworkTest, TheNameScanFollowsNamesIntoTheLoader) {
    const std::string source = R"cpp(
        constexpr const char* kLogo = "logo_plain";
        void f(bool member, int i) {
            std::string badge = "badge_normal";
            if (member) {
                badge = "badge_senior";
            }
            view->setImage(ui::Image::imageNamed(badge));
            other->setImage(ui::Image::imageNamed(member ? "choice_on.png" : "choice_off"));
            logo->setImage(ui::Image::imageNamed(kLogo));
            button = rowButton(frame, "helper_background.png");
            icon->setImage(ui::Image::imageNamed(ns::format("step_%d.png", i + 1)));
            tab->setImage(ui::Image::imageNamed(prefix + "_selected"));
            log("a \"quoted\" text, not a picture");
        }
    )cpp";
    const std::set<std::string> expected = {"badge_normal", "badge_senior",      "choice_on", "choice_off",
                                            "logo_plain",   "helper_background", "step_%d"};
    EXPECT_EQ(pictureNamesIn(source), expected);

    testsupport::TempFolder images;
    ASSERT_FALSE(images.path().empty());
    const fs::path folder = images.path();
    for (const char* drawn : {"badge_normal", "choice_on", "logo_plain", "step_2"}) {
        std::ofstream(folder / (std::string(drawn) + ".svg")) << "<svg/>";
    }
    std::ofstream(folder / "sizes") << "# boxes\nhelper_background 105 42\n";
    EXPECT_EQ(withoutPicture(expected, folder), (std::set<std::string>{"badge_senior", "choice_off"}));
}

// The boot screen's countdown (title red 159/7/7 over its counter picture on the screen's dark grey) reads at
// the contrast text needs (4.5:1).
TEST(ArtworkTest, TheCountdownReadsOverItsCounter) {
    auto counter = Image::imageNamed("mp_advertise_counter_bg.png");
    ASSERT_TRUE(counter);
    ASSERT_FALSE(counter->isPlaceholder());
    const std::uint32_t p = counter->pixelAt(counter->pixelWidth() / 2, counter->pixelHeight() / 2);
    const double alpha = (p >> 24) / 255.0;
    const double back = 0.2 * 255;                                                     // the boot screen's grey
    auto over = [&](int shift) { return ((p >> shift) & 0xff) + back * (1 - alpha); }; // premultiplied
    auto luminance = [](double r, double g, double b) {
        auto linear = [](double c) {
            c /= 255;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double face = luminance(over(16), over(8), over(0));
    const double text = luminance(159, 7, 7);
    EXPECT_GE((std::max(face, text) + 0.05) / (std::min(face, text) + 0.05), 4.5);
}

TEST(ArtworkTest, BrokenOrHugeDrawingsAreRefusedAndBoxesSaySoInTheLog) {
    const fs::path root = fs::temp_directory_path() / ("qiro-artwork-" + std::to_string(::getpid()));
    fs::create_directories(root / "images");
    std::ofstream(root / "images" / "broken.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"";
    std::ofstream(root / "images" / "huge.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"><rect width=\"1\" "
           "height=\"1\"/></svg>";
    std::ofstream(root / "images" / "sizes") << "broken 10 12\nboxed 30 20\n";
    const char* old = std::getenv("QIRO_RESOURCES");
    const std::string previous = old ? old : "";
    setenv("QIRO_RESOURCES", root.c_str(), 1);
    Image::reloadSizeTable();

    std::vector<std::pair<ns::log::Level, std::string>> lines;
    const auto threshold = ns::log::threshold();
    ns::log::setThreshold(ns::log::Level::Debug);
    ns::log::setSink([&lines](ns::log::Level level, const std::string& text) { lines.emplace_back(level, text); });

    EXPECT_EQ(Image::imageWithSVGFile((root / "images" / "broken.svg").string()), nullptr);
    EXPECT_EQ(Image::imageWithSVGFile((root / "images" / "huge.svg").string()), nullptr);
    EXPECT_EQ(Image::imageWithSVGFile((root / "images" / "absent.svg").string()), nullptr);
    // A drawing that does not render falls back to its listed box, like a name without artwork.
    auto broken = Image::imageNamed("broken.png");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->isPlaceholder());
    EXPECT_EQ(broken->size(), (Size{10, 12}));
    auto boxed = Image::imageNamed("boxed_normal.png");
    EXPECT_TRUE(boxed->isPlaceholder());
    EXPECT_EQ(Image::imageNamed("boxed")->size(), (Size{30, 20}));
    // A reloaded table is read anew, and so is told anew what it lacks.
    Image::reloadSizeTable();
    const auto told = lines.size();
    EXPECT_TRUE(Image::imageNamed("boxed_normal.png")->isPlaceholder());
    const bool toldAgain = lines.size() > told && lines.back().second.find("\"boxed_normal\" has no artwork and no "
                                                                           "entry") != std::string::npos;

    ns::log::setSink(nullptr);
    ns::log::setThreshold(threshold);
    if (old) {
        setenv("QIRO_RESOURCES", previous.c_str(), 1);
    } else {
        unsetenv("QIRO_RESOURCES");
    }
    Image::reloadSizeTable();
    std::error_code ec;
    fs::remove_all(root, ec);

    auto logged = [&lines](ns::log::Level level, const std::string& part) {
        for (const auto& [l, text] : lines) {
            if (l == level && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(logged(ns::log::Level::Warning, "broken.svg"));
    EXPECT_TRUE(logged(ns::log::Level::Debug, "\"boxed\" has no artwork"));
    EXPECT_TRUE(logged(ns::log::Level::Info, "\"boxed_normal\" has no artwork and no entry"));
    EXPECT_TRUE(toldAgain);
}

// The pictures the build keeps give back the rendered pixels bit for bit: translucent edges (premultiplied
// values a round trip through straight alpha would change), a translucent fill, a full-screen drawing.
TEST(ArtworkTest, StoredPicturesGiveBackTheRenderedPixels) {
    testsupport::TempFolder stored;
    ASSERT_FALSE(stored.path().empty());
    struct Case {
        const char* name;
        int minimumWidth; // pixels
        bool translucent; // has pixels neither clear nor opaque
    } cases[] = {
        {"mp_play", 100, true},
        {"mp_advertise_counter_bg", 20, true},
        {"adcar_inner1", 2048, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rendered = Image::imageWithSVGFile(Image::imagesFolder() + "/" + c.name + ".svg");
        ASSERT_TRUE(rendered);
        EXPECT_GE(rendered->pixelWidth(), c.minimumWidth);
        int translucent = 0;
        for (int y = 0; y < rendered->pixelHeight(); ++y) {
            for (int x = 0; x < rendered->pixelWidth(); ++x) {
                const std::uint32_t a = rendered->pixelAt(x, y) >> 24;
                translucent += a > 0 && a < 255;
            }
        }
        EXPECT_EQ(translucent > 0, c.translucent);
        const std::string path = stored / (std::string(c.name) + ".art");
        ASSERT_TRUE(rendered->writeArtwork(path));
        auto back = Image::imageWithArtworkFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->scale(), Image::kArtworkScale);
        EXPECT_EQ(back->size(), rendered->size());
        EXPECT_TRUE(samePixels(*back, *rendered));
        // What the build rendered for the app, when this build has rendered it.
        const fs::path built = fs::path(Image::artworkFolder()) / (std::string(c.name) + ".art");
        if (!Image::artworkFolder().empty() && fs::exists(built)) {
            auto kept = Image::imageWithArtworkFile(built.string());
            ASSERT_TRUE(kept);
            EXPECT_TRUE(samePixels(*kept, *rendered));
        }
    }
}

// imageNamed takes the stored picture of a drawing only while it is no older than the drawing and reads whole; an
// edited drawing, a damaged file, a PNG of another kind or no folder at all render the drawing.
TEST(ArtworkTest, ImageNamedTakesAStoredPictureNoOlderThanItsDrawing) {
    testsupport::TempFolder root;
    ASSERT_FALSE(root.path().empty());
    const fs::path images = fs::path(root.path()) / "images";
    const fs::path artwork = fs::path(root.path()) / "artwork";
    fs::create_directories(images);
    fs::create_directories(artwork);
    const fs::path drawing = images / "mp_play.svg";
    fs::copy_file(fs::path(Image::imagesFolder()) / "mp_play.svg", drawing);
    const fs::path picture = artwork / "mp_play.art";

    auto rendered = Image::imageWithSVGFile(drawing.string());
    ASSERT_TRUE(rendered);
    // The stored picture differs from the drawing in one pixel, so the test sees which one answered.
    std::vector<std::uint8_t> pixels(rendered->pixels(),
                                     rendered->pixels() + static_cast<std::size_t>(rendered->stride()) *
                                                              static_cast<std::size_t>(rendered->pixelHeight()));
    reinterpret_cast<std::uint32_t*>(pixels.data())[0] = 0xff123456u;
    auto marked = Image::fromARGB32(rendered->pixelWidth(), rendered->pixelHeight(), rendered->stride(), pixels.data(),
                                    Image::kArtworkScale);
    const auto good = marked->artworkData();
    ASSERT_FALSE(good.empty());
    std::vector<std::uint8_t> flipped = good;
    flipped.back() ^= 0x40; // a pixel value: only the checksum tells

    ScopedVariable resources("QIRO_RESOURCES", root.path().c_str());
    ScopedVariable stored("QIRO_ARTWORK", artwork.c_str());
    std::vector<std::string> debug;
    const auto threshold = ns::log::threshold();
    ns::log::setThreshold(ns::log::Level::Debug);
    ns::log::setSink([&debug](ns::log::Level level, const std::string& text) {
        if (level == ns::log::Level::Debug) {
            debug.push_back(text);
        }
    });

    const auto now = fs::file_time_type::clock::now();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::chrono::seconds drawnAfter; // the drawing's time minus the picture's
        const char* folder;              // QIRO_ARTWORK
        bool fromStore;
        bool logged;
    } cases[] = {
        {"fresh", good, std::chrono::seconds(-5), artwork.c_str(), true, false},
        {"same time", good, std::chrono::seconds(0), artwork.c_str(), true, false},
        {"drawing edited since", good, std::chrono::seconds(5), artwork.c_str(), false, false},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), std::chrono::seconds(-5),
         artwork.c_str(), false, true},
        {"a byte changed", flipped, std::chrono::seconds(-5), artwork.c_str(), false, true},
        {"empty", {}, std::chrono::seconds(-5), artwork.c_str(), false, true},
        {"a PNG", marked->pngData(), std::chrono::seconds(-5), artwork.c_str(), false, true},
        {"no folder", good, std::chrono::seconds(-5), "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(picture, c.bytes);
        fs::last_write_time(picture, now);
        fs::last_write_time(drawing, now + c.drawnAfter);
        stored.set(c.folder);
        debug.clear();
        auto image = Image::imageNamed("mp_play.png");
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isPlaceholder());
        EXPECT_EQ(image->name(), "mp_play");
        EXPECT_EQ(image->scale(), Image::kArtworkScale);
        EXPECT_EQ(image->size(), rendered->size());
        EXPECT_TRUE(samePixels(*image, c.fromStore ? *marked : *rendered));
        EXPECT_EQ(!debug.empty() && debug.back().find("mp_play.art") != std::string::npos, c.logged);
    }
    ns::log::setSink(nullptr);
    ns::log::setThreshold(threshold);

    // Unset, the resources' own folder (an installed app's) comes first.
    stored.set(nullptr);
    EXPECT_EQ(Image::artworkFolder(), artwork.string());
}
