/*
 * Measures text by laying it out with Pango and reading back lines and extents. A measuring call
 * builds a key from everything that affects the layout, takes the cached layout or makes one, and
 * rounds the result up to whole pixels. Plain text gets its height from the font's cached line
 * height times the line count; styled runs use the extents of their layout. The cache owns the
 * layouts it hands out, so a pointer is good only until later insertions evict it.
 */
#include "platform/uikit/PangoTextMeasurer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/TextLineLimits.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <unordered_map>

namespace ui {

namespace {

// Every font is drawn from this one family; weight, slant and size are all that vary, which is why
// fontKey holds nothing else.
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// The caller frees the result. A negative point size is treated as 0.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family_static(d, kFamily);
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute size: one point of layout is one pixel (plain sizes are 96-dpi points).
    pango_font_description_set_absolute_size(d, std::max(0.0, font.pointSize()) * PANGO_SCALE);
    return d;
}

// A compact cache key of what shapes text: weight, slant and the exact size.
std::string fontKey(const Font& font) {
    // Two letters followed by the raw bytes of the size, so even sizes that would print alike get
    // different keys. The bytes may contain zeros, which std::string keeps.
    std::string key(2 + sizeof(double), '\0');
    key[0] = font.isBold() ? 'b' : 'r';
    key[1] = font.isItalic() ? 'i' : 'n';
    double size = font.pointSize();
    std::memcpy(key.data() + 2, &size, sizeof size);
    return key;
}

// Where fonts.conf is: $FONTCONFIG_FILE, else the resources folder.
std::string fontsConfPath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("FONTCONFIG_FILE"); env && *env) {
        return env;
    }
    std::string path = ns::Bundle::shared()->pathForResource("fonts", "conf");
    if (!path.empty()) {
        // Children we start (none today) and later fontconfig users see the same configuration.
        setenv("FONTCONFIG_FILE", path.c_str(), 0);
    }
    return path;
}

// Loads fonts.conf once per process and makes it fontconfig's current configuration, which Pango's font maps
// use. False when it cannot be found or read (text then uses the machine's fonts).
bool pinFonts() {
    // The static runs the load on the first call and remembers the outcome, so a failure is not
    // retried and its warning appears once.
    static const bool pinned = [] {
        std::string conf = fontsConfPath();
        if (conf.empty() || !std::filesystem::exists(conf)) {
            ns::log::warning("fonts.conf not found; text uses the system's fonts");
            return false;
        }
        FcConfig* config = FcConfigCreate();
        if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) ||
            !FcConfigBuildFonts(config)) {
            ns::log::warning("cannot load " + conf + "; text uses the system's fonts");
            FcConfigDestroy(config);
            return false;
        }
        FcConfigSetCurrent(config); // kept for the life of the process
        return true;
    }();
    return pinned;
}

// Text from outside may hold invalid UTF-8: Pango wants it valid (bad bytes become U+FFFD, lengths kept for
// ASCII and valid sequences).
void setValidText(PangoLayout* layout, const std::string& text) {
    if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        return;
    }
    // An embedded zero byte also fails the check and is replaced here. The result can be longer
    // than the input, since one bad byte becomes three, so the length is left to Pango (-1).
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
}

struct Key {
    std::string text;
    std::string font;
    long width; // 1/64 px; <= 0 unbounded
    // A LineBreakMode as a number, or -1 for a layout made of runs.
    int mode;
    int maxLines;
    bool operator==(const Key&) const = default;
};

// Each step mixes in the hash so far, so equal values in different fields do not cancel out. A
// collision costs time but cannot return a wrong layout, because the map still compares whole
// keys.
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = std::hash<std::string>()(k.text);
        h ^= std::hash<std::string>()(k.font) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= std::hash<long>()(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::size_t>(k.mode * 31 + k.maxLines) + (h << 6) + (h >> 2);
        return h;
    }
};

// Pixels. The descent is the baseline minus the line height, so it is negative below the baseline:
// height 20 and ascent 16 give -4.
struct Metrics {
    double lineHeight = 0;
    double ascent = 0;
    double descent = 0;
};

} // namespace

struct PangoTextMeasurer::Impl {
    std::size_t capacity;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    bool pinned = false;
    // Counts layouts put into the cache; eviction does not lower it.
    std::size_t made = 0;

    using Entry = std::pair<Key, PangoLayout*>;
    // Owns one reference to each layout. List iterators survive splicing, so the index stays right
    // when an entry moves to the front.
    std::list<Entry> lru; // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
    // One entry per font key, never evicted, so references returned by metricsOf stay valid while
    // the map grows.
    std::unordered_map<std::string, Metrics> metrics;

    // A capacity below 16 is raised to 16, which also means insert can never evict the layout it
    // is about to return.
    explicit Impl(std::size_t cap) : capacity(std::max<std::size_t>(cap, 16)) {
        // Must come before the font map is made, so that the map finds the pinned configuration as
        // the current one.
        pinned = pinFonts();
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        // No hinting: metrics are the same at every position and on every machine.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 96);
        // Keeps fractional glyph advances; rounding them would make a line's width drift from the
        // sum of its true advances.
        pango_context_set_round_glyph_positions(context, FALSE);
    }

    ~Impl() {
        for (auto& e : lru) {
            g_object_unref(e.second);
        }
        g_object_unref(context);
        g_object_unref(fontMap);
    }

    PangoLayout* find(const Key& key) {
        auto it = index.find(key);
        if (it == index.end()) {
            return nullptr;
        }
        // Moves the entry to the front without copying it, marking it as the most recently used.
        lru.splice(lru.begin(), lru, it->second);
        return it->second->second;
    }

    // Takes over the caller's reference to the layout. Call it only after find missed on the same
    // key, or the list would hold two entries for one index slot.
    PangoLayout* insert(Key key, PangoLayout* layout) {
        ++made;
        lru.emplace_front(std::move(key), layout);
        index[lru.front().first] = lru.begin();
        while (lru.size() > capacity) {
            // The index entry goes first, because the key used to find it lives in the list node
            // that pop_back destroys.
            index.erase(lru.back().first);
            g_object_unref(lru.back().second);
            lru.pop_back();
        }
        return layout;
    }

    void configure(PangoLayout* layout, double width, LineBreakMode mode, int maxLines) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE)); // breaks inside words add no '-'
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        // Without a positive, finite width Pango's default stays: no wrapping, so only line breaks
        // in the text start new lines.
        if (width > 0 && std::isfinite(width)) {
            // Pango counts in 1/1024 pixel: a width of 100.5 becomes 102912.
            pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
            // PANGO_WRAP_WORD_CHAR breaks between words and falls back to breaking inside a word
            // that does not fit on a line by itself.
            pango_layout_set_wrap(layout,
                                  mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            if (lineBreakModeTruncates(mode) && maxLines > 0) {
                pango_layout_set_ellipsize(layout, mode == LineBreakMode::HeadTruncation     ? PANGO_ELLIPSIZE_START
                                                   : mode == LineBreakMode::MiddleTruncation ? PANGO_ELLIPSIZE_MIDDLE
                                                                                             : PANGO_ELLIPSIZE_END);
                // A negative height means a number of lines, not a length, and Pango applies it to
                // each paragraph separately.
                pango_layout_set_height(layout, -maxLines);
            }
        }
    }

    const Metrics& metricsOf(const Font& font) {
        std::string key = fontKey(font);
        auto it = metrics.find(key);
        if (it != metrics.end()) {
            return it->second;
        }
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* d = describe(font);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        // The sample mixes a Chinese character and a Latin letter so that the line is tall enough
        // for both. Its height then serves for any text in this font, whichever characters it
        // holds.
        pango_layout_set_text(layout,
                              "\xe4\xb8\xad"
                              "A",
                              -1); // "中A"
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        Metrics m;
        m.lineHeight = static_cast<double>(logical.height) / PANGO_SCALE;
        m.ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        m.descent = m.ascent - m.lineHeight;
        g_object_unref(layout);
        return metrics.emplace(key, m).first->second;
    }

    // Widest of the first `lines` lines, in pixels.
    static double widthOfLines(PangoLayout* layout, int lines) {
        double w = 0;
        int n = pango_layout_get_line_count(layout);
        for (int i = 0; i < std::min(n, lines); ++i) {
            PangoRectangle logical;
            pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
            w = std::max(w, static_cast<double>(logical.width) / PANGO_SCALE);
        }
        return w;
    }
};

PangoTextMeasurer::PangoTextMeasurer(std::size_t cacheCapacity) : impl_(std::make_unique<Impl>(cacheCapacity)) {}

PangoTextMeasurer::~PangoTextMeasurer() = default;

PangoLayout* PangoTextMeasurer::layout(const std::string& text, const Font& font, double width, LineBreakMode mode,
                                       int maxLines) {
    bool bounded = width > 0 && std::isfinite(width);
    // Settings that would not change the layout are set to 0 so that such calls share an entry:
    // the width when unbounded, the line limit when the mode does not truncate. Widths are
    // compared in 64ths of a pixel, so 100.3 becomes 6419, and a width rounding to the same number
    // reuses the layout made for the first.
    Key key{text, fontKey(font), bounded ? std::lround(width * 64) : 0, static_cast<int>(mode),
            bounded && lineBreakModeTruncates(mode) ? maxLines : 0};
    if (PangoLayout* found = impl_->find(key)) {
        return found;
    }
    PangoLayout* layout = pango_layout_new(impl_->context);
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    setValidText(layout, text);
    impl_->configure(layout, width, mode, key.maxLines);
    return impl_->insert(std::move(key), layout);
}

// Joins the runs into one text, so that lines wrap across run borders, and gives each run its font
// and colour as attributes over its byte range.
PangoLayout* PangoTextMeasurer::runsLayout(const std::vector<TextRun>& runs, double width, int maxLines) {
    std::string text;
    std::string signature;
    for (const auto& r : runs) {
        text += r.text;
        char buf[96];
        // The length tells "ab" + "c" from "a" + "bc", whose joined texts are equal. The colour
        // belongs in the key because the layout carries it.
        std::snprintf(buf, sizeof buf, "|%zu %08x ", r.text.size(), static_cast<unsigned>(r.color.argb32()));
        signature += buf;
        signature += fontKey(r.font);
    }
    bool bounded = width > 0 && std::isfinite(width);
    // The prefix and the mode of -1 keep this key from ever matching one for plain text.
    Key key{text, "runs" + signature, bounded ? std::lround(width * 64) : 0, -1, maxLines};
    if (PangoLayout* found = impl_->find(key)) {
        return found;
    }
    PangoLayout* layout = pango_layout_new(impl_->context);
    setValidText(layout, text);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    guint start = 0;
    for (const auto& r : runs) {
        // Attribute ranges count bytes and exclude the end: runs "Hi" and "there" cover 0 to 2 and
        // 2 to 7.
        guint end = start + static_cast<guint>(r.text.size());
        PangoFontDescription* d = describe(r.font);
        PangoAttribute* fa = pango_attr_font_desc_new(d);
        pango_font_description_free(d);
        fa->start_index = start;
        fa->end_index = end;
        pango_attr_list_insert(attrs, fa);
        // Maps a 0 to 1 component onto Pango's 16-bit scale, so 0.5 becomes 32768.
        auto c16 = [](double v) { return static_cast<guint16>(std::lround(v * 65535)); };
        PangoAttribute* ca = pango_attr_foreground_new(c16(r.color.red()), c16(r.color.green()), c16(r.color.blue()));
        ca->start_index = start;
        ca->end_index = end;
        pango_attr_list_insert(attrs, ca);
        // A fully clear run gets 1 instead of 0, because Pango's renderer reads an alpha of 0 as
        // not set.
        PangoAttribute* aa = pango_attr_foreground_alpha_new(std::max<guint16>(1, c16(r.color.alpha())));
        aa->start_index = start;
        aa->end_index = end;
        pango_attr_list_insert(attrs, aa);
        start = end;
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list, and the list owns the attributes inserted
    // above.
    pango_attr_list_unref(attrs);
    if (bounded) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (maxLines > 0) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, -maxLines);
        }
    }
    return impl_->insert(std::move(key), layout);
}

Size PangoTextMeasurer::sizeOfLine(const std::string& text, const Font& font) {
    if (text.empty()) {
        return {};
    }
    PangoLayout* l = layout(text, font, 0, LineBreakMode::Clip, 0);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    // Taking off 1e-6 before rounding up stops floating-point noise from adding a pixel:
    // 20.0000001 gives 20, while 20.3 still gives 21. Line breaks in the text count here too, so
    // the height may span several lines.
    return {std::ceil(static_cast<double>(logical.width) / PANGO_SCALE - 1e-6),
            std::ceil(lineHeight(font) * pango_layout_get_line_count(l) - 1e-6)};
}

Size PangoTextMeasurer::sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                                   int maxLines) {
    if (text.empty()) {
        return {};
    }
    const double lineH = lineHeight(font);
    // A cap of 0 or less means no line limit in the code below.
    int cap = textLineCap(constraint.height, lineH, maxLines);
    PangoLayout* l = layout(text, font, constraint.width, mode, cap);
    int count = pango_layout_get_line_count(l);
    // Still needed after the layout's own limit: modes that do not truncate have none, and Pango's
    // applies per paragraph, so two long paragraphs with a cap of 2 could show 4 lines.
    if (cap > 0) {
        count = std::min(count, cap);
    }
    double w = std::ceil(Impl::widthOfLines(l, count) - 1e-6);
    if (constraint.width > 0) {
        w = std::min(w, constraint.width);
    }
    return {w, std::ceil(lineH * count - 1e-6)};
}

int PangoTextMeasurer::numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) {
    if (text.empty()) {
        return 0;
    }
    // The limit of 0 counts all lines the text needs, even in a truncating mode.
    return pango_layout_get_line_count(layout(text, font, width, mode, 0));
}

Point PangoTextMeasurer::endOfText(const std::string& text, const Font& font, double width, LineBreakMode mode) {
    if (text.empty()) {
        return {};
    }
    PangoLayout* l = layout(text, font, width, mode, 0);
    // The layout holds the text as it was set (invalid bytes replaced): its end, not text.size().
    const int end = static_cast<int>(std::strlen(pango_layout_get_text(l)));
    int line = 0;
    int x = 0;
    // The byte offset just past the last character yields the line it falls on and the x where the
    // text stops. The returned y is that line's top: line index 2 with a height of 20 gives 40.
    pango_layout_index_to_line_x(l, end, FALSE, &line, &x);
    return {static_cast<double>(x) / PANGO_SCALE, line * lineHeight(font)};
}

Size PangoTextMeasurer::sizeOfRuns(const std::vector<TextRun>& runs, double width) {
    bool empty = std::all_of(runs.begin(), runs.end(), [](const TextRun& r) { return r.text.empty(); });
    if (empty) {
        return {};
    }
    // Laid out without a line limit, so the size covers all the text.
    PangoLayout* l = runsLayout(runs, width, 0);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    double w = std::ceil(Impl::widthOfLines(l, pango_layout_get_line_count(l)) - 1e-6);
    if (width > 0) {
        w = std::min(w, width);
    }
    // Uses the layout's own height, since runs may differ in font and lines in height.
    return {w, std::ceil(static_cast<double>(logical.height) / PANGO_SCALE - 1e-6)};
}

double PangoTextMeasurer::lineHeight(const Font& font) {
    return impl_->metricsOf(font).lineHeight;
}
double PangoTextMeasurer::ascender(const Font& font) {
    return impl_->metricsOf(font).ascent;
}
double PangoTextMeasurer::descender(const Font& font) {
    return impl_->metricsOf(font).descent;
}

std::size_t PangoTextMeasurer::cacheSize() const {
    return impl_->lru.size();
}
std::size_t PangoTextMeasurer::layoutsMade() const {
    // Layouts made briefly in metricsOf are not included, as they never enter the cache.
    return impl_->made;
}
bool PangoTextMeasurer::usingPinnedFonts() const {
    return impl_->pinned;
}

} // namespace ui
