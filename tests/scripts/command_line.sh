#!/bin/sh
# The command-line contract of qiro, one check per call: bad options, configuration files, data folders and
# displays each end with one clear message and their status, never a crash or a false success.
# Usage: command_line.sh QIRO CHECK [FILE]
qiro=$1
check=$2
file=$3

# The output of a run and its status must be as expected: expect STATUS PATTERN (a grep pattern of the output).
expect() {
    [ "$status" -eq "$1" ] && printf '%s' "$out" | grep -q "$2" && return 0
    echo "FAIL: $check: status $status, expected $1 with \"$2\":"
    printf '%s\n' "$out" | tail -5
    exit 1
}

case $check in
leak_suppressions_built_in)
    # Run without LSAN_OPTIONS, the sanitized app still suppresses the system libraries' start-up allocations.
    home=$(mktemp -d) || exit 1
    printf 'wait 1\n' | env -u LSAN_OPTIONS "$qiro" --headless --home "$home/data"
    status=$?
    rm -rf "$home"
    exit $status
    ;;
unknown_option)
    "$qiro" --headless --colour 2>&1 | grep -q 'unknown option --colour' || exit 1
    "$qiro" --colour
    test $? -eq 2
    ;;
config_syntax_error)
    out=$("$qiro" --headless --config "$file" </dev/null 2>&1)
    status=$?
    expect 2 'line 4, column 3'
    ;;
config_unknown_key)
    out=$("$qiro" --headless --config "$file" </dev/null 2>&1)
    status=$?
    expect 2 'unknown key colour'
    ;;
config_missing)
    out=$("$qiro" --headless --config /nonexistent/qiro.json </dev/null 2>&1)
    status=$?
    expect 2 'cannot read the configuration file /nonexistent/qiro.json'
    ;;
config_folder)
    out=$("$qiro" --headless --config "$file" </dev/null 2>&1)
    status=$?
    expect 2 'configuration file .*/e2e: it is a folder'
    ;;
no_display)
    # Without a display that shows a window: a failure, never the usage with success.
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$qiro" 2>&1)
    status=$?
    expect 1 'no display'
    out=$("$qiro" 2>&1)
    status=$?
    expect 1 'SDL_VIDEODRIVER=dummy shows no window'
    ;;
script_folder)
    # A script that is a folder runs nothing: an error, not success.
    out=$("$qiro" --demo-page --script "$file" 2>&1)
    status=$?
    expect 2 'it is a folder'
    ;;
data_folder_unwritable)
    out=$("$qiro" --headless --home /proc/qiro-data </dev/null 2>&1)
    status=$?
    expect 1 'cannot write the data folder /proc/qiro-data'
    ;;
data_folder_dangling_link)
    home=$(mktemp -d) || exit 1
    ln -s "$home/gone" "$home/data" || exit 1
    out=$("$qiro" --headless --home "$home/data" </dev/null 2>&1)
    status=$?
    rm -rf "$home"
    expect 1 'data folder .*/data (it links to .*/gone, which is missing)'
    ;;
service_unreachable)
    # One "does not answer" prompt for a service that does not answer, and the page still shown.
    home=$(mktemp -d) || exit 1
    out=$(printf 'wait 2\ndump\n' | "$qiro" --headless --real-clock --network wifi --home "$home/data" \
        --config "$file" 2>&1)
    status=$?
    rm -rf "$home"
    expect 0 'tag=110'
    prompts=$(printf '%s\n' "$out" | grep -c 'does not answer')
    [ "$prompts" -eq 1 ] || { echo "FAIL: $check: $prompts \"does not answer\" prompts, expected 1"; exit 1; }
    ;;
*)
    echo "command_line.sh: no check named $check"
    exit 2
    ;;
esac
