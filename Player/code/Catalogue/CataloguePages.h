#pragma once
// Steps the catalogue's tab pages share: the no-network state (the no-network alert, shown once until the user
// dismisses it, and the page's request-failed view in front), the forgetting of that alert, and the poster tiles of
// their grids.
//
// Thread: main thread only.
#include <memory>
#include <string>

namespace ui {
class AlertView;
class AlertViewDelegate;
class TableView;
class TableViewCell;
class View;
} // namespace ui
class NQAlertView;
class NQSimpleView;

namespace catalogue {

inline constexpr int kNoNetworkAlertId = 28;

// Shows the no-network alert in `alert` unless one is open there, then brings `requestFailView` (may be none)
// to the front.
void showNoNetworkState(std::shared_ptr<NQAlertView>& alert, std::weak_ptr<ui::AlertViewDelegate> delegate,
                        const std::shared_ptr<ui::View>& requestFailView);
// Forgets the alert in `alert` when it is the one tapped, so the next failure shows a new one.
void forgetAlert(std::shared_ptr<NQAlertView>& alert, const ui::AlertView& tapped);

// A grid cell of `table` (reused or new, turned for the sideways strip) emptied of the tile it held.
std::shared_ptr<ui::TableViewCell> emptyPosterCell(ui::TableView* table, const std::string& identifier);
// A poster tile centred in a cell `cellWidth` wide, tagged `tag`, with its press shadow; titles are laid out by
// layPosterTitles and the picture and stamp set by finishPosterTile.
std::shared_ptr<NQSimpleView> makePosterTile(double cellWidth, const std::string& title, int tag);
// Two-line titles (no subtitle, a 15-pt title 35 high) or one title line above the subtitle.
void layPosterTitles(NQSimpleView& tile, bool twoLines, const std::string& subtitle);
// The tile's picture from `icon` (the loading picture meanwhile) and the paid stamp when `pay`.
void finishPosterTile(NQSimpleView& tile, const std::string& icon, bool pay);

} // namespace catalogue
