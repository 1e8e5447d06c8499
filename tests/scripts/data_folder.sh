#!/bin/sh
# The data folder at start: a second app on a folder in use is refused with its reason, and a damaged folder
# (garbage database and settings, folders where files belong) starts the app while every damaged file is kept.
# Usage: data_folder.sh QIRO
qiro=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
data=$dir/data
failed=0
fail() { echo "FAIL: $1"; printf '%s\n' "$2" | tail -5; failed=1; }

# First start: makes the folder; the lock file it leaves behind blocks no later start.
out=$(printf 'wait 1\n' | "$qiro" --headless --home "$data" 2>&1) || fail "first start" "$out"
test -f "$data/.qiro.lock" || fail "no lock file" "$(ls -a "$data")"

# The folder held as a running app holds it.
out=$(flock "$data/.qiro.lock" "$qiro" --headless --home "$data" </dev/null 2>&1)
status=$?
[ $status -eq 1 ] && printf '%s' "$out" | grep -q "another qiro.* uses the data folder $data" ||
    fail "second app on a held folder: status $status" "$out"

# Damage, then start again.
printf 'garbage, no database' >"$data/Library/libQiroProtected/Qiro.sqlite"
printf '{"half": ' >"$data/Library/Preferences/tv.qiro.pad.json"
rm -rf "$data/Library/Keychain/keychain.json" && mkdir -p "$data/Library/Keychain/keychain.json/x"
out=$(printf 'wait 1\n' | "$qiro" --headless --home "$data" 2>&1) || fail "start on a damaged folder" "$out"
grep -qx 'garbage, no database' "$data"/Library/libQiroProtected/Qiro.sqlite.damaged-* ||
    fail "the damaged database is not kept" "$out"
grep -qx '{"half": ' "$data"/Library/Preferences/tv.qiro.pad.json.corrupt-* || fail "the settings are not kept" "$out"
test -d "$data/Library/Keychain/keychain.json/x" || fail "the keychain folder is touched" "$out"
printf '%s' "$out" | grep -q "kept as .*Qiro.sqlite.damaged-" || fail "no log line for the database" "$out"
# The new database works: a later start opens it without a word about it.
out=$(printf 'wait 1\n' | "$qiro" --headless --home "$data" 2>&1) || fail "start after the repair" "$out"
printf '%s' "$out" | grep -q "database" && fail "the new database does not open" "$out"

# The app's folders and files are the user's alone: the three XDG folders (left open to others by an older
# start) become 0700, and nothing the app writes in them (database, settings, keychain, pending statistics
# records) is open to the group or others.
xdg=$dir/xdg
for folder in data config cache; do
    mkdir -p "$xdg/$folder/qiro" && chmod 755 "$xdg/$folder/qiro"
done
out=$(printf 'wait 2\n' | HOME="$xdg" XDG_DATA_HOME="$xdg/data" XDG_CONFIG_HOME="$xdg/config" \
    XDG_CACHE_HOME="$xdg/cache" "$qiro" --headless 2>&1) || fail "start with XDG folders" "$out"
for folder in data config cache; do
    mode=$(stat -c %a "$xdg/$folder/qiro")
    [ "$mode" = 700 ] || fail "the $folder folder is $mode" "$out"
done
test -n "$(find "$xdg/cache/qiro" -type f)" || fail "no file in the cache folder to check" "$(ls -laR "$xdg")"
open=$(find "$xdg/data/qiro" "$xdg/config/qiro" "$xdg/cache/qiro" ! -type l -perm /077)
[ -z "$open" ] || fail "open to others" "$(ls -ld $open)"
exit $failed
