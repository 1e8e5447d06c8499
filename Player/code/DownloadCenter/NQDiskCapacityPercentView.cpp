/*
 * Builds a strip with a centred track and a text on either side, then turns byte counts into a
 * fill width and two size figures. The constructor creates the views once; update gathers four
 * figures and hands them to showCapacity, which stores the three capacities and redraws from them,
 * so the getters and the labels agree. Until the first such call the fill is a sliver one point
 * wide.
 */
#include "Player/code/DownloadCenter/NQDiskCapacityPercentView.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Utility/DeviceManager.h"
#include "Utility/FileManager/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "ui/Palette.h"

#include <algorithm>

namespace {

constexpr double kLabelGap = 18;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

std::shared_ptr<ui::Label> sideLabel(const ui::Rect& frame, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(palette::greyText());
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::View> roundedBar(const ui::Rect& frame, const ui::Color& colour) {
    auto bar = std::make_shared<ui::View>(frame);
    bar->setBackgroundColor(colour);
    bar->layer()->setCornerRadius(4.5);
    bar->setClipsToBounds(true);
    return bar;
}

} // namespace

NQDiskCapacityPercentView::NQDiskCapacityPercentView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    setBackgroundColor(ui::Color::whiteColor());

    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 1));
    line->setBackgroundColor(palette::lineGrey());
    addSubview(line);

    totalView_ = roundedBar(ui::Rect((w - kTrackWidth) / 2, (h - kTrackHeight) / 2, kTrackWidth, kTrackHeight),
                            palette::lineGrey());
    addSubview(totalView_);
    // A child of the track, so its frame is in the track's coordinates and the track's rounded
    // clipping applies to it.
    progressView_ = roundedBar(ui::Rect(0, 0, 1, kTrackHeight), palette::greyText());
    totalView_->addSubview(progressView_);

    // The space beside the track, less the gap. For a width of 1024: (1024 - 750) / 2 - 18 = 119,
    // so the right label starts at 905, 18 past the track's end at 887. A width of 786 or less
    // leaves the labels no room.
    const double side = (w - kTrackWidth) / 2 - kLabelGap;
    occupyLabel_ = sideLabel(ui::Rect(0, 0, side, h), ui::TextAlignment::Right);
    addSubview(occupyLabel_);
    remainLabel_ = sideLabel(ui::Rect(w - side, 0, side, h), ui::TextAlignment::Left);
    addSubview(remainLabel_);
}

void NQDiskCapacityPercentView::update() {
    // The movie folder's volume, which downloads fill and whose shortage pauses them: it need not be the data's.
    const std::string movies = FileManager::appMovieFolder();
    showCapacity(DeviceManager::totalSpace(movies), DeviceManager::freeSpace(movies),
                 NQDownloadCommand::qiRoDownloadFileSizeTotalSpace(), NQDownloadCommand::qiRoDownloadedTotalSpace());
}

void NQDiskCapacityPercentView::showCapacity(std::int64_t total, std::int64_t free, std::int64_t queued,
                                             std::int64_t done) {
    const bool readable = total > 0 && free >= 0;
    totalCapacity_ = readable ? total : 0;
    // With total 64 GiB, free 24, queued 10 and done 4: 64 - 24 + 6 = 46 used, 18 remaining, and a
    // fill of 46 / 64 * 750, about 539 points. The sum is not capped here: a queue needing more
    // than the free space takes it past the total.
    occupyCapacity_ = readable ? total - free + (queued - done) : 0;
    // Stops at zero when the unfinished downloads need more than is free.
    remainCapacity_ = std::max<std::int64_t>(0, totalCapacity_ - occupyCapacity_);

    // An empty fill for an unreadable disk, never wider than the track (the track's clipping alone would
    // still leave a negative width when a table's sums are off).
    float ratio = readable ? static_cast<float>(occupyCapacity_) / static_cast<float>(totalCapacity_) : 0.0f;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    auto fill = progressView_->frame();
    fill.size.width = ratio * static_cast<float>(totalView_->frame().size.width);
    progressView_->setFrame(fill);

    occupyLabel_->setText(ns::format("已使用：%.1f G", static_cast<double>(occupyCapacity_) / kGiB));
    remainLabel_->setText(ns::format("剩余：%.1f G", static_cast<double>(remainCapacity_) / kGiB));
}
