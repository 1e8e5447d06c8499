/*
 * Draws a star's card and, in the larger view, a scrolling strip of work tiles beside it. The
 * larger view gives the plain card the same star record and delegate, so the card's button reports
 * straight to the owner. The matrix asks the larger view for its cells, one per work plus a
 * closing one, and a tap is sorted by the same row numbers. Constructors lay out the subviews,
 * while didMake attaches the targets and data sources that need a weak reference to the finished
 * object.
 */
#include "Player/code/Search/NQStarInfoView.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/ImageCacheManager.h"
#include "ui/NQImageView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQPlayBillCell.h"
#include "ui/NQSimpleView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace {

constexpr double kScreenLong = 1024;
constexpr const char* kPlaceholder = "default_load1.png";
constexpr const char* kMoreWorks = "更多作品";

// A missing text reads "(null)", as the card's formats write it.
std::string shown(const OptionalText& text) {
    return text ? *text : std::string("(null)");
}

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, const ui::Color& color, double size,
                                     const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(color);
    label->setFont(ui::Font::systemFont(size));
    label->setText(text);
    return label;
}

std::string pictureOf(const std::shared_ptr<NQSearchImagesData>& images) {
    return images ? images->getHeightImg() : std::string();
}

} // namespace

NQStarInfoView::NQStarInfoView(const ui::Rect& frame, std::shared_ptr<NQSearchStarInfoData> star)
    : ui::View(frame), starInfoData_(std::move(star)) {
    setBackgroundColor(palette::paleBackground());
    // A null star is read as an empty record, so the layout below needs no null checks on it; the
    // local lives until the constructor ends, as long as data refers to it.
    const NQSearchStarInfoData empty;
    const NQSearchStarInfoData& data = starInfoData_ ? *starInfoData_ : empty;
    avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 150, 200});
    ImageCacheManager::setImageViewWithUrlStringWithDefaultString(avatarImageView_, pictureOf(data.images()),
                                                                  kPlaceholder);
    addSubview(avatarImageView_);
    const ui::Color dark = palette::darkText();
    const ui::Color grey = palette::greyText();
    nameLabel_ = cardLabel({185, 20, 400, 18}, dark, 17, data.name().value_or(""));
    addSubview(nameLabel_);
    // A missing part still keeps its place: no area and a profession of 歌手 read "(null)/歌手".
    descriptionLabel_ =
        cardLabel({185, 66, 400, 12}, grey, 14, shown(data.areaName()) + "/" + shown(data.professional()));
    addSubview(descriptionLabel_);
    birthdayLabel_ = cardLabel({185, 83, kScreenLong - 175, 12}, grey, 14, "生日：" + shown(data.birthday()));
    addSubview(birthdayLabel_);
    // The button exists only for a star with works, so moreWorksButton_ stays null for the others
    // and its users must check, as didMake does.
    if (data.works() && !data.works()->empty()) {
        moreWorksButton_ = std::make_shared<NQUIButton>(ui::Rect{175, 185, 103, 30});
        moreWorksButton_->setBackgroundColor(ui::Color::clearColor());
        moreWorksButton_->setTitleForState(std::string(kMoreWorks), ui::ControlStateNormal);
        moreWorksButton_->titleLabel()->setFont(ui::Font::systemFont(16));
        moreWorksButton_->setTitleColorForState(palette::brandBlue(), ui::ControlStateNormal);
        moreWorksButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
        moreWorksButton_->setBackgroundImageForState(ui::Image::imageWithColor(palette::brandBlue()),
                                                     ui::ControlStateHighlighted);
        moreWorksButton_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
        addSubview(moreWorksButton_);
    }
}

// The target needs a weak reference to this view, which cannot be had in the constructor, before a
// shared owner exists.
void NQStarInfoView::didMake() {
    if (moreWorksButton_) {
        moreWorksButton_->addTarget(
            ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { moreWorksButtonClicked(); },
            ui::ControlEventTouchUpInside);
    }
}

void NQStarInfoView::moreWorksButtonClicked() {
    if (auto owner = delegate()) {
        owner->moreWorksButtonClicked(starInfoData_);
    }
}

NQStarInfoAndWorksView::NQStarInfoAndWorksView(const ui::Rect& frame, std::shared_ptr<NQSearchStarInfoData> star,
                                               std::weak_ptr<NQStarInfoAndWorksViewDelegate> delegate)
    : ui::View(frame), delegate_(std::move(delegate)), starInfoData_(std::move(star)) {
    setBackgroundColor(ui::Color::clearColor());
    // The parameters were moved from in the initialiser list, so the card is given the members.
    starInfoView_ = ns::make<NQStarInfoView>(ui::Rect{0, 0, 385, 245}, starInfoData_);
    starInfoView_->setDelegate(delegate_);
    addSubview(starInfoView_);
    // The strip starts at 392 and is 1024 - 407 = 617 wide, so it ends at 1009, 15 points short of
    // kScreenLong.
    worksMatrixView_ = ns::make<NQMatrixViewEx>(ui::Rect{392, 15, kScreenLong - 407, kWorkHeight});
    worksMatrixView_->setBackgroundColor(palette::paleBackground());
    worksMatrixView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    worksMatrixView_->setScrollEnabled(true);
    worksMatrixView_->setBounces(true);
    addSubview(worksMatrixView_);
    const ui::Rect strip = worksMatrixView_->frame();
    auto dark = std::make_shared<ui::View>(ui::Rect{386, strip.origin.y, 1, strip.size.height});
    dark->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    addSubview(dark);
    auto light = std::make_shared<ui::View>(ui::Rect{387, strip.origin.y, 1, strip.size.height});
    light->setBackgroundColor(ui::Color::whiteColor());
    addSubview(light);
}

void NQStarInfoAndWorksView::didMake() {
    worksMatrixView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewExDataSource>(this));
    worksMatrixView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewExDelegate>(this));
    // The reload comes last, once the data source that answers it is set.
    worksMatrixView_->reloadData();
}

std::size_t NQStarInfoAndWorksView::workCount() const {
    return starInfoData_ && starInfoData_->works() ? starInfoData_->works()->size() : 0;
}

// One cell more than there are works: 7 works give 8 cells, rows 0 to 6 for the works and row 7
// for the closing cell. No works give no cells at all.
int NQStarInfoAndWorksView::matrixViewNumberOfCellsInSection(NQMatrixViewEx*, int) {
    const std::size_t n = workCount();
    return n == 0 ? 0 : static_cast<int>(n) + 1;
}

std::shared_ptr<ui::TableViewCell>
NQStarInfoAndWorksView::matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx*, ui::TableView* sectionTable,
                                                                         ns::IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<NQPlayBillCell>(sectionTable->dequeueReusableCellWithIdentifier("resultCell"));
    if (!cell) {
        cell = std::make_shared<NQPlayBillCell>(ui::TableViewCellStyle::Default, "resultCell", true);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->contentView()->setBackgroundColor(ui::Color::clearColor());
        // The tile refitted once to the narrower work slot.
        const auto& tile = *cell->simpleView();
        ui::Rect shadow = tile.shadowImageView()->frame();
        // f is what the shadow loses in height, cut to a whole number: a shadow 50 high gives 14,
        // so it moves down 14 with its bottom edge unmoved, the picture grows by 14 and the title
        // drops by 9. The shifts add to the current frames, so they must run only when the cell is
        // made, not on reuse.
        const double f = static_cast<int>(shadow.size.height - 36);
        tile.shadowImageView()->setFrame({shadow.origin.x, shadow.origin.y + f, 114, 36});
        ui::Rect background = tile.backgroundView()->frame();
        tile.backgroundView()->setFrame({background.origin.x, background.origin.y, 118, background.size.height});
        ui::Rect image = tile.imageView()->frame();
        tile.imageView()->setFrame({image.origin.x, image.origin.y, 114, image.size.height + f});
        ui::Rect title = tile.mainTitleLabel()->frame();
        tile.mainTitleLabel()->setFrame({title.origin.x, title.origin.y + f - 5, 109, title.size.height});
    }
    const auto& tile = cell->simpleView();
    // The tile gives up its touches so that a tap reaches the cell and comes back as a selection.
    tile->setUserInteractionEnabled(false);
    cell->editButton()->setHidden(true);
    // A reused cell may have been the closing one, so its frame and label are taken off before
    // either branch; otherwise they would lie over a work or pile up.
    for (int tag : {kMoreFrameTag, kMoreLabelTag}) {
        if (auto old = cell->viewWithTag(tag)) {
            old->removeFromSuperview();
        }
    }
    const auto k = static_cast<std::size_t>(path.row);
    if (k < workCount()) {
        const auto& work = (*starInfoData_->works())[k];
        tile->setHidden(false);
        tile->mainTitleLabel()->setText(work ? work->name().value_or("") : "");
        ImageCacheManager::setImageViewWithUrlStringWithDefaultString(
            tile->imageView(), work ? pictureOf(work->images()) : "", kPlaceholder);
        return cell;
    }
    tile->setHidden(true);
    // The background's frame is in the tile's coordinates, while the new frame is added to the
    // cell, hence the conversion. With b 200 high the frame is 194 high and the label's y is (194
    // - 15) / 2 = 89.5.
    const ui::Rect b = tile->convertRectToView(tile->backgroundView()->frame(), cell.get());
    auto frame = std::make_shared<ui::ImageView>(ui::Rect{b.origin.x + 5, b.origin.y + 13, 118, b.size.height - 6});
    frame->setImage(ui::Image::imageNamed("search_star_more_work_frame"));
    frame->setTag(kMoreFrameTag);
    cell->addSubview(frame);
    auto label = cardLabel({0, (b.size.height - 6 - 15) / 2, 118, 15}, palette::brandBlue(), 15, kMoreWorks);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTag(kMoreLabelTag);
    cell->addSubview(label);
    return cell;
}

// Rows below the work count are works, and the row equal to it is the closing cell. A negative row
// becomes a huge number in the cast and matches neither.
void NQStarInfoAndWorksView::matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx*, ns::IndexPath path) {
    auto owner = delegate();
    if (!owner) {
        return;
    }
    const auto k = static_cast<std::size_t>(path.row);
    if (k < workCount()) {
        owner->playVideoClicked((*starInfoData_->works())[k]);
    } else if (k == workCount()) {
        owner->moreWorkCellClicked(starInfoData_);
    }
}
