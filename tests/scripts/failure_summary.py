#!/usr/bin/env python3
"""Prints, after a failed ctest run, what each failed test said of its failure, compactly.

A suite's whole output can run to thousands of lines (the media libraries log every refused stream), and a log
that keeps only the head and the tail of a run loses the failing assertion in the middle: this puts it at the end.
Reads ctest's LastTest.log; for a GoogleTest suite prints its failed assertions and failed cases, for any other
test (scripted runs, shell checks) the last lines it printed, and a sanitizer's report line wherever one is.
"""

import re
import sys

LINES_PER_TEST = 30
LINES_IN_ALL = 120

START = re.compile(r"^\d+/\d+ Testing: (\S+)")
ASSERTION = re.compile(r"^\S+:\d+: Failure$|^unknown file: Failure$|^C\+\+ exception with description")
CASE_END = re.compile(r"^\[ +(FAILED|OK|SKIPPED) +\] ")
SANITIZER = re.compile(r"(ERROR|WARNING): (Address|Leak|UndefinedBehavior|Thread)Sanitizer|runtime error:")


def blocks(lines):
    """(name, output lines, passed) of each test in the log."""
    name, body, in_output = None, [], False
    for line in lines:
        start = START.match(line)
        if start:
            name, body, in_output = start.group(1), [], False
            continue
        if name is None:
            continue
        if line == "Output:":
            in_output = True
        elif line == "<end of output>":
            in_output = False
        elif line.startswith("Test Passed") or line.startswith("Test Failed"):
            yield name, body[1:], line.startswith("Test Passed")  # the output's first line is a rule
            name = None
        elif in_output:
            body.append(line)
    if name is not None:
        yield name, body[1:], False


def what_failed(body):
    """The lines that say why a test failed."""
    said = []
    in_assertion = False
    for line in body:
        if ASSERTION.match(line):
            in_assertion = True
        if in_assertion:
            if line.startswith("qiro: "):
                continue  # the app's log between an assertion's lines
            said.append(line)
            if CASE_END.match(line) or not line.strip():
                in_assertion = False
        elif SANITIZER.search(line) or re.match(r"^\[  FAILED  \] \S+\.\S+", line):
            said.append(line)
    if not said:
        said = [line for line in body if line.strip() and not line.startswith("---")][-12:]
    # A failed case's line comes again in the list at the end of its suite.
    seen = set()
    unique = []
    for line in said:
        failed_case = re.match(r"^\[  FAILED  \] (\S+)", line)
        if failed_case and failed_case.group(1) in seen:
            continue
        if failed_case:
            seen.add(failed_case.group(1))
        unique.append(line)
    if len(unique) > LINES_PER_TEST:
        unique = unique[:LINES_PER_TEST - 1] + ["  (%d lines more)" % (len(unique) - LINES_PER_TEST + 1)]
    return unique


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "build/test/Testing/Temporary/LastTest.log"
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
    except OSError as error:
        print("failure summary: cannot read %s: %s" % (path, error.strerror))
        return 0
    out = []
    for name, body, passed in blocks(lines):
        if passed:
            continue
        out.append("== %s" % name)
        out.extend("   " + line for line in what_failed(body))
    if not out:
        return 0
    print("What the failed tests said (from %s):" % path)
    if len(out) > LINES_IN_ALL:
        out = out[:LINES_IN_ALL] + ["(cut at %d lines)" % LINES_IN_ALL]
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
