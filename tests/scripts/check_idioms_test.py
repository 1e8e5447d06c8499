#!/usr/bin/env python3
"""Tests of scripts/check-idioms on small trees made in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-idioms")


class CheckIdiomsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()

    def test_the_one_spelling_passes(self):
        self.write("ui/Strip.h", """\
            class Strip : public ui::View, public ns::Object {
            protected:
                void didMake() override;
            };
            """)
        self.write("ui/Strip.cpp", """\
            void Strip::didMake() {
                table_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
                timer_ = ns::Timer::scheduled(1, true, ns::guard(this, [this] { tick(); }));
                center->addObserver(ns::weakSelf(this), "name", nullptr, [](const ns::Notification&) {});
            }
            auto strip = ns::make<Strip>();
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_each_old_spelling_is_named_with_its_line_and_the_spelling_to_use(self):
        cases = [
            ("    ns::Anchor anchor_;", "an anchor", "ns::weakSelf"),
            ("    table_->setDelegate(anchor_.lend<ui::TableViewDelegate>(this));", "an anchor", "ns::weakSelf"),
            ("    run(ns::guard(weak_from_this(), [this] { tick(); }));", "a guard on a weak", "ns::guard(this, fn)"),
            ("    std::shared_ptr<Strip> self();", "a self() helper", "ns::guard(this, fn)"),
            ("    center->addObserver(this, \"name\", nullptr, fn);", "raw this", "addObserver(ns::weakSelf(this)"),
        ]
        for line, what, use in cases:
            with self.subTest(line=line):
                self.write("ui/Strip.cpp", "void f() {\n" + line + "\n}\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith("ui/Strip.cpp:2: "), out)
                self.assertIn(what, out[0])
                self.assertIn(use, out[0])

    def test_a_weak_self_captured_by_hand_is_found_but_a_weak_reference_to_another_object_is_not(self):
        self.write("service/Loader.cpp", """\
            void Loader::start() {
                std::weak_ptr<Loader> weak = weak_from_this();
                post([weak] {
                    if (auto self = weak.lock())
                        self->finish();
                });
                std::weak_ptr<Item> item = item_;
                post([item] {
                    if (auto it = item.lock())
                        it->press();
                });
            }
            """)
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(out, ["service/Loader.cpp:2: a hand-written weak closure over the object itself; "
                               "write ns::guard(this, fn)"])

    def test_a_class_with_did_make_is_made_with_make_anywhere_even_in_unchecked_folders(self):
        self.write("ui/Strip.h", """\
            class Strip : public ui::View, public ns::Object {
            protected:
                void didMake() override;
            };
            class WideStrip : public Strip {
            };
            """)
        self.write("Player/code/Catalogue/Page.cpp", """\
            auto strip = std::make_shared<WideStrip>();
            """)
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(out, ["Player/code/Catalogue/Page.cpp:1: WideStrip made without didMake(); "
                               "write ns::make<WideStrip>(...)"])

    def test_a_class_with_did_make_in_the_downloads_is_made_with_make(self):
        self.write("DownloadManager/NQDownloadProcess.h", """\
            class NQDownloadProcess : public ns::Object, public std::enable_shared_from_this<NQDownloadProcess> {
            protected:
                void didMake() override;
            };
            """)
        self.write("DownloadManager/Start.cpp", """\
            auto process = std::make_shared<NQDownloadProcess>();
            """)
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(out, ["DownloadManager/Start.cpp:1: NQDownloadProcess made without didMake(); "
                               "write ns::make<NQDownloadProcess>(...)"])


class StatementsTest(CheckIdiomsTest):
    """The checker reads statements: what clang-format wraps over lines is found, what a comment or a string
    holds is not."""

    def test_target_actions_have_one_shape_however_they_are_wrapped(self):
        cases = [
            ("button->addTarget(\n    this, [this](ui::Control*, const ui::Event*) { tap(); }, "
             "ui::ControlEventTouchDown);", "owned by a raw this"),
            ("button->addTarget(this,\n    ns::guard(this, [this](ui::Control*, const ui::Event*) { tap(); }),\n"
             "    ui::ControlEventTouchDown);", "owned by a raw this"),
            ("button->addTarget(this, act(&Strip::tap), ui::ControlEventTouchDown);", "owned by a raw this"),
            ("button->addTarget(ns::weakSelf(this),\n    ns::guard(this, [this](ui::Control*, const ui::Event*) {\n"
             "        tap();\n    }),\n    ui::ControlEventTouchDown);", "a guarded action under a weak owner"),
        ]
        for statement, what in cases:
            with self.subTest(statement=statement):
                self.write("ui/Strip.cpp", "void Strip::didMake() {\n" + statement + "\n}\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith("ui/Strip.cpp:2: "), out)
                self.assertIn(what, out[0])
                self.assertIn("addTarget(ns::weakSelf(this), fn, events)", out[0])

    def test_the_one_target_action_and_what_comments_and_strings_hold_pass(self):
        self.write("ui/Strip.cpp", """\
            void Strip::didMake() {
                button->addTarget(
                    ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { tap(); },
                    ui::ControlEventTouchDown);
                // Never button->addTarget(this, [this](ui::Control*, const ui::Event*) {}, 1);
                /* nor addTarget(this,
                   [this] ...) */
                label->setText("addTarget(this, [this]");
                pan->addTarget(ns::guard(this, [this](ui::GestureRecognizer&) { pan(); }));
            }
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_a_weak_closure_over_the_object_is_found_however_many_steps_it_takes(self):
        cases = [
            ("auto me = std::static_pointer_cast<Bar>(shared_from_this());\n"
             "std::weak_ptr<Bar> weak = me;\n"
             "run([weak] { if (auto bar = weak.lock()) bar->tick(); });", 3),
            ("std::weak_ptr<Bar> weak =\n"
             "    std::static_pointer_cast<Bar>(shared_from_this());\n"
             "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
             "run([weak] { if (auto bar = weak.lock()) bar->tick(); });", 2),
            ("auto self = std::static_pointer_cast<Bar>(shared_from_this());\n"
             "run([weak = std::weak_ptr<Bar>(self), n] { if (auto bar = weak.lock()) bar->tick(n); });", 3),
            ("run([weak = weak_from_this()] { if (auto bar = weak.lock()) bar->tick(); });", 2),
            # The object's own weak reference of ns::weakSelf, locked in the closure.
            ("run([weak = ns::weakSelf(this)] { if (auto bar = weak.lock()) bar->tick(); });", 2),
            ("run([n, weak = ns::weakSelf<Delegate>(this)] {\n    if (auto bar = weak.lock())\n"
             "        bar->tick(n);\n});", 2),
            ("auto weak = ns::weakSelf(this);\nrun([weak] { if (auto bar = weak.lock()) bar->tick(); });", 2),
            ("auto weak = ns::weakSelf(this);\nauto again = weak;\n"
             "run([again] { if (auto bar = again.lock()) bar->tick(); });", 3),
        ]
        for body, line in cases:
            with self.subTest(body=body):
                self.write("Player/Bar.cpp", "void Bar::wire() {\n" + body + "\n}\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(out, [f"Player/Bar.cpp:{line}: a hand-written weak closure over the object itself; "
                                       "write ns::guard(this, fn)"])

    def test_a_weak_reference_to_another_object_or_an_answering_callable_passes(self):
        self.write("Player/Bar.cpp", """\
            void Bar::wire() {
                auto cell = std::make_shared<Cell>();
                std::weak_ptr<Cell> weakCell = cell;
                run([weakCell] { if (auto c = weakCell.lock()) c->press(); });
                process_->setStillCurrent([weak = ns::weakSelf(this), run = run_] {
                    auto self = weak.lock();
                    return self && self->run_ == run;
                });
            }
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_a_weak_self_handed_on_to_another_object_passes(self):
        self.write("WeiBo/Engine.cpp", """\
            void Engine::start() {
                auto delegate = ns::weakSelf<sdk::ClientDelegate>(this);
                dispatchGlobal([id, delegate] {
                    auto client = ns::make<sdk::Client>(id, delegate);
                    dispatchAsyncMain([client = std::move(client)] { client->open(); });
                });
                dispatchGlobal([delegate = ns::weakSelf<sdk::ClientDelegate>(this)] { use(delegate); });
            }
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_a_target_action_capturing_its_owner_strongly_is_found(self):
        cases = [
            ("button->addTarget(\n    ns::weakSelf(this), [self = shared_from_this()](ui::Control*, const ui::Event*) "
             "{ self->tap(); },\n    ui::ControlEventTouchUpInside);", 2),
            ("auto self = std::static_pointer_cast<Strip>(shared_from_this());\n"
             "button->addTarget(ns::weakSelf(this), [self](ui::Control*, const ui::Event*) { self->tap(); }, 1);", 3),
            ("button->addTarget(ns::weakSelf(this),\n    [keep = weak_from_this().lock()](ui::Control*, const ui::Event*) "
             "{ keep->tap(); }, 1);", 2),
            ("button->addTarget(ns::weakSelf(this), [me = ns::weakSelf(this).lock()](ui::Control*, const ui::Event*) "
             "{ me->tap(); }, 1);", 2),
        ]
        for statement, line in cases:
            with self.subTest(statement=statement):
                self.write("ui/Strip.cpp", "void Strip::didMake() {\n" + statement + "\n}\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith(f"ui/Strip.cpp:{line}: a target-action that captures its owner "
                                                  "strongly"), out)
                self.assertIn("addTarget(ns::weakSelf(this), fn, events)", out[0])

    def test_a_target_action_capturing_another_object_passes(self):
        self.write("ui/Strip.cpp", """\
            void Strip::didMake() {
                auto cell = cells_.front();
                button->addTarget(ns::weakSelf(this), [this, cell](ui::Control*, const ui::Event*) { tap(cell); }, 1);
            }
            void Strip::hand() {
                auto self = shared_from_this();
                queue->add(self);
            }
            void Strip::wire() {
                other->addTarget(ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { tap(); }, 1);
            }
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_keep_alive_lines_have_one_spelling(self):
        cases = [
            "auto self = weak_from_this().lock(); // the delegate may let go of us",
            "auto keep = shared_from_this();",
            "const auto keepAlive = weak_from_this().lock();",
            "const std::shared_ptr<View> keep = weak_from_this().lock();",
            "const auto keep =\n    shared_from_this();",
        ]
        for line in cases:
            with self.subTest(line=line):
                self.write("ui/Row.cpp", "void Row::tap() {\n" + line + "\ndelegate->rowTapped(this);\n}\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(out, ["ui/Row.cpp:2: a keep-alive line written another way; "
                                       "write const auto keep = weak_from_this().lock();"])

    def test_the_keep_alive_line_and_a_strong_reference_in_use_pass(self):
        self.write("ui/Row.cpp", """\
            void Row::tap() {
                const auto keep = weak_from_this().lock(); // the delegate may let go of the row
                delegate->rowTapped(this);
            }
            void Row::hand() {
                auto self = shared_from_this();
                queue->add(self);
            }
            """)
        self.assertEqual(self.run_check(), (0, []))


class OneHomeTest(CheckIdiomsTest):
    """Notification names, URL module numbers and alert texts are defined once, in their homes."""

    def setUp(self):
        super().setUp()
        self.write("Utility/NotificationNames.h", """\
            inline constexpr const char* kLogoutNotification = "kLogoutNotification";
            """)
        self.write("service/URLModule.h", """\
            struct URLModule {
                enum Number : int {
                    kStreamFile = 23, // a video's stream files
                };
            };
            """)
        self.write("Utility/AlertTexts.h", """\
            class AlertTexts {
            public:
                static constexpr const char* kReloadText = "重新加载";
            };
            """)

    def test_the_homes_and_their_users_pass(self):
        self.write("Player/Page.cpp", """\
            void Page::logOut() {
                center->post(kLogoutNotification);
                button->setTitleForState(AlertTexts::kReloadText, 0);
                request(URLModule::kStreamFile);
            }
            """)
        self.write("tests/Player/PageTest.cpp", """\
            EXPECT_EQ(button->title(), "重新加载");
            center->addObserver("kLogoutNotification", nullptr, fn);
            """)
        self.write("Player/code/PageBase/NQAlertMsgManager.cpp", """\
            {7, "1301", "重新加载"},
            """)
        self.assertEqual(self.run_check(), (0, []))

    def test_a_second_definition_or_a_written_out_name_is_named_with_its_home(self):
        cases = [
            ('static constexpr const char* kLogoutNotification = "kLogoutNotification";',
             'a second definition of the notification name "kLogoutNotification" (kLogoutNotification); '
             "use kLogoutNotification from Utility/NotificationNames.h"),
            ('center->post("kLogoutNotification");',
             'the notification name "kLogoutNotification" written out; '
             "use kLogoutNotification from Utility/NotificationNames.h"),
            ("static constexpr int kStreamFileModule = 23;",
             "a URL module number defined outside service/URLModule.h (kStreamFileModule = 23); use URLModule's"),
            ('constexpr const char* kReloadTitle = "重新加载";',
             'a second definition of the alert text "重新加载" (kReloadTitle); '
             "use AlertTexts::kReloadText from Utility/AlertTexts.h"),
            ('button->setTitleForState(std::string("重新加载"), 0);',
             'the alert text "重新加载" written out; use AlertTexts::kReloadText from Utility/AlertTexts.h'),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                self.write("Player/Page.cpp", "void Page::wire() {\n" + line + "\n}\n")
                self.assertEqual(self.run_check(), (1, ["Player/Page.cpp:2: " + message]))

    def test_a_name_or_text_without_a_home_defined_twice_is_found_in_both_places(self):
        cases = [
            ('constexpr const char* kNotifyDownload = "notifyDownload";',
             'static constexpr const char* kNotifyDownloadNotification = "notifyDownload";',
             "notification name"),
            # Not named a notification, but posted as one.
            ('constexpr const char* kPausePrefix = "pauseDownload";\nvoid f() { post(kPausePrefix + vid); }',
             'static constexpr const char* kPauseDownloadPrefix = "pauseDownload";',
             "notification name"),
            ('constexpr const char* kLoginSuccessTip = "登录成功";',
             'static constexpr const char* kLoginSuccessMessage = "登录成功";', "alert text"),
        ]
        for first, second, what in cases:
            with self.subTest(first=first):
                self.write("DownloadManager/Queue.cpp", first + "\n")
                self.write("Player/Player.h", "class Player {\n" + second + "\n};\n")
                code, out = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual([o.split(":")[0] for o in out], ["DownloadManager/Queue.cpp", "Player/Player.h"])
                for o in out:
                    self.assertIn(f"the {what} ", o)
                    self.assertIn("is defined 2 times", o)

    def test_a_module_number_is_found_in_tests_too(self):
        self.write("tests/Player/SearchTest.cpp", "static constexpr int kSearchMixModule = 29;\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(out, ["tests/Player/SearchTest.cpp:1: a URL module number defined outside "
                               "service/URLModule.h (kSearchMixModule = 29); use URLModule's"])

    def test_a_module_number_in_an_enum_or_written_out_in_a_request_is_found(self):
        self.write("Player/code/Live/Page.cpp", """\
            enum { kRows = 3 };
            void Page::load() {
                NQDataModelEngine::refreshTaskWithUrlModule(URLModule::kStreamFile, {}, "GET", ns::Value(), done, failed);
            }
            """)
        self.assertEqual(self.run_check(), (0, []))
        cases = [
            ("enum { kLiveBillModule = 41, kRows = 3 };",
             ["Player/code/Live/Page.cpp:2: a URL module number defined outside service/URLModule.h "
              "(kLiveBillModule = 41); use URLModule's"]),
            ("enum class LiveModule {\n    Bill = 41,\n    Info = 44,\n};",
             ["Player/code/Live/Page.cpp:3: a URL module number defined outside service/URLModule.h (Bill = 41); "
              "use URLModule's",
              "Player/code/Live/Page.cpp:4: a URL module number defined outside service/URLModule.h (Info = 44); "
              "use URLModule's"]),
            ('NQDataModelEngine::refreshTaskWithUrlModule(41, {}, "GET", ns::Value(), done, failed);',
             ["Player/code/Live/Page.cpp:2: the URL module number 41 written out in refreshTaskWithUrlModule(); "
              "use URLModule's from service/URLModule.h"]),
            ('NQDataModelEngine::refreshTaskWithUrlModule(\n    static_cast<int>(23), {}, "GET", ns::Value(), done);',
             ["Player/code/Live/Page.cpp:2: the URL module number 23 written out in refreshTaskWithUrlModule(); "
              "use URLModule's from service/URLModule.h"]),
        ]
        for text, problems in cases:
            with self.subTest(text=text):
                self.write("Player/code/Live/Page.cpp", "// the live page\n" + text + "\n")
                self.assertEqual(self.run_check(), (1, problems))
        # In tests too.
        self.write("Player/code/Live/Page.cpp", "\n")
        self.write("tests/Player/LiveTest.cpp", 'void f() { NQDataModelEngine::refreshTaskWithUrlModule(44, {}, "GET"); }\n')
        self.assertEqual(self.run_check(), (1, [
            "tests/Player/LiveTest.cpp:1: the URL module number 44 written out in refreshTaskWithUrlModule(); "
            "use URLModule's from service/URLModule.h"]))

    def test_a_settings_key_is_defined_once_in_the_settings(self):
        self.write("Utility/SettingManager.h", """\
            class SettingManager {
                static constexpr const char* kPushLiveOrderKey = "pushLiveOrder";
            };
            """)
        self.write("Player/code/Live/Order.cpp", "void f() { save(SettingManager::kPushLiveOrderKey); }\n")
        self.write("tests/Player/OrderTest.cpp", 'constexpr const char* kKey = "pushLiveOrder";\n')
        self.assertEqual(self.run_check(), (0, []))
        self.write("Player/code/Live/Order.h", """\
            class Order {
                static constexpr const char* kPushLiveOrderKey = "pushLiveOrder";
            };
            """)
        self.assertEqual(self.run_check(), (1, [
            'Player/code/Live/Order.h:2: a second definition of the settings key "pushLiveOrder" (kPushLiveOrderKey); '
            "use SettingManager::kPushLiveOrderKey from Utility/SettingManager.h"]))

    def test_a_text_looked_up_by_alert_id_is_never_shown_as_written(self):
        self.write("Player/Actions.cpp", """\
            std::string addedText() {
                return alertText(kAddedAlertId, "成功添加至下载列表");
            }
            void Player::added() {
                showTip(alertText(kAddedAlertId, "成功添加至下载列表"));
                post(kShowToastNotification, ns::Value(addedText()));
                label->setText("成功添加至下载列表"); // a label, not a toast
            }
            """)
        self.write("Player/code/PageBase/NQAlertMsgManager.cpp", '{135, "", "成功添加至下载列表"},\n')
        self.assertEqual(self.run_check(), (0, []))
        cases = [
            # (the call, the line of the text)
            ('post(kShowToastNotification, ns::Value("成功添加至下载列表"));', 2),
            ('post(kShowToastNotification,\n     ns::Value(std::string("成功添加至下载列表")));', 3),
            ('showTip("成功添加至下载列表");', 2),
            ('NQWeiboComposerView::showToastText(true, "成功添加至下载列表");', 2),
        ]
        for line, number in cases:
            with self.subTest(line=line):
                self.write("Player/Episodes.cpp", "void Episodes::add() {\n" + line + "\n}\n")
                self.assertEqual(self.run_check(), (1, [
                    f'Player/Episodes.cpp:{number}: the alert text "成功添加至下载列表" shown as written, past the server\'s '
                    "table; look it up by its alert id as Player/Actions.cpp:2 does"]))

    def test_button_titles_defined_twice_are_no_alert_texts(self):
        self.write("Player/A.h", 'static constexpr const char* kEditTitle = "编辑";\n')
        self.write("Player/B.h", 'static constexpr const char* kEditTitle = "编辑";\n')
        self.assertEqual(self.run_check(), (0, []))


    def test_a_palette_colour_lives_in_the_palette(self):
        self.write("ui/Palette.h", """\
            inline ui::Color brandBlue(double alpha = 1.0) {
                return ui::Color::rgb255(0, 160, 233, alpha);
            }
            """)
        self.write("Player/code/Live/Cell.cpp", """\
            void Cell::paint() {
                line_->setBackgroundColor(palette::brandBlue());
                other_->setBackgroundColor(ui::Color::rgb255(0, 161, 233)); // a colour of its own
                mark_->setBackgroundColor(ui::Color::rgb255(0, 160,
                                                            233, 0.5));
            }
            """)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith("Player/code/Live/Cell.cpp:4:"), lines)
        self.assertIn("palette::brandBlue()", lines[0])

    def test_a_palette_colour_is_found_however_its_components_are_passed(self):
        self.write("ui/Palette.h", """\
            inline ui::Color brandBlue(double alpha = 1.0) {
                return ui::Color::rgb255(0, 160, 233, alpha);
            }
            """)
        self.write("Player/code/Search/Page.cpp", """\
            ui::Color rgb(int r, int g, int b) {
                return ui::Color::rgb255(r, g, b);
            }
            void Page::paint() {
                button_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
                other_->setBorderColorWithRedGreenBlue(0, 161, 233); // a colour of its own
                frame_ = ui::Rect(0, 160, 233, 40); // not a colour: four numbers
            }
            """)
        self.assertEqual(self.run_check(), (0, []))
        cases = [
            "button_->setBorderColorWithRedWithColorGreenWithColorBlue(0, 160, 233);",
            "button_->setBorderColorWithRedGreenBlue(0,\n    160, 233);",
            "mark_->setBackgroundColor(rgb(0, 160, 233));",
            "mark_->setBackgroundColor(ui::Color::rgb255(0x00, 0xA0, 0xE9));",
            "mark_->setBackgroundColor(ui::Color::rgb255(0.0, 160.0, 233.f, 0.5));",
        ]
        for line in cases:
            with self.subTest(line=line):
                self.write("Player/code/Search/Cell.cpp", "void Cell::paint() {\n" + line + "\n}\n")
                code, lines = self.run_check()
                self.assertEqual(code, 1)
                self.assertEqual(lines, ["Player/code/Search/Cell.cpp:2: the palette colour (0, 160, 233) written out; "
                                         "use palette::brandBlue() from ui/Palette.h"])

if __name__ == "__main__":
    unittest.main()
