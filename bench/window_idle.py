#!/usr/bin/env python3
"""The window left alone on the home page: frames presented, CPU and threads over 30 s, and memory.

qiro runs with the demo service in-process, in a window on a virtual X display (Xvfb): a first launch on a fresh
data folder shows the first-run card and is ended; the second, on the same folder, opens on the home page. Once it
has had SETTLE seconds to load, the script counts for 30 s the frames the window presents (the window logs each at
debug level) and samples the CPU time the process takes (utime + stime from /proc/PID/stat) every 0.1 s: over the
whole time (the carousel turns every 5 s, a second of frames) and between turns (samples with no frame presented
in them or next to them). At the end, its threads and resident memory (/proc/PID/status; where it goes:
/proc/PID/smaps_rollup and the mappings holding most). Beside it in the same run, the anchor: the CPU the virtual
display itself took meanwhile. Goal: under 1 % of a core between carousel turns, presents only when something
changed, resident under 150 MB.

usage: bench/window_idle.py [QIRO] [RUNS] [SECONDS]   (default build/release/app/qiro, 3 runs of 30 s)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

DISPLAY = ":94"
SETTLE = 15


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key] = value.strip()
    return values


def largest_mappings(pid, count=12):
    """The mappings holding the most resident memory, by file (anonymous ones by their kind)."""
    sizes = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                name = parts[5] if len(parts) > 5 else "[anonymous]"
            elif parts[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(parts[1])
    return sorted(sizes.items(), key=lambda item: -item[1])[:count]


def launch(qiro, env, folder):
    frames = []
    process = subprocess.Popen([qiro, "--home", os.path.join(folder, "data")], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env)

    def read():
        for line in process.stderr:
            if b"presented a frame" in line:
                frames.append(time.monotonic())

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    return process, reader, frames


def end(process, reader):
    process.terminate()
    process.wait(timeout=30)
    reader.join(timeout=5)


def one_run(qiro, env, seconds, server_pid):
    folder = tempfile.mkdtemp(prefix="qiro-idle-")
    try:
        process, reader, _ = launch(qiro, env, folder)  # the first launch: the first-run card
        time.sleep(SETTLE)
        end(process, reader)
        process, reader, frames = launch(qiro, env, folder)
        time.sleep(SETTLE)
        samples = []  # (time, process CPU s, display CPU s)
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            samples.append((time.monotonic(), cpu_seconds(process.pid), cpu_seconds(server_pid)))
            time.sleep(0.1)
        samples.append((time.monotonic(), cpu_seconds(process.pid), cpu_seconds(server_pid)))
        facts = status(process.pid)
        with open(f"/proc/{process.pid}/smaps_rollup") as f:
            rollup = f.read()
        mappings = largest_mappings(process.pid)
        end(process, reader)
        first, last = samples[0], samples[-1]
        elapsed = last[0] - first[0]
        quiet_time = quiet_cpu = 0.0
        for (t0, c0, _), (t1, c1, _) in zip(samples, samples[1:]):
            if not any(t0 - 0.1 <= t < t1 + 0.1 for t in frames):
                quiet_time += t1 - t0
                quiet_cpu += c1 - c0
        return {
            "cpu_percent": 100 * (last[1] - first[1]) / elapsed,
            "between_turns_percent": 100 * quiet_cpu / quiet_time if quiet_time else float("nan"),
            "display_cpu_percent": 100 * (last[2] - first[2]) / elapsed,
            "presents_per_s": sum(1 for t in frames if first[0] <= t < last[0]) / elapsed,
            "threads": int(facts["Threads"]),
            "resident_mb": int(facts["VmRSS"].split()[0]) / 1000,
            "rollup": rollup,
            "mappings": mappings,
        }
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    qiro = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release/app/qiro")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    if not shutil.which("Xvfb"):
        print("skipped: no Xvfb")
        return
    env = dict(os.environ)
    env.setdefault("FONTCONFIG_FILE", os.path.join(root, "resources/fonts.conf"))
    env.setdefault("QIRO_RESOURCES", os.path.join(root, "resources"))
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("LC_NUMERIC", "C")
    env.update(DISPLAY=DISPLAY, QIRO_LOG="debug")
    for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    server = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    try:
        results = [one_run(qiro, env, seconds, server.pid) for _ in range(runs)]
    finally:
        server.terminate()
        server.wait()
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")
    for key, unit in (("cpu_percent", "% of a core"), ("between_turns_percent", "% of a core between turns"),
                      ("display_cpu_percent", "% of a core (Xvfb, the anchor)"),
                      ("presents_per_s", "presents a second"), ("threads", "threads"),
                      ("resident_mb", "MB resident")):
        values = [r[key] for r in results]
        print(f"{key:22s} median {statistics.median(values):8.2f} {unit}  (runs: "
              + ", ".join(f"{v:.2f}" for v in values) + ")")
    print("last run, /proc/PID/smaps_rollup:")
    print("".join("  " + line + "\n" for line in results[-1]["rollup"].splitlines()[1:8]))
    print("last run, the mappings holding the most (kB resident):")
    for name, kb in results[-1]["mappings"]:
        print(f"  {kb:8d}  {name}")


if __name__ == "__main__":
    main()
