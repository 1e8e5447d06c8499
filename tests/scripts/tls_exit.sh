#!/bin/sh
# Quitting while requests to https servers are still in their handshakes: a loopback server that leaves every
# other handshake hanging and answers the rest with bytes that are no TLS. The app must exit cleanly each time
# (its network thread stopped before the libraries' exit cleanup), never by a signal.
# Usage: tls_exit.sh QIRO PYTHON
qiro=$1
python=${2:-python3}
dir=$(mktemp -d) || exit 1
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$dir"' EXIT

cat >"$dir/server.py" <<'PY'
import socket, sys, threading
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(64)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
held = []
n = 0
while True:
    conn, _ = listener.accept()
    n += 1
    if n % 2:
        held.append(conn)  # the handshake hangs: nothing is ever answered
    else:
        try:
            conn.recv(4096)
            conn.sendall(b"HTTP/1.1 200 OK\r\n\r\nno tls here")
        except OSError:
            pass
        conn.close()
PY
"$python" "$dir/server.py" "$dir/port" &
server_pid=$!
i=0
while [ ! -f "$dir/port" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
port=$(cat "$dir/port") || exit 1
# The unreachable service's configuration with https bases on the hanging server.
sed "s|http://127.0.0.1:1/android/|https://127.0.0.1:$port/android/|g" \
    "$(dirname "$0")/../e2e/unreachable_config.json" >"$dir/config.json" || exit 1
failed=0
fail() { echo "FAIL: $1"; printf '%s\n' "$2" | tail -5; failed=1; }
for run in 1 2 3; do
    out=$(printf 'wait 1\n' | "$qiro" --headless --real-clock --network wifi --home "$dir/data" \
        --config "$dir/config.json" 2>&1) || fail "run $run ended with status $?" "$out"
done
exit $failed
