#pragma once

// ui::SegmentedControl: a row of equal-width segments (titles or images); a tap on an enabled segment selects
// it and sends value-changed (a momentary control sends without keeping the selection). selectedSegmentIndex
// is -1 with none. Appearance: tint, bar style, background images per state and bar metrics, divider image,
// title attributes per state.
// Thread: main thread only; actions run inside the touch dispatch.

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

class Image;

enum class SegmentedControlStyle : int { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };
enum class BarMetrics : int { Default = 0, LandscapePhone = 1 };

// What the platform's title-attribute dictionaries held that we draw.
struct TitleAttributes {
    std::optional<Font> font;
    std::optional<Color> textColor;
};

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;
    using Item = std::variant<std::string, std::shared_ptr<Image>>;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<Item>& items);
    std::string className() const override { return "UISegmentedControl"; }

    std::size_t numberOfSegments() const { return segments_.size(); }
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index); // sends nothing; out of range means none
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    void insertSegmentWithTitleAtIndex(const std::string& title, std::size_t index, bool animated = false);
    void insertSegmentWithImageAtIndex(std::shared_ptr<Image> image, std::size_t index, bool animated = false);
    void removeSegmentAtIndex(std::size_t index, bool animated = false);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(const std::string& title, std::size_t index);
    std::string titleForSegmentAtIndex(std::size_t index) const;
    void setImageForSegmentAtIndex(std::shared_ptr<Image> image, std::size_t index);
    std::shared_ptr<Image> imageForSegmentAtIndex(std::size_t index) const;
    void setEnabledForSegmentAtIndex(bool enabled, std::size_t index);
    bool isEnabledForSegmentAtIndex(std::size_t index) const;

    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style);
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);
    void setBackgroundImageForStateBarMetrics(std::shared_ptr<Image> image, unsigned state, BarMetrics metrics);
    std::shared_ptr<Image> backgroundImageForStateBarMetrics(unsigned state, BarMetrics metrics) const;
    void setDividerImage(std::shared_ptr<Image> image) { divider_ = std::move(image); }
    std::shared_ptr<Image> dividerImage() const { return divider_; }
    void setTitleTextAttributesForState(const TitleAttributes& attributes, unsigned state);
    TitleAttributes titleTextAttributesForState(unsigned state) const;

    // Equal widths over the bounds.
    Rect rectForSegmentAtIndex(std::size_t index) const;
    // -1 when p (bounds space) is on no segment.
    int segmentIndexAtPoint(Point p) const;

    void endTrackingWithTouch(const Touch* touch, const Event* event) override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<Image> image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    Color tint_ = Color(0, 0.48, 1);
    std::map<std::pair<unsigned, int>, std::shared_ptr<Image>> backgrounds_;
    std::shared_ptr<Image> divider_;
    std::map<unsigned, TitleAttributes> attributes_;
};

} // namespace ui
