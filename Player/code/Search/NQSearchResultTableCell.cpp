/*
 * Builds a fixed-position album row and switches the area under its title between a description
 * and a strip of episode buttons. setJujiLayout makes that choice and rebuilds the strip whenever
 * it shows one. Each button carries what jujiAction needs: its tag tells the two kinds apart, and
 * its index holds an episode or an album accordingly. The album index of the numbered buttons is
 * kept once, in topIndex_.
 */
#include "Player/code/Search/NQSearchResultTableCell.h"

#include "Utility/ViewAdditions/SubView.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"

#include <algorithm>

namespace {

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, int lines, double size, ui::Color colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setNumberOfLines(lines);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(size));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setTextColor(colour);
    return label;
}

} // namespace

NQSearchResultTableCell::NQSearchResultTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    frameView_ = std::make_shared<ui::ImageView>(ui::Rect{20, 10, 156, 214});
    frameView_->setImage(ui::Image::imageNamed("default_photo_framebg.png"));
    playBillView_ = std::make_shared<NQSimpleView>(ui::Point{23, 13}, "", true);
    // Keeps the poster from taking touches itself.
    playBillView_->setUserInteractionEnabled(false);
    addSubview(playBillView_);
    titleLabel_ = rowLabel({211, 25, 778, 35}, 1, 22, ui::Color::whiteColor());
    addSubview(titleLabel_);
    descriptionLabel_ = rowLabel({211, 60, 778, 100}, 3, 18, ui::Color::rgb255(191, 191, 191));
    addSubview(descriptionLabel_);
    // Overlaps the description's area, so only one of the two may be visible at a time;
    // setJujiLayout sees to that. The strip ends at 70 + 100 = 170, just where the play and
    // download buttons begin.
    jujiView_ = std::make_shared<ui::View>(ui::Rect{211, 70, 778, 100});
    jujiView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(jujiView_);
    playButton_ = rowButton({211, 170, 105, 42}, "md_play_normal.png");
    addSubview(playButton_);
    downloadButton_ = rowButton({344, 170, 105, 42}, "md_download_normal.png");
    addSubview(downloadButton_);
    separatorLine_ = std::make_shared<ui::ImageView>(ui::Rect{0, 232, 1024, 2});
    separatorLine_->setImage(ui::Image::imageNamed("search_result_separator.png"));
    addSubview(separatorLine_);
}

std::shared_ptr<NQUIButton> NQSearchResultTableCell::rowButton(const ui::Rect& frame, const char* image) {
    auto button = std::make_shared<NQUIButton>(frame);
    button->setBackgroundImageForState(ui::Image::imageNamed(image), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    return button;
}

// Can be called again on a reused cell. The cell must be held by a shared pointer, as the buttons
// take a weak reference to it. jujiCount_ and topIndex_ are set only when there is at least one
// episode to number, so the description type leaves them untouched.
void NQSearchResultTableCell::setJujiLayout(const std::string& type, int count, const std::string& description,
                                            int albumIndex) {
    if (type == kDescriptionType) {
        jujiView_->setHidden(true);
        descriptionLabel_->setHidden(false);
        descriptionLabel_->setText(description);
        return;
    }
    jujiView_->setHidden(false);
    descriptionLabel_->setHidden(true);
    // Drops the buttons of the previous album, which would otherwise stay under the new ones.
    removeSubViews(*jujiView_);
    if (count < 1) {
        return;
    }
    // The numbered buttons stop at 23, which leaves the last of the 2 * 12 places for "全部": a
    // count of 30 gives 23, a count of 8 stays 8.
    jujiCount_ = std::min(count, kMaxNumbered);
    topIndex_ = albumIndex;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < kPerRow; ++j) {
            const int k = kPerRow * i + j;
            // Position k equal to jujiCount_ is let through, because it may be the place of "全部".
            // With 30 episodes, k = 23 gets that button. With 5, k = 5 is skipped by the test
            // below and k = 6 ends the layout.
            if (k > jujiCount_) {
                return;
            }
            const bool numbered = k < jujiCount_;
            if (!numbered && count <= kMaxNumbered) {
                continue;
            }
            auto button = std::make_shared<NQUIButton>(ui::Rect{66.0 * j, 48.0 * i, 48, 34});
            button->setBackgroundImageForState(ui::Image::imageNamed("md_juji_play_normal.png"),
                                               ui::ControlStateNormal);
            button->setTitleColorForState(ui::Color::rgb255(191, 191, 191), ui::ControlStateNormal);
            button->addTarget(
                ns::weakSelf(this),
                [this](ui::Control* sender, const ui::Event*) { jujiAction(dynamic_cast<NQUIButton*>(sender)); },
                ui::ControlEventTouchUpInside);
            if (numbered) {
                button->setTitleForState(std::to_string(k + 1), ui::ControlStateNormal);
                // The title counts from 1 but the index from 0: the button "3" holds 2.
                button->setIndex(k);
            } else {
                button->setTitleForState("全部", ui::ControlStateNormal);
                button->setTag(kAllTag);
                // Here the index is the album's, not an episode's; jujiAction must look at the tag
                // before using it.
                button->setIndex(albumIndex);
            }
            jujiView_->addSubview(button);
        }
    }
}

// The tag decides how the index is read. In album 5, the button "3" calls
// enterMoviePlayerJujiIndex(5, 2), while "全部" calls enterDetail(5). A null sender or a delegate
// that has gone away makes the tap do nothing.
void NQSearchResultTableCell::jujiAction(NQUIButton* button) {
    auto owner = delegate_.lock();
    if (!button || !owner) {
        return;
    }
    if (button->tag() == kAllTag) {
        owner->enterDetail(button->index());
    } else {
        owner->enterMoviePlayerJujiIndex(topIndex_, button->index());
    }
}
