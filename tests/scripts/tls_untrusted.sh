#!/bin/sh
# A static base on a server whose certificate this machine does not trust (a self-signed one made here): the home
# page fails to load and the log says why with a warning naming the server, as it does for the dynamic base. The
# same for the account service's web pages: a Sina login whose authorisation page is on that server fails, and the
# warning names it.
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

# The account pages' host on the untrusting server, the bases unreachable: the login's web page cannot load.
"$python" - "$(dirname "$0")/../e2e/unreachable_config.json" "$dir/accounts.json" "$port" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
config["service"]["accountHost"] = f"https://127.0.0.1:{sys.argv[3]}"
json.dump(config, open(sys.argv[2], "w"))
PY
# The page stays blank: the run is held open until the warning comes (a generous cap), then ends.
mkfifo "$dir/commands"
QIRO_LOG=warning "$qiro" --headless --real-clock --network wifi --home "$dir/data2" --config "$dir/accounts.json" \
    <"$dir/commands" >"$dir/login.out" 2>&1 &
qiro_pid=$!
exec 3>"$dir/commands"
printf '%s\n' 'wait-for 60 登录看片更流畅' 'wait-for-touch 45 952 80 NQVIPExpirePromptView' 'tap 952 80' \
    'wait-for 45 您可以使用第三方账号登录' 'wait 1' 'tap 420 466' 'wait-for 45 新浪微博登录' >&3
warning="^qiro: warning: no secure connection to https://127.0.0.1:$port: "
i=0
while ! grep -q "$warning" "$dir/login.out" && kill -0 $qiro_pid 2>/dev/null && [ $i -lt 1800 ]; do
    sleep 0.1
    i=$((i + 1))
done
exec 3>&-
wait $qiro_pid
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: the login run ended with status $status:"
    tail -5 "$dir/login.out"
    exit 1
fi
if [ "$(grep -c "$warning" "$dir/login.out")" -ne 1 ]; then
    echo "FAIL: not one warning names the account pages' server:"
    tail -10 "$dir/login.out"
    exit 1
fi
