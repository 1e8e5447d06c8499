#pragma once

// A font: family name, size in pixels (one point = one pixel), weight and slant. Every family the app names
// is drawn with WenQuanYi Micro Hei (regular, or bold synthesized); the name is kept for dumps. Value type;
// any thread may copy it, metrics ask the shared text measurer (main thread).

#include <string>

namespace ui {

class Font {
public:
    Font() = default; // the system font of 17 px

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);
    // Any name: names holding "Bold"/"Heavy"/"Black"/"Medium"... give bold, "Italic"/"Oblique" give italic.
    static Font fontWithName(const std::string& name, double size);
    Font fontWithSize(double size) const;

    const std::string& fontName() const { return name_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }

    // Metrics from the shared text measurer, in pixels.
    double lineHeight() const;
    double ascender() const;
    double descender() const; // negative, as the platform gave it

    // "WenQuanYi Micro Hei Bold Italic 16px": the Pango description string of what is drawn.
    std::string pangoDescription() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string name_ = "System";
    double size_ = 17;
    bool bold_ = false;
    bool italic_ = false;
};

} // namespace ui
