#!/usr/bin/env python3
"""Tests of scripts/check-layers on small trees made in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

LAYERS = """\
# Layers

```layers
platform:                    # stand-ins
Utility: platform            # foundation
service: Utility             # requests
ui: Utility                  # views
Player/code/PageBase: service ui   # base pages
Player/code/AppShell: Player/code/PageBase   # top
{extra}
```
"""


class CheckLayersTest(unittest.TestCase):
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

    def tree(self, extra=""):
        self.write("LAYERS.md", LAYERS.format(extra=extra))
        self.write("platform/foundation/Value.h", "#pragma once\n")
        self.write("Utility/Strings.h", '#pragma once\n#include "platform/foundation/Value.h"\n#include <string>\n')
        self.write("service/Engine.h", '#pragma once\n#include "Utility/Strings.h"\n')
        self.write("ui/Alert.h", '#pragma once\n#include "Utility/Strings.h"\n')
        self.write("Player/code/PageBase/Page.h", '#pragma once\n#include "service/Engine.h"\n#include "ui/Alert.h"\n')
        self.write("Player/code/AppShell/Delegate.cpp", '#include "Player/code/PageBase/Page.h"\n'
                   '#include "qiro/Generated.h"\n')

    def run_check(self):
        result = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True)
        return result.returncode, result.stderr

    def test_clean_tree_passes(self):
        self.tree()
        self.assertEqual(self.run_check(), (0, ""))

    def test_upward_includes_fail_naming_file_line_and_rule(self):
        self.tree()
        cases = [
            # (file, its text, what the message must say)
            ("Utility/Settings.cpp", '#include "Utility/Strings.h"\n#include "service/Engine.h"\n',
             'Utility/Settings.cpp:2: includes "service/Engine.h" of service, but Utility builds only on platform'),
            ("ui/Table.cpp", '  #  include "service/Engine.h"\n', "ui/Table.cpp:1: includes"),
            # A subfolder that is a layer of its own is not part of the outer one.
            ("Player/code/PageBase/Nav.cpp", '#include "Player/code/AppShell/Delegate.cpp"\n',
             "of Player/code/AppShell, but Player/code/PageBase builds only on"),
            # Relative to the including file.
            ("ui/sub/Cell.h", '#include "../../service/Engine.h"\n', "ui/sub/Cell.h:1: includes"),
            # In angle brackets, from the root.
            ("ui/Grid.cpp", "#include <string>\n#include <Player/code/PageBase/Page.h>\n",
             'ui/Grid.cpp:2: includes "<Player/code/PageBase/Page.h>" of Player/code/PageBase, but ui builds only on'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                status, err = self.run_check()
                self.assertEqual(status, 1)
                self.assertIn(expected, err)
                self.assertIn("LAYERS.md", err)  # says where to add an edge
                os.remove(os.path.join(self.root, path))
        self.assertEqual(self.run_check(), (0, ""))

    def test_exception_allows_one_include_and_must_stay_needed(self):
        self.tree("allow Utility/Settings.cpp -> service/Engine.h   # the record has not moved yet")
        self.write("Utility/Settings.cpp", '#include "service/Engine.h"\n')
        self.assertEqual(self.run_check(), (0, ""))
        self.write("Utility/Other.cpp", '#include "service/Engine.h"\n')
        self.assertIn("Utility/Other.cpp:1:", self.run_check()[1])
        os.remove(os.path.join(self.root, "Utility/Other.cpp"))
        self.write("Utility/Settings.cpp", '#include "Utility/Strings.h"\n')
        status, err = self.run_check()
        self.assertEqual(status, 1)
        self.assertIn("no longer needed", err)

    def test_layers_file_faults(self):
        cases = [
            ("Search: Player/code/Live   # calls live", "not a layer listed above it"),
            ("Player/code/AppShell: ui   # again", "has a line already"),
            ("allow Utility/A.cpp -> service/Engine.h", "needs its reason"),
            ("Utility only words here", "expected 'folder:"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.tree(line)
                status, err = self.run_check()
                self.assertEqual(status, 1)
                self.assertIn(expected, err)

    def test_lines_must_name_exactly_what_the_includes_use(self):
        cases = [
            # (line replacing the top one, what the message must say)
            ("Player/code/AppShell: Player/code/PageBase service   # top",
             "Player/code/AppShell builds on service, but no file of Player/code/AppShell includes one of service"),
            ("Player/code/AppShell: Player/code/PageBase ui   # top",
             "Player/code/AppShell builds on ui, but no file"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.tree()
                layers = LAYERS.format(extra="").replace(
                    "Player/code/AppShell: Player/code/PageBase   # top", line)
                self.write("LAYERS.md", layers)
                status, err = self.run_check()
                self.assertEqual(status, 1)
                self.assertIn(expected, err)
                self.assertIn("LAYERS.md:", err)
        # Used, but reached through another layer of the line already.
        self.tree()
        self.write("Player/code/AppShell/Menu.cpp", '#include "ui/Alert.h"\n')
        self.write("LAYERS.md", LAYERS.format(extra="").replace(
            "Player/code/AppShell: Player/code/PageBase   # top",
            "Player/code/AppShell: ui Player/code/PageBase   # top"))
        status, err = self.run_check()
        self.assertEqual(status, 1)
        self.assertIn("Player/code/AppShell names ui, which it reaches through Player/code/PageBase already", err)
        # An exception is no use of the layer it reaches.
        os.remove(os.path.join(self.root, "Player/code/AppShell/Menu.cpp"))
        self.tree("allow Utility/Settings.cpp -> ui/Alert.h   # not moved yet")
        self.write("LAYERS.md", LAYERS.format(extra="allow Utility/Settings.cpp -> ui/Alert.h   # not moved yet")
                   .replace("Player/code/PageBase: service ui", "Player/code/PageBase: service"))
        self.write("Utility/Settings.cpp", '#include "ui/Alert.h"\n')
        self.write("Player/code/PageBase/Page.h", '#pragma once\n#include "service/Engine.h"\n')
        self.assertEqual(self.run_check(), (0, ""))

    def test_suggest_prints_the_lines_the_includes_make(self):
        self.tree()
        self.write("Player/code/PageBase/Page.h", '#pragma once\n#include "ui/Alert.h"\n')
        self.write("Player/code/AppShell/Menu.cpp", '#include "service/Engine.h"\n')
        result = subprocess.run([sys.executable, SCRIPT, "--suggest", self.root], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), [
            "LAYERS.md:8: Player/code/PageBase: ui",
            "LAYERS.md:9: Player/code/AppShell: service Player/code/PageBase",
        ])

    def test_subsystem_folder_without_a_line_fails(self):
        self.tree()
        self.write("Player/code/Live/Channel.h", "#pragma once\n")
        status, err = self.run_check()
        self.assertEqual(status, 1)
        self.assertIn("Player/code/Live: no line in LAYERS.md", err)


if __name__ == "__main__":
    unittest.main()
