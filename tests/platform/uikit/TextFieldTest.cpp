/*
 * Exercises typing, deleting, focus and the on-screen keyboard for a text field, and edits in a
 * text view. Input from ui::sendText, ui::sendKey or a simulated tap reaches the focused view,
 * which asks its delegate before changing; the recorders note the question and may refuse, and the
 * fixture's observer collects the notifications that follow. Focus outlives a fixture, so teardown
 * drops it. Keyboard animations finish when the manual clock is advanced.
 */
#include "platform/uikit/TextField.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TestDriver.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::Rect;

// Logs the delegate's questions and events in call order, with proposed edits kept apart in
// changes together with their ranges. The three flags let a test turn a permission into a refusal
// after setup.
struct Recorder : ui::TextFieldDelegate {
    std::vector<std::string> log;
    std::vector<std::pair<ns::Range, std::string>> changes;
    bool allowChange = true;
    bool allowReturn = true;
    bool allowEnd = true;
    bool textFieldShouldBeginEditing(ui::TextField&) override {
        log.push_back("shouldBegin");
        return true;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(ui::TextField&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(ui::TextField&) override { log.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField&, ns::Range r,
                                                                 const std::string& s) override {
        changes.emplace_back(r, s);
        return allowChange;
    }
    bool textFieldShouldReturn(ui::TextField& f) override {
        log.push_back("shouldReturn");
        // An empty field refuses Return even while allowReturn is true, so a test has to enter
        // text before Return can end editing.
        return allowReturn && !f.text().empty();
    }
    bool textFieldShouldClear(ui::TextField&) override {
        log.push_back("shouldClear");
        return true;
    }
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        field = std::make_shared<ui::TextField>(Rect{100, 100, 300, 40});
        window->addSubview(field);
        field->setDelegate(delegate);
        subs.push_back(ns::NotificationCenter::shared()->addObserver("", nullptr, [this](const ns::Notification& n) {
            if (n.name.find("Keyboard") != std::string::npos || n.name.find("TextField") != std::string::npos ||
                n.name.find("TextView") != std::string::npos) {
                notes.push_back(n);
            }
        }));
    }
    // The first responder is held outside the fixture, so a field left focused would carry over
    // into the next test.
    void TearDown() override { ui::Responder::clearFirstResponder(); }

    ns::ManualClockScope clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::vector<ns::Subscription> subs;
    std::vector<ns::Notification> notes;
};

TEST_F(TextFieldTest, ChineseTextRangesCountUtf16Units) {
    ASSERT_TRUE(field->becomeFirstResponder());
    int changed = 0;
    field->addTarget(
        this, [&](ui::Control*, const ui::Event*) { ++changed; }, ui::ControlEventEditingChanged);
    EXPECT_TRUE(ui::sendText("中文"));
    EXPECT_TRUE(ui::sendText("a"));
    EXPECT_TRUE(ui::sendText("😀"));
    EXPECT_EQ(field->text(), "中文a😀");
    field->deleteBackward(); // the emoji is one character of two units
    field->deleteBackward();
    EXPECT_EQ(field->text(), "中文");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "中");
    // Locations and lengths are in UTF-16 units. The two ideographs take units 0 and 1, the letter
    // takes unit 2 and the emoji takes 3 and 4 as a surrogate pair, so the first deletion is {3,
    // 2} and the next ones are {2, 1} and {1, 1}.
    std::vector<std::pair<ns::Range, std::string>> expected = {{{0, 0}, "中文"}, {{2, 0}, "a"}, {{3, 0}, "😀"},
                                                               {{3, 2}, ""},     {{2, 1}, ""},  {{1, 1}, ""}};
    EXPECT_EQ(delegate->changes, expected);
    // One event per edit, not per character: three insertions, the first with two characters, and
    // three deletions.
    EXPECT_EQ(changed, 6);
}

TEST_F(TextFieldTest, RefusedChangeLeavesTextAndSendsNothing) {
    field->setText("北京");
    field->becomeFirstResponder();
    delegate->allowChange = false;
    int changed = 0;
    field->addTarget(
        this, [&](ui::Control*, const ui::Event*) { ++changed; }, ui::ControlEventEditingChanged);
    notes.clear();
    ui::sendText("市");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "北京");
    EXPECT_EQ(changed, 0);
    for (auto& n : notes) {
        EXPECT_NE(n.name, ui::TextFieldTextDidChangeNotification);
    }
}

TEST_F(TextFieldTest, ChangeNotificationNamesTheField) {
    field->becomeFirstResponder();
    // Taking focus posts notifications of its own; without this the size check of one would count
    // them too.
    notes.clear();
    ui::sendText("x");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].name, ui::TextFieldTextDidChangeNotification);
    EXPECT_EQ(notes[0].sender, field.get());
}

TEST_F(TextFieldTest, TapBeginsEditingAndReturnEndsOnExit) {
    ui::TestDriver driver(window);
    driver.tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    int exits = 0;
    field->addTarget(
        this, [&](ui::Control*, const ui::Event*) { ++exits; }, ui::ControlEventEditingDidEndOnExit);
    ui::sendKey(ui::Key::Return); // blank: the delegate refuses
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(field->isFirstResponder());
    ui::sendText("搜索");
    ui::sendKey(ui::Key::Return);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
    // The first shouldReturn is the refused one and no shouldEnd follows it, because a refused
    // Return makes no attempt to give up focus. The accepted one runs the full ending sequence.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "didBegin", "shouldReturn", "shouldReturn",
                                                       "shouldEnd", "didEnd"}));
}

TEST_F(TextFieldTest, EndEditingCanBeRefusedUnlessForced) {
    field->becomeFirstResponder();
    delegate->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    delegate->allowEnd = true;
    EXPECT_TRUE(window->endEditing(false));
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, KeyboardShowsAndHidesWithPortraitFrames) {
    field->becomeFirstResponder();
    ASSERT_FALSE(notes.empty());
    auto it =
        std::find_if(notes.begin(), notes.end(), [](auto& n) { return n.name == ui::KeyboardWillShowNotification; });
    ASSERT_NE(it, notes.end());
    // The rectangle is in portrait screen coordinates: 352 is the keyboard's height as seen in
    // landscape and 1024 is the interface's width.
    Rect end = ui::Keyboard::rectFromValue(it->userInfo.value(ui::KeyboardFrameEndUserInfoKey));
    EXPECT_EQ(end, (Rect{0, 0, 352, 1024})); // landscape right: the interface's bottom is the portrait left edge
    EXPECT_DOUBLE_EQ(it->userInfo.value(ui::KeyboardAnimationDurationUserInfoKey).doubleValue(), 0.25);
    auto count = [&](const char* name) {
        return std::count_if(notes.begin(), notes.end(), [&](auto& n) { return n.name == name; });
    };
    // DidShow waits for the 0.25 second animation, so it is missing until the clock has moved that
    // far.
    EXPECT_EQ(count(ui::KeyboardDidShowNotification), 0);
    clock.advance(0.25);
    EXPECT_EQ(count(ui::KeyboardDidShowNotification), 1);
    EXPECT_TRUE(ui::Keyboard::isVisible());

    // Moving to another field keeps the keyboard up.
    auto other = std::make_shared<ui::TextField>(Rect{100, 200, 300, 40});
    window->addSubview(other);
    other->becomeFirstResponder();
    EXPECT_EQ(count(ui::KeyboardWillHideNotification), 0);
    EXPECT_EQ(count(ui::KeyboardWillShowNotification), 2);

    other->resignFirstResponder();
    EXPECT_EQ(count(ui::KeyboardWillHideNotification), 1);
    clock.advance(0.25);
    EXPECT_EQ(count(ui::KeyboardDidHideNotification), 1);
    EXPECT_FALSE(ui::Keyboard::isVisible());
    // The opposite landscape puts the keyboard at the other portrait edge: 768 - 352 = 416.
    EXPECT_EQ(ui::Keyboard::frameForOrientation(ui::InterfaceOrientation::LandscapeLeft), (Rect{416, 0, 352, 1024}));
}

TEST_F(TextFieldTest, ClearButtonAsksAndClears) {
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("旧的");
    EXPECT_FALSE(field->isClearButtonShown());
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isClearButtonShown());
    ui::TestDriver driver(window);
    // The point is in the field's own coordinates: 290 is 10 in from the right edge of the 300
    // wide field and 20 is half its height, which lands on the clear button.
    driver.tap(*field, {300 - 10, 20});
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate->log.back(), "shouldClear");
}

TEST_F(TextFieldTest, MarkedTextIsReplacedByCommittedText) {
    field->becomeFirstResponder();
    field->setMarkedText("zhong");
    // Marked text is shown but stays out of text() until something is committed; the commit then
    // replaces it instead of being appended to it.
    EXPECT_EQ(field->displayedTexts(), (std::vector<std::string>{"zhong"}));
    EXPECT_EQ(field->text(), "");
    ui::sendText("中");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->text(), "中");
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->displayedTexts(), (std::vector<std::string>{"\u2022"}));
}

TEST_F(TextFieldTest, DisabledFieldRefusesFocus) {
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    // With no first responder the typed text has no receiver, and sendText reports that with
    // false.
    EXPECT_FALSE(ui::sendText("x"));
}

struct ViewRecorder : ui::TextViewDelegate {
    std::vector<std::pair<ns::Range, std::string>> changes;
    int didChange = 0;
    bool textViewShouldChangeTextInRangeReplacementText(ui::TextView&, ns::Range r, const std::string& s) override {
        changes.emplace_back(r, s);
        // Refuses exactly this one string, after recording it, so a rejected edit still leaves an
        // entry in changes.
        return s != "禁";
    }
    void textViewDidChange(ui::TextView&) override { ++didChange; }
};

TEST_F(TextFieldTest, TextViewEditsWithRangesAndNotifies) {
    auto view = std::make_shared<ui::TextView>(Rect{0, 0, 200, 100});
    window->addSubview(view);
    auto d = std::make_shared<ViewRecorder>();
    view->setTextViewDelegate(d);
    ASSERT_TRUE(view->becomeFirstResponder());
    notes.clear();
    ui::sendText("第一行");
    ui::sendKey(ui::Key::Return);
    ui::sendText("禁");
    view->deleteBackward();
    EXPECT_EQ(view->text(), "第一行");
    // Three accepted edits count here: the text, the line break and the deletion. The refused
    // character is asked about but not counted, and since it was not inserted, the deletion
    // removes the line break at unit 3.
    EXPECT_EQ(d->didChange, 3);
    EXPECT_EQ(d->changes.back(), (std::pair<ns::Range, std::string>{{3, 1}, ""}));
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().name, ui::TextViewTextDidChangeNotification);
    EXPECT_EQ(notes.back().sender, view.get());
    view->setEditable(false);
    // Turning editing off also takes focus away from the view that holds it.
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->becomeFirstResponder());
}

} // namespace
