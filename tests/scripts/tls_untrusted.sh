#!/bin/sh
# A static base on a server whose certificate this machine does not trust (a self-signed one made here): the home
# page fails to load and the log says why with a warning naming the server, as it does for the dynamic base.
# Usage: tls_untrusted.sh QIRO PYTHON
qiro=$1
python=${2:-python3}
dir=$(mktemp -d) || exit 1
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$dir"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1 || { echo "openssl cannot make a certificate"; exit 1; }
cat >"$dir/server.py" <<'PY'
import http.server, os, ssl, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
PY
"$python" "$dir/server.py" "$dir/port" "$dir/cert.pem" "$dir/key.pem" 2>/dev/null &
server_pid=$!
i=0
while [ ! -f "$dir/port" ] && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
done
port=$(cat "$dir/port") || exit 1
# The unreachable service's configuration with its static bases on the untrusting server.
"$python" - "$(dirname "$0")/../e2e/unreachable_config.json" "$dir/config.json" "$port" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
config["service"]["staticBases"] = [f"https://127.0.0.1:{sys.argv[3]}/android/"] * 7
json.dump(config, open(sys.argv[2], "w"))
PY
out=$(printf 'wait-for 120 获取数据失败\n' | QIRO_LOG=warning "$qiro" --headless --real-clock --network wifi \
    --home "$dir/data" --config "$dir/config.json" 2>&1)
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: the run ended with status $status:"
    printf '%s\n' "$out" | tail -5
    exit 1
fi
if ! printf '%s\n' "$out" | grep -q "^qiro: warning: no secure connection to https://127.0.0.1:$port: .*certificate"; then
    echo "FAIL: no warning names the static base's server:"
    printf '%s\n' "$out" | tail -10
    exit 1
fi
