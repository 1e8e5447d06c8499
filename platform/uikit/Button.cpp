/*
 * Keeps a table for each kind of content (titles, colours, images) keyed by control state, and
 * shows the entries that fit the current state. A change to a table, an inset or the control state
 * ends in refresh, which copies the current values into the label and the image view, lays them
 * out and asks for a redraw. The background image, the drawn looks of the built-in types and the
 * touch glow are not subviews: drawContent paints them from the same state. Pictures loaded from a
 * URL enter through setImageForState and so take the same path.
 */
#include "platform/uikit/Button.h"

#include "platform/foundation/Object.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"

#include <algorithm>

namespace ui {

namespace {
// Side of the square given to the info-like types, both as their first frame and as their fitting
// size when they have no content.
constexpr double kInfoSize = 22;

// Last resort of titleColorForState, used when neither the asked state nor normal has a colour.
Color defaultTitleColor(ButtonType type) {
    return type == ButtonType::Custom ? Color::whiteColor() : Color(0, 122 / 255.0, 1);
}
} // namespace

// The four info-like types start at 22 x 22; the other types get an empty frame that the caller
// has to size.
std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    Rect frame;
    if (type == ButtonType::InfoLight || type == ButtonType::InfoDark || type == ButtonType::DetailDisclosure ||
        type == ButtonType::ContactAdd) {
        frame = {0, 0, kInfoSize, kInfoSize};
    }
    return std::make_shared<Button>(frame, type);
}

Button::Button() : Button(Rect()) {}

Button::Button(const Rect& frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    // Both subviews start hidden and outside the view tree; refresh shows and attaches them once
    // there is something to show.
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setHidden(true);
    // The picture's frame is never larger than the content rect; one larger than the button shrinks into it,
    // its proportions kept, and a smaller one shows at its own size.
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageView_->setHidden(true);
    setOpaque(false);
}

Button::~Button() {
    // Cancels the loads still listed, because their completions capture this button. The shared
    // source may be null by now, in which case there is nothing to cancel with.
    auto source = RemoteImageSource::shared();
    for (auto& [state, handle] : imageLoads_) {
        if (source && handle != 0) {
            source->cancel(handle);
        }
    }
}

// The state is matched as a whole: a combination without an entry of its own goes straight to
// normal, not to one of its parts. The pointer leads into the table and holds until that entry is
// erased; null means that normal has no entry either.
template <class T> const T* Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
    auto it = table.find(state);
    if (it == table.end()) {
        it = table.find(ControlStateNormal);
    }
    return it == table.end() ? nullptr : &it->second;
}

void Button::setTitleForState(const std::optional<std::string>& title, unsigned state) {
    // No title removes the entry, so the state falls back to the normal title. An empty string is
    // stored instead and blocks the fallback: with "Play" for normal and "" for highlighted, the
    // label is hidden during the highlight.
    if (title) {
        titles_[state] = *title;
    } else {
        titles_.erase(state);
    }
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    if (auto* title = lookup(titles_, state)) {
        return *title;
    }
    return std::nullopt;
}

void Button::setTitleColorForState(const std::optional<Color>& color, unsigned state) {
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    refresh();
}

Color Button::titleColorForState(unsigned state) const {
    if (auto* color = lookup(titleColors_, state)) {
        return *color;
    }
    return defaultTitleColor(type_);
}

void Button::setTitleShadowColorForState(const std::optional<Color>& color, unsigned state) {
    if (color) {
        titleShadowColors_[state] = *color;
    } else {
        titleShadowColors_.erase(state);
    }
    refresh();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const {
    if (auto* color = lookup(titleShadowColors_, state)) {
        return *color;
    }
    return std::nullopt;
}

void Button::setImageForState(std::shared_ptr<Image> image, unsigned state) {
    // A null image removes the entry and brings back the normal one, so null cannot be used to
    // show no picture in one state alone.
    if (image) {
        images_[state] = std::move(image);
    } else {
        images_.erase(state);
    }
    refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
    auto* image = lookup(images_, state);
    return image ? *image : nullptr;
}

void Button::setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state) {
    if (image) {
        backgroundImages_[state] = std::move(image);
    } else {
        backgroundImages_.erase(state);
    }
    refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
    auto* image = lookup(backgroundImages_, state);
    return image ? *image : nullptr;
}

// An earlier load for the same state is cancelled and forgotten first, so that its picture cannot
// replace the newer one. The placeholder then takes the slot, and a null placeholder clears it;
// with an empty URL the method ends there.
void Button::setImageWithURLForState(const std::string& url, unsigned state, std::shared_ptr<Image> placeholder) {
    auto source = RemoteImageSource::shared();
    if (auto it = imageLoads_.find(state); it != imageLoads_.end()) {
        if (source) {
            source->cancel(it->second);
        }
        imageLoads_.erase(it);
    }
    setImageForState(std::move(placeholder), state);
    if (url.empty() || !source) {
        return;
    }
    // The handle is known only after load returns, yet the completion needs it for its check, so
    // both share it through this pointer.
    auto handle = std::make_shared<RemoteImageSource::Handle>(0);
    *handle = source->load(url, ns::guard(this, [this, handle, state](std::shared_ptr<Image> image) {
                               auto it = imageLoads_.find(state);
                               // Goes on only if this load is still the one listed for the state;
                               // a later call for the same state has dropped or replaced the
                               // entry.
                               if (it == imageLoads_.end() || it->second != *handle) {
                                   return;
                               }
                               imageLoads_.erase(it);
                               // A null result leaves the placeholder in place.
                               if (image) {
                                   setImageForState(std::move(image), state);
                               }
                           }));
    imageLoads_[state] = *handle;
}

std::string Button::currentTitle() const {
    return titleForState(state()).value_or(std::string());
}
Color Button::currentTitleColor() const {
    return titleColorForState(state());
}
std::shared_ptr<Image> Button::currentImage() const {
    return imageForState(state());
}
std::shared_ptr<Image> Button::currentBackgroundImage() const {
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    refresh();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    refresh();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    refresh();
}

void Button::setForcedImageViewFrame(std::optional<Rect> frame) {
    forcedImageFrame_ = frame;
    refresh();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
    // The glow is painted by drawContent and takes no part in layout, so a redraw is enough here.
    showsTouch_ = shows;
    noteVisualChange();
}

void Button::setEnabled(bool enabled) {
    // The base class goes first, because refresh picks its values by state(). The same order holds
    // for setSelected and setHighlighted.
    Control::setEnabled(enabled);
    refresh();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refresh();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refresh();
}

Size Button::imageSize() const {
    auto image = currentImage();
    if (image) {
        return image->size();
    }
    return Size();
}

Size Button::titleSize() const {
    std::string title = currentTitle();
    if (title.empty()) {
        return Size();
    }
    // Measured as a single line in the label's present font, so a font set directly on the label
    // counts from the next layout on.
    return TextMeasurer::shared()->sizeOfLine(title, titleLabel_->font());
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
    return bounds.insetBy(contentInsets_);
}

// Places the image at the left of a group made of image and title. In a 200 wide content rect
// without insets, a 20 wide image and a 60 wide title form a group of 80 that starts at x = 60.
// Width and height are capped separately; the image view's content mode looks after the
// proportions.
Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    Rect area = contentRect.insetBy(imageInsets_);
    Size image = imageSize();
    image.width = std::min(image.width, std::max(0.0, area.width()));
    image.height = std::min(image.height, std::max(0.0, area.height()));
    Size title = titleSize();
    // The title counts only with the room the image leaves, so the group does not grow wider than
    // the area.
    double group = image.width + std::min(title.width, std::max(0.0, area.width() - image.width));
    double x = area.minX() + (area.width() - group) / 2;
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Left) {
        x = area.minX();
    } else if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Right) {
        x = area.maxX() - group;
    }
    double y = area.minY() + (area.height() - image.height) / 2;
    if (contentVerticalAlignment() == ControlContentVerticalAlignment::Top) {
        y = area.minY();
    } else if (contentVerticalAlignment() == ControlContentVerticalAlignment::Bottom) {
        y = area.maxY() - image.height;
    }
    return {x, y, image.width, image.height};
}

// Works out the same group again, but inside the title's own insets, so the two rects move
// independently. In the example of a 200 wide rect, a left title inset of 10 makes the area 190
// wide and the group start at 10 + 55 = 65; the title moves from 80 to 85 while the image stays at
// 60.
Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    Rect area = contentRect.insetBy(titleInsets_);
    Size image = imageSize();
    // Capped by the image insets, as in imageRectForContentRect, so that both methods reckon with
    // the same image width.
    image.width = std::min(image.width, std::max(0.0, contentRect.insetBy(imageInsets_).width()));
    Size title = titleSize();
    title.width = std::min(title.width, std::max(0.0, area.width() - image.width));
    title.height = std::min(title.height, std::max(0.0, area.height()));
    double group = image.width + title.width;
    double x = area.minX() + (area.width() - group) / 2;
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Left) {
        x = area.minX();
    } else if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Right) {
        x = area.maxX() - group;
    }
    double y = area.minY() + (area.height() - title.height) / 2;
    if (contentVerticalAlignment() == ControlContentVerticalAlignment::Top) {
        y = area.minY();
    } else if (contentVerticalAlignment() == ControlContentVerticalAlignment::Bottom) {
        y = area.maxY() - title.height;
    }
    // The title begins where the group's image part ends.
    return {x + image.width, y, title.width, title.height};
}

void Button::refresh() {
    std::string title = currentTitle();
    auto image = currentImage();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(titleShadowColorForState(state()));
    titleLabel_->setHidden(title.empty());
    imageView_->setImage(image);
    imageView_->setHidden(!image);
    // The subviews join the tree with their first content (never from the constructor: the button is not
    // shared yet there).
    if (!title.empty() && !titleLabel_->superviewPointer()) {
        addSubview(titleLabel_);
    }
    if (image && !imageView_->superviewPointer()) {
        // Index 0 puts the picture beneath the title, whichever of the two was attached first.
        insertSubviewAtIndex(imageView_, 0);
    }
    // Laid out at once rather than on a later pass, so the frames are right when the setter
    // returns. The call is virtual, so a subclass's layout runs here too.
    layoutSubviews();
    noteVisualChange();
}

void Button::layoutSubviews() {
    Rect content = contentRectForBounds(bounds());
    // A forced frame moves the picture alone; the title rect is still computed from the image's
    // own size.
    imageView_->setFrame(forcedImageFrame_ ? *forcedImageFrame_ : imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

// Ignores the offered size. The content insets are added, the title and image insets are not: a 20
// x 20 image, a 60 x 18 title and content insets of 10 on each side give 100 x 40.
Size Button::sizeThatFits(Size /*size*/) const {
    Size image = imageSize();
    Size title = titleSize();
    if (image.width == 0 && title.width == 0 && type_ != ButtonType::Custom && type_ != ButtonType::RoundedRect) {
        image = {kInfoSize, kInfoSize};
    }
    return {image.width + title.width + contentInsets_.left + contentInsets_.right,
            std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::drawContent(GraphicsContext& ctx, const Rect& bounds) {
    // A background image takes the place of the drawn looks of the built-in types. It is painted
    // at half strength only when the button is disabled and adjustsWhenDisabled_ is set.
    if (auto background = currentBackgroundImage()) {
        ctx.drawImage(*background, bounds, ContentMode::ScaleToFill, isEnabled() || !adjustsWhenDisabled_ ? 1 : 0.5);
    } else if (type_ == ButtonType::RoundedRect) {
        Rect box = bounds.insetBy(0.5, 0.5);
        ctx.fillRoundedRect(box, 8, isHighlighted() ? Color(0.85, 0.9, 1) : Color::whiteColor());
        ctx.strokeRoundedRect(box, 8, Color::rgb255(160, 160, 160), 1);
    } else if (type_ != ButtonType::Custom && !currentImage()) {
        // The small round "i" of info buttons.
        Rect circle{bounds.midX() - 9, bounds.midY() - 9, 18, 18};
        Color ink = type_ == ButtonType::InfoLight ? Color::whiteColor() : Color(0, 122 / 255.0, 1);
        ctx.strokeRoundedRect(circle, 9, ink, 1.5);
        ctx.drawText("i", circle, Font::boldSystemFont(13), ink, TextAlignment::Center, LineBreakMode::Clip, 1);
    }
    // Painted last so that it lies over the background: a half-transparent circle 40 across,
    // whatever the button's size.
    if (showsTouch_ && isHighlighted()) {
        Point c = bounds.center();
        ctx.fillEllipse({c.x - 20, c.y - 20, 40, 40}, Color(1, 1, 1, 0.5));
    }
}

std::vector<std::string> Button::displayedTexts() const {
    return {}; // the title label shows the title
}

} // namespace ui
