#!/bin/sh
# Whatever the configuration file holds, the reader answers with one line and status 2: numbers out of range,
# values tens of thousands of characters long, nesting far deeper than any configuration, keys whose control
# characters would start a log line of their own; and whatever stands at its path: a file far larger than any
# configuration, a named pipe (at once, never waiting for a writer), a device, a link to nothing, a file that cannot
# be read, each with the reason.
# Usage: config_reader.sh QIRO
qiro=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
failed=0

expect_file_error() { # configuration file, expected message
    out=$(timeout 120 "$qiro" --headless --home "$dir/data" --config "$1" </dev/null 2>&1)
    status=$?
    lines=$(printf '%s\n' "$out" | wc -l)
    if [ $status -ne 2 ] || [ "$lines" -ne 1 ] || ! printf '%s' "$out" | grep -qF "$2"; then
        echo "FAIL: $1 -> status $status, $lines lines, expected 2 and \"$2\":"
        printf '%s\n' "$out" | tail -3 | cut -c 1-200
        failed=1
    fi
}

expect_error() { # configuration text, expected message
    printf '%s\n' "$1" >"$dir/config.json"
    out=$("$qiro" --headless --home "$dir/data" --config "$dir/config.json" </dev/null 2>&1)
    status=$?
    lines=$(printf '%s\n' "$out" | wc -l)
    if [ $status -ne 2 ] || [ "$lines" -ne 1 ] || ! printf '%s' "$out" | grep -qF "$2"; then
        echo "FAIL: $(printf '%s' "$1" | head -c 80) -> status $status, $lines lines, expected 2 and \"$2\":"
        printf '%s\n' "$out" | tail -3 | cut -c 1-200
        failed=1
    fi
}

long=$(head -c 40000 /dev/zero | tr '\0' 'a')
deep=$(head -c 100000 /dev/zero | tr '\0' '[')
expect_error '{"app": {"location": {"allowed": true, "latitude": 1e999, "longitude": 0}}}' 'out of range'
expect_error '{"service": {"productCode": -1e999}}' 'out of range'
expect_error "{\"app\": {\"installPingHost\": \"https://$long x\"}}" 'app.installPingHost must be'
expect_error "{\"app\": {\"installPingHost\": \"https://$long/\"}}" 'app.installPingHost must be'
expect_error "{\"sharing\": {\"callbackSchemes\": [\"$long/\"]}}" 'sharing.callbackSchemes must be'
expect_error "{\"service\": {\"productCode\": $deep}}" 'config.json'
expect_error '{"service": {"productCode": "x"}}' 'service.salts.feedback is missing'
expect_error '{"app": {"usageAnalyticsKey": "lowercase00000000020"}}' 'app.usageAnalyticsKey must be'
expect_error '{"app": {"storeHost": "store.test/path"}}' 'app.storeHost must be'
expect_error '{"app": {"storeAppId": "12a"}}' 'app.storeAppId must be'
# A deployment names the ad platform and the texts its pages show; nothing falls back to the demo's.
salts='"salts": {"streamFile": "A", "liveStream": "b", "idfaReport": "c", "scanLogin": "d", "loginSign": "e",
    "feedback": "f", "voucher": "g", "logUpload": "h"}'
pages='"accountWebDomain": "www.test", "passwordResetSmsNumber": "1", "customerServicePhone": "2"'
texts="$pages, \"productCode\": \"p1\""
bases='["http://a.test/android/", "http://a.test/android/", "http://a.test/android/", "http://a.test/android/",
    "http://a.test/android/", "http://a.test/android/", "http://a.test/android/"]'
servers="\"staticBases\": $bases, \"dynamicBases\": $bases, \"testBase\": \"http://a.test/android/\",
    \"recommendationReplacementBase\": \"http://a.test/android/\", \"dataCollectionHost\": \"http://a.test\",
    \"dataCollectionTestHost\": \"http://a.test\", \"playUrlMergeHost\": \"http://a.test\",
    \"multiScreenHost\": \"http://a.test\", \"multiScreenServerAddress\": \"a.test\", \"logUploadHost\": \"http://a.test\",
    \"accountHost\": \"http://a.test\""
expect_error "{\"service\": {$salts}}" 'service.accountWebDomain is missing'
expect_error "{\"service\": {$salts, $texts}}" 'service.staticBases is missing'
expect_error "{\"service\": {$salts, $pages, $servers}}" 'service.productCode is missing'
expect_error "{\"service\": {$salts, $texts, $servers}}" 'ads.server is missing'
expect_error "{\"service\": {$salts, $texts, $servers}, \"ads\": {\"server\": \"http://a.test/zot/\",
    \"testingServer\": \"http://a.test/zot/\", \"statisticsServer\": \"http://a.test/va/\",
    \"statisticsTestingServer\": \"http://a.test/va/\", \"cdnPrefix\": \"http://cdn.\",
    \"measurementDomain\": \"m.test\"}}" 'ads.checkTable is missing'
expect_error '{"ads": {"server": "http://a.test/zot"}}' 'ads.server must be'
expect_error '{"ads": {"statisticsServer": "ftp://a.test/va/"}}' 'ads.statisticsServer must be'
expect_error '{"ads": {"measurementDomain": "m.test/x"}}' 'ads.measurementDomain must be'
expect_error '{"ads": {"checkTable": [1, 2, 3]}}' 'ads.checkTable must be a list of 256'
expect_error "{\"ads\": {\"checkTable\": [$(seq -s, 65281 65536)]}}" 'ads.checkTable must be a list of 256'
expect_error '{"ads": {"zotServer": "http://a.test/zot/"}}' 'unknown key ads.zotServer'
expect_error '{"sharing": {"sinaHost": "http://weibo.test/"}}' 'sharing.sinaHost must be'
expect_error '{"sharing": {"renrenHost": "renren.test"}}' 'sharing.renrenHost must be'
# A key's line break or escape is written escaped: the message stays one line, and no line of the log is forged.
expect_error '{"service": {"a\nqiro: info: forged": 1}}' 'unknown key service.a\nqiro: info: forged'
expect_error '{"app": {"x\u001b[31mred\r": 1}}' 'unknown key app.x\x1b[31mred\r'

# What stands at the configuration's path.
printf '{"app": {"storeAppId": "1"}}' >"$dir/large.json"
head -c 1100000 /dev/zero | tr '\0' ' ' >>"$dir/large.json"
expect_file_error "$dir/large.json" "large.json: it is larger than 1 MiB"
mkfifo "$dir/pipe.json"
expect_file_error "$dir/pipe.json" "pipe.json: it is a named pipe"
expect_file_error /dev/zero "/dev/zero: it is not a regular file"
ln -s "$dir/gone.json" "$dir/link.json"
expect_file_error "$dir/link.json" "link.json: no such file or directory"
expect_file_error "$dir/large.json/config.json" "config.json: not a directory"
# The default file too: a link to nothing there is told, never taken for no configuration (the demo).
mkdir -p "$dir/xdg/qiro"
ln -s "$dir/gone.json" "$dir/xdg/qiro/config.json"
out=$(XDG_CONFIG_HOME="$dir/xdg" "$qiro" --headless --home "$dir/data" </dev/null 2>&1)
status=$?
if [ $status -ne 2 ] || ! printf '%s' "$out" | grep -qF "qiro/config.json: no such file or directory"; then
    echo "FAIL: a default file linking to nothing -> status $status, expected 2:"
    printf '%s\n' "$out" | tail -3
    failed=1
fi
if [ "$(id -u)" -ne 0 ]; then # root reads any file
    printf '{}' >"$dir/closed.json"
    chmod 000 "$dir/closed.json"
    expect_file_error "$dir/closed.json" "closed.json: permission denied"
fi
exit $failed
