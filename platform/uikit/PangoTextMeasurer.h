#pragma once

// The default measurer: Pango/HarfBuzz over a private fontconfig configuration read from fonts.conf
// ($FONTCONFIG_FILE, else the resources folder), so sizes are the same on every machine. Laid-out text is
// cached by text, font, width, mode and line cap, so a frame never re-shapes text. The drawing side
// (GraphicsContext) takes its layouts from here. Main thread only.

#include "platform/uikit/TextMeasurer.h"

#include <cstddef>
#include <memory>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace ui {

class PangoTextMeasurer : public TextMeasurer {
public:
    explicit PangoTextMeasurer(std::size_t cacheCapacity = 4096);
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    Size sizeOfLine(const std::string& text, const Font& font) override;
    Size sizeOfText(const std::string& text, const Font& font, Size constraint, LineBreakMode mode,
                    int maxLines = 0) override;
    int numberOfLines(const std::string& text, const Font& font, double width, LineBreakMode mode) override;
    Size sizeOfRuns(const std::vector<TextRun>& runs, double width) override;
    Point endOfText(const std::string& text, const Font& font, double width, LineBreakMode mode) override;
    double lineHeight(const Font& font) override;
    double ascender(const Font& font) override;
    double descender(const Font& font) override;

    // The cached layout of text in width (<= 0: unbounded) with mode, capped at maxLines (0: any). Owned
    // by the cache: valid until the next call into this measurer.
    PangoLayout* layout(const std::string& text, const Font& font, double width, LineBreakMode mode, int maxLines);
    PangoLayout* runsLayout(const std::vector<TextRun>& runs, double width, int maxLines);

    std::size_t cacheSize() const;
    std::size_t layoutsMade() const; // shaping work done (for tests of the cache)
    bool usingPinnedFonts() const;   // fonts.conf was found and loaded

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui
