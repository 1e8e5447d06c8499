#!/bin/sh
# Every line on stderr is the app's own ("qiro: LEVEL: text"), whatever the libraries under it have to say: a film
# played where the sound cards are probed (SDL and the movie player as on a user's machine; a machine without one
# prints nothing at the default level), and with --verbose the requests, the pages and the play stages are told.
# Usage: stderr_lines.sh QIRO SCRIPT (a script that plays a film until its length shows)
qiro=$1
script=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL: $1"; printf '%s\n' "$2" | head -20; failed=1; }
run() { env -u SDL_AUDIODRIVER "$qiro" "$@" --real-clock --script "$script" 2>"$dir/err" >/dev/null; }

run --home "$dir/quiet" || fail "the default run" "$(cat "$dir/err")"
others=$(grep -v '^qiro: ' "$dir/err")
[ -z "$others" ] || fail "lines of the libraries at the default level" "$others"
sound=$(grep -iE 'alsa|audio|sound|pulse' "$dir/err")
[ -z "$sound" ] || fail "the missing sound card is told at the default level" "$sound"

run --home "$dir/verbose" --verbose || fail "the verbose run" "$(cat "$dir/err")"
others=$(grep -v '^qiro: ' "$dir/err")
[ -z "$others" ] || fail "lines of the libraries with --verbose" "$others"
for told in 'qiro: debug: http: GET http://127.0.0.1' 'qiro: debug: page: ' 'qiro: debug: play: stream files' \
    'qiro: debug: mpv/'; do
    grep -q "$told" "$dir/err" || fail "--verbose does not tell \"$told\"" "$(tail -5 "$dir/err")"
done
exit $failed
