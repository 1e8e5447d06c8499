// The site strip of an album card: what it shows folded and unfolded, how wide it is, and what its taps ask.
#include "Player/code/Search/NQSearchSourceView.h"

#include "demo/src/SearchRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads a site strip with an album record and the list of known sites, both mapped from the demo
// service's answer bodies without a request, then reads back its subviews and frame. The album's
// unfold flag, source list and selected index decide which icons, arrow, hint and highlight are
// expected. Taps are sent to the buttons as control events, and Owner turns the resulting delegate
// calls into a log whose order can be compared.
constexpr const char* kBase = "http://127.0.0.1:9";

// Takes the first album of a demo page and overwrites its source fields, so the outcome depends on
// the arguments and not on the demo's own sources. The flag and the index are texts, as in the
// record. Each source's aid is derived from its site, so site 5 gets "a5", and no sites gives an
// empty list, not an absent one.
std::shared_ptr<NQSearchAlbumData> album(const char* unfold, std::vector<std::string> sites, const char* chosen) {
    auto page = ns::JSONSerialization::parse(demo::SearchRoutes::albumPageBody(kBase, "星河", "", 1, 1));
    auto record = NQJSONModel::modelWithJSON<NQSearchAlbumData>(page->value("album_list").at(0));
    record->setSubSrc(std::string("3"));
    record->setIsSourceUnfold(std::string(unfold));
    record->setSourceSelectedIndex(std::string(chosen));
    std::vector<std::shared_ptr<NQSearchVideoSourceData>> list;
    for (const auto& site : sites) {
        list.push_back(NQJSONModel::modelWithJSON<NQSearchVideoSourceData>(
            ns::Value::dictionaryOf({{"src", "2"}, {"site", site}, {"aid", "a" + site}})));
    }
    record->setSourceList(list);
    return record;
}

// The list is returned by value, so it stays usable after the temporary model pointer is gone.
NQSearchSourceView::Sites sites() {
    auto init = ns::JSONSerialization::parse(demo::SearchRoutes::initDataBody(kBase));
    return NQJSONModel::modelWithJSON<NQSearchInitDataModel>(*init)->srclist();
}

struct Owner : NQSearchSourceViewDelegate {
    void showMoreSource(int album) override { log.push_back("more " + std::to_string(album)); }
    // Logs the album first and the source second: "source 6/1" is the second source of the strip
    // tagged 6.
    void getSourceDataSourceIndex(int album, int source) override {
        log.push_back("source " + std::to_string(album) + "/" + std::to_string(source));
    }
    std::vector<std::string> log;
};

// Tells icons from the arrow by identity, not by looks. With no arrow the comparison is against
// null, so every button counts as an icon. The result keeps the subview order, which the tap test
// relies on when it indexes into it.
std::vector<std::shared_ptr<ui::Button>> icons(const NQSearchSourceView& strip) {
    std::vector<std::shared_ptr<ui::Button>> out;
    for (const auto& child : strip.subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(child);
        if (button && button != strip.arrorButton()) {
            out.push_back(button);
        }
    }
    return out;
}

bool saysOnlyOne(const NQSearchSourceView& strip) {
    for (const auto& child : strip.subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child); label && label->text() == "只有一个片源") {
            return true;
        }
    }
    return false;
}

TEST(NQSearchSourceView, FoldedAndUnfoldedStripsWithTheirWidths) {
    struct Case {
        const char* unfold;
        std::vector<std::string> sites;
        const char* chosen;
        std::size_t icons;
        double width;
        double highlightX;
        bool onlyOne;
        bool arrow;
    };
    // Four icons fill 144, a step of 36 each, so chosen index 2 puts the highlight at 2 × 36 = 72.
    // Six sources still show only four icons, and index 4 would be a fifth, so the highlight stays
    // at 0. An empty list keeps one icon beside the hint, and a folded strip shows one icon
    // however many sources it has.
    const Case cases[] = {
        {"1", {"1", "3", "5", "7", "3", "5"}, "2", 4, 144, 72, false, false},
        {"1", {"5"}, "0", 1, 41, 0, true, false},
        {"1", {}, "0", 1, 141, 0, true, false},
        {"0", {"1", "3"}, "1", 1, 91, 0, false, true},
        {"1", {"1", "3", "5", "7", "3"}, "4", 4, 144, 0, false, false}, // the chosen one is not shown
    };
    for (const Case& c : cases) {
        auto strip = ns::make<NQSearchSourceView>(ui::Rect{100, 50, 64, 28});
        strip->reloadDataSourceList(album(c.unfold, c.sites, c.chosen), sites());
        // The number of sites differs in every case, so it is enough to identify the failing one.
        EXPECT_EQ(icons(*strip).size(), c.icons) << c.sites.size();
        // The strip starts 64 wide; reloading may change only the width, while origin and height
        // stay as given.
        EXPECT_EQ(strip->frame(), (ui::Rect{100, 50, c.width, 28})) << c.sites.size();
        EXPECT_EQ(strip->highlightView()->frame().origin.x, c.highlightX) << c.sites.size();
        EXPECT_EQ(saysOnlyOne(*strip), c.onlyOne) << c.sites.size();
        EXPECT_EQ(strip->arrorButton() != nullptr, c.arrow) << c.sites.size();
    }
}

TEST(NQSearchSourceView, AFoldedStripsFirstIconAsksForTheSitesFirstAndAnUnknownSiteStillReports) {
    auto owner = std::make_shared<Owner>();
    auto strip = ns::make<NQSearchSourceView>(ui::Rect{0, 0, 64, 28});
    // The tag is the album number that the strip passes in both delegate calls.
    strip->setTag(6);
    strip->setDelegate(owner);
    strip->reloadDataSourceList(album("0", {}, "0"), sites());
    icons(*strip).front()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    strip->arrorButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The icon's single tap makes the first two entries, asking for the sites before reporting
    // source 0. The arrow adds only the last.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"more 6", "source 6/0", "more 6"}));

    owner->log.clear();
    // Reloads the same strip, so the count of two below also proves that the folded strip's icon
    // was removed.
    strip->reloadDataSourceList(album("1", {"1", "99"}, "0"), sites());
    const auto shown = icons(*strip);
    ASSERT_EQ(shown.size(), 2u);
    // A site that cannot be matched costs the button its picture, not its place: it must still
    // exist and report index 1.
    EXPECT_FALSE(shown[1]->imageForState(ui::ControlStateNormal)) << "no site 99 in the init data";
    shown[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    shown[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"source 6/0", "source 6/1"}));
}

} // namespace
