/*
 * Drives a small app through the script commands of a host that needs no screen, and checks the
 * exit status, the error text and the state of the views. The fixture launches an app with one
 * page; each script then runs against that same app, so taps and elapsed time add up within a
 * test. Waits run on a manual clock, on which the tests schedule changes to the views beforehand.
 * The last test uses the real clock and has its own setup. Scripts use landscape coordinates of
 * 1024 by 768, although the window itself is portrait.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/host/ScriptRunner.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

using namespace ui;

namespace {

// A view that takes typed text once it is first responder.
class Field : public Label, public KeyInput {
public:
    using Label::Label;
    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !text().empty(); }
    // Return arrives as "\n" and is written out as <ret>, so that a test can see it in the text.
    void insertText(const std::string& t) override { setText(text() + (t == "\n" ? "<ret>" : t)); }
    void deleteBackward() override {
        auto s = text();
        // Popping from an empty string is undefined, so backspace on an empty field changes
        // nothing.
        if (!s.empty()) {
            s.pop_back();
        }
        setText(s);
    }
};

// A counter page: a label, a button that counts taps, a strip that counts drags, a text field.
class Page : public ViewController {
public:
    void viewDidLoad() override {
        label = std::make_shared<Label>(Rect(100, 100, 300, 40));
        label->setText("未点击");
        view()->addSubview(label);
        // The centre is 462 + 50 = 512 and 334 + 22 = 356, the point that the scripts tap. Moving
        // the button means changing those scripts too.
        button = std::make_shared<Button>(Rect(462, 334, 100, 44));
        button->setTitleForState("点我", ControlStateNormal);
        // The counter goes up before the text is built, so the first tap shows 已点击 1 次.
        button->addTarget(
            this, [this](Control*, const Event*) { label->setText("已点击 " + std::to_string(++taps) + " 次"); },
            ControlEventTouchUpInside);
        view()->addSubview(button);
        hidden = std::make_shared<Label>(Rect(0, 0, 100, 20));
        hidden->setText("看不见");
        // Stays in the tree but unseen: text searches must miss it and the dump must still list
        // it.
        hidden->setHidden(true);
        view()->addSubview(hidden);
        field = std::make_shared<Field>(Rect(100, 600, 300, 40));
        view()->addSubview(field);
    }
    // Public so that the tests can change the views directly. They are empty until the view has
    // loaded.
    std::shared_ptr<Label> label, hidden;
    std::shared_ptr<Button> button;
    std::shared_ptr<Field> field;
    int taps = 0;
};

class Delegate : public ApplicationDelegate {
public:
    // Builds the window at launch, so page is null until the host has launched the app.
    bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Value&) override {
        window_ = std::make_shared<Window>();
        page = std::make_shared<Page>();
        window_->setRootViewController(page);
        window_->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<Window> window() const override { return window_; }
    std::shared_ptr<Page> page;

private:
    std::shared_ptr<Window> window_;
};

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop is shared by all tests in the process, so it is cleared before anything is
        // scheduled. The delegate has to be set before the launch, which calls it to build the
        // page.
        ns::RunLoop::main().reset();
        app->setDelegate(delegate);
        ASSERT_TRUE(host.launch());
    }
    // A test may end with callbacks still waiting, such as those that set late after 5 seconds.
    // They refer to locals of the test body, which are already gone here, so the loop must not
    // carry them into the next test.
    void TearDown() override { ns::RunLoop::main().reset(); }

    int run(const std::string& script) {
        // Both streams are emptied first, so after a call they hold the output of the last script
        // only.
        out.str({});
        err.str({});
        std::istringstream in(script);
        return host.runScript(in, out, err);
    }

    struct ScriptCase {
        const char* script;
        int status;
        // An empty string is found in any text, so "" means that nothing is asked of the error
        // output.
        const char* said; // in the error output
    };
    // Runs each script in turn, on the one clock.
    void runCases(std::initializer_list<ScriptCase> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script);
            EXPECT_EQ(run(c.script), c.status) << err.str();
            EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
        }
    }

    // Members are built in this order and destroyed in reverse: the host goes first, then the
    // delegate, the application and last the sandbox that they may use.
    ns::testing::TempSandbox sandbox;
    ns::ScopedOverride<Application> app{std::make_shared<Application>()};
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    host::HeadlessHost host;
    std::ostringstream out, err;
};

} // namespace

TEST_F(HeadlessHostTest, TapInLandscapeCoordinatesPressesTheButton) {
    // The old label text must be gone as well, which shows that the tap replaced it.
    EXPECT_EQ(run("expect-text 未点击\n"
                  "tap 512 356\n"
                  "expect-text 已点击 1 次\n"
                  "expect-no-text 未点击\n"),
              host::ScriptOk)
        << err.str();
    EXPECT_EQ(delegate->page->taps, 1);
    // Outside the button: nothing.
    EXPECT_EQ(run("tap 300 356\n"), host::ScriptOk);
    // The point 300, 356 is level with the button but left of its edge at 462, so the count stays
    // at 1.
    EXPECT_EQ(delegate->page->taps, 1);
}

TEST_F(HeadlessHostTest, ExpectTextFailsForMissingAndHiddenTexts) {
    EXPECT_EQ(run("expect-text 不存在\n"), host::ScriptExpectationFailed);
    EXPECT_NE(err.str().find("script:1"), std::string::npos);
    EXPECT_EQ(run("expect-text 看不见\n"), host::ScriptExpectationFailed); // hidden views show nothing
    EXPECT_EQ(run("# a comment\n\nexpect-text 点我\nexpect-text nothing\nexpect-text 点我\n"),
              host::ScriptExpectationFailed);
    EXPECT_NE(err.str().find("script:4"), std::string::npos); // stops at the failing line
}

TEST_F(HeadlessHostTest, WaitForRunsTheClockUntilTheTextShowsOrTheTimeIsUp) {
    // The text is already on screen, so the wait succeeds without needing its 2 seconds.
    EXPECT_EQ(run("wait-for 2 点我\n"), host::ScriptOk) << err.str();
    EXPECT_EQ(run("wait-for 0.5 已点击 1 次\n"), host::ScriptExpectationFailed);
    EXPECT_NE(err.str().find("within 0.5 s"), std::string::npos);
    // A line that cannot be understood gives ScriptError, unlike a wait that runs out, which gives
    // ScriptExpectationFailed. A missing text, a time that is not a number, a negative one and an
    // absurdly long one all count as malformed.
    for (const char* line :
         {"wait-for\n", "wait-for 1\n", "wait-for x 点我\n", "wait-for -1 点我\n", "wait-for 1e300 已点击 1 次\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), host::ScriptError);
    }
}

// The app's changes come later than the line that waits for them: a label that goes, a picture that shows and goes.
TEST_F(HeadlessHostTest, WaitForNoAndWaitForViewRunTheClockUntilTheTreeChanges) {
    // Placed in the tree but hidden, because the wait must look for a visible view and not merely
    // for one that exists.
    auto picture = std::make_shared<ImageView>(Rect(0, 0, 10, 10));
    picture->setHidden(true);
    delegate->page->view()->addSubview(picture);
    auto& loop = ns::RunLoop::main();
    // The delays count from here on the manual clock, which moves only while a script waits.
    loop.performAfter(2, [&] { delegate->page->label->setText("已点击"); });
    loop.performAfter(3, [&] { picture->setHidden(false); });
    loop.performAfter(4, [&] { picture->setHidden(true); });
    bool late = false;
    loop.performAfter(5, [&] { late = true; });
    // The order matters, as time runs on from case to case. The first two fail at 1 s and 1.5 s,
    // the next two end at 2 s and 3 s with their changes, the UILabel case fails at 3.5 s and the
    // picture is gone at 4 s. The hidden text takes no time, UISlider fails at 4.5 s, and the
    // malformed lines take none. That leaves the callback at 5 s still waiting.
    runCases({
        {"wait-for-no 1 未点击\n", host::ScriptExpectationFailed, "still showed \"未点击\" within 1 s"},
        {"wait-for-view 0.5 UIImageView\n", host::ScriptExpectationFailed, "no visible UIImageView view"}, // hidden
        {"wait-for-no 5 未点击\n", host::ScriptOk, ""},
        {"wait-for-view 5 UIImageView\n", host::ScriptOk, ""},
        {"wait-for-no-view 0.5 UILabel\n", host::ScriptExpectationFailed, "a visible UILabel view was still shown"},
        {"wait-for-no-view 5 UIImageView\n", host::ScriptOk, ""}, // hidden again at 4 s
        {"wait-for-no 1 看不见\n", host::ScriptOk, ""},           // hidden views show nothing
        {"wait-for-view 0.5 UISlider\n", host::ScriptExpectationFailed, "within 0.5 s"},
        {"wait-for-no\n", host::ScriptError, "usage: wait-for-no SECONDS TEXT"},
        {"wait-for-view 1\n", host::ScriptError, "usage: wait-for-view SECONDS CLASS"},
        {"wait-for-view -1 UILabel\n", host::ScriptError, "usage"},
    });
    // Each wait ended when its change came (2 s, 3 s, 4 s), not at its limit: the failing ones took 2.5 s in all.
    EXPECT_FALSE(late);
}

// A control that grows into place, or lies under a cover for a while, takes no tap until a touch reaches it.
TEST_F(HeadlessHostTest, WaitForTouchRunsTheClockUntilATouchThereReachesTheClass) {
    auto& page = *delegate->page;
    // With no width or height, the button cannot be hit at 512, 356.
    page.button->setFrame({462, 334, 0, 0});
    auto cover = std::make_shared<View>(Rect(0, 0, 1024, 768));
    auto& loop = ns::RunLoop::main();
    // The button gets its size and is covered in the same step, so a wait that looked only at the
    // button's frame would end too early.
    loop.performAfter(2, [&] {
        page.button->setFrame({462, 334, 100, 44});
        page.view()->addSubview(cover);
    });
    loop.performAfter(3, [&] { cover->removeFromSuperview(); });
    bool late = false;
    loop.performAfter(5, [&] { late = true; });
    // The first wait fails at 1 s and the second at 2.5 s, when the cover has been there for half
    // a second; its tap is not run, as a script stops at the failing line. The third ends at 3 s
    // and its tap counts. The UISlider wait fails at 4 s, before the callback at 5 s.
    runCases({
        {"wait-for-touch 1 512 356 UIButton\n", host::ScriptExpectationFailed,
         "a touch at 512 356 reached no UIButton view within 1 s"}, // still without a size
        {"wait-for-touch 1.5 512 356 UIButton\ntap 512 356\n", host::ScriptExpectationFailed, "reached no"}, // covered
        {"wait-for-touch 5 512 356 UIButton\ntap 512 356\nexpect-text 已点击 1 次\n", host::ScriptOk, ""},
        {"wait-for-touch 1 512 356 UISlider\n", host::ScriptExpectationFailed, "reached no UISlider view"},
        {"wait-for-touch 1 512 UIButton\n", host::ScriptError, "usage: wait-for-touch SECONDS X Y CLASS"},
        {"wait-for-touch 1 512 356\n", host::ScriptError, "usage"},
        {"wait-for-touch 1 nan 356 UIButton\n", host::ScriptError, "usage"},
    });
    EXPECT_EQ(page.taps, 1);
    EXPECT_FALSE(late); // the wait ended when the cover went (3 s), not at its limit
}

// A list that shows a row only while it is on screen, as a table's reused cells do, and whose second page comes
// late: drags at its end bounce until the page is there, then go on to the row.
TEST_F(HeadlessHostTest, DragUntilDragsUntilTheTextShowsAndWaitsOutALatePage) {
    struct Rows : ScrollViewDelegate {
        std::shared_ptr<Label> row;
        void scrollViewDidScroll(ScrollView* list) override {
            // The row shows once the lower edge of the visible part passes its top at 2800. With a
            // height of 768 the offset must go beyond 2032, which is out of reach on the first
            // page, where it ends at 1536 - 768 = 768, and within reach on the second, where it
            // ends at 3072 - 768 = 2304.
            row->setHidden(list->contentOffset().y + list->bounds().size.height <= row->frame().origin.y);
        }
    };
    auto rows = std::make_shared<Rows>();
    rows->row = std::make_shared<Label>(Rect(100, 2800, 300, 40));
    rows->row->setText("第三屏");
    // Hidden from the start, because the delegate corrects it only when the list scrolls.
    rows->row->setHidden(true);
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 1024, 768));
    list->setContentSize({1024, 1536});
    list->addSubview(rows->row);
    list->setDelegate(rows);
    delegate->page->view()->addSubview(list);
    // Due at 6 s, well after the first drag-until gives up at its limit of 3 s, so that one can
    // only meet the end of the first page.
    ns::RunLoop::main().performAfter(6, [&] { list->setContentSize({1024, 3072}); });

    EXPECT_EQ(run("drag-until 3 512 700 512 100 第三屏\n"), host::ScriptExpectationFailed);
    EXPECT_NE(err.str().find("no visible view showed \"第三屏\" within 3 s of drags"), std::string::npos) << err.str();
    // One point of tolerance around the resting offset of 768. More would mean that the list
    // stayed beyond its end.
    EXPECT_LE(list->contentOffset().y, 1536 - 768 + 1); // at the first page's end, not past it
    EXPECT_EQ(run("drag-until 60 512 700 512 100 第三屏\n"), host::ScriptOk) << err.str();
    EXPECT_GT(list->contentOffset().y + 768, 2800);
    // In turn: no text, a text where the last coordinate belongs, a negative time and a coordinate
    // that is not a number.
    for (const char* line : {"drag-until 5 512 700 512 100\n", "drag-until 5 512 700 512 第三屏\n",
                             "drag-until -1 512 700 512 100 第三屏\n", "drag-until 5 nan 700 512 100 第三屏\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), host::ScriptError);
        EXPECT_NE(err.str().find("usage: drag-until SECONDS X1 Y1 X2 Y2 TEXT"), std::string::npos) << err.str();
    }
}

TEST_F(HeadlessHostTest, MalformedCommandsAreScriptErrors) {
    // Covers missing, extra and non-numeric arguments, unknown commands and keys, and times out of
    // range. A drag of 3601 seconds is refused just like one of 1e300, so a typing slip cannot
    // keep a script running for ages.
    for (const char* line : {"tap 1\n", "tap a b\n", "tap 1 2 3\n", "drag 1 2 3\n", "wait -1\n", "wait\n", "fly 1 2\n",
                             "key hyperspace\n", "expect-text\n", "tap nan 2\n", "wait 1e300\n", "drag 1 2 3 4 1e300\n",
                             "drag 1 2 3 4 3601\n", "drag2 1 2 3\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), host::ScriptError);
        // The status alone does not tell what was wrong, so each error must also print a message.
        EXPECT_FALSE(err.str().empty());
    }
}

TEST_F(HeadlessHostTest, WaitMovesTheManualClock) {
    int fired = 0;
    ns::RunLoop::main().performAfter(10, [&] { ++fired; });
    EXPECT_EQ(run("wait 9.5\n"), host::ScriptOk);
    EXPECT_EQ(fired, 0);
    // 9.5 + 0.5 makes exactly 10, and a callback due at that very moment must run. Both numbers
    // are exact in binary, so no rounding is involved.
    EXPECT_EQ(run("wait 0.5\n"), host::ScriptOk);
    EXPECT_EQ(fired, 1);
}

TEST_F(HeadlessHostTest, DragDeliversMovesAndEndsOutside) {
    // A drag that starts on the button and leaves it far behind does not count as a tap.
    EXPECT_EQ(run("drag 512 356 900 700 0.5\n"), host::ScriptOk) << err.str();
    EXPECT_EQ(delegate->page->taps, 0);
    // Both ends lie inside the button, which spans 462 to 562 across and 334 to 378 down. A finger
    // that moves but is lifted over the button still counts as a tap.
    EXPECT_EQ(run("drag 500 350 520 360\n"), host::ScriptOk);
    EXPECT_EQ(delegate->page->taps, 1); // released within the button
}

TEST_F(HeadlessHostTest, TypeAndKeysGoToTheFirstResponder) {
    EXPECT_EQ(run("type 你好\n"), host::ScriptError); // nobody takes text yet
    // Typed text goes to whichever view is first responder, so the same command that has just
    // failed works from here on.
    ASSERT_TRUE(delegate->page->field->becomeFirstResponder());
    EXPECT_EQ(run("type 你好 ab\nkey backspace\nkey return\n"), host::ScriptOk) << err.str();
    // "你好 ab" loses its b to backspace, and return then adds <ret>. The space inside the typed
    // text is kept.
    EXPECT_EQ(delegate->page->field->text(), "你好 a<ret>");
    delegate->page->field->resignFirstResponder();
}

TEST_F(HeadlessHostTest, DumpListsTheTree) {
    EXPECT_EQ(run("dump\n"), host::ScriptOk);
    std::string dump = out.str();
    // The dump begins with the window in its own portrait size, while the button further down is
    // given in the page's landscape coordinates.
    EXPECT_EQ(dump.rfind("UIWindow (0, 0, 768, 1024)", 0), 0u) << dump;
    EXPECT_NE(dump.find("UIButton (462, 334, 100, 44)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"未点击\""), std::string::npos);
    // Hidden views are listed too, with a mark, which helps to find out why expect-text misses a
    // text.
    EXPECT_NE(dump.find("hidden \"看不见\""), std::string::npos);
}

TEST_F(HeadlessHostTest, SnapshotWritesALandscapePNG) {
    std::string path = sandbox.path("shot.png");
    EXPECT_EQ(run("snapshot " + path + "\n"), host::ScriptOk) << err.str();
    std::ifstream png(path, std::ios::binary);
    // The first 24 bytes of a PNG hold the 8-byte signature, the length and name of the header
    // chunk, then the width at offset 16 and the height at offset 20.
    std::string header(24, '\0');
    png.read(header.data(), 24);
    ASSERT_TRUE(png.good());
    EXPECT_EQ(header.substr(1, 3), "PNG");
    // PNG numbers have their highest byte first: 00 00 04 00 is 4 << 8 = 1024. The casts to
    // unsigned char keep a byte above 0x7f from turning negative and spoiling the result.
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 1024);
    EXPECT_EQ(be32(20), 768);
    // The folder does not exist, so the file cannot be written and the command must say so.
    EXPECT_EQ(run("snapshot /nonexistent-folder/x.png\n"), host::ScriptError);
}

TEST_F(HeadlessHostTest, LifeCycleRotationAndShakeCommands) {
    EXPECT_EQ(run("background\n"), host::ScriptOk);
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    EXPECT_EQ(run("foreground\n"), host::ScriptOk);
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);

    // A device for this test alone, so that the turned orientation does not stay behind for later
    // tests.
    ns::ScopedOverride<Device> device(std::make_shared<Device>());
    EXPECT_EQ(run("rotate 4\n"), host::ScriptOk);
    EXPECT_EQ(app->statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    // Landscape coordinates still reach the button after the turn.
    EXPECT_EQ(run("wait 1\ntap 512 356\nexpect-text 已点击 1 次\n"), host::ScriptOk) << err.str();
    // 4 is accepted above and 1 is not: a refused orientation is reported as a script error.
    EXPECT_EQ(run("rotate 1\n"), host::ScriptError);
    EXPECT_EQ(run("shake\n"), host::ScriptOk);
}

TEST_F(HeadlessHostTest, SnapshotsRightAfterATurnAreUprightAndFollowTheirExtension) {
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ns::ScopedOverride<Device> device(std::make_shared<Device>());
    // There is no wait between the turn and the second picture, so a rotation still under way
    // would show as a difference.
    ASSERT_EQ(run("snapshot " + sandbox.path("right.png") + "\nrotate 4\nsnapshot " + sandbox.path("left.png") +
                  "\nsnapshot " + sandbox.path("left.JPG") + "\n"),
              host::ScriptOk)
        << err.str();
    // The same upright picture in either landscape.
    EXPECT_EQ(bytes(sandbox.path("right.png")), bytes(sandbox.path("left.png")));
    // FF D8 FF is how a JPEG file begins. The extension is in capitals, so the choice of format
    // must not depend on case.
    EXPECT_EQ(bytes(sandbox.path("left.JPG")).substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(run("snapshot " + sandbox.path("left.gif") + "\n"), host::ScriptError);
    // A refused format must not leave an empty file behind either.
    EXPECT_FALSE(std::ifstream(sandbox.path("left.gif")).good());
}

TEST_F(HeadlessHostTest, EscapeThatNoEditorTakesGoesBack) {
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    // Pushed without animation, so the stack holds two controllers before the first key is sent.
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    host.window()->addSubview(navigation->view());
    // Nothing here takes text, so escape falls through to the navigation controller. One second
    // passes before the stack is counted.
    EXPECT_EQ(run("key escape\nwait 1\n"), host::ScriptOk) << err.str();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(run("key escape\n"), host::ScriptError); // nothing left to go back from
    navigation->view()->removeFromSuperview();
}

// Stands outside the fixture, because that one launches an app on the manual clock.
TEST(HeadlessHostRealClockTest, WaitPassesInRealTime) {
    ns::RunLoop::main().reset();
    ns::ScopedOverride<Application> app{std::make_shared<Application>()};
    host::HeadlessHost host(host::HeadlessHost::ClockMode::Real);
    bool fired = false;
    ns::RunLoop::main().performAfter(0.05, [&] { fired = true; });
    host.elapse(0.2); // generous: the call returns once the time is up, firing what fell due
    EXPECT_TRUE(fired);
    // The host was never launched, so it has no window. A tap must then end in a script error and
    // not reach for a missing one.
    EXPECT_EQ(host.window(), nullptr);
    std::istringstream script("tap 1 1\n");
    std::ostringstream out, err;
    EXPECT_EQ(host.runScript(script, out, err), host::ScriptError); // no window yet
    ns::RunLoop::main().reset();
}
