#!/usr/bin/env python3
"""A film in the movie player's view in a window, beside mpv playing the same file in a window of the same size.

Films made with FFmpeg (testsrc2, which moves everywhere, H.264, 25 fps, no sound, 1080p and 2160p; kept in
/tmp/qiro-bench-films) play in bench_movie_window (the player's 1024 x 576 view in the app's SDL window) and in
mpv (--vo=x11, its software output, scaling into its 1024 x 576 window; --ao=null), both on a virtual X display
(Xvfb), both pinned to the same cores with the display server, one after the other, the order swapped each run.
For each, the CPU the process took (utime + stime from /proc/PID/stat) over SECONDS after WARM seconds of
playing, as a share of one core; for ours also the main thread's share and the gaps between presented frames
that showed a new video frame (p95, against the film's 40 ms) and how many a second; for mpv the frames it
dropped (its frame-drop-count, over its whole play). The display server's CPU is given for each too.
Goal: at most 1.2 times mpv's CPU, and a p95 gap within 1.5 frame intervals (60 ms).

usage: bench/movie_window.py [BUILD] [RUNS] [SECONDS] [CORES] [MPV_VO]
       (default build/release, 5 runs of 10 s, cores 6,7, x11)
"""
import json
import os
import statistics
import subprocess
import sys
import time

DISPLAY = ":95"
WARM = 3.0
FILMS = {"1080p": "1920x1080", "2160p": "3840x2160"}
FOLDER = "/tmp/qiro-bench-films"


def cpu_seconds(path):
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def film(name, size):
    os.makedirs(FOLDER, exist_ok=True)
    path = os.path.join(FOLDER, f"testsrc2_{name}.mp4")
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=s={size}:r=25:d=30", "-c:v", "libx264", "-preset", "fast", "-g", "50",
                        "-pix_fmt", "yuv420p", path + ".part.mp4"], check=True)
        os.rename(path + ".part.mp4", path)
    return path


def measure(command, env, seconds, xvfb_pid):
    """CPU shares (process, main thread, display server) over `seconds` after WARM, and the process's output."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(WARM)
    stat, main = f"/proc/{process.pid}/stat", f"/proc/{process.pid}/task/{process.pid}/stat"
    t0, c0, m0, x0 = time.monotonic(), cpu_seconds(stat), cpu_seconds(main), cpu_seconds(f"/proc/{xvfb_pid}/stat")
    time.sleep(seconds)
    t1, c1, m1, x1 = time.monotonic(), cpu_seconds(stat), cpu_seconds(main), cpu_seconds(f"/proc/{xvfb_pid}/stat")
    out, err = process.communicate(timeout=60)
    wall = t1 - t0
    return (c1 - c0) / wall, (m1 - m0) / wall, (x1 - x0) / wall, out.decode(), err.decode(errors="replace")


def mpv_drops(err):
    """The frames mpv dropped over its whole play, from its last status line."""
    lines = [line for line in err.replace("\r", "\n").splitlines() if "drops " in line]
    return int(lines[-1].split("drops ")[1].split()[0]) if lines else -1


def p95(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))] if values else float("nan")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    cores = sys.argv[4] if len(sys.argv) > 4 else "6,7"
    mpv_vo = sys.argv[5] if len(sys.argv) > 5 else "x11"
    ours_binary = os.path.join(build, "bench", "bench_movie_window")
    films = {name: film(name, size) for name, size in FILMS.items()}
    xvfb = subprocess.Popen(["taskset", "-c", cores, "Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    env = dict(os.environ, DISPLAY=DISPLAY, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    length = WARM + seconds + 1
    results = {name: {"ours": [], "main": [], "mpv": [], "ratio": [], "gap": [], "xo": [], "xm": [], "shown": [], "drops": [],
                      "frame": None}
               for name in films}
    try:
        print(f"load before: {os.getloadavg()}")
        for run in range(runs):
            for name, path in films.items():
                sides = [("ours", ["taskset", "-c", cores, ours_binary, path, str(length)]),
                         ("mpv", ["taskset", "-c", cores, "mpv", "--no-config", f"--vo={mpv_vo}", "--ao=null",
                                  "--geometry=1024x576", "--autofit=1024x576",
                                  "--msg-level=all=no,statusline=status", "--term-status-msg=drops ${frame-drop-count}",
                                  f"--length={length}", path])]
                if run % 2:
                    sides.reverse()
                got = {}
                for side, command in sides:
                    got[side] = measure(command, env, seconds, xvfb.pid)
                r = results[name]
                cpu, main_cpu, x, out, _ = got["ours"]
                shown = json.loads(out.strip().splitlines()[-1])
                times = [t for t in shown["shown_ms"] if WARM * 1000 <= t <= (WARM + seconds) * 1000]
                gaps = [b - a for a, b in zip(times, times[1:])]
                r["ours"].append(cpu)
                r["main"].append(main_cpu)
                r["xo"].append(x)
                r["gap"].append(p95(gaps))
                r["frame"] = shown["frame"]
                r["mpv"].append(got["mpv"][0])
                r["shown"].append(len(times) / seconds)
                r["drops"].append(mpv_drops(got["mpv"][4]))
                r["xm"].append(got["mpv"][2])
                r["ratio"].append(cpu / got["mpv"][0])
                print(f"run {run + 1} {name}: ours {cpu:.1%} (main {main_cpu:.1%}, p95 gap {p95(gaps):.1f} ms, "
                      f"{len(times)} frames), mpv {got['mpv'][0]:.1%} ({r['drops'][-1]} dropped in {length:.0f} s), "
                      f"ratio {cpu / got['mpv'][0]:.2f}; "
                      f"Xvfb {x:.1%} / {got['mpv'][2]:.1%}", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
    med = statistics.median
    for name, r in results.items():
        print(f"{name}: medians of {runs}: ours {med(r['ours']):.1%} of a core (main thread {med(r['main']):.1%}), "
              f"mpv --vo={mpv_vo} {med(r['mpv']):.1%}: {med(r['ours']) / med(r['mpv']):.2f} times "
              f"(pairs {med(r['ratio']):.2f}); p95 frame gap {med(r['gap']):.1f} ms, {med(r['shown']):.1f} frames shown a "
              f"second (mpv dropped {med(r['drops'])} in {length:.0f} s); frames handed to the view "
              f"{r['frame'][0]} x {r['frame'][1]}; Xvfb {med(r['xo']):.1%} beside ours, {med(r['xm']):.1%} beside mpv")
    print(f"load after: {os.getloadavg()}")


if __name__ == "__main__":
    main()
