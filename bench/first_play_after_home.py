#!/usr/bin/env python3
"""The first play after the home page: qiro headless on the real clock against its in-process demo service.

Each run is a first launch (a fresh data folder): the home page loads its answer and its pictures; about 4 s after
the home answer arrived a film starts. Two kinds of run alternate, A B A B ...:
  app:  the script waits for the home page's first block title, closes the day's recommendation, taps a poster and
        the play button of its detail pop-up; the time runs from the play's first stage (the play process routes
        the request) to the first frame shown in the movie view, both read off --verbose's lines as they arrive;
  bare: the same launch and script without the play tap; as long after the home answer as the app's plays so far
        started, bench_bare_mpv (bare libmpv, the movie player's allocator settings) opens the film's address on
        the running app's demo service and reports mpv_create to its first frame rendered into memory.
The figure is the median of each kind and their ratio (goal: at most 1.1); the load is printed alongside.

usage: bench/first_play_after_home.py [BUILD_DIR] [PAIRS]     (default build/release, 6 pairs)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HOME_ANSWER = "/ctl/index/act/index/"  # the home page's answer, in its request line
# The page shows its blocks about a second after the answer; the taps then bring the play to about 4 s after it.
SCRIPT = """wait-for 20 热播推荐
wait 0.8
tap 390 498
wait 0.5
tap 302 480
wait 2.2
{play}
wait 8
"""
PLAY_TAP = "tap 110 590"


def launch(qiro, folder, env, play):
    script = os.path.join(folder, "first_play.qs")
    with open(script, "w", encoding="utf-8") as out:
        out.write(SCRIPT.format(play=PLAY_TAP if play else "wait 0"))
    return subprocess.Popen(
        [qiro, "--script", script, "--real-clock", "--verbose", "--home", os.path.join(folder, "data")],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True,
        errors="replace")


class Lines:
    """The app's log lines with the time each arrived, read on a thread of their own."""

    def __init__(self, process):
        self.lines = []
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.read, args=(process,), daemon=True)
        self.thread.start()

    def read(self, process):
        for line in process.stderr:
            with self.changed:
                self.lines.append((time.perf_counter(), line.rstrip("\n")))
                self.changed.notify_all()
        with self.changed:
            self.lines.append((time.perf_counter(), None))
            self.changed.notify_all()

    def wait_for(self, pattern, timeout):
        """The time of the first line matching pattern, and its match; (None, None) when none comes."""
        deadline = time.perf_counter() + timeout
        seen = 0
        with self.changed:
            while True:
                for at, line in self.lines[seen:]:
                    if line is None:
                        return None, None
                    found = re.search(pattern, line)
                    if found:
                        return at, found
                seen = len(self.lines)
                left = deadline - time.perf_counter()
                if left <= 0 or not self.changed.wait(left):
                    return None, None


def one_run(build, env, play, media_path="", after_home=4.0):
    """Milliseconds to the first frame (app: play request to frame shown; bare: bare libmpv's own time), the
    seconds from the home answer to the play's start, and the app's film address."""
    folder = tempfile.mkdtemp(prefix="qiro-first-play-")
    process = launch(os.path.join(build, "app/qiro"), folder, env, play)
    lines = Lines(process)
    try:
        _, base = lines.wait_for(r"demo service answers at (http://\S+)", 20)
        home, _ = lines.wait_for(re.escape(HOME_ANSWER) + r".* -> 200", 20)
        if base is None or home is None:
            raise RuntimeError("the home page did not load")
        if play:
            start, _ = lines.wait_for(r"play: route", 20)
            shown, _ = lines.wait_for(r"movie: first frame shown", 20)
            _, address = lines.wait_for(r"movie: load (\S+)", 0.1)
            if start is None or shown is None:
                raise RuntimeError("the play showed no frame")
            return (shown - start) * 1000, start - home, address.group(1) if address else None
        time.sleep(max(0.0, home + after_home - time.perf_counter()))
        moment = time.perf_counter() - home
        bare = subprocess.run([os.path.join(build, "bench/bench_bare_mpv"), base.group(1) + media_path],
                              capture_output=True, text=True, env=env, timeout=30)
        found = re.search(r"first_frame_ms ([0-9.]+)", bare.stdout)
        if not found:
            raise RuntimeError("bare libmpv showed no frame: " + bare.stdout + bare.stderr)
        return float(found.group(1)), moment, None
    finally:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release")
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 6
    # The app's resources from this checkout, no window or sound device.
    env = {"FONTCONFIG_FILE": os.path.join(root, "resources/fonts.conf"),
           "QIRO_RESOURCES": os.path.join(root, "resources"), "SDL_VIDEODRIVER": "dummy",
           "SDL_AUDIODRIVER": "dummy", "LC_NUMERIC": "C", "ASAN_OPTIONS": "detect_leaks=0"} | dict(os.environ)
    # An untimed app run first: the page cache, the fonts, and the film's address on the demo service.
    _, first_at, address = one_run(build, env, True)
    media_path = re.sub(r"^https?://[^/]+", "", address or "")
    if not media_path:
        raise SystemExit("the app's play named no address (is --verbose's movie line there?)")
    app, bare, app_at, bare_at, ratios = [], [], [first_at], [], []
    for i in range(pairs):
        order = (True, False) if i % 2 == 0 else (False, True)
        figures = {}
        for play in order:
            ms, at, _ = one_run(build, env, play, media_path, statistics.median(app_at))
            figures[play] = ms
            (app_at if play else bare_at).append(at)
        app.append(figures[True])
        bare.append(figures[False])
        ratios.append(figures[True] / figures[False])
        print(f"pair {i + 1}: app {figures[True]:7.1f} ms   bare {figures[False]:7.1f} ms", flush=True)
    load = os.getloadavg()[0]
    print(f"film {media_path}; play {statistics.median(app_at):.2f} s and bare {statistics.median(bare_at):.2f} s"
          f" after the home answer; load {load:.1f}")
    print(f"app:  median {statistics.median(app):7.1f} ms (min {min(app):.1f}, max {max(app):.1f})")
    print(f"bare: median {statistics.median(bare):7.1f} ms (min {min(bare):.1f}, max {max(bare):.1f})")
    print(f"ratio of medians {statistics.median(app) / statistics.median(bare):.2f};"
          f" median of the pairs' ratios {statistics.median(ratios):.2f} (goal: at most 1.1)")


if __name__ == "__main__":
    main()
