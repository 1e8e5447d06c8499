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


if __name__ == "__main__":
    unittest.main()
