#!/bin/sh
# The player's keys in a headless run (tests/e2e/player_keys.qs): the time label of each dump, in seconds, must
# read T, T (paused), T + 10 (two steps right), T + 5 (one step left), then more (playing again).
# Usage: player_keys.sh QIRO SCRIPT
qiro=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$qiro" --real-clock --demo-no-ads --home "$dir/data" --script "$2" >"$dir/dump" || exit 1
times=$(grep -oE '[0-9]{2}:[0-9]{2} / [0-9]{2}:[0-9]{2}' "$dir/dump" | awk '{ split($1, t, ":"); print t[1] * 60 + t[2] }' |
    tr '\n' ' ')
echo "time labels: $times"
set -- $times
[ $# -eq 5 ] || { echo "FAIL: expected five time labels"; exit 1; }
[ "$2" -eq "$1" ] || { echo "FAIL: space did not pause"; exit 1; }
[ "$3" -eq $(($1 + 10)) ] || { echo "FAIL: two steps right did not move the film 10 s"; exit 1; }
[ "$4" -eq $(($1 + 5)) ] || { echo "FAIL: a step left did not move the film back 5 s"; exit 1; }
[ "$5" -gt "$4" ] || { echo "FAIL: space did not play again"; exit 1; }
