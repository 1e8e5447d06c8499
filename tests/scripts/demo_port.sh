#!/bin/sh
# The in-app demo service keeps its address across starts in one data folder (the picture cache is keyed on it),
# and takes another port when that one is taken.
# Usage: demo_port.sh QIRO DEMO_SERVICE
qiro=$1
service=$2
dir=$(mktemp -d) || exit 1
holder=
trap '[ -n "$holder" ] && kill "$holder"; rm -rf "$dir"' EXIT
data=$dir/data
failed=0
fail() { echo "FAIL: $1"; printf '%s\n' "$2" | tail -5; failed=1; }
address() { printf 'wait 1\n' | "$qiro" --headless --verbose --home "$data" 2>&1 | sed -n 's/.*the demo service answers at //p'; }

first=$(address)
[ -n "$first" ] || fail "no address logged" "$first"
second=$(address)
[ "$first" = "$second" ] || fail "the address changed across starts: $first, then $second" ""

port=${first##*:}
"$service" --port "$port" >"$dir/held" 2>&1 &
holder=$!
for _ in $(seq 50); do grep -q "$port" "$dir/held" && break; sleep 0.2; done
third=$(address)
[ -n "$third" ] && [ "$third" != "$first" ] || fail "no other port while $port is taken: $third" ""
kill "$holder"
wait "$holder"
holder=
fourth=$(address)
[ "$fourth" = "$third" ] || fail "the new address is not kept: $third, then $fourth" ""
exit $failed
