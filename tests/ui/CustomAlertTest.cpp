/*
 * Checks the alert and the action sheet: the geometry of their panels, how a chosen action is
 * reported, what Escape does and that nothing shines through. Both report to a `Chooser`, which
 * records the index and can close the pop-up from inside the report; a choice alone leaves the
 * pop-up in the window. Panel sizes can be read right after construction, but cells and positions
 * in the window are read only after `show`, which opens the pop-up and forces a layout. Waits on
 * the driver let time pass for fades and other delayed work.
 */
#include "platform/host/WindowInput.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/NQCustomActionSheet.h"
#include "ui/NQCustomAlertView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ui::Rect;

// Records the chosen actions; optionally closes the pop-up, or lets go of it, as it is told.
class Chooser : public NQCustomAlertViewDelegate, public NQCustomActionSheetDelegate {
public:
    // Runs while the alert is still handling the tap. Closing comes before letting go, because
    // `alert` is a bare pointer and the reset may drop the last reference to it.
    void customAlertViewActionAtIndex(NQCustomAlertView* alert, int index) override {
        chosen.push_back(index);
        if (closeOnChoice) {
            alert->close(false);
        }
        if (owner) {
            owner->reset();
        }
    }
    void customActionSheetActionAtIndex(NQCustomActionSheet* sheet, int index) override {
        chosen.push_back(index);
        if (closeOnChoice) {
            sheet->close(false);
        }
    }
    std::vector<int> chosen;
    bool closeOnChoice = false;
    // Points at the test's own variable, so it may be used only while that variable exists; null
    // means keep the alert.
    std::shared_ptr<NQCustomAlertView>* owner = nullptr;
};

// Hears nothing: the sheet's report is optional.
class Deaf : public NQCustomActionSheetDelegate {};

// A missing cell gives a readable mismatch instead of a crash on null.
std::string text(const std::shared_ptr<ui::TableViewCell>& cell) {
    return cell ? cell->textLabel()->text() : "(none)";
}

class CustomAlertTest : public ::testing::Test {
protected:
    // A null `content` lets the alert show `message`; a given view takes its place. The actions
    // are numbered from 0, so a title tells its index.
    std::shared_ptr<NQCustomAlertView> makeAlert(const std::string& title, const std::string& message,
                                                 std::shared_ptr<ui::View> content, int actions) {
        std::vector<std::string> titles;
        for (int i = 0; i < actions; ++i) {
            titles.push_back("电视" + std::to_string(i));
        }
        return ns::make<NQCustomAlertView>(chooser, title, message, std::move(content), titles);
    }
    // Opens without animation and lays out at once, so cells and frames can be read on return.
    void show(const std::shared_ptr<NQCustomPopView>& pop) {
        pop->show(false);
        h.window->layoutIfNeeded();
    }
    // A rectangle of a view in the pop-up's content space.
    static Rect inPanel(const NQCustomPopView& pop, const ui::View& v) {
        // Starts from the bounds and converts through all views in between, so cells nested in
        // tables of their own can be compared in one space.
        return v.convertRectToView(v.bounds(), pop.viewContent().get());
    }

    PopUpHarness h;
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(CustomAlertTest, AlertIsAsWideAsItsActionsAndStacksTitleBodyAndActions) {
    // The y of 5 is given up for the place under the title, while the x of 10 is kept.
    auto own = std::make_shared<ui::View>(Rect(10, 5, 200, 50));
    struct Case {
        const char* name;
        std::string title, message;
        std::shared_ptr<ui::View> content;
        int actions;
        ui::Size size;
        // Empty when the alert should have no body at all.
        std::optional<Rect> body;
        double rowY;
    } cases[] = {
        {"title and message", "推送到电视", "请选择", nullptr, 3, {270, 164}, Rect(0, 39, 270, 82), 121},
        {"message only", "", "请选择", nullptr, 3, {270, 125}, Rect(0, 0, 270, 82), 82},
        {"actions only", " \n", "", nullptr, 2, {180, 43}, std::nullopt, 0},
        // The caller's view keeps its x and grows by the panel's growth, as flexible views do.
        {"own content", "推送", "unused", own, 3, {270, 132}, Rect(10, 39, 470, 50), 89},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = makeAlert(c.title, c.message, c.content, c.actions);
        // Nothing is shown here: the panel must have its final size as soon as it is made.
        const auto& panel = alert->viewContent();
        EXPECT_EQ(panel->frame().size, c.size);
        EXPECT_TRUE(panel->clipsToBounds());
        EXPECT_EQ(panel->layer()->cornerRadius(), 4);
        EXPECT_EQ(panel->backgroundColor(), ui::Color::colorWithWhiteAlpha(0.1, 1));
        EXPECT_EQ(alert->bCloseWhenClickBack, 0);
        // A title of nothing but spaces and line breaks counts as none, and neither label nor room
        // for it is made.
        if (c.title.find_first_not_of(" \n") == std::string::npos) {
            EXPECT_FALSE(alert->lblTiltle());
        } else {
            ASSERT_TRUE(alert->lblTiltle());
            EXPECT_EQ(alert->lblTiltle()->frame(), Rect(0, 15, c.size.width, 24));
            EXPECT_EQ(alert->lblTiltle()->text(), c.title);
        }
        if (c.body) {
            ASSERT_TRUE(alert->alertContent());
            EXPECT_EQ(alert->alertContent()->frame(), *c.body);
            EXPECT_EQ(alert->alertContent()->superview(), panel);
        } else {
            EXPECT_FALSE(alert->alertContent());
        }
        EXPECT_EQ(alert->matrixAction()->frame(), Rect(0, c.rowY, c.size.width, 43));
    }
    auto alert = makeAlert("", "请选择", nullptr, 1);
    // With no view given, the body is a label the alert makes itself.
    auto message = std::dynamic_pointer_cast<ui::Label>(alert->alertContent());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "请选择");
    EXPECT_EQ(message->numberOfLines(), 3);
}

TEST_F(CustomAlertTest, ActionsStandSideBySideWithSeparatorsBetween) {
    auto alert = makeAlert("推送到电视", "请选择", nullptr, 3);
    show(alert);
    const auto& panel = alert->viewContent();
    EXPECT_EQ(panel->frame(), Rect((1024 - 270) / 2, (768 - 164) / 2, 270, 164)); // centred

    auto cells = alert->matrixAction()->visibleMatrixCells();
    ASSERT_EQ(cells.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& cell = cells[std::size_t(i)];
        EXPECT_EQ(text(cell), "电视" + std::to_string(i));
        // Measured in the panel, not in the row: the actions start at 0, 90 and 180, all at 121,
        // below title and message.
        EXPECT_EQ(inPanel(*alert, *cell), Rect(90.0 * i, 121, 90, 43));
        EXPECT_EQ(cell->bounds().size, (ui::Size{90, 43})); // upright
        auto top = cell->viewWithTag(NQCustomAlertView::kTopLineTag);
        auto right = cell->viewWithTag(NQCustomAlertView::kRightLineTag);
        ASSERT_TRUE(top && right);
        EXPECT_EQ(top->frame(), Rect(0, 0, 90, 1));
        // Starts at 1, under the top line, so the two do not overlap: 43 - 1 = 42 high.
        EXPECT_EQ(right->frame(), Rect(89, 1, 1, 42));
        EXPECT_EQ(right->isHidden(), i == 2); // none after the last action
        EXPECT_FALSE(top->isHidden());
    }
    // The row holds all its actions, so a drag must not shift them.
    EXPECT_FALSE(alert->matrixAction()->sectionTableAtSection(0)->isScrollEnabled());
}

TEST_F(CustomAlertTest, ChosenActionIsReportedAndTheAlertStaysUntilItsDelegateClosesIt) {
    auto alert = makeAlert("推送到电视", "请选择", nullptr, 3);
    show(alert);
    auto cells = alert->matrixAction()->visibleMatrixCells();
    ASSERT_EQ(cells.size(), 3u);
    // Two taps in a row on an open alert: the first must neither close it nor block the second.
    h.driver.tap(*cells[1]);
    h.driver.tap(*cells[2]);
    h.driver.wait(0.5);
    EXPECT_EQ(chooser->chosen, (std::vector<int>{1, 2}));
    EXPECT_EQ(alert->superview(), h.window);
    for (const auto& cell : alert->matrixAction()->visibleMatrixCells()) {
        // The mark of a choice has to go, or an alert that stays open would keep showing an old
        // one.
        EXPECT_FALSE(cell->isSelected());
    }

    h.driver.tap(h.screen(5, 5)); // the backdrop
    h.driver.wait(0.5);
    EXPECT_EQ(alert->superview(), h.window);

    chooser->closeOnChoice = true;
    h.driver.tap(*cells[0]);
    EXPECT_EQ(chooser->chosen, (std::vector<int>{1, 2, 0}));
    // Checked without waiting, since `close(false)` takes the alert out at once.
    EXPECT_EQ(alert->superview(), nullptr);

    // A delegate that closes the alert and lets go of it inside the report.
    alert = makeAlert("", "请选择", nullptr, 2);
    // `closeOnChoice` is still set, so the report both closes the alert and drops the test's
    // reference to it.
    chooser->owner = &alert;
    show(alert);
    // A copy of the pointer, which keeps the cell alive for the tap even when its alert goes away
    // halfway.
    auto second = alert->matrixAction()->visibleMatrixCells().at(1);
    h.driver.tap(*second);
    // Gives anything still pending the chance to run after the alert has been let go.
    h.driver.wait(0.5);
    EXPECT_FALSE(alert);
    EXPECT_EQ(chooser->chosen.back(), 1);
}

TEST_F(CustomAlertTest, ActionSheetGrowsAsActionsAreAdded) {
    auto sheet = ns::make<NQCustomActionSheet>(chooser, "发现的设备", std::vector<std::string>{"客厅", "卧室"});
    // A title bar of 33 and 43 for each action: 33 + 86 = 119 for two, and 162 once a third is
    // added.
    EXPECT_EQ(sheet->viewContent()->frame().size, (ui::Size{270, 33 + 2 * 43}));
    // Returns the index of the new action, the same number a tap on it reports.
    EXPECT_EQ(sheet->addActionWithTitle("书房"), 2);
    EXPECT_EQ(sheet->viewContent()->frame().size, (ui::Size{270, 162}));
    EXPECT_EQ(sheet->lblTiltle()->frame(), Rect(0, 0, 270, 33));
    EXPECT_EQ(sheet->lblTiltle()->text(), "发现的设备");
    EXPECT_EQ(sheet->tblAction()->frame(), Rect(0, 33, 270, 129));
    EXPECT_FALSE(sheet->tblAction()->isScrollEnabled());
    EXPECT_EQ(sheet->bCloseWhenClickBack, 0);
    EXPECT_EQ(sheet->viewContent()->layer()->cornerRadius(), 4);

    // An index outside the list, on either side, gives an empty title.
    const std::pair<int, std::string> titles[] = {{-1, ""}, {0, "客厅"}, {2, "书房"}, {3, ""}};
    for (const auto& [index, title] : titles) {
        EXPECT_EQ(sheet->titleAtIndex(index), title) << index;
    }

    show(sheet);
    EXPECT_EQ(sheet->viewContent()->frame(), Rect((1024 - 270) / 2, (768 - 162) / 2, 270, 162));
    auto rows = sheet->tblAction()->visibleCells();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(text(rows[2]), "书房");
    // In the table's own space, so the title bar does not count: 2 * 43 = 86.
    EXPECT_EQ(rows[2]->frame(), Rect(0, 86, 270, 43));

    h.driver.tap(*rows[2]);
    h.driver.wait(0.5);
    EXPECT_EQ(chooser->chosen, (std::vector<int>{2}));
    EXPECT_EQ(sheet->superview(), h.window);
    chooser->closeOnChoice = true;
    h.driver.tap(*rows[0]);
    EXPECT_EQ(chooser->chosen, (std::vector<int>{2, 0}));
    EXPECT_EQ(sheet->superview(), nullptr);

    // A blank title leaves an empty bar; a delegate without the report hears nothing and nothing breaks.
    auto deaf = std::make_shared<Deaf>();
    auto quiet = ns::make<NQCustomActionSheet>(deaf, "  ", std::vector<std::string>{"客厅"});
    EXPECT_EQ(quiet->lblTiltle()->text(), "");
    // Unlike the alert, the sheet keeps the room for a blank title: 33 + 43 = 76.
    EXPECT_EQ(quiet->viewContent()->frame().size, (ui::Size{270, 76}));
    show(quiet);
    h.driver.tap(*quiet->tblAction()->visibleCells().at(0));
    h.driver.wait(0.5);
    EXPECT_EQ(quiet->superview(), h.window);
}

// Escape, as the window routes it, is the sheet's last action ("取消") and the alert's first, reported to the
// delegate like a tap; a pop-up without actions closes itself.
TEST_F(CustomAlertTest, EscapeIsTheCancelOfTheSheetAndTheAlert) {
    chooser->closeOnChoice = true;
    auto sheet =
        ns::make<NQCustomActionSheet>(chooser, "推送到哪个设备", std::vector<std::string>{"客厅", "卧室", "取消"});
    show(sheet);
    // The result tells that the key was taken by someone, here by the pop-up.
    EXPECT_TRUE(host::pressKey(h.window, ui::Key::Escape));
    // Index 2 is the last of three. The chooser closes the sheet in its report, which is why it is
    // gone without a wait.
    EXPECT_EQ(chooser->chosen, (std::vector<int>{2}));
    EXPECT_EQ(sheet->superview(), nullptr);

    auto alert = ns::make<NQCustomAlertView>(chooser, "", "暂无高清片源可下载", nullptr,
                                             std::vector<std::string>{"取消", "立即推送"});
    show(alert);
    EXPECT_TRUE(host::pressKey(h.window, ui::Key::Escape));
    // The list carries on from the sheet: its 2, then the alert's first action, 0.
    EXPECT_EQ(chooser->chosen, (std::vector<int>{2, 0}));
    EXPECT_EQ(alert->superview(), nullptr);

    auto empty = ns::make<NQCustomActionSheet>(chooser, "推送到哪个设备", std::vector<std::string>{});
    show(empty);
    EXPECT_TRUE(host::pressKey(h.window, ui::Key::Escape));
    h.driver.wait(1); // the closing fade
    EXPECT_EQ(empty->superview(), nullptr);
    // With no action to report, the count stays at the two from before.
    EXPECT_EQ(chooser->chosen.size(), 2u);
}

// The panels are opaque: over a bright page (the playing film) the title and the actions lie on the panel's own
// dark colour alone.
TEST_F(CustomAlertTest, NothingShowsThroughThePanels) {
    // White puts 255 in each colour channel, so even a little of it shining through lifts the dark
    // panel noticeably.
    auto page = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
    page->setBackgroundColor(ui::Color::whiteColor());
    h.root->view()->addSubview(page);
    auto sheet =
        ns::make<NQCustomActionSheet>(chooser, "推送到哪个设备", std::vector<std::string>{"客厅", "卧室", "取消"});
    auto alert = ns::make<NQCustomAlertView>(chooser, "", "暂无高清片源可下载", nullptr,
                                             std::vector<std::string>{"取消", "立即推送"});
    for (const std::shared_ptr<NQCustomPopView>& pop :
         {std::shared_ptr<NQCustomPopView>(sheet), std::shared_ptr<NQCustomPopView>(alert)}) {
        show(pop);
        h.driver.wait(1); // the opening fade
        render::Renderer renderer;
        renderer.setRoot(h.window);
        renderer.render();
        // Near the panel's left edge, clear of its rounding, text and lines, in landscape screen pixels.
        const ui::Point corner =
            h.window->pointToPresentation(pop->viewContent()->convertPointToView({6, 20}, h.window.get()));
        const std::uint32_t pixel = renderer.pixelAt(int(corner.x), int(corner.y));
        // Checks the three low bytes, one per shift. The alert's own grey of 0.1 is about 26 of
        // 255; at nine tenths opacity over white it would come to about 48, beyond the limit of
        // 40.
        for (const int shift : {0, 8, 16}) {
            EXPECT_LT((pixel >> shift) & 0xFF, 40u) << std::hex << pixel;
        }
        // Closed before the next pass, so that each pop-up is drawn over the page alone.
        pop->close(false);
    }
}

} // namespace
