"""A server a feature needs that fails is told at the default log level, once, naming it and what failed, however
many requests fail the same way: a static base that answers 500 or what is not JSON, or that does not answer at all,
and an ad server that does not answer. The user meanwhile sees the page's own failure (获取数据失败, no ads). Each
run is held until the warning comes (or a generous cap passes), then ended.

Usage: server_warnings.py QIRO UNREACHABLE_CONFIG
"""

import http.server
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

qiro, unreachable = sys.argv[1], sys.argv[2]
base = json.loads(Path(unreachable).read_text(encoding="utf-8"))


class Answering(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.server.mode == "500":
            body = b"<html>Internal Server Error</html>"
            self.send_response(500)
        else:
            body = b'{"status": "1", "list": [{"broken'
            self.send_response(200)
        self.send_header("Content-Type", "application/json" if self.server.mode != "500" else "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_POST = do_GET

    def log_message(self, *args):
        pass


def serve(mode):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answering)
    server.mode = mode
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def dead_address():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{s.getsockname()[1]}"


def run(config, folder, commands, pattern):
    """Runs the app's script commands, held until a line matches pattern (or 180 s pass), then ends it."""
    path = Path(folder) / "config.json"
    path.write_text(json.dumps(config, ensure_ascii=False), encoding="utf-8")
    env = dict(os.environ)
    env.pop("QIRO_LOG", None)  # the default level
    app = subprocess.Popen([qiro, "--headless", "--real-clock", "--network", "wifi", "--home",
                            str(Path(folder) / "data"), "--config", str(path)], stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    lines = []
    seen = threading.Event()

    def read():
        for line in app.stdout:
            lines.append(line.rstrip("\n"))
            if re.search(pattern, line):
                seen.set()
        seen.set()  # the run ended

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    app.stdin.write("".join(command + "\n" for command in commands))
    app.stdin.flush()
    seen.wait(180)
    app.stdin.close()  # the script ends: the app quits
    status = app.wait(timeout=120)
    reader.join(timeout=30)
    return status, lines


failures = []


def expect_warning(case, config, commands, pattern):
    with tempfile.TemporaryDirectory() as folder:
        status, lines = run(config, folder, commands, pattern)
    told = [line for line in lines if re.search(pattern, line)]
    if status != 0 or len(told) != 1 or not told[0].startswith("qiro: warning: "):
        failures.append(f"{case}: status {status}, {len(told)} lines matching {pattern!r}, expected one warning:\n  "
                        + "\n  ".join(lines[-8:]))


HOME_FAILS = ["wait-for 120 获取数据失败"]


def with_static_bases(address):
    config = json.loads(json.dumps(base))
    config["service"]["staticBases"] = [address + "/android/"] * 7
    return config


for mode, said in (("500", "answers HTTP 500"), ("broken", "answers what is not JSON")):
    server, address = serve(mode)
    expect_warning(f"static bases answering {mode}", with_static_bases(address), HOME_FAILS,
                   f"the server at {re.escape(address)} {said}")
    server.shutdown()

dead = dead_address()
expect_warning("static bases not answering", with_static_bases(dead), HOME_FAILS,
               f"the server at {re.escape(dead)} does not answer")

# The ad platform alone configured, the in-app demo service for the rest: a film's front ad is asked of the dead
# ad server, and the film plays without it.
ads = dead_address()
expect_warning("ad server not answering", {"ads": {"server": ads + "/zot/", "testingServer": ads + "/zot/"}},
               ["wait-for 60 先看别的", "wait 1", "tap 390 498", "wait-for-no 45 先看别的", "tap 302 480", "wait 3",
                "tap 110 590", "wait-for 45 选集"], f"the server at {re.escape(ads)} does not answer")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
