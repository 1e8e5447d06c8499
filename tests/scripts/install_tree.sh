#!/bin/sh
# The install tree: `cmake --install` into a fresh prefix puts the executable, its resources (with the artwork the
# build rendered), the desktop entry, the icon, the AppStream metadata and the demo service's media and fixtures
# where they are looked for, and the installed qiro runs from there with the installed resources (no
# QIRO_RESOURCES). Validators run where they are installed.
# usage: install_tree.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=tv.qiro.pad
for f in bin/qiro share/qiro/fonts.conf share/qiro/qiro-icon.png share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/qiro/demo/media/clip_320x180.mp4 share/qiro/demo/media/hls/index.m3u8 share/qiro/demo/fixtures \
         share/qiro/artwork/home_normal.art; do
    test -e "$prefix/$f" || { echo "missing $f"; exit 1; }
done
test -x "$prefix/bin/qiro"
# Stripped, with its debug information apart and linked.
test -s "$prefix/bin/.debug/qiro.debug" || { echo "missing bin/.debug/qiro.debug"; exit 1; }
if readelf -S "$prefix/bin/qiro" | grep -q '\.debug_info'; then echo "bin/qiro is not stripped"; exit 1; fi
readelf -S "$prefix/bin/qiro" | grep -q '\.gnu_debuglink' || { echo "bin/qiro has no debug link"; exit 1; }
readelf -S "$prefix/bin/.debug/qiro.debug" | grep -q '\.debug_info' || { echo "qiro.debug holds no debug info"; exit 1; }
grep -q '^Exec=qiro$' "$prefix/share/applications/$id.desktop"
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$prefix/share/applications/$id.desktop"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
        appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
fi
"$prefix/bin/qiro" --version | grep -q '^qiro [0-9]'
# The installed program reads its own resources: the demo page's script runs with them.
data=$(mktemp -d)
env -u QIRO_RESOURCES -u FONTCONFIG_FILE "$prefix/bin/qiro" --demo-page --data-dir "$data" \
    --script "$source/tests/e2e/tap_button.qs"
status=$?
rm -rf "$data"
exit $status
