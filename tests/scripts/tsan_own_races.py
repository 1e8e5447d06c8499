#!/usr/bin/env python3
"""Runs a test executable under ThreadSanitizer without the suppression file's `race:` entries and fails on any race
one of whose accesses is made by our own code.

A `race:` entry matches a library anywhere in either access's stack, so it also hides a race between two accesses of
ours when one of them runs in a callback the library calls. Without them, the races inside the uninstrumented
libraries are reported too: such a report is let pass when, in both accesses, the first frame that is not the
sanitizer's interceptor lies outside the source tree. Every other report (a race of ours, a use after free, a lock
order inversion...) fails the run.

Usage: tsan_own_races.py SOURCE_DIR SUPPRESSIONS -- COMMAND [ARG...]
       tsan_own_races.py SOURCE_DIR --check-log FILE   (judges a saved report, for the script's own tests)
"""

import os
import re
import subprocess
import sys
import tempfile

ACCESS = re.compile(r"^\s+(Previous )?(atomic )?(read|write)\b.* by (main thread|thread T\d+)", re.IGNORECASE)
FRAME = re.compile(r"^\s+#\d+ (\S+) (\S+)(?: \(([^)]*)\))?")
INTERCEPTOR_MODULE = re.compile(r"^libtsan\.so")


def first_own_frame(frames, source_dir):
    """The first frame that is not an interceptor, when it lies in the source tree; else None."""
    for function, where, module in frames:
        if INTERCEPTOR_MODULE.match(module or "") or function.startswith(("__interceptor_", "__tsan_")):
            continue
        path = where.rsplit(":", 2)[0] if where != "<null>" else ""
        if os.path.isabs(path) and os.path.normpath(path).startswith(source_dir + os.sep):
            return function + " " + where
        return None
    return None


def reports(lines):
    """The reports of a run's output, each as its lines."""
    current = None
    for line in lines:
        if line.startswith("WARNING: ThreadSanitizer:"):
            current = [line]
        elif current is not None:
            current.append(line)
            if line.startswith("SUMMARY: ThreadSanitizer:"):
                yield current
                current = None
    if current is not None:
        yield current


def judge(report, source_dir):
    """Why the report fails the run, or None when it is a race inside the libraries alone."""
    if "data race" not in report[0]:
        return report[0].strip()
    accesses = []
    frames = None
    for line in report[1:]:
        if ACCESS.match(line):
            frames = []
            accesses.append(frames)
        elif frames is not None and (match := FRAME.match(line)):
            frames.append(match.groups())
        elif frames is not None and not line.strip().startswith("#"):
            frames = None
    for frames in accesses:
        own = first_own_frame(frames, source_dir)
        if own:
            return "a race of our own code: " + own
    return None


def check(lines, source_dir):
    failures = 0
    tolerated = 0
    for report in reports(lines):
        why = judge(report, source_dir)
        if why:
            failures += 1
            sys.stderr.write("tsan_own_races: " + why + "\n")
        else:
            tolerated += 1
    if tolerated:
        sys.stderr.write(f"tsan_own_races: {tolerated} race(s) inside the libraries alone let pass\n")
    return failures


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    source_dir = os.path.normpath(os.path.abspath(argv[1]))
    if argv[2] == "--check-log":
        with open(argv[3], encoding="utf-8", errors="replace") as f:
            return 1 if check(f.read().splitlines(), source_dir) else 0
    if argv[3] != "--":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        kept = [line for line in f if not line.startswith("race:")]
    with tempfile.NamedTemporaryFile("w", suffix=".supp", delete=False) as supp:
        supp.writelines(kept)
    env = dict(os.environ)
    # Values given from outside come first, so ours win; a report no longer changes the exit status by itself.
    env["TSAN_OPTIONS"] = (env.get("TSAN_OPTIONS", "") + " suppressions=" + supp.name + " exitcode=0").strip()
    try:
        run = subprocess.run(argv[4:], env=env, stderr=subprocess.PIPE, text=True, errors="replace")
    finally:
        os.unlink(supp.name)
    sys.stderr.write(run.stderr)
    failures = check(run.stderr.splitlines(), source_dir)
    if failures:
        sys.stderr.write(f"tsan_own_races: {failures} report(s) of our own code\n")
        return 1
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
