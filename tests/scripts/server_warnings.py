"""A server a feature needs that fails is told at the default log level, once, naming it and what failed, however
many requests fail the same way: a static base that answers 500 or what is not JSON, or that does not answer at all,
and an ad server that does not answer. The user meanwhile sees the page's own failure.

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
    mode = "500"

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


def run(config, folder, wait_for):
    path = Path(folder) / "config.json"
    path.write_text(json.dumps(config, ensure_ascii=False), encoding="utf-8")
    env = dict(os.environ)
    env.pop("QIRO_LOG", None)  # the default level
    done = subprocess.run([qiro, "--headless", "--real-clock", "--network", "wifi", "--home",
                           str(Path(folder) / "data"), "--config", str(path)],
                          input=f"wait-for 120 {wait_for}\nwait 3\n", capture_output=True, text=True, timeout=600,
                          env=env)
    return done.returncode, done.stderr + done.stdout


failures = []


def expect_warning(case, config, wait_for, pattern):
    with tempfile.TemporaryDirectory() as folder:
        status, out = run(config, folder, wait_for)
    told = [line for line in out.splitlines() if re.search(pattern, line)]
    if status != 0 or len(told) != 1 or not told[0].startswith("qiro: warning: "):
        failures.append(f"{case}: status {status}, {len(told)} lines matching {pattern!r}, expected one warning:\n  "
                        + "\n  ".join(out.splitlines()[-8:]))


def with_static_bases(address):
    config = json.loads(json.dumps(base))
    config["service"]["staticBases"] = [address + "/android/"] * 7
    return config


for mode, said in (("500", "answers HTTP 500"), ("broken", "answers what is not JSON")):
    server, address = serve(mode)
    expect_warning(f"static bases answering {mode}", with_static_bases(address), "获取数据失败",
                   f"the server at {re.escape(address)} {said}")
    server.shutdown()

dead = dead_address()
expect_warning("static bases not answering", with_static_bases(dead), "获取数据失败",
               f"the server at {re.escape(dead)} does not answer")

ads = dead_address()
config = json.loads(json.dumps(base))
for key in ("server", "testingServer"):
    config["ads"][key] = ads + "/zot/"
expect_warning("ad server not answering", config, "获取数据失败", f"the server at {re.escape(ads)} does not answer")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
