#!/usr/bin/env python3
"""Prints, after a failed ctest run, what each failed test said of its failure, compactly.

A suite's whole output can run to thousands of lines (the media libraries log every refused stream), and a log
that keeps only the head and the tail of a run loses the failing assertion in the middle: this puts it at the end.
Reads the log of the run itself (`ctest --output-on-failure --output-log FILE`, as scripts/test writes it: any later
ctest call in the same tree rewrites LastTest.log) or a LastTest.log; for a GoogleTest suite prints its failed
assertions and failed cases, for any other test (scripted runs, shell checks) the last lines it printed, and a
sanitizer's report line wherever one is; with how each test ended when that was not a plain failure (ctest's time
limit, a crash).

Usage: failure_summary.py LOG
"""

import re
import sys

LINES_PER_TEST = 30
LINES_IN_ALL = 120

START = re.compile(r"^\d+/\d+ Testing: (\S+)")
# The console's lines, as --output-log keeps them: a test's result line (its status may wrap onto the next lines)
# followed, when it failed, by its output up to the next start, result or closing line.
RESULT = re.compile(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.*(.*)$")
RESULT_END = re.compile(r"\d+\.\d+ sec$")
CONSOLE_BREAK = re.compile(r"^ +Start +\d+: |^\d+% tests passed|^\[(HANDLER_OUTPUT|ERROR_MESSAGE)\]")
ASSERTION = re.compile(r"^\S+:\d+: Failure$|^unknown file: Failure$|^C\+\+ exception with description")
CASE_END = re.compile(r"^\[ +(FAILED|OK|SKIPPED) +\] ")
SANITIZER = re.compile(r"(ERROR|WARNING): (Address|Leak|UndefinedBehavior|Thread)Sanitizer|runtime error:")


def console_blocks(lines):
    """(name, output lines, passed, how it ended) of each test in a console log."""
    i = 0
    while i < len(lines):
        result = RESULT.match(lines[i])
        i += 1
        if not result:
            continue
        status = result.group(2).strip()
        while not RESULT_END.search(status) and i < len(lines) and not RESULT.match(lines[i]):
            status = (status + " " + lines[i].strip()).strip()
            i += 1
        body = []
        while i < len(lines) and not RESULT.match(lines[i]) and not CONSOLE_BREAK.match(lines[i]):
            body.append(lines[i])
            i += 1
        while body and not body[-1].strip():
            body.pop()
        status = RESULT_END.sub("", status).strip().lstrip("*").strip()
        yield result.group(1), body, status == "Passed", status


def blocks(lines):
    """(name, output lines, passed, how it ended) of each test in the log."""
    if not any(START.match(line) for line in lines):
        yield from console_blocks(lines)
        return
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
            yield name, body[1:], line.startswith("Test Passed"), ""  # the output's first line is a rule
            name = None
        elif in_output:
            body.append(line)
    if name is not None:
        yield name, body[1:], False, ""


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
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    path = sys.argv[1]
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            lines = log.read().splitlines()
    except OSError as error:
        print("failure summary: cannot read %s: %s" % (path, error.strerror))
        return 0
    out = []
    for name, body, passed, status in blocks(lines):
        if passed:
            continue
        # A plain failure goes without saying; a time limit, a crash or a test not run is said.
        ended = "" if status in ("", "Failed") else " (%s)" % status
        if status == "Timeout":
            ended = " (Timeout: stopped at its ctest time limit)"
        out.append("== %s%s" % (name, ended))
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
