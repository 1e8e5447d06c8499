#!/usr/bin/env python3
"""Tests of scripts/check-braces on small trees made in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-braces")


class CheckBracesTest(unittest.TestCase):
    def check(self, body):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "ui"))
            with open(os.path.join(root, "ui", "A.cpp"), "w", encoding="utf-8") as f:
                f.write("void f() {\n" + textwrap.dedent(body) + "}\n")
            done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            lines = [int(line.split(":")[1]) for line in done.stdout.splitlines()]
            self.assertEqual(done.returncode, 1 if lines else 0, done.stderr)
            return lines

    def test_unbraced_bodies_are_found_on_their_lines(self):
        cases = [
            ("if (a)\n    g();\n", [2]),
            ("if (a) {\n} else\n    g();\n", [3]),
            ("for (int i = 0; i < n; ++i)\n    g(i);\n", [2]),
            ("while (a)\n    g();\n", [2]),
            ("do\n    g();\nwhile (a);\n", [2]),
            ("if constexpr (a)\n    g();\n", [2]),
            # wrapped by the formatter: the statement, not the line, is read
            ("if (a &&\n    b)\n    g();\n", [2]),
            ("if (a)\n    if (b)\n        g();\n", [2, 3]),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                self.assertEqual(self.check(body), expected)

    def test_braced_bodies_and_look_alikes_pass(self):
        cases = [
            "if (a) {\n    g();\n} else if (b) {\n    h();\n} else {\n}\n",
            "do {\n    g();\n} while (a);\n",
            "// if (a) g();\nauto s = \"if (a) g();\";\nauto r = R\"x(while (a) g();)x\";\n",
            "#define LOOP(x) for (;;) x\nint do_ = 1, if_ = 2;\nauto c = 'i';\nint n = 1'000;\n",
            "auto l = [] { if (a) { return 1; } return 2; };\n",
        ]
        for body in cases:
            with self.subTest(body=body):
                self.assertEqual(self.check(body), [])


if __name__ == "__main__":
    unittest.main()
