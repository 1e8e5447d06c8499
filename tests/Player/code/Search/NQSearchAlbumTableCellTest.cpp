// The album card: where it sits in a grid row or a full-width row, and where a poster tap goes.
#include "Player/code/Search/NQSearchAlbumTableCell.h"

#include "platform/uikit/Label.h"
#include "ui/NQImageView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds album cards directly, with no table around them, and checks their geometry, button title
// and poster taps. The constructor receives an identifier and a type number, and the expected
// layout follows from that pair. Taps are simulated by calling the card's image-view callback, and
// Owner records the index paths it is handed, so a test can count and compare them.
struct Owner : NQSearchAlbumTableCellDelegate {
    void posterImageViewClicked(const ns::IndexPath& path) override { taps.push_back(path); }
    std::vector<ns::IndexPath> taps;
};

TEST(NQSearchAlbumTableCell, GridCardsSitByTheirColumnAndTurnWhileTheSpecialCardSpansTheRow) {
    struct Case {
        const char* identifier;
        int type;
        double posterX;
        bool turned;
    };
    // An identifier that names no side, with type 2, must give the same poster x of 22 as the
    // right-hand card. Only the last case expects no transform.
    const Case cases[] = {
        {"NQSearchAlbumTableCell_Left", 0, 30, true},
        {"NQSearchAlbumTableCell_Right", 1, 22, true},
        {"anything", 2, 22, true},
        {"NQSearchSpecialAlbumHeaderViewCell", 3, 30, false},
    };
    for (const Case& c : cases) {
        auto card = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Subtitle, c.identifier, c.type);
        EXPECT_EQ(card->posterImageView()->frame(), (ui::Rect{c.posterX, 28, 150, 200})) << c.identifier;
        // Compares two truths: identity must hold exactly when the case is not turned. The angle
        // itself is not checked.
        EXPECT_EQ(card->transform() == ui::AffineTransform::identity(), !c.turned) << c.identifier;
        EXPECT_EQ(card->oneLabel()->frame().size.width, 307) << c.identifier;
        EXPECT_EQ(card->enterButton()->titleForState(ui::ControlStateNormal), "查看更多");
    }
    auto special = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Subtitle, "special", 3);
    EXPECT_EQ(special->episodeNameLabel()->frame().size.width, 292) << "the column width of a half card";
}

TEST(NQSearchAlbumTableCell, ThePosterReportsTheCardsPlaceAndNothingWithoutADelegate) {
    auto card = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Subtitle, "NQSearchAlbumTableCell_Left", 0);
    card->setIndexPath({3, 1});
    // Runs before setDelegate on purpose: the callback has to return quietly when there is nobody
    // to tell.
    card->NQImageViewTouchEnd(card->posterImageView().get()); // no delegate: nothing
    auto owner = std::make_shared<Owner>();
    card->setDelegate(owner);
    card->NQImageViewTouchEnd(card->posterImageView().get());
    ASSERT_EQ(owner->taps.size(), 1u);
    EXPECT_EQ(owner->taps[0].section, 3);
    EXPECT_EQ(owner->taps[0].row, 1);
}

TEST(NQSearchAlbumTableCell, ASpecialAlbumsTextsFitUnderEachOther) {
    auto card = ns::make<NQSearchAlbumTableCell>(ui::TableViewCellStyle::Subtitle, "special", 3);
    card->episodeNameLabel()->setText("长河岁月纪念专题");
    card->oneLabel()->setText("");
    // Needed after each text change, since the heights and the second label's position are worked
    // out from the texts at this call.
    card->resetSpecialAlbumLabelHeight();
    EXPECT_GT(card->episodeNameLabel()->frame().size.height, 0);
    EXPECT_EQ(card->oneLabel()->frame().size.height, 0) << "no description";
    // The gap of 15 stays even when the description is empty and has no height.
    EXPECT_EQ(card->oneLabel()->frame().origin.y, card->episodeNameLabel()->frame().maxY() + 15);
    std::string longText;
    // 60 repeats of nine characters make 540, so six lines would have to hold 90 each. The text is
    // certain to overflow the label.
    for (int i = 0; i < 60; ++i) {
        longText += "半个世纪的岁月长河";
    }
    card->oneLabel()->setText(longText);
    card->resetSpecialAlbumLabelHeight();
    EXPECT_LE(card->oneLabel()->frame().size.height, 150) << "cut after six lines";
    EXPECT_GT(card->oneLabel()->frame().size.height, 40);
}

} // namespace
