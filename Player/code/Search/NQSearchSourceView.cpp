/*
 * Shows the sites an album can be had from as a strip of icon buttons, rebuilt from scratch on
 * each reload. The album record selects the form: folded, with one icon and a "更多" button, or
 * unfolded, with an icon for each listed site up to a limit. Taps do not change the strip itself.
 * They go to the delegate with the strip's own tag, which must be set by the owner to tell strips
 * apart, and the new state appears on the next reloadDataSourceList.
 */
#include "Player/code/Search/NQSearchSourceView.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/Palette.h"

namespace {} // namespace

NQSearchSourceView::NQSearchSourceView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
}

// Returns the first record whose id matches, skipping null entries. A missing list or an unknown
// site gives null, which callers must check.
std::shared_ptr<NQSearchInitDataSrc> NQSearchSourceView::getVideoSourceSourceList(const std::string& site,
                                                                                  const Sites& sites) {
    if (sites) {
        for (const auto& entry : *sites) {
            if (entry && entry->id() == site) {
                return entry;
            }
        }
    }
    return nullptr;
}

// The tag is the icon's place in the strip, and getSourceData passes it on as the source index.
std::shared_ptr<ui::Button> NQSearchSourceView::addButtonIndex(const ui::Rect& frame, int index) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setTag(index);
    button->addTarget(
        ns::weakSelf(this),
        [this](ui::Control* sender, const ui::Event*) { getSourceData(dynamic_cast<ui::Button*>(sender)); },
        ui::ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void NQSearchSourceView::addOnlyOneLabel(double x) {
    auto label = std::make_shared<ui::Label>(ui::Rect{x, 0, 100, kHeight});
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(palette::greyText());
    label->setText(kOnlyOneText);
    addSubview(label);
}

// Everything is removed and built again, so pointers to earlier buttons should not be kept across
// a call. Without an album only the highlight remains, and the frame keeps its former width.
void NQSearchSourceView::reloadDataSourceList(std::shared_ptr<NQSearchAlbumData> album, const Sites& sites) {
    albumData_ = std::move(album);
    removeSubViews(*this);
    // Filled again only in the folded form, so it is null whenever the sites are unfolded.
    arrorButton_.reset();
    highlight_ = std::make_shared<ui::View>(ui::Rect{0, 0, kIconWidth, kHeight});
    highlight_->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
    // Added before the icons so that it lies behind them.
    addSubview(highlight_);
    if (!albumData_) {
        return;
    }
    // A site without a known record still gets its button, only without a picture, so the indexes
    // of the icons after it do not shift.
    auto icon = [&](const std::string& site, double x, int index) {
        auto button = addButtonIndex({x, 0, kIconWidth, kHeight}, index);
        if (auto known = getVideoSourceSourceList(site, sites)) {
            button->setImageWithURLForState(known->icon().value_or(""), ui::ControlStateNormal);
        }
    };
    // Anything other than "1" counts as folded.
    const bool unfolded = albumData_->isSourceUnfold() == "1";
    const auto& list = albumData_->sourceList();
    double width = 0;
    if (unfolded && list && !list->empty()) {
        const int chosen = ns::intValue(albumData_->sourceSelectedIndex().value_or(""));
        double x = 0;
        for (std::size_t i = 0; i < list->size() && i < static_cast<std::size_t>(kMaxIcons); ++i) {
            const auto& entry = (*list)[i];
            icon(entry ? entry->site().value_or("") : "", x, static_cast<int>(i));
            // If the chosen index matches no icon shown, the highlight stays at its starting place
            // behind the first one.
            if (static_cast<int>(i) == chosen) {
                highlight_->setFrame({x, 0, kIconWidth, kHeight});
            }
            x += kIconWidth;
        }
        if (list->size() == 1) {
            addOnlyOneLabel(x + 5);
            x += 5;
        }
        width = x;
    } else {
        // Folded, or unfolded with no sites listed: the album's own source stands alone as index
        // 0, under the highlight's starting place.
        icon(albumData_->subSrc().value_or(""), 0, 0);
        if (unfolded) {
            // The site list came back empty.
            addOnlyOneLabel(41);
            // The label's left edge and width: 41 + 100. The folded form likewise takes 41 + 50 =
            // 91 for its button.
            width = 141;
        } else {
            arrorButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
            arrorButton_->setFrame({41, 2, 50, kHeight});
            arrorButton_->setImageForState(ui::Image::imageNamed("search_source_arror"), ui::ControlStateNormal);
            arrorButton_->imageView()->setFrame({3, 10, 8, 8});
            arrorButton_->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
            arrorButton_->setTitleForState("更多", ui::ControlStateNormal);
            arrorButton_->titleLabel()->setFont(ui::Font::systemFont(14));
            arrorButton_->setTitleColorForState(palette::greyText(), ui::ControlStateNormal);
            // The two insets move the arrow to the right and the title to the left, so the arrow
            // follows the word.
            arrorButton_->setImageEdgeInsets({0, 45, 0, 10});
            arrorButton_->setTitleEdgeInsets({0, -20, 0, 0});
            arrorButton_->addTarget(
                ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { showMoreSource(); },
                ui::ControlEventTouchUpInside);
            addSubview(arrorButton_);
            width = 91;
        }
    }
    // Only the width follows the content; position and height stay as the owner set them.
    const ui::Rect frame = this->frame();
    setFrame({frame.origin.x, frame.origin.y, width, frame.size.height});
}

void NQSearchSourceView::showMoreSource() {
    if (auto owner = delegate_.lock()) {
        owner->showMoreSource(tag());
    }
}

void NQSearchSourceView::getSourceData(ui::Button* button) {
    if (!button) {
        return;
    }
    // The delegate may let go of this strip while handling showMoreSource, yet the delegate and
    // tag are read again below. This reference keeps the strip alive until the method returns.
    const auto keep = weak_from_this().lock();
    // Tapping the single icon of a folded strip asks for more sources and then also reports source
    // 0. In the unfolded form, the first icon only reports its index. A strip without an album
    // counts as folded.
    if (button->tag() == 0 && !(albumData_ && albumData_->isSourceUnfold() == "1")) {
        showMoreSource();
    }
    if (auto owner = delegate_.lock()) {
        owner->getSourceDataSourceIndex(tag(), button->tag());
    }
}
