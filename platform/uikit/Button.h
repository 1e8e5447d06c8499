#pragma once

// ui::Button: a control showing a title and an image (image left of the title, the two centred as a group in
// the content rect) over a background image, each looked up per control state with missing states falling
// back to normal. titleLabel and imageView are subviews kept in step with the state. Subclasses may place
// them differently through imageRectForContentRect / titleRectForContentRect.
// Main thread only; actions as ui::Control.

#include "platform/uikit/Control.h"
#include "platform/uikit/RemoteImageSource.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Image;
class ImageView;
class Label;

enum class ButtonType : int {
    Custom = 0,
    RoundedRect = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    Button();
    explicit Button(const Rect& frame, ButtonType type = ButtonType::Custom);
    ~Button() override;

    std::string className() const override { return "UIButton"; }
    ButtonType buttonType() const { return type_; }

    virtual void setTitleForState(const std::optional<std::string>& title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColorForState(const std::optional<Color>& color, unsigned state);
    Color titleColorForState(unsigned state) const;
    void setTitleShadowColorForState(const std::optional<Color>& color, unsigned state);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> imageForState(unsigned state) const;
    void setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    // The state's image from a URL through the remote image source; placeholder at once.
    void setImageWithURLForState(const std::string& url, unsigned state, std::shared_ptr<Image> placeholder = nullptr);

    // The values for the current state.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    // Pins the image view's frame (layout then leaves it there); nullopt goes back to the computed one. Its
    // content mode is the image view's own and is never reset.
    void setForcedImageViewFrame(std::optional<Rect> frame);
    const std::optional<Rect>& forcedImageViewFrame() const { return forcedImageFrame_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsWhenHighlighted_ = adjusts; }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts) { adjustsWhenDisabled_ = adjusts; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    // Layout, in bounds space; the subclass hooks of the platform.
    Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawContent(GraphicsContext& ctx, const Rect& bounds) override;
    std::vector<std::string> displayedTexts() const override;

private:
    template <class T> static const T* lookup(const std::map<unsigned, T>& table, unsigned state);
    void refresh(); // puts the current state's values into the subviews and lays them out
    Size imageSize() const;
    Size titleSize() const;

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> titleShadowColors_;
    std::map<unsigned, std::shared_ptr<Image>> images_;
    std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
    std::map<unsigned, RemoteImageSource::Handle> imageLoads_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::optional<Rect> forcedImageFrame_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool showsTouch_ = false;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
};

} // namespace ui
