#!/usr/bin/env python3
"""Tests of tests/scripts/failure_summary.py on the log of a real ctest run of small failing and passing tests."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "failure_summary.py")

# A suite that fails one assertion in the middle of thousands of the libraries' log lines.
NOISY_SUITE = r"""
import sys
print("[==========] Running 3 tests from 1 test suite.")
print("[ RUN      ] PlayerTest.First")
for i in range(3000):
    print("qiro: error: mpv/stream: Failed to open http://127.0.0.1:1/%d" % i)
print("[       OK ] PlayerTest.First (5 ms)")
print("[ RUN      ] PlayerTest.Stalls")
print("/src/tests/PlayerTest.cpp:812: Failure")
print("qiro: error: ffmpeg: partial file")
print("Expected equality of these values:")
print("  rec.finishReason()")
print("    Which is: 0")
print("  1")
print("[  FAILED  ] PlayerTest.Stalls (1200 ms)")
print("[ RUN      ] PlayerTest.Last")
for i in range(3000):
    print("qiro: error: ffmpeg: Connection refused %d" % i)
print("[       OK ] PlayerTest.Last (5 ms)")
print("[  FAILED  ] 1 test, listed below:")
print("[  FAILED  ] PlayerTest.Stalls")
sys.exit(1)
"""

# A scripted run that fails without GoogleTest's lines.
SCRIPTED = r"""
import sys
for i in range(200):
    print("step %d" % i)
print("live_tv.qs:27: expected text '正在播放:' not shown within 60 s")
sys.exit(1)
"""

PASSING = r"""
print("[  PASSED  ] 1 test.")
"""


class FailureSummaryTest(unittest.TestCase):
    def run_ctest(self, tests):
        folder = tempfile.mkdtemp(prefix="failure-summary-")
        self.addCleanup(shutil.rmtree, folder)
        lines = []
        for name, source in tests.items():
            path = os.path.join(folder, name + ".py")
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            lines.append('add_test(%s "%s" "%s")' % (name, sys.executable, path))
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["ctest"], cwd=folder, capture_output=True, check=False)
        log = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
        self.assertTrue(os.path.exists(log))
        done = subprocess.run([sys.executable, SCRIPT, log], capture_output=True, text=True, check=True)
        return done.stdout

    def test_a_suites_failed_assertion_is_said_without_the_log_around_it(self):
        out = self.run_ctest({"noisy_suite": NOISY_SUITE, "passing": PASSING})
        self.assertIn("== noisy_suite", out)
        self.assertIn("/src/tests/PlayerTest.cpp:812: Failure", out)
        self.assertIn("Which is: 0", out)
        self.assertIn("[  FAILED  ] PlayerTest.Stalls", out)
        self.assertNotIn("qiro: error", out)
        self.assertNotIn("passing", out)
        self.assertLess(len(out.splitlines()), 20)

    def test_a_run_without_assertions_gives_its_last_lines(self):
        out = self.run_ctest({"scripted": SCRIPTED})
        self.assertIn("== scripted", out)
        self.assertIn("live_tv.qs:27: expected text '正在播放:' not shown within 60 s", out)
        self.assertNotIn("step 100", out)

    def test_nothing_is_said_when_every_test_passed(self):
        self.assertEqual(self.run_ctest({"passing": PASSING}), "")


if __name__ == "__main__":
    unittest.main()
