// The share panels as the user meets them: the composer's unit count and cut with Chinese, Latin and emoji text,
// its send and cancel; the community login dialog's entry checks and hand-overs; the share cells. With
// QIRO_SNAPSHOT_DIR set the dialog and the composer are drawn there (share-pumo-login.png, share-composer.png).

#include "Utility/ExtensionNSString/Share.h"
#include "WeiBo/NQShareCell.h"
#include "WeiBo/NQShareTableViewCell.h"
#include "WeiBo/NQWeiboComposerView.h"
#include "WeiBo/PumoLoginDelegate.h"
#include "WeiBo/PumoLoginView.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/ShareLoginHost.h"
#include "WeiBo/WeiBoComposerViewDelegate.h"
#include "WeiBo/WeiBoSharedDelegate.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextField.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "tests/support/Snapshot.h"
#include "tests/support/TestWindow.h"
#include "tests/ui/PopUpHarness.h"
#include "ui/LoadingView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The download page below makes the link text " (下载软件:http://a.b/c）": 1 + 1 + 8 + 1 + 12 + 2 = 25 units.
constexpr int kLinkUnits = 25;

// `times` counts copies of the whole part, not bytes: "中" repeated 139 times is 139 characters but
// 417 bytes in UTF-8. Zero or a negative count gives an empty text.
std::string repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// The last alert in the list counts as the top one. An empty optional means that no alert is up,
// which keeps that case apart from an alert with an empty title.
std::optional<std::string> topAlertTitle() {
    const auto alerts = ui::AlertView::visibleAlerts();
    return alerts.empty() ? std::nullopt : std::optional<std::string>(alerts.back()->title());
}

// Measures the real link text with the counter the composer tests rely on, so a change to either
// the link's wording or the unit rule shows up against kLinkUnits before the other cases are
// judged.
int charNumberOfLink() {
    return charNumber(NQWeiboComposerView::getDownloadUrlAppendText());
}

// Visible alerts are found through a static list, so one left open would be seen by the next case
// or test that asks for the top alert.
void dismissAlerts() {
    for (const auto& alert : ui::AlertView::visibleAlerts()) {
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

// Members are destroyed in reverse order: the window goes first, then the configuration override,
// the harness and last the sandbox. The override sits in an optional because it can only be made
// once the settings have been changed in the constructor.
class ShareViewsTest : public ::testing::Test {
protected:
    ShareViewsTest() {
        auto settings = ShareConfiguration::forDemoService("");
        // This page address ends up in the download link and takes 12 of its 25 units. Another
        // length here would make kLinkUnits wrong, and with it the cases that compute their text
        // length from it.
        settings->appStorePage = "http://a.b/c";
        config.emplace(settings);
    }
    void TearDown() override { dismissAlerts(); }

    ns::testing::TempSandbox sandbox;
    PopUpHarness app; // its window shows the waiting display
    std::optional<ns::ScopedOverride<ShareConfiguration>> config;
    std::shared_ptr<TestWindow> window = std::make_shared<TestWindow>(ui::Rect(0, 0, 1024, 768));
};

// --- The composer ---

class Sender : public WeiBoComposerViewDelegate {
public:
    // Only notes the share type and gives no answer, so after a send the composer stays in its
    // waiting state until the test cancels it.
    void sendMessage(int shareType) override { sent.push_back(shareType); }
    std::vector<int> sent;
};

class ComposerTest : public ShareViewsTest {
protected:
    void SetUp() override {
        // install() hands back the operations that were in place before, which TearDown needs to
        // restore them. Both new operations capture this fixture and must not stay installed after
        // it is gone.
        previousHost = ShareLoginHost::install({.addContentToShareLoginView =
                                                    [this](const std::shared_ptr<ui::View>& view) {
                                                        // About where the detail pop-up's share-login area lies.
                                                        view->setFrame(ui::Rect(0, 0, 697, 543));
                                                        // show() puts the composer on screen through this
                                                        // operation. The area already hangs under the
                                                        // harness's root view, so the panel gets a superview
                                                        // and appears in the window's snapshot.
                                                        area->addSubview(view);
                                                    },
                                                .transitionToBase = [this] { ++flippedBack; }});
    }
    void TearDown() override {
        area->removeFromSuperview();
        // Puts the earlier operations back while the fixture still exists, since the installed
        // ones use `area` and `flippedBack`.
        ShareLoginHost::install(previousHost);
        // This override replaces the base version, so the base's clearing of alerts has to be
        // called by hand.
        ShareViewsTest::TearDown();
    }
    // The composer is made but not shown. Text, counter and cut work without a superview; tests
    // that need the panel on screen call show() themselves.
    std::shared_ptr<NQWeiboComposerView> composer(int shareType) {
        auto view = ns::make<NQWeiboComposerView>(shareType);
        view->setDelegate(sender);
        return view;
    }
    std::string count(const NQWeiboComposerView& view) { return view.txtCountLabel()->text(); }

    // The initialiser uses `app`, which is ready by then because base class members are built
    // before those of the derived class.
    std::shared_ptr<ui::View> area = [this] {
        auto view = std::make_shared<ui::View>(ui::Rect(163, 165, 697, 543));
        view->setBackgroundColor(ui::Color::rgb255(64, 64, 64));
        app.root->view()->addSubview(view);
        return view;
    }();
    ShareLoginHost::Operations previousHost;
    int flippedBack = 0;
    std::shared_ptr<Sender> sender = std::make_shared<Sender>();
};

// The counter is what remains of 280 units, halved, with the odd unit dropped. For 278 Latin
// letters 2 units remain, giving 1; for 279 one remains, giving 0. 150 Chinese characters take 300
// units, so -20 is left and the counter shows -10. For type 5, 251 letters and the 25 of the link
// make 276, which leaves 2.
TEST_F(ComposerTest, TheCounterShowsHalfTheUnitsLeftOfTheShareText) {
    EXPECT_EQ(charNumberOfLink(), kLinkUnits);
    struct Case {
        int shareType;
        std::string text;
        std::string counter;
    };
    const std::vector<Case> cases = {
        {3, repeat("a", 278), "剩余1字"},
        {3, repeat("a", 279), "剩余0字"},
        {3, repeat("中", 139), "剩余1字"},             // 278 units
        {3, repeat("😀", 92), "剩余2字"},               // 3 each: the low surrogate's zero byte counts 1
        {3, repeat("中", 150), "剩余-10字"},           // a start text is never cut
        {0, repeat("a", 280 - kLinkUnits), "剩余0字"}, // the link counts for every type but QQ zone
        {5, repeat("a", 276 - kLinkUnits), "剩余2字"},
        {3, "", "剩余139字"}, // one blank
    };
    for (const auto& c : cases) {
        // Each case gets a fresh composer, so neither text nor counter carries over from the case
        // before.
        auto view = composer(c.shareType);
        view->setAppendText(c.text);
        EXPECT_EQ(count(*view), c.counter) << c.shareType << " " << c.text.size();
    }
}

// The limit is checked after the key has gone in. With 254 letters, a Chinese character makes 256,
// over the 255 beside the link, and is dropped whole. With 253 letters an emoji of 3 units also
// makes 256 and goes; with 252 it makes exactly 255 and stays. QQ zone first cuts above 280: 281
// falls back to 255, while 257 is left alone.
TEST_F(ComposerTest, TypingPastTheLimitIsCutBackBesideTheLink) {
    struct Case {
        int shareType;
        std::string start;
        std::string typed;
        std::string after;
    };
    const int room = 280 - kLinkUnits; // 255
    const std::vector<Case> cases = {
        // Exactly full: the key goes in, then the text is cut back.
        {0, repeat("a", room), "b", repeat("a", room)},
        // A Chinese character that no longer fits goes whole.
        {4, repeat("a", room - 1), "中", repeat("a", room - 1)},
        // An emoji is never split.
        {1, repeat("a", room - 2), "😀", repeat("a", room - 2)},
        {1, repeat("a", room - 3), "😀", repeat("a", room - 3) + "😀"},
        // QQ zone counts the typed text only, yet an overlong text is cut to the same room.
        {3, repeat("a", 280), "b", repeat("a", room)},
        // Within the limit the key is taken.
        {3, repeat("a", room), "中", repeat("a", room) + "中"},
    };
    for (const auto& c : cases) {
        auto view = composer(c.shareType);
        view->setAppendText(c.start);
        // The key goes through the text view as typing does, which sets off the cut. setAppendText
        // alone would leave even an overlong text as it is.
        view->contentTextView()->insertText(c.typed);
        EXPECT_EQ(view->contentTextView()->text(), c.after) << c.shareType << " " << c.typed;
        if (c.after != c.start + c.typed) {
            // After a cut the counter reads 0 whatever room is really left. The QQ zone case ends
            // with 255 units, for which the usual sum would give (280 - 255) / 2 = 12, and the
            // first emoji case would give 1.
            EXPECT_EQ(count(*view), "剩余0字");
        }
    }
}

TEST_F(ComposerTest, TheShareTextCarriesTheDownloadLinkExceptForQQZone) {
    auto view = composer(0);
    view->setAppendText("我正在看#片# http://x/v1.html");
    EXPECT_EQ(view->getShareContentText(), "我正在看#片# http://x/v1.html (下载软件:http://a.b/c）");
    // The link is joined on when the share text is read and is not kept in the text view, so
    // changing the type of the same composer is enough to make it disappear.
    view->setShareType(3);
    EXPECT_EQ(view->getShareContentText(), "我正在看#片# http://x/v1.html");
    EXPECT_TRUE(view->contentLabel()->isHidden());
    view->setAppendText("");
    // An empty start text is stored as one blank, which is also why the counter test expects 139
    // and not 140 for it.
    EXPECT_EQ(view->contentTextView()->text(), " ");
    EXPECT_TRUE(view->contentLabel()->isHidden()) << "one blank is text";
    // No film details were set on this composer, so both entries come back as their fill-in texts.
    EXPECT_EQ(view->getShareMovieInfo(), (std::vector<std::string>{"-", "-_-"}));
}

// Follows one composer through a refused send, an accepted one and a cancel. The delegate's list
// shows at each stage whether the send got through.
TEST_F(ComposerTest, SendAsksTheDelegateAndABlankTextIsRefused) {
    auto view = composer(2);
    view->show();
    ASSERT_TRUE(view->superview());
    view->setAppendText("   ");
    view->sendBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Stops the test when no alert is up, because the next line takes the last element and an
    // empty list has none.
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "请输入分享内容");
    EXPECT_TRUE(sender->sent.empty());
    dismissAlerts();

    view->setAppendText("好片");
    view->sendBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // A single entry shows both that this send arrived with the composer's own type and that the
    // refused one before it left nothing behind.
    EXPECT_EQ(sender->sent, std::vector<int>{2});
    ASSERT_TRUE(view->loadingView());
    EXPECT_EQ(view->loadingView()->loadingType(), NQWeiboComposerView::kLoadingType);
    EXPECT_TRUE(view->loadingView()->superview()) << "waiting while the share is sent";

    // No answer ever comes: cancel takes the waiting display down and closes the panel.
    view->cancelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The loading view object outlives its removal: the composer still returns it, and only its
    // missing superview tells that the waiting display is down.
    EXPECT_FALSE(view->loadingView()->superview());
    EXPECT_FALSE(view->superview());
    EXPECT_EQ(flippedBack, 1);
}

// A second "will show" while the panel is already up must not move it again, or it would stand at
// -180 instead of -90. Hiding brings it back to 0 with its height unchanged, so the panel is moved
// and not resized.
TEST_F(ComposerTest, TheKeyboardLiftsThePanelOnce) {
    auto view = composer(0);
    view->show();
    const auto post = [](const char* name) { ns::NotificationCenter::shared()->post(name, nullptr); };
    post(ui::KeyboardWillShowNotification);
    post(ui::KeyboardWillShowNotification);
    EXPECT_EQ(view->frame().origin.y, -90);
    EXPECT_TRUE(view->showingKeyboard());
    post(ui::KeyboardWillHideNotification);
    EXPECT_EQ(view->frame().origin.y, 0);
    EXPECT_EQ(view->frame().height(), 543);
}

TEST_F(ComposerTest, AsDrawn) {
    auto view = composer(0);
    view->show();
    view->setshareIconImage("md_share_sina.png");
    view->setAppendText("我正在看#繁花# http://www.example.com/ptv/vplay/v1.html 下载猛戳http://example.com ");
    const auto drawn = testsupport::snapshotWindow(app.window, "share-composer.png");
    const auto screen = app.root->view().get();
    // Each part's bounds are converted to the root view's coordinates, because that is where the
    // picture is measured. The limits below are low: they ask whether something was drawn, not how
    // it looks.
    const auto inkOf = [&](const std::shared_ptr<ui::View>& part) {
        return testsupport::inkWithin(*drawn, part->convertRectToView(part->bounds(), screen));
    };
    // The share text, the counter, the platform's icon and both buttons are drawn, not left as plain boxes.
    EXPECT_GT(inkOf(view->contentTextView()), 0.02) << "the share text";
    EXPECT_GT(inkOf(view->txtCountLabel()), 0.02) << "the counter";
    EXPECT_GT(inkOf(view->shareIcon()), 0.05) << "the platform's icon";
    EXPECT_GT(inkOf(view->cancelBtn()), 0.02) << "cancel";
    EXPECT_GT(inkOf(view->sendBtn()), 0.02) << "send";
}

// --- The community login dialog ---

class LoginRecorder : public PumoLoginDelegate {
public:
    // Lets a test switch the login hand-over off, so that the dialog meets a delegate that does
    // not take logins.
    bool answersLoginDelegateWithUserIDPassword() const override { return answersLogin; }
    void loginDelegateWithUserIDPassword(const std::string& userID, const std::string& password) override {
        logins.emplace_back(userID, password);
    }
    void pumoLoginViewDidReceiveAuthorizeCode(PumoLoginView& view, const std::string& code) override {
        codes.push_back(code);
        // The recorder closes the dialog itself and without animation, so the cancel test can look
        // at the superview straight after the tap.
        view.close(false);
    }
    bool answersLogin = true;
    std::vector<std::pair<std::string, std::string>> logins;
    std::vector<std::string> codes;
};

class LoginViewTaker : public WeiBoSharedDelegate {
public:
    void weiBoLoginView(const std::shared_ptr<ui::View>& view) override { views.push_back(view); }
    std::vector<std::shared_ptr<ui::View>> views;
};

class PumoLoginViewTest : public ShareViewsTest {
protected:
    void SetUp() override {
        dialog = ns::make<PumoLoginView>();
        dialog->setDelegate(recorder);
        // The dialog is added to the window directly and not through show(), so most tests here
        // need no sharing engine.
        window->addSubview(dialog);
    }
    void enter(const std::string& account, const std::string& password) {
        dialog->userTextField()->setText(account);
        dialog->passwordTextField()->setText(password);
    }

    std::shared_ptr<LoginRecorder> recorder = std::make_shared<LoginRecorder>();
    std::shared_ptr<PumoLoginView> dialog;
};

// Blanks around the address are ignored for the checks but stay in what is handed over. Anything
// the address check refuses gets the tagged alert, such as a five-letter ending, a double @ or
// Chinese characters. The password is only tested for being empty, so three blanks pass.
TEST_F(PumoLoginViewTest, TheEntriesAreCheckedBeforeTheyAreHandedOver) {
    struct Case {
        std::string account;
        std::string password;
        std::string alert; // "" when the entries go to the delegate
        int tag;
    };
    const std::vector<Case> cases = {
        {"", "secret", "登录邮箱不可为空", 0},
        {" \t ", "secret", "登录邮箱不可为空", 0},
        {"  user@example.com\t", "secret", "", 0}, // passed on as typed
        {"user@example.abcde", "secret", "请使用邮箱登录", PumoLoginView::kMalformedEmailAlertTag},
        {"user@@example.com", "secret", "请使用邮箱登录", PumoLoginView::kMalformedEmailAlertTag},
        {"用户@example.com", "secret", "请使用邮箱登录", PumoLoginView::kMalformedEmailAlertTag},
        {"user@example.com", "", "登录密码不可为空", 0},
        {"user@example.com", "   ", "", 0}, // blanks are a password
    };
    for (const auto& c : cases) {
        // The recorder is shared by all cases; without this the size check below would count
        // earlier logins too.
        recorder->logins.clear();
        enter(c.account, c.password);
        dialog->loginBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        if (c.alert.empty()) {
            EXPECT_FALSE(topAlertTitle()) << c.account;
            ASSERT_EQ(recorder->logins.size(), 1u) << c.account;
            EXPECT_EQ(recorder->logins[0], std::make_pair(c.account, c.password));
        } else {
            EXPECT_EQ(topAlertTitle().value_or(""), c.alert) << c.account;
            EXPECT_EQ(ui::AlertView::visibleAlerts().back()->tag(), c.tag) << c.account;
            EXPECT_TRUE(recorder->logins.empty()) << c.account;
        }
        // An alert left from a refused case would make the next accepted case fail its check that
        // no alert is up.
        dismissAlerts();
    }
}

// Return in the password field takes the same path as the login button. The entries stay valid for
// the second login, so the unchanged count of 1 can only come from the delegate's refusal.
TEST_F(PumoLoginViewTest, ReturnLogsInAndTheEntriesGoOnlyToADelegateThatTakesThem) {
    enter("a@b.cn", "pw");
    EXPECT_TRUE(dialog->textFieldShouldReturn(*dialog->passwordTextField()));
    EXPECT_EQ(recorder->logins.size(), 1u);
    recorder->answersLogin = false;
    dialog->login();
    EXPECT_EQ(recorder->logins.size(), 1u);
}

TEST_F(PumoLoginViewTest, CancelReportsTheCancelCodeAndTheDelegateClosesTheDialog) {
    dialog->cacelBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(recorder->codes, std::vector<std::string>{"60658"});
    EXPECT_FALSE(dialog->superview());
}

// The dialog finds the engine through its shared instance, so the override must be in place before
// show(). The engine then passes the dialog on to its result delegate, which here keeps it in a
// list.
TEST_F(PumoLoginViewTest, ThePadShowsTheDialogThroughTheSharingEngine) {
    auto engine = std::make_shared<WeiboSharedEngine>();
    ns::ScopedOverride<WeiboSharedEngine> scope(engine);
    auto taker = std::make_shared<LoginViewTaker>();
    engine->setResultDelegate(taker);
    dialog->show(true);
    ASSERT_EQ(taker->views.size(), 1u);
    EXPECT_EQ(taker->views[0], dialog);
    taker.reset();
    dialog->show(true); // the taker is gone: dropped
}

TEST_F(PumoLoginViewTest, AsDrawnWithTheKeyboardGoneAfterATap) {
    enter("user@example.com", "secret");
    dialog->userTextField()->becomeFirstResponder();
    // A tap on the dialog must take the focus away from the account field that was given it one
    // line above.
    dialog->singleTap(nullptr);
    EXPECT_FALSE(dialog->userTextField()->isFirstResponder());
    EXPECT_EQ(dialog->passwordTextField()->isSecureTextEntry(), true);
    // The scrolled content ends 50 below the cancel button.
    EXPECT_EQ(dialog->contentScrollView()->contentSize().height, dialog->cacelBtn()->frame().maxY() + 50);
    dialog->setFrame(ui::Rect(164, 234, PumoLoginView::kWidth, PumoLoginView::kHeight));
    // Moves the dialog from the fixture's own window to the harness's root view, the one whose
    // window is drawn.
    app.root->view()->addSubview(dialog);
    const auto drawn = testsupport::snapshotWindow(app.window, "share-pumo-login.png");
    const auto screen = app.root->view().get();
    const auto inkOf = [&](const std::shared_ptr<ui::View>& part) {
        return testsupport::inkWithin(*drawn, part->convertRectToView(part->bounds(), screen));
    };
    // The entries show what was typed (the password as dots) and the cancel button its title.
    EXPECT_GT(inkOf(dialog->userTextField()), 0.02) << "the account";
    // The limit is half that of the account field: six dots cover less than a whole address.
    EXPECT_GT(inkOf(dialog->passwordTextField()), 0.01) << "the password's dots";
    EXPECT_GT(inkOf(dialog->cacelBtn()), 0.02) << "cancel";
    dialog->removeFromSuperview();
}

// --- The share cells ---

TEST(ShareCells, ATouchLaysOneCoverUntilItEnds) {
    auto cell = std::make_shared<NQShareTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, 200, 60));
    cell->touchesBegan({}, nullptr);
    cell->touchesBegan({}, nullptr);
    int covers = 0;
    // Counts the direct children, since viewWithTag stops at the first match and would not reveal
    // a second cover from the repeated touch.
    for (const auto& child : cell->subviews()) {
        covers += child->tag() == NQShareTableViewCell::kCoverTag ? 1 : 0;
    }
    EXPECT_EQ(covers, 1);
    cell->touchesCancelled({}, nullptr);
    EXPECT_FALSE(cell->viewWithTag(NQShareTableViewCell::kCoverTag));
}

// The background picture is 72 wide, so in a width of 132 its left edge is (132 - 72) / 2 = 30.
// The small picture starts 15 further left and 10 higher, and so overlaps the upper left corner.
// It stays hidden after the sizing.
TEST(ShareCells, TheShareCellCentresItsPartsInTheWidth) {
    NQShareCell cell;
    cell.resetWithSizeCell(132);
    EXPECT_EQ(cell.bgImageView()->frame(), ui::Rect(30, 10, 72, 72));
    EXPECT_EQ(cell.associateImageView()->frame(), ui::Rect(15, 0, 31, 31));
    EXPECT_TRUE(cell.associateImageView()->isHidden());
}

} // namespace
