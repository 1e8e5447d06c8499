#!/bin/sh
# The app as a deployment runs it: a configuration that names every key, each host a server of this test's own
# on a loopback port of its own (a qiro-demo-service each), and the main pages walked by a script. Every connection
# the app (and anything it starts) opens is recorded by tests/support/ConnectRecorder.c; one to an address the
# configuration does not name fails the test, and so does a run in which the built-in demo service started.
# Usage: destinations.sh QIRO DEMO_SERVICE RECORDER SCRIPT
qiro=$1
demo=$2
recorder=$3
script=$4
dir=$(mktemp -d) || exit 1
pids=
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# start NAME: one demo service with its television; sets NAME_port and NAME_tv.
start() {
    "$demo" --port 0 --tv-port 0 >"$dir/$1.out" 2>&1 &
    pids="$pids $!"
    tries=0
    until grep -q '^demo TV listening' "$dir/$1.out"; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || { echo "the $1 server did not start:"; cat "$dir/$1.out"; exit 1; }
        sleep 0.1
    done
    port=$(sed -n 's/^qiro-demo-service listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/$1.out")
    tv=$(sed -n 's/^demo TV listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$dir/$1.out")
    eval "$1_port=$port $1_tv=$tv"
}

for name in api stats merge tv accounts ads platforms; do
    start $name
done
api=http://127.0.0.1:$api_port
stats=http://127.0.0.1:$stats_port
merge=http://127.0.0.1:$merge_port
tv=http://127.0.0.1:$tv_port
accounts=http://127.0.0.1:$accounts_port
ads=http://127.0.0.1:$ads_port
platforms=http://127.0.0.1:$platforms_port
# Every port the configuration names: the servers' and the multi-screen link's.
allowed=" $api_port $stats_port $merge_port $tv_port $tv_tv $accounts_port $ads_port $platforms_port "

table=$(seq -s, 0 255)
bases="\"$api/android/\", \"$api/android/\", \"$api/android/\", \"$api/android/\", \"$api/android/\",
       \"$api/android/\", \"$api/android/\""
cat >"$dir/config.json" <<JSON
{"service": {"staticBases": [$bases], "dynamicBases": [$bases], "testBase": "$api/android/",
             "recommendationReplacementBase": "$api/android/",
             "dataCollectionHost": "$stats", "dataCollectionTestHost": "$stats", "playUrlMergeHost": "$merge",
             "multiScreenHost": "$tv", "multiScreenLinkPort": $tv_tv, "multiScreenServerAddress": "127.0.0.1",
             "logUploadHost": "$accounts", "accountHost": "$accounts", "accountWebDomain": "www.deployment.test",
             "passwordResetSmsNumber": "1065 1234 5678", "customerServicePhone": "400 123 4567",
             "salts": {"streamFile": "DemoSalt000014", "liveStream": "0123456789abcdef012",
                       "idfaReport": "DemoIdfaSalt14", "scanLogin": "DemoScan011", "loginSign": "DemoLoginSalt00018",
                       "feedback": "demofeedback14", "voucher": "DemoVc", "logUpload": "DemoLogUploadKey00021"}},
 "app": {"analyticsKey": "0123456789abcdef0123456789abcdef", "installPingHost": "$stats",
         "audienceMeasurementKey": "0123456789abcdef", "crashReportingKey": "0123456789abcdef0123456789abcdef01234567",
         "usageAnalyticsKey": "DEPLOYMENT0000000020", "storeHost": "store.deployment.test", "storeAppId": "100000000"},
 "ads": {"server": "$ads/zot/", "testingServer": "$ads/zot/", "statisticsServer": "$ads/zot/va/",
         "statisticsTestingServer": "$ads/zot/va/", "cdnPrefix": "http://cdn.", "measurementDomain": "measure.test",
         "checkTable": [$table]},
 "sharing": {"callbackSchemes": ["wb1000000001"], "sinaAppKey": "1000000001",
             "sinaAppSecret": "0123456789abcdef0123456789abcdef", "sinaRedirectURI": "http://m.deployment.test/callback",
             "renrenAppId": "100001", "renrenApiKey": "00112233445566778899aabbccddeeff",
             "renrenSecretKey": "ffeeddccbbaa99887766554433221100", "qqAppIdPad": "100000001",
             "qqAppIdPhone": "100000002", "tencentRedirectURI": "m.deployment.test",
             "weixinAppId": "wx0123456789abcdef", "pumoAppKey": "0a1b2c3d4e5f60718293a4b5c6d7e8f9",
             "pumoAppSecret": "f9e8d7c6b5a4039281706f5e4d3c2b1a", "pumoApiBase": "$platforms/pumo/index.php?r=",
             "pumoTokenURL": "$platforms/pumo/user/login?", "pumoStorePage": "$platforms/pumo/app",
             "appStorePage": "$platforms/app", "downloadSite": "$platforms/download",
             "sinaHost": "$platforms/sina", "tencentHost": "$platforms/qq", "renrenHost": "$platforms/renren"}}
JSON

# A browser the ad clicks or the rating could start stays out of it: the opener is a stand-in that opens nothing.
mkdir "$dir/bin"
printf '#!/bin/sh\nexit 0\n' >"$dir/bin/xdg-open"
chmod +x "$dir/bin/xdg-open"

PATH="$dir/bin:$PATH" QIRO_CONNECT_LOG="$dir/connections" LD_PRELOAD="$recorder" QIRO_LOG=info \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$qiro" --real-clock --home "$dir/data" --config "$dir/config.json" --script "$script" >"$dir/run.out" 2>"$dir/run.err"
status=$?
if [ $status -ne 0 ]; then
    echo "the walk failed (status $status):"
    grep -v '^\[' "$dir/run.err" | tail -30
    exit 1
fi
if grep -q 'the demo service answers at' "$dir/run.err"; then
    echo "the built-in demo service started although the configuration names the servers"
    exit 1
fi
[ -s "$dir/connections" ] || { echo "no connection was recorded: is $recorder loaded?"; exit 1; }
failed=0
while read -r address port; do
    case "$address $allowed" in
    "127.0.0.1 "*" $port "*) ;;
    *)
        echo "a connection to $address port $port, which the configuration does not name"
        failed=1
        ;;
    esac
done <"$dir/connections"
# The walk reached the deployment's servers: the share went to its platform, which kept it.
grep -q '^demo platforms: Sina Weibo: ' "$dir/platforms.out" || { echo "the share did not reach the platform"; failed=1; }
[ $failed -eq 0 ] || sort "$dir/connections" | uniq -c
exit $failed
