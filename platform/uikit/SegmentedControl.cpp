/*
 * Keeps a list of title-or-image segments, lays them out as equal columns and turns a lifted touch
 * into a selection. Hit testing and drawing share rectForSegmentAtIndex, so a tap lands on the
 * column the user sees. The selection is a plain index into the list, so code that inserts or
 * removes segments must adjust it in the same step.
 */
#include "platform/uikit/SegmentedControl.h"

#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Touch.h"

namespace ui {

SegmentedControl::SegmentedControl() : Control(Rect{}) {
    setOpaque(false);
}

// Sizes the control at 60 points per item and 44 high, so three items give 180 x 44 at the origin.
// Later insertions leave the frame alone and make the columns narrower.
SegmentedControl::SegmentedControl(const std::vector<Item>& items) : SegmentedControl() {
    for (const auto& item : items) {
        Segment s;
        if (auto* t = std::get_if<std::string>(&item)) {
            s.title = *t;
        } else {
            s.image = std::get<std::shared_ptr<Image>>(item);
        }
        segments_.push_back(std::move(s));
    }
    setFrame({0, 0, 60.0 * static_cast<double>(segments_.size()), 44});
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // The sign is tested before the cast, because a negative int would become a huge size_t. A
    // rejected index clears the selection instead of keeping the old one.
    selected_ = index >= 0 && static_cast<std::size_t>(index) < segments_.size() ? index : kNoSegment;
    noteVisualChange();
}

void SegmentedControl::insertSegmentWithTitleAtIndex(const std::string& title, std::size_t index, bool) {
    // An index past the end appends; unclamped, the iterator would be out of range.
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), Segment{title, nullptr, true});
    // Keeps the same segment selected after the shift: with 1 selected, inserting at 0 gives 2,
    // while inserting at 2 leaves 1. With no selection the value is -1, below every position, so
    // it stays.
    if (selected_ >= static_cast<int>(index)) {
        ++selected_;
    }
    noteVisualChange();
}

void SegmentedControl::insertSegmentWithImageAtIndex(std::shared_ptr<Image> image, std::size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), Segment{{}, std::move(image), true});
    if (selected_ >= static_cast<int>(index)) {
        ++selected_;
    }
    noteVisualChange();
}

void SegmentedControl::removeSegmentAtIndex(std::size_t index, bool) {
    if (index >= segments_.size()) {
        return;
    }
    segments_.erase(segments_.begin() + static_cast<long>(index));
    // Removing the selected segment leaves none selected; removing one before it moves the index
    // down, so 2 becomes 1 when segment 0 goes. No action is sent either way.
    if (selected_ == static_cast<int>(index)) {
        selected_ = kNoSegment;
    } else if (selected_ > static_cast<int>(index)) {
        --selected_;
    }
    noteVisualChange();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
    noteVisualChange();
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].title = title;
        // drawContent prefers an image to a title, so an image left here would hide the new title.
        segments_[index].image.reset();
        noteVisualChange();
    }
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setImageForSegmentAtIndex(std::shared_ptr<Image> image, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].image = std::move(image);
        segments_[index].title.clear();
        noteVisualChange();
    }
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, std::size_t index) {
    if (index < segments_.size()) {
        segments_[index].enabled = enabled;
        noteVisualChange();
    }
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
    style_ = style;
    noteVisualChange();
}

void SegmentedControl::setTintColor(const Color& color) {
    tint_ = color;
    noteVisualChange();
}

void SegmentedControl::setBackgroundImageForStateBarMetrics(std::shared_ptr<Image> image, unsigned state,
                                                            BarMetrics metrics) {
    backgrounds_[{state, static_cast<int>(metrics)}] = std::move(image);
    noteVisualChange();
}

std::shared_ptr<Image> SegmentedControl::backgroundImageForStateBarMetrics(unsigned state, BarMetrics metrics) const {
    // Only an exact match of state and metrics counts; the fallback to the normal state is made in
    // drawContent.
    auto it = backgrounds_.find({state, static_cast<int>(metrics)});
    return it == backgrounds_.end() ? nullptr : it->second;
}

void SegmentedControl::setTitleTextAttributesForState(const TitleAttributes& attributes, unsigned state) {
    attributes_[state] = attributes;
    noteVisualChange();
}

TitleAttributes SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = attributes_.find(state);
    return it == attributes_.end() ? TitleAttributes{} : it->second;
}

Rect SegmentedControl::rectForSegmentAtIndex(std::size_t index) const {
    Rect b = bounds();
    // With no segments the division below would be by zero.
    if (segments_.empty()) {
        return {};
    }
    // A width of 300 with three segments gives 100 each, so index 1 starts 100 points in. The
    // index is not checked against the count.
    double w = b.size.width / static_cast<double>(segments_.size());
    return {b.origin.x + w * static_cast<double>(index), b.origin.y, w, b.size.height};
}

int SegmentedControl::segmentIndexAtPoint(Point p) const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (rectForSegmentAtIndex(i).contains(p)) {
            return static_cast<int>(i);
        }
    }
    return kNoSegment;
}

void SegmentedControl::endTrackingWithTouch(const Touch* touch, const Event* /*event*/) {
    if (!touch) {
        return;
    }
    int index = segmentIndexAtPoint(touch->locationInView(this));
    // kNoSegment has to be tested first, since -1 cast to size_t would index far outside the list.
    // Disabled segments are hit like others and are turned away here.
    if (index == kNoSegment || !segments_[static_cast<std::size_t>(index)].enabled) {
        return;
    }
    if (momentary_) {
        // The index is held while the action runs so that a handler can read which segment was
        // tapped, then it is cleared.
        selected_ = index;
        sendActionsForControlEvents(ControlEventValueChanged);
        selected_ = kNoSegment;
        noteVisualChange();
        return;
    }
    if (index == selected_) {
        return;
    }
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::drawContent(GraphicsContext& ctx, const Rect& b) {
    auto normalBg = backgroundImageForStateBarMetrics(ControlStateNormal, BarMetrics::Default);
    auto selectedBg = backgroundImageForStateBarMetrics(ControlStateSelected, BarMetrics::Default);
    if (!normalBg) {
        ctx.strokeRoundedRect(b, 4, tint_, 1);
    }
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        Rect r = rectForSegmentAtIndex(i);
        bool sel = static_cast<int>(i) == selected_;
        unsigned st = sel ? ControlStateSelected : ControlStateNormal;
        // Disabled wins over selected for the title attributes, while the background below still
        // goes by sel.
        if (!segments_[i].enabled) {
            st = ControlStateDisabled;
        }
        // A selected segment without an image of its own uses the normal one; the tint fill marks
        // it only when neither exists.
        if (auto bg = sel && selectedBg ? selectedBg : normalBg) {
            ctx.drawImage(*bg, r);
        } else if (sel) {
            ctx.fillRect(r, tint_);
        }
        if (i > 0) {
            if (divider_) {
                ctx.drawImage(*divider_, {r.origin.x - divider_->size().width / 2, r.origin.y, divider_->size().width,
                                          r.size.height});
            } else {
                ctx.drawLine({r.origin.x, r.origin.y}, {r.origin.x, r.origin.y + r.size.height}, tint_, 1);
            }
        }
        const auto& s = segments_[i];
        if (s.image) {
            Size is = s.image->size();
            ctx.drawImage(*s.image, {r.origin.x + (r.size.width - is.width) / 2,
                                     r.origin.y + (r.size.height - is.height) / 2, is.width, is.height});
        } else {
            auto attrs = titleTextAttributesForState(st);
            auto normal = titleTextAttributesForState(ControlStateNormal);
            // Font and colour fall back separately: the segment's state, then the normal state,
            // then a built-in default. A state that sets only a colour therefore keeps the normal
            // font.
            Font font = attrs.font.value_or(normal.font.value_or(Font::boldSystemFont(13)));
            Color color = attrs.textColor.value_or(
                normal.textColor.value_or(sel ? Color::whiteColor() : (s.enabled ? tint_ : Color::lightGrayColor())));
            // The line box is 1.2 times the font size and centred: 13 points in a 44-point row
            // gives a height of 15.6, starting 14.2 down.
            double lh = font.pointSize() * 1.2;
            ctx.drawText(s.title, {r.origin.x, r.origin.y + (r.size.height - lh) / 2, r.size.width, lh}, font, color,
                         TextAlignment::Center, LineBreakMode::TailTruncation, 1);
        }
    }
}

std::vector<std::string> SegmentedControl::displayedTexts() const {
    std::vector<std::string> out;
    for (const auto& s : segments_) {
        // Image segments have no title, so positions in the result need not match segment indices.
        if (!s.title.empty()) {
            out.push_back(s.title);
        }
    }
    return out;
}

} // namespace ui
