#!/bin/sh
# The location entry of the app's configuration: each wrong form stops the start with its message and status 2;
# a good one starts the app. Usage: config_location.sh QIRO
qiro=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0

expect_error() { # JSON of "app.location", expected message
    printf '{"app": {"location": %s}}\n' "$1" >"$dir/config.json"
    out=$("$qiro" --headless --home "$dir/data" --config "$dir/config.json" </dev/null 2>&1)
    status=$?
    if [ $status -ne 2 ] || ! printf '%s' "$out" | grep -qF "$2"; then
        echo "FAIL: $1 -> status $status, expected 2 and \"$2\":"
        printf '%s\n' "$out" | tail -3
        failed=1
    fi
}

expect_error '"yes"' 'app.location must be an object'
expect_error '{"allowed": "yes"}' 'app.location.allowed must be true or false'
expect_error '{"latitude": 39.9, "longitude": 116.4}' 'app.location.allowed must be true or false'
expect_error '{"allowed": true, "altitude": 40}' 'unknown key app.location.altitude'
expect_error '{"allowed": true, "latitude": 39.9}' 'needs both latitude and longitude'
expect_error '{"allowed": true, "latitude": "39.9", "longitude": 116.4}' 'latitude must be a number from -90 to 90'
expect_error '{"allowed": true, "latitude": 91, "longitude": 116.4}' 'latitude must be a number from -90 to 90'
expect_error '{"allowed": true, "latitude": 39.9, "longitude": -180.5}' 'longitude must be a number from -180 to 180'

for good in '{"allowed": true, "latitude": -90, "longitude": 180}' '{"allowed": false}'; do
    printf '{"app": {"location": %s}}\n' "$good" >"$dir/config.json"
    out=$(printf 'wait 1\n' | "$qiro" --headless --home "$dir/data" --config "$dir/config.json" 2>&1)
    status=$?
    if [ $status -ne 0 ]; then
        echo "FAIL: $good -> status $status:"
        printf '%s\n' "$out" | tail -3
        failed=1
    fi
done
exit $failed
