#!/bin/sh
# The app as a deployment runs it: a configuration that names every key, each key's server one of this test's own
# on a loopback address of its own (a qiro-demo-service each, 127.0.0.2 to 127.0.0.24), and the main pages walked
# by a script. Every connection the app (and anything it starts) opens is recorded by
# tests/support/ConnectRecorder.c; one to an address and port the configuration does not name fails the test, and
# so does a run in which the built-in demo service started. Each server then lists the requests it was sent: one
# that is not of its key's (a request sent to another key's server) fails the test too.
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

# start NAME N: one demo service with its television on the loopback address 127.0.0.N of its own; sets NAME (its
# root URL), NAME_address, NAME_port and NAME_tv.
start() {
    "$demo" --address "127.0.0.$2" --port 0 --tv-port 0 --log-requests >"$dir/$1.out" 2>&1 &
    pids="$pids $!"
    tries=0
    until grep -q '^demo TV listening' "$dir/$1.out" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || { echo "the $1 server did not start:"; cat "$dir/$1.out"; exit 1; }
        sleep 0.1
    done
    http=$(sed -n 's/^qiro-demo-service listening on http:\/\/127\.0\.0\.[0-9]*:\([0-9]*\)$/\1/p' "$dir/$1.out")
    link=$(sed -n 's/^demo TV listening on 127\.0\.0\.[0-9]*:\([0-9]*\) .*/\1/p' "$dir/$1.out")
    eval "$1=http://127.0.0.$2:$http $1_address=127.0.0.$2 $1_port=$http $1_tv=$link"
}

# One server per key that names one, each on an address of its own, so a request sent to another key's server
# shows. NAME NUMBER (of its address) and the paths its key's requests take (an extended regular expression).
api='^/(android|posters|media|play|live)/'
table="static 2 $api
dynamic 3 $api
test 4 $api
recommendation 5 $api
stats 6 ^/(m|env|lg|op|pl)/
statsTest 7 ^/(m|env|lg|op|pl)/
merge 8 ^/m3u8api/
tv 9 ^/
logs 10 ^/android/mod/mob/ctl/uploader/
accounts 11 ^/(oauth|user)/
ping 12 ^/ping/
ads 13 ^/(zot/|posters/|media/)
adsTest 14 ^/zot/
adStats 15 ^/zot/va/
adStatsTest 16 ^/zot/va/
pumoApi 17 ^/pumo/
pumoToken 18 ^/pumo/
pumoStore 19 ^/pumo/
appStore 20 ^/app
download 21 ^/download
sina 22 ^/sina/
tencent 23 ^/qq/
renren 24 ^/renren/"
table_rules=$table
names=$(printf '%s\n' "$table" | cut -d' ' -f1)
printf '%s\n' "$table" | while read -r name number paths; do
    echo "$name $number" >>"$dir/servers"
done
while read -r name number; do
    start "$name" "$number"
done <"$dir/servers"
# Every address and port the configuration names: the servers' and the multi-screen link's.
allowed=" $tv_address:$tv_tv "
for name in $names; do
    eval "allowed=\"\$allowed \$${name}_address:\$${name}_port \""
done

table=$(seq -s, 0 255)
bases() { echo "\"$1/android/\", \"$1/android/\", \"$1/android/\", \"$1/android/\", \"$1/android/\", \"$1/android/\", \"$1/android/\""; }
cat >"$dir/config.json" <<JSON
{"service": {"staticBases": [$(bases "$static")], "dynamicBases": [$(bases "$dynamic")], "testBase": "$test/android/",
             "recommendationReplacementBase": "$recommendation/android/",
             "dataCollectionHost": "$stats", "dataCollectionTestHost": "$statsTest", "playUrlMergeHost": "$merge",
             "multiScreenHost": "$tv", "multiScreenLinkPort": $tv_tv, "multiScreenServerAddress": "$tv_address",
             "logUploadHost": "$logs", "accountHost": "$accounts", "accountWebDomain": "www.deployment.test",
             "passwordResetSmsNumber": "1065 1234 5678", "customerServicePhone": "400 123 4567",
             "productCode": "deploy0001",
             "salts": {"streamFile": "DemoSalt000014", "liveStream": "0123456789abcdef012",
                       "idfaReport": "DemoIdfaSalt14", "scanLogin": "DemoScan011", "loginSign": "DemoLoginSalt00018",
                       "feedback": "demofeedback14", "voucher": "DemoVc", "logUpload": "DemoLogUploadKey00021"}},
 "app": {"analyticsKey": "0123456789abcdef0123456789abcdef", "installPingHost": "$ping",
         "audienceMeasurementKey": "0123456789abcdef", "crashReportingKey": "0123456789abcdef0123456789abcdef01234567",
         "usageAnalyticsKey": "DEPLOYMENT0000000020", "storeHost": "store.deployment.test", "storeAppId": "100000000"},
 "ads": {"server": "$ads/zot/", "testingServer": "$adsTest/zot/", "statisticsServer": "$adStats/zot/va/",
         "statisticsTestingServer": "$adStatsTest/zot/va/", "cdnPrefix": "http://cdn.", "measurementDomain": "measure.test",
         "checkTable": [$table]},
 "sharing": {"callbackSchemes": ["wb1000000001"], "sinaAppKey": "1000000001",
             "sinaAppSecret": "0123456789abcdef0123456789abcdef", "sinaRedirectURI": "http://m.deployment.test/callback",
             "renrenAppId": "100001", "renrenApiKey": "00112233445566778899aabbccddeeff",
             "renrenSecretKey": "ffeeddccbbaa99887766554433221100", "qqAppIdPad": "100000001",
             "qqAppIdPhone": "100000002", "tencentRedirectURI": "m.deployment.test",
             "weixinAppId": "wx0123456789abcdef", "pumoAppKey": "0a1b2c3d4e5f60718293a4b5c6d7e8f9",
             "pumoAppSecret": "f9e8d7c6b5a4039281706f5e4d3c2b1a", "pumoApiBase": "$pumoApi/pumo/index.php?r=",
             "pumoTokenURL": "$pumoToken/pumo/user/login?", "pumoStorePage": "$pumoStore/pumo/app",
             "appStorePage": "$appStore/app", "downloadSite": "$download/download",
             "sinaHost": "$sina/sina", "tencentHost": "$tencent/qq", "renrenHost": "$renren/renren"}}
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
    case "$allowed" in
    *" $address:$port "*) ;;
    *)
        echo "a connection to $address port $port, which the configuration does not name"
        failed=1
        ;;
    esac
done <"$dir/connections"
# Each server, stopped, lists the requests it was sent: each one is of its own key's.
for pid in $pids; do
    kill "$pid" 2>/dev/null
done
wait 2>/dev/null
pids=
printf '%s\n' "$table_rules" | while read -r name number paths; do
    sed -n 's/^demo request: [A-Z]* //p' "$dir/$name.out" | grep -vE "$paths" | sort | uniq -c | while read -r count path; do
        echo "the $name server was sent $count request(s) for $path, which are not its key's"
        echo stray >>"$dir/stray"
    done
done
[ -f "$dir/stray" ] && failed=1
# The walk reached the deployment's servers: each of these had the requests of its key.
for name in static dynamic stats ping ads adStats sina; do
    grep -q '^demo request: ' "$dir/$name.out" || { echo "the $name server was sent nothing"; failed=1; }
done
# The share went to its platform, which kept it.
grep -q '^demo platforms: Sina Weibo: ' "$dir/sina.out" || { echo "the share did not reach the platform"; failed=1; }
[ $failed -eq 0 ] || sort "$dir/connections" | uniq -c
exit $failed
