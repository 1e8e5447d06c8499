/*
 * Spreads a caption over a given width by measuring it as one line, sharing the spare width out as
 * gaps and making one label for each character. The constructor stores title, font and colour and
 * then runs drawString; the setters only store values and leave labels already made as they are.
 */
#include "ui/NQCateLabel.h"

#include "platform/foundation/Strings.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"

#include <memory>
#include <vector>

namespace {

// The text split into its characters (code points), each as UTF-8.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 sequence tells its length: 0x61 ("a") is below 0x80 and takes
        // 1 byte, 0xE4 is below 0xF0 and takes 3.
        std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A sequence cut off at the end of the text is shortened to the bytes that are left, so
        // the index never passes the end.
        len = std::min(len, text.size() - i);
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

} // namespace

NQCateLabel::NQCateLabel(const ui::Rect& frame, const std::string& title, const ui::Font& font, const ui::Color& color)
    : ui::View(frame), title_(title), titleFont_(font), titleColor_(color) {
    drawString();
}

void NQCateLabel::drawString() {
    const auto measurer = ui::TextMeasurer::shared();
    const ui::Size text = measurer->sizeOfLine(title_, titleFont_);
    const ui::Size size = frame().size;
    const double y = (size.height - text.height) / 2;
    const auto makeLabel = [&](const ui::Rect& rect, const std::string& caption) {
        auto label = std::make_shared<ui::Label>(rect);
        label->setBackgroundColor(ui::Color::clearColor());
        label->setTextColor(titleColor_);
        label->setFont(titleFont_);
        label->setText(caption);
        addSubview(label);
        return label;
    };
    // With less than about 3 to spare there is nothing worth spreading: in a view 100 wide, a text
    // of 97 or more becomes one label, which may run past the right edge.
    if (text.width >= size.width - 3) {
        makeLabel(ui::Rect(0, y, text.width, text.height), title_);
        return;
    }
    const std::size_t n = ns::utf16Length(title_);
    if (n < 1) {
        return;
    }
    // The last two characters touch, so n characters have n - 2 gaps. Four of width 15 in a view
    // of 100 leave 40, two gaps of 20, and stand at x 0, 35, 70 and 85, ending at 100. Up to two
    // characters get no gap, which also keeps the divisor above zero.
    const double gap = n > 2 ? (size.width - text.width) / static_cast<double>(n - 2) : 0;
    const std::vector<std::string> chars = characters(title_);
    double x = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const ui::Size one = measurer->sizeOfLine(chars[i], titleFont_);
        auto label = makeLabel(ui::Rect(x, y, one.width, one.height), chars[i]);
        if (i == 0) {
            label->setTextAlignment(ui::TextAlignment::Left);
        }
        const bool secondToLast = chars.size() >= 2 && i == chars.size() - 2;
        if (secondToLast) {
            label->setTextAlignment(ui::TextAlignment::Right);
        }
        // The last two stand together at the right edge.
        x += one.width + (secondToLast ? 0 : gap);
    }
}
