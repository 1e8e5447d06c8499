#!/usr/bin/env python3
"""Tests of tests/scripts/failure_summary.py on the logs of a real ctest run of small failing and passing tests: the
run's own log as scripts/test keeps it (--output-log), and ctest's LastTest.log."""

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

# A run that ctest stops at its time limit, after what it said so far.
HANGING = r"""
import time
print("live_tv.qs:27: wait-for 60 即将播放", flush=True)
time.sleep(60)
"""


class FailureSummaryTest(unittest.TestCase):
    def run_ctest(self, tests, timeouts=None):
        """The summaries of a ctest run's own log and of its LastTest.log, after a later ctest call in the same
        tree (as a developer's --show-only) has rewritten LastTest.log."""
        folder = tempfile.mkdtemp(prefix="failure-summary-")
        self.addCleanup(shutil.rmtree, folder)
        lines = []
        for name, source in tests.items():
            path = os.path.join(folder, name + ".py")
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            lines.append('add_test(%s "%s" "%s")' % (name, sys.executable, path))
        for name, seconds in (timeouts or {}).items():
            lines.append("set_tests_properties(%s PROPERTIES TIMEOUT %d)" % (name, seconds))
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        run_log = os.path.join(folder, "run.log")
        subprocess.run(["ctest", "-j", "2", "--output-on-failure", "--output-log", run_log], cwd=folder,
                       capture_output=True, check=False)
        last = os.path.join(folder, "Testing", "Temporary", "LastTest.log")
        shutil.copy(last, last + ".kept")
        subprocess.run(["ctest", "--show-only"], cwd=folder, capture_output=True, check=False)
        summaries = []
        for log in (run_log, last + ".kept", last):
            done = subprocess.run([sys.executable, SCRIPT, log], capture_output=True, text=True, check=True)
            summaries.append(done.stdout)
        run_summary, kept_summary, later_summary = summaries
        self.assertEqual(later_summary, "", "the later call's LastTest.log holds no run")
        return run_summary, kept_summary

    def summary(self, tests, timeouts=None):
        """The summary of the run's own log, which says what the run's LastTest.log says."""
        run_summary, kept_summary = self.run_ctest(tests, timeouts)
        strip = lambda out: [line.replace("(Timeout: stopped at its ctest time limit)", "").rstrip()
                             for line in out.splitlines()[1:]]
        self.assertEqual(sorted(strip(run_summary)), sorted(strip(kept_summary)))
        return run_summary

    def test_a_suites_failed_assertion_is_said_without_the_log_around_it(self):
        out = self.summary({"noisy_suite": NOISY_SUITE, "passing": PASSING})
        self.assertIn("== noisy_suite", out)
        self.assertIn("/src/tests/PlayerTest.cpp:812: Failure", out)
        self.assertIn("Which is: 0", out)
        self.assertIn("[  FAILED  ] PlayerTest.Stalls", out)
        self.assertNotIn("qiro: error", out)
        self.assertNotIn("passing", out)
        self.assertLess(len(out.splitlines()), 20)

    def test_a_run_without_assertions_gives_its_last_lines(self):
        out = self.summary({"scripted": SCRIPTED})
        self.assertIn("== scripted", out)
        self.assertIn("live_tv.qs:27: expected text '正在播放:' not shown within 60 s", out)
        self.assertNotIn("step 100", out)

    def test_nothing_is_said_when_every_test_passed(self):
        self.assertEqual(self.summary({"passing": PASSING}), "")

    def test_a_run_stopped_at_its_time_limit_says_so_and_what_it_said_before(self):
        out = self.summary({"hanging": HANGING, "passing": PASSING}, {"hanging": 2})
        self.assertIn("== hanging (Timeout: stopped at its ctest time limit)", out)
        self.assertIn("live_tv.qs:27: wait-for 60 即将播放", out)
        self.assertNotIn("passing", out)

    def test_a_run_among_many_says_each_failure_under_its_name(self):
        out = self.summary({"scripted": SCRIPTED, "noisy_suite": NOISY_SUITE, "passing": PASSING})
        scripted = out.index("== scripted")
        noisy = out.index("== noisy_suite")
        said_of_scripted = out[scripted:noisy] if scripted < noisy else out[scripted:]
        self.assertIn("live_tv.qs:27", said_of_scripted)
        self.assertNotIn("PlayerTest", said_of_scripted)


if __name__ == "__main__":
    unittest.main()
