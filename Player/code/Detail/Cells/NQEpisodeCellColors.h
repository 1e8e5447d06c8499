#pragma once

// Colours and the playing test the episode cells share. Main thread (colours are plain values).

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/View.h"
#include "service/VideoModel.h"
#include "ui/Palette.h"

#include <string>

namespace nq_episode_cell {

inline const ui::Color blue = palette::brandBlue();
inline const ui::Color playingFill = ui::Color::rgb255(200, 225, 255);
inline const ui::Color playingText = ui::Color::rgb255(15, 147, 222);
inline const ui::Color lineGrey = palette::lineGrey();
inline const ui::Color grey = palette::greyText();
inline const ui::Color darkGrey = palette::darkText();
inline const ui::Color paleText = ui::Color::rgb255(236, 236, 236);
inline const ui::Color downloadedText = ui::Color::rgb255(84, 188, 235);
// The download flag of the full-screen cells is a 17-point square.
inline constexpr double kFlagSide = 17;

// A blank playing vid marks nothing, not even a video whose id is blank.
inline bool isPlaying(const VideoModel& video, const std::string& playingVid) {
    return !isBlankString(playingVid) && video.id() && *video.id() == playingVid;
}

// The outlined look of an episode button: clipped, rounded (5), a 1-point border in `border`.
inline void outline(ui::View& button, const ui::Color& border) {
    button.setBackgroundColor(ui::Color::clearColor());
    button.setClipsToBounds(true);
    button.layer()->setCornerRadius(5);
    button.layer()->setBorderWidth(1);
    button.layer()->setBorderColor(border);
}

} // namespace nq_episode_cell
