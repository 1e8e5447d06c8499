/*
 * Shows the privileges of two membership levels, a segmented control switching between them above
 * a numbered list. The texts are built in, so a switch needs no request. Both the page's appearing
 * and a tap on the control end in loadDataWithVipType, which lays the view out, looks up the level
 * and hands title and lines to the list view.
 */
#include "Player/code/Membership/NQUserCenterVIPViewController.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQUI7SgementedControl.h"
#include "ui/Palette.h"

namespace {

const ui::Color kText = ui::Color::rgb255(51, 51, 51);

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, ui::TextAlignment alignment, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The titled list

NQVIPPrivilegeView::NQVIPPrivilegeView(const ui::Rect& frame) : ui::View(frame) {
    titleLabel_ =
        plainLabel({0, 10, frame.size.width - 10, 20}, ui::TextAlignment::Left, ui::Color::rgb255(249, 160, 56));
    addSubview(titleLabel_);
    // The list takes what is left below the title's 40. layoutSubviews repeats these numbers for
    // later sizes, so both places must change together.
    privilegesView_ = std::make_shared<ui::TableView>(ui::Rect{0, 40, frame.size.width, frame.size.height - 40});
    privilegesView_->setBackgroundColor(ui::Color::clearColor());
    privilegesView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addSubview(privilegesView_);
}

// Weak references to this view exist only once a shared pointer owns it, so the table is connected
// here and not in the constructor.
void NQVIPPrivilegeView::didMake() {
    privilegesView_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    privilegesView_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
}

void NQVIPPrivilegeView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Size size = frame().size;
    titleLabel_->setFrame({0, 10, size.width - 10, 20});
    privilegesView_->setFrame({0, 40, size.width, size.height - 40});
}

// The lines are stored before the reload, because the rows are built from privileges_.
void NQVIPPrivilegeView::setTitlePrivileges(const std::string& title, std::vector<std::string> privileges) {
    titleLabel_->setText(title);
    privileges_ = std::move(privileges);
    privilegesView_->reloadData();
}

std::shared_ptr<ui::TableViewCell> NQVIPPrivilegeView::privilegeCellAtIndex(int index) const {
    // An index outside the list gives null. The negative check comes first, since a negative index
    // cast to size_t would turn into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= privileges_.size()) {
        return nullptr;
    }
    const double width = privilegesView_->frame().size.width;
    // A new cell is made at each call with no reuse, so its labels can be added without looking
    // for old ones.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setFrame({0, 0, width, kRowHeight});
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto number = plainLabel({0, 5, 20, 20}, ui::TextAlignment::Center, kText);
    // Numbering starts at 1 for the reader: index 0 shows as "1. ".
    number->setText(std::to_string(index + 1) + ". ");
    cell->contentView()->addSubview(number);
    auto text = plainLabel({20, 5, width - 20, 20}, ui::TextAlignment::Left, kText);
    text->setText(privileges_[static_cast<std::size_t>(index)]);
    cell->contentView()->addSubview(text);
    return cell;
}

// ---------------------------------------------------------------------------------------------------------------
// The levels

const NQUserCenterVIPView::Level& NQUserCenterVIPView::levelOf(int vipType) {
    // Both levels are static, built once at the first call, so the returned reference stays valid
    // after the function ends.
    static const Level senior{
        "高级VIP会员特权",
        {"TV端畅享全频道视频", "赠送PC、移动端会员特权", "震撼3D观影，畅听杜比音效", "畅享大屏遥控游戏", "播放无广告"}};
    static const Level ordinary{"VIP会员特权",
                                {"会员独享免费片库", "播放无广告", "点播片源免费看", "1080P高清画质", "高速播放通道"}};
    // Only 1 selects the senior level; any other value, even one out of range, falls back to the
    // ordinary level.
    return vipType == 1 ? senior : ordinary;
}

NQUserCenterVIPView::NQUserCenterVIPView(const ui::Rect& frame) : ui::View(frame) {
    // Centres the 280-wide control: in a view 680 wide it starts at x 200.
    segmented_ = std::make_shared<NQUI7SgementedControl>(ui::Rect{(frame.size.width - 280) / 2, 0, 280, 34});
    // Segment positions double as the membership type, 0 ordinary and 1 senior, which levelOf
    // relies on. Reordering the segments would show the wrong texts.
    segmented_->insertSegmentWithTitleAtIndex("VIP会员", 0, false);
    segmented_->insertSegmentWithTitleAtIndex("高级VIP会员", 1, false);
    segmented_->setTitleSize(18);
    segmented_->setTintColorWithFrame(palette::brandBlue(), {0, 0, 280, 34});
    segmented_->setHidden(true); // shown by the first load
    addSubview(segmented_);
    privilegeView_ = ns::make<NQVIPPrivilegeView>(ui::Rect{0, 56, frame.size.width, frame.size.height - 56});
    privilegeView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(privilegeView_);
}

void NQUserCenterVIPView::didMake() {
    segmented_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { segementAction(); }, ui::ControlEventValueChanged);
}

void NQUserCenterVIPView::loadViewWithSelectedVip(int vipType) {
    selectedVipType_ = vipType;
    // Moves the control to match, then loads directly instead of relying on the control's
    // value-changed event.
    segmented_->setSelectedSegmentIndex(vipType);
    loadDataWithVipType(vipType);
}

void NQUserCenterVIPView::segementAction() {
    selectedVipType_ = segmented_->selectedSegmentIndex();
    loadDataWithVipType(selectedVipType_);
}

void NQUserCenterVIPView::loadDataWithVipType(int vipType) {
    // The frames are computed again at each load, from the view's size at that moment, and the
    // first load also reveals the control.
    setSubviewsFrame();
    const Level& level = levelOf(vipType);
    privilegeView_->setTitlePrivileges(level.title, level.privileges);
}

void NQUserCenterVIPView::setSubviewsFrame() {
    const ui::Size size = frame().size;
    segmented_->setHidden(false);
    segmented_->setFrame({(size.width - 280) / 2, 0, 280, 34});
    privilegeView_->setHidden(false);
    privilegeView_->setFrame({0, 56, size.width, size.height - 56});
}

// ---------------------------------------------------------------------------------------------------------------
// The page

NQUserCenterVIPViewController::~NQUserCenterVIPViewController() = default;

void NQUserCenterVIPViewController::loadView() {
    CommonPopViewController::loadView();
    lblTitle()->setText(kTitle);
    const ui::Size content = viewContent()->frame().size;
    // Leaves a margin of 10 on each side: content 697 wide gives a view of 677.
    vipView_ = ns::make<NQUserCenterVIPView>(ui::Rect{10, 20, content.width - 20, content.height});
    vipView_->setLoadingDelegate(ns::weakSelf<NQAddLoadingDelegate>(this));
    viewContent()->addSubview(vipView_);
}

void NQUserCenterVIPViewController::viewWillAppear(bool animated) {
    CommonPopViewController::viewWillAppear(animated);
    // Runs at each appearance, so the page returns to selectedVip_. A tap on the control changes
    // only the view's own selection, which this load replaces.
    vipView_->loadViewWithSelectedVip(selectedVip_);
}

void NQUserCenterVIPViewController::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    removeLoading();
}
