#!/bin/sh
# Quitting while requests to https servers are still in their handshakes: a loopback server that leaves every
# other handshake hanging and answers the rest with bytes that are no TLS. The app must exit cleanly each time
# (its network thread stopped before the libraries' exit cleanup), never by a signal. A fault that strikes one
# quit in three passes 17 runs one time in a thousand; they run six at a time to stay quick.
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
runs=17
run_one() {
    printf 'wait 1\n' | "$qiro" --headless --real-clock --network wifi --home "$dir/data$1" \
        --config "$dir/config.json" >"$dir/out$1" 2>&1
    echo $? >"$dir/status$1"
}
run=1
pids=
while [ $run -le $runs ]; do
    run_one $run &
    pids="$pids $!"
    if [ $((run % 6)) -eq 0 ] || [ $run -eq $runs ]; then
        wait $pids # not the server
        pids=
    fi
    run=$((run + 1))
done
failed=0
run=1
while [ $run -le $runs ]; do
    status=$(cat "$dir/status$run" 2>/dev/null || echo missing)
    if [ "$status" != 0 ]; then
        echo "FAIL: run $run ended with status $status"
        tail -5 "$dir/out$run"
        failed=1
    fi
    grep -h "Sanitizer\|runtime error" "$dir/out$run"
    run=$((run + 1))
done
exit $failed
