#!/usr/bin/env python3
"""Runs a test executable under ThreadSanitizer without the suppression file's `race:` entries and fails on any race
one of whose accesses is made by our own code.

A `race:` entry matches a library anywhere in either access's stack, so it also hides a race between two accesses of
ours when one of them runs in a callback the library calls. Without them, the races inside the uninstrumented
libraries are reported too: such a report is let pass only when both accesses start in a shared library. An access
is judged by the module of its first frame that is neither the sanitizer's interceptor nor the C++ standard
library's shared object (whose string and container code works on its caller's objects): a shared library is the
library's own access; the test executable (our code, and the standard library's templates instantiated in it) or a
frame of no known module is ours. Every other report (a race of ours, a use after free, a lock order inversion...)
fails the run.

Usage: tsan_own_races.py SUPPRESSIONS -- COMMAND [ARG...]
       tsan_own_races.py --check-log FILE   (judges a saved report, for the script's own tests)
"""

import os
import re
import subprocess
import sys
import tempfile

ACCESS = re.compile(r"^\s+(Previous )?(atomic )?(read|write)\b.* by (main thread|thread T\d+)", re.IGNORECASE)
# A frame: "#N FUNCTION LOCATION (MODULE+0xOFFSET)". The function's name may hold blanks and parentheses
# ("operator new(unsigned long)", "std::basic_string_view<char, std::char_traits<char> >::size() const"), so the
# module is read from the line's end and the rest is kept whole.
FRAME = re.compile(r"^\s+#\d+ (.*?)(?: \(([^()]*)\+0x[0-9a-fA-F]+\))?\s*$")
SKIPPED_MODULE = re.compile(r"^(libtsan|libstdc\+\+|libc\+\+)\.so")
SHARED_MODULE = re.compile(r"\.so(\.\d+)*$")


def own_access(frames):
    """The frame where the access starts when it starts in our code (or no known module); None when it starts in a
    shared library."""
    for text, module in frames:
        if (module and SKIPPED_MODULE.match(os.path.basename(module))) or text.startswith(("__interceptor_",
                                                                                          "__tsan_")):
            continue
        if module and SHARED_MODULE.search(os.path.basename(module)):
            return None
        return text + (" (%s)" % module if module else " (no module)")
    return "no frame outside the sanitizer and the standard library"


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


def judge(report):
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
    if not accesses:
        return "a data race whose accesses could not be read: " + report[0].strip()
    for frames in accesses:
        own = own_access(frames)
        if own:
            return "a race of our own code: " + own
    return None


def check(lines):
    failures = 0
    tolerated = 0
    for report in reports(lines):
        why = judge(report)
        if why:
            failures += 1
            sys.stderr.write("tsan_own_races: " + why + "\n")
        else:
            tolerated += 1
    if tolerated:
        sys.stderr.write(f"tsan_own_races: {tolerated} race(s) inside the libraries alone let pass\n")
    return failures


def main(argv):
    if len(argv) == 3 and argv[1] == "--check-log":
        with open(argv[2], encoding="utf-8", errors="replace") as f:
            return 1 if check(f.read().splitlines()) else 0
    if len(argv) < 4 or argv[2] != "--":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        kept = [line for line in f if not line.startswith("race:")]
    with tempfile.NamedTemporaryFile("w", suffix=".supp", delete=False) as supp:
        supp.writelines(kept)
    env = dict(os.environ)
    # Values given from outside come first, so ours win; a report no longer changes the exit status by itself.
    env["TSAN_OPTIONS"] = (env.get("TSAN_OPTIONS", "") + " suppressions=" + supp.name + " exitcode=0").strip()
    try:
        run = subprocess.run(argv[3:], env=env, stderr=subprocess.PIPE, text=True, errors="replace")
    finally:
        os.unlink(supp.name)
    sys.stderr.write(run.stderr)
    failures = check(run.stderr.splitlines())
    if failures:
        sys.stderr.write(f"tsan_own_races: {failures} report(s) of our own code\n")
        return 1
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
