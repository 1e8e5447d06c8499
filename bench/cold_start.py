#!/usr/bin/env python3
"""Cold start of qiro: process start to the first drawn root tab bar, headless, with the demo service in-process.

The launch runs the whole start-up sequence and hands over from the boot screen before the script's first
command, so the first `snapshot` draws the root tab bar; the time ends when that picture is on disk. Beside it
the time of `qiro --version` (process start and exit, the floor of any run). Each is the median of N runs, every
run with a fresh data folder (a first launch). Goal: under 400 ms.

usage: bench/cold_start.py [QIRO] [N]     (default build/release/app/qiro, 15 runs)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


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


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    qiro = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release/app/qiro")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    env = dict(os.environ)
    env.setdefault("FONTCONFIG_FILE", os.path.join(root, "resources/fonts.conf"))
    env.setdefault("QIRO_RESOURCES", os.path.join(root, "resources"))
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("LC_NUMERIC", "C")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    first_tab_bar_ms(qiro, env)  # warms the page cache and the font cache
    versions = [version_ms(qiro) for _ in range(runs)]
    starts = [first_tab_bar_ms(qiro, env) for _ in range(runs)]
    print(f"qiro --version:              median {statistics.median(versions):7.1f} ms  (min {min(versions):.1f})")
    print(f"cold start to first tab bar: median {statistics.median(starts):7.1f} ms  (min {min(starts):.1f},"
          f" max {max(starts):.1f}; goal < 400 ms)")


if __name__ == "__main__":
    main()
