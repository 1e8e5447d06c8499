#!/usr/bin/env python3
"""Cold start of qiro with the demo service in-process, every run with a fresh data folder (a first launch).

- window: process start to the first frame on screen, in a window on a virtual X display (Xvfb; skipped without
  it). The window shows its first frame once the launch laid out the tab bar and logs "the first frame is on
  screen" (info), which ends the time.
- headless: process start to the first drawn root tab bar. The launch runs the whole start-up sequence, hands over
  from the boot screen and settles the loop (whatever answers arrived meanwhile included) before the script's first
  command, so the first `snapshot` draws the root tab bar; the time ends when that picture is on disk.

Beside them the time of `qiro --version` (process start and exit, the floor of any run). The three alternate, run
after run; each figure is the median of N runs. Goal: under 400 ms.

usage: bench/cold_start.py [QIRO] [N]     (default build/release/app/qiro, 15 runs)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DISPLAY = ":93"


def version_ms(qiro):
    start = time.perf_counter()
    subprocess.run([qiro, "--version"], stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - start) * 1000


def first_tab_bar_ms(qiro, env):
    folder = tempfile.mkdtemp(prefix="qiro-cold-")
    picture = os.path.join(folder, "first.png")
    try:
        start = time.perf_counter()
        process = subprocess.Popen([qiro, "--headless", "--home", os.path.join(folder, "data")],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env)
        process.stdin.write(f"snapshot {picture}\n".encode())
        process.stdin.flush()
        while not (os.path.exists(picture) and os.path.getsize(picture) > 0):
            if process.poll() is not None:
                raise RuntimeError("qiro ended before drawing")
            time.sleep(0.0005)
        elapsed = (time.perf_counter() - start) * 1000
        process.stdin.close()
        process.wait(timeout=30)
        return elapsed
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def first_window_frame_ms(qiro, env):
    folder = tempfile.mkdtemp(prefix="qiro-cold-")
    try:
        start = time.perf_counter()
        process = subprocess.Popen([qiro, "--home", os.path.join(folder, "data")], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, env=env)
        elapsed = None
        for line in process.stderr:
            if b"the first frame is on screen" in line:
                elapsed = (time.perf_counter() - start) * 1000
                break
        process.terminate()
        process.wait(timeout=30)
        if elapsed is None:
            raise RuntimeError("the window showed no frame")
        return elapsed
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def start_display():
    if not shutil.which("Xvfb"):
        return None
    server = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    return server if server.poll() is None else None


def line(name, values, goal=""):
    print(f"{name:30s} median {statistics.median(values):7.1f} ms  (min {min(values):.1f}, max {max(values):.1f}{goal})")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    qiro = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release/app/qiro")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    env = dict(os.environ)
    env.setdefault("FONTCONFIG_FILE", os.path.join(root, "resources/fonts.conf"))
    env.setdefault("QIRO_RESOURCES", os.path.join(root, "resources"))
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("LC_NUMERIC", "C")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    headless = dict(env)
    headless.setdefault("SDL_VIDEODRIVER", "dummy")
    window = dict(env, DISPLAY=DISPLAY, QIRO_LOG="info")
    for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
        window.pop(name, None)
    server = start_display()
    try:
        first_tab_bar_ms(qiro, headless)  # warms the page cache and the font cache
        versions, starts, frames = [], [], []
        for _ in range(runs):
            versions.append(version_ms(qiro))
            starts.append(first_tab_bar_ms(qiro, headless))
            if server:
                frames.append(first_window_frame_ms(qiro, window))
    finally:
        if server:
            server.terminate()
            server.wait()
    line("qiro --version:", versions)
    line("cold start to first tab bar:", starts, "; goal < 400 ms")
    if frames:
        line("cold start to window frame:", frames, "; goal < 400 ms")
    else:
        print("cold start to window frame:    skipped (no Xvfb)")


if __name__ == "__main__":
    main()
