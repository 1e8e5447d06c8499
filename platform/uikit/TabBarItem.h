/*
 * Passive holder for what one tab displays: setters store a value and getters hand it back, and
 * nothing is notified when a value changes. The one derived value is the selected image, which
 * depends on both stored images.
 */
#pragma once

// ui::TabBarItem: title, image, selected image, tag and badge of one tab.
// Thread: main thread only.

#include <memory>
#include <string>

namespace ui {

class Image;

class TabBarItem {
public:
    TabBarItem(const std::string& title, std::shared_ptr<Image> image, int tag)
        : title_(title), image_(std::move(image)), tag_(tag) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
    // Falls back to the normal image while no selected one is set, so the result is null just when
    // both are null.
    std::shared_ptr<Image> selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    // The selected image comes first. Both are replaced together, and a null selected image brings
    // the fallback in selectedImage() back.
    void setFinishedSelectedImageWithFinishedUnselectedImage(std::shared_ptr<Image> selected,
                                                             std::shared_ptr<Image> unselected) {
        selectedImage_ = std::move(selected);
        image_ = std::move(unselected);
    }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& badgeValue() const { return badge_; }
    void setBadgeValue(const std::string& badge) { badge_ = badge; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

private:
    std::string title_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> selectedImage_;
    int tag_ = 0;
    std::string badge_;
    bool enabled_ = true;
};

} // namespace ui
