/*
 * Stacks two faces of the same size in one bar and turns taps on them into commands. Taps go
 * through handleAction, which calls the player controller first and the bar's delegate second. The
 * download face holds a list fed from arrAllVideoCodeList_, while arrValidVideoCodeList_ decides
 * which of its entries can be chosen. updateVideoList rebuilds the valid codes and may move
 * currVideoCode_, which colours the list and is what getDownloadCodeRate returns. didMake has to
 * run before taps or the list work.
 */
#include "Player/code/PlayerControls/NQPlayerToolBar.h"

#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PlayerControls/NQPlayerToolBarDelegate.h"
#include "Utility/ExtensionNSString/MovieInfoFormats.h"
#include "Utility/SettingManager.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TableViewCell.h"
#include "service/VideoListModel.h"
#include "ui/Palette.h"
#include "ui/UIButtonConstructor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A null name gives a null picture, which lets makeButton build buttons that have no highlight
// picture or no picture at all.
std::shared_ptr<ui::Image> image(const char* name) {
    return name ? ui::Image::imageNamed(name) : nullptr;
}

} // namespace

NQPlayerToolBar::NQPlayerToolBar(const ui::Rect& frame, bool /*style*/) : ui::View(frame) {
    // Whole numbers keep the buttons on whole points. From the right edge they stand 44 apart:
    // play at w - 176, favourite at w - 132, download at w - 88, full screen at w - 44.
    const double w = std::trunc(frame.size.width);
    const double h = std::trunc(frame.size.height);
    setBackgroundColor(ui::Color::blackColor());

    displayView_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
    displayView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(displayView_);
    editView_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
    editView_->setBackgroundColor(ui::Color::clearColor());
    editView_->setHidden(true);
    addSubview(editView_);

    backButton_ = makeButton(ui::Rect(0, 0, 44, 44), "toolbar_back_normal.png", "toolbar_back_selected.png", kTagBack,
                             *displayView_);

    playButton_ = std::make_shared<ui::Button>(ui::Rect(w - 176, 0, 44, 44));
    playButton_->setBackgroundImageForState(image("toolbar_play_normal.png"), ui::ControlStateNormal);
    playButton_->setBackgroundImageForState(image("toolbar_play_selected.png"), ui::ControlStateSelected);
    // Selected stands for playing, so a new bar shows the playing state until updatePauseState
    // says otherwise.
    playButton_->setSelected(true);
    playButton_->setTag(kTagPlay);
    playButton_->setBackgroundColor(ui::Color::clearColor());
    displayView_->addSubview(playButton_);

    resolutionButton_ = makeButton(ui::Rect(w - 44, 0, 44, 44), "toolbar_resolution_normal.png", nullptr,
                                   kTagResolution, *displayView_);

    finishButton_ = makeButton(ui::Rect(10, 9, 52, 26), nullptr, nullptr, kTagFinish, *editView_);
    finishButton_->setTitleForState("返回", ui::ControlStateNormal);
    finishButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateNormal);
    finishButton_->titleLabel()->setFont(ui::Font::systemFont(13));
    auto* layer = finishButton_->layer();
    layer->setCornerRadius(5);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(1);
    layer->setBorderColor(ui::Color::rgb255(93, 93, 93));

    videoCodeView_ = ns::make<NQMatrixView>(ui::Rect(w - 180, 0, 180, 44));
    videoCodeView_->setBackgroundColor(ui::Color::clearColor());
    editView_->addSubview(videoCodeView_);

    favButton_ = makeButton(ui::Rect(w - 132, 0, 44, 44), "toolbar_fav_normal.png", "toolbar_fav_selected.png",
                            kTagFavorite, *displayView_);
    // The selected picture marks a favourite; a press shows no accent background.
    favButton_->setBackgroundImageForState(nullptr, ui::ControlStateNormal);
    favButton_->setBackgroundImageForState(nullptr, ui::ControlStateHighlighted);

    downloadButton_ =
        makeButton(ui::Rect(w - 88, 0, 44, 44), "toolbar_download_normal.png", nullptr, kTagDownload, *displayView_);
    // Stays disabled until updateDownloadState(true); setEnabled(true) does not turn it on.
    downloadButton_->setEnabled(false);
}

// The button targets and the list's links need weak references to this object, and those can be
// taken only once a shared pointer owns it. That is not yet so in the constructor.
void NQPlayerToolBar::didMake() {
    for (const auto& button :
         {backButton_, playButton_, resolutionButton_, finishButton_, favButton_, downloadButton_}) {
        button->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { handleAction(sender); },
            ui::ControlEventTouchUpInside);
    }
    videoCodeView_->setMatrixDataSource(ns::weakSelf<NQMatrixViewDataSource>(this));
    videoCodeView_->setMatrixDelegate(ns::weakSelf<NQMatrixViewDelegate>(this));
}

NQPlayerToolBar::~NQPlayerToolBar() = default;

// Passes no target to the button constructor, because didMake attaches the shared handler later. A
// button added to the bar must also be put in didMake's list, or its taps do nothing.
std::shared_ptr<ui::Button> NQPlayerToolBar::makeButton(const ui::Rect& frame, const char* normal,
                                                        const char* highlight, int tag, ui::View& face) {
    auto button = UIButtonConstructor::createButtonWithFrameNormalImageHighlightImageTargetSelector(
        frame, image(normal), image(highlight), nullptr, nullptr);
    button->setTag(tag);
    face.addSubview(button);
    return button;
}

void NQPlayerToolBar::refreshLayoutByStyle(int style) {
    if (style == 0) {
        hideAnimatedAlphaMaxDuration(*displayView_, false, false, 1.0, 0);
        hideAnimatedAlphaMaxDuration(*editView_, true, false, 1.0, 0);
    } else if (style == 2) {
        hideAnimatedAlphaMaxDuration(*displayView_, true, true, 1.0, kFaceFadeDuration);
        // The face is unhidden before the fade, since a hidden view is not drawn whatever its
        // alpha.
        editView_->setHidden(false);
        hideAnimatedAlphaMaxDuration(*editView_, false, true, 1.0, kFaceFadeDuration);
    }
}

void NQPlayerToolBar::setEnabled(bool enabled) {
    resolutionButton_->setEnabled(enabled);
    playButton_->setEnabled(enabled);
    if (!enabled) {
        downloadButton_->setEnabled(false);
    }
}

void NQPlayerToolBar::updateDownloadState(bool enabled) {
    downloadButton_->setEnabled(enabled);
}

void NQPlayerToolBar::updateFavState(bool favorited) {
    favButton_->setSelected(favorited);
}

void NQPlayerToolBar::updatePauseState(bool paused) {
    // The meaning is inverted here: paused true clears the selected state.
    playButton_->setSelected(!paused);
}

// The tag picks the command. The back button has no case of its own and falls to the default, so
// its tap acts through the delegate call at the end.
void NQPlayerToolBar::handleAction(ui::Control* sender) {
    auto* button = dynamic_cast<ui::Button*>(sender);
    if (!button) {
        return;
    }
    // The commands may end the panel that holds this bar.
    const auto keep = weak_from_this().lock();
    const int tag = button->tag();
    auto controller = playControlDelegate();
    switch (tag) {
    case kTagPlay:
        // The state flips before the command is chosen, so the test below reads the wanted state:
        // a tap while playing clears selected and leads to pause. The flip happens even without a
        // controller.
        button->setSelected(!button->isSelected());
        if (controller) {
            if (button->isSelected()) {
                controller->NQPlayControlPlay();
            } else {
                controller->NQPlayControlPause();
            }
        }
        break;
    case kTagResolution:
        if (controller) {
            controller->NQPlayControlSwitchPlayerStyle(1);
        }
        break;
    case kTagFavorite:
        if (controller) {
            controller->NQPlayControlFavorite();
        }
        break;
    case kTagDownload:
        if (controller) {
            controller->NQPlayControlGotoDownload();
        }
        break;
    case kTagFinish:
        // Reverses the fade of refreshLayoutByStyle(2) and then returns the controller to episode
        // type 1, so the bar's face and the episode mode change together.
        displayView_->setHidden(false);
        hideAnimatedAlphaMaxDuration(*displayView_, false, true, 1.0, kFaceFadeDuration);
        hideAnimatedAlphaMaxDuration(*editView_, true, true, 1.0, kFaceFadeDuration);
        if (controller) {
            controller->NQPlayControlSwitchEpisodeType(1);
        }
        break;
    default:
        break;
    }
    // The delegate is looked up after the command has run, because the command may have let go of
    // it. It receives the state after the flip above.
    if (auto d = delegate()) {
        d->playerToolBarActionSelected(tag, button->isSelected());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Download definitions

bool NQPlayerToolBar::isSupported(int code) const {
    return std::find(arrValidVideoCodeList_.begin(), arrValidVideoCodeList_.end(), code) !=
           arrValidVideoCodeList_.end();
}

// The valid codes keep the order 3, 2, 1, so front() is the highest supported code. If the list
// supports 2 and 1 while 3 is chosen, the valid codes become {2, 1} and the choice moves to 2. A
// null list leaves no valid code, and the choice then stays.
void NQPlayerToolBar::updateVideoList(const std::shared_ptr<VideoListModel>& videoList) {
    arrValidVideoCodeList_.clear();
    for (int code : arrAllVideoCodeList_) {
        if (videoList && videoList->isSupportedCodeType(code)) {
            arrValidVideoCodeList_.push_back(code);
        }
    }
    // Zero means that nothing has been chosen yet, and the saved download setting fills it in. A
    // later change of the setting does not replace a choice already made here.
    if (currVideoCode_ == 0) {
        currVideoCode_ = SettingManager::getDefaultBitrateOfDownload();
    }
    // Only codes 1 to 3 are corrected. A saved code outside that range is kept even though the
    // list cannot show it as chosen.
    if (currVideoCode_ >= 1 && currVideoCode_ <= 3 && !isSupported(currVideoCode_) && !arrValidVideoCodeList_.empty()) {
        currVideoCode_ = arrValidVideoCodeList_.front();
    }
    videoCodeView_->reloadData();
}

int NQPlayerToolBar::numberOfSectionsInMatrixView(NQMatrixView* /*matrixView*/) {
    return 1;
}

int NQPlayerToolBar::matrixViewNumberOfCellsInSection(NQMatrixView* /*matrixView*/, int /*section*/) {
    // Counts the unsupported codes too: they are drawn in gray instead of being left out, so row
    // numbers index the full list.
    return static_cast<int>(arrAllVideoCodeList_.size());
}

std::shared_ptr<ui::TableViewCell> NQPlayerToolBar::matrixViewSectionTableViewMatrixCellForIndexPath(
    NQMatrixView* /*matrixView*/, ui::TableView* sectionTableView, ns::IndexPath indexPath) {
    auto cell = sectionTableView->dequeueReusableCellWithIdentifier(kCodeCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCodeCellIdentifier);
        // Turn, font and alignment are set once, as a reused cell keeps them. Text and colour
        // depend on the row and are set on each request.
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::clearColor());
        cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
        cell->textLabel()->setFont(ui::Font::systemFont(13));
        cell->textLabel()->setBackgroundColor(ui::Color::clearColor());
    }
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(arrAllVideoCodeList_.size())) {
        return cell;
    }
    const int code = arrAllVideoCodeList_[static_cast<std::size_t>(row)];
    cell->textLabel()->setText(formatBitrateName(code));
    ui::Color color = ui::Color::grayColor();
    // Support is tested before the choice, so a chosen code that the video list lacks stays gray
    // and not blue.
    if (isSupported(code)) {
        color = code == currVideoCode_ ? palette::brandBlue() : ui::Color::whiteColor();
    }
    cell->textLabel()->setTextColor(color);
    return cell;
}

double NQPlayerToolBar::matrixCellWidthWidthForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                              ns::IndexPath /*indexPath*/) {
    return kCodeCellWidth;
}

double NQPlayerToolBar::matrixCellHeightHeightForRowAtIndexPath(NQMatrixView* /*matrixView*/,
                                                                ns::IndexPath /*indexPath*/) {
    return 44;
}

void NQPlayerToolBar::matrixViewDidSelectCellAtIndexPath(NQMatrixView* /*matrixView*/, ns::IndexPath indexPath) {
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(arrAllVideoCodeList_.size())) {
        return;
    }
    const int code = arrAllVideoCodeList_[static_cast<std::size_t>(row)];
    // Gray entries and the current one ignore the tap, so the controller hears of real changes
    // only.
    if (!isSupported(code) || code == currVideoCode_) {
        return;
    }
    // Holds the bar through the controller's call, which may end the panel that owns it; the lines
    // after the call still use members.
    const auto keep = weak_from_this().lock();
    // Without a controller the choice does not change. The controller is called before the new
    // code is stored, so during that call getDownloadCodeRate still returns the former one.
    if (auto controller = playControlDelegate()) {
        controller->NQPlayControlSwitchDownloadCodeType(code);
        currVideoCode_ = code;
        videoCodeView_->reloadData();
    }
}
