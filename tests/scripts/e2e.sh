#!/bin/sh
# Scripted headless runs of the whole app, one check per call, with what the run's output or snapshots must show.
# Snapshots are compared where ImageMagick's identify is installed. Usage: e2e.sh QIRO CHECK SCRIPT...
# Every failure says where it stopped: a script's failing line says so itself; a run still going at
# QIRO_E2E_SECONDS after the check began (ctest gives it, short of the test's own limit, at which ctest kills
# silently) is stopped with SIGTERM, on which the app names the line it was running; a check on the output or
# the snapshots names what it found.
qiro_binary=$1
check=$2
shift 2
qiro=run_qiro
started=$(date +%s)

fail() {
    echo "e2e.sh $check: $*" >&2
    exit 1
}

# Runs the app (environment given before the call goes with it), within what is left of QIRO_E2E_SECONDS.
run_qiro() {
    if [ -z "${QIRO_E2E_SECONDS:-}" ]; then
        "$qiro_binary" "$@"
        return
    fi
    left=$((started + QIRO_E2E_SECONDS - $(date +%s)))
    [ "$left" -gt 0 ] || left=1
    timeout -k 20 "$left" "$qiro_binary" "$@"
    status=$?
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
        echo "e2e.sh $check: the app was stopped at the check's limit of $QIRO_E2E_SECONDS s" >&2
    elif [ $status -gt 128 ]; then
        echo "e2e.sh $check: the app died of signal $((status - 128))" >&2
    fi
    return $status
}

# A fresh data folder for one run, removed when the check ends.
fresh_home() {
    home=$(mktemp -d) || exit 1
    trap 'rm -rf "$home"' EXIT
}

# The colour of one pixel of a snapshot: pixel FILE X Y.
pixel() {
    identify -format "%[pixel:p{$2,$3}]" "$1"
}

has_identify() {
    command -v identify >/dev/null 2>&1
}

# The seconds of the 20-minute film's time labels in a run's dumps (not a front ad's), in order, one a line.
film_seconds() {
    printf '%s\n' "$1" | grep -o '"[0-9][0-9]:[0-9][0-9] / 20:00"' | tr -d '"' |
        awk -F'[: ]' '{ print $1 * 60 + $2 }'
}

# A stand-in for xdg-open in $home/bin that notes each address it is asked to open in $home/opened.
noting_opener() {
    mkdir -p "$home/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$home" > "$home/bin/xdg-open"
    chmod +x "$home/bin/xdg-open"
}

# That the browser was asked to open the demo service's PATH (the opener runs beside the app: its note may come
# after the run).
opened() {
    for _ in $(seq 100); do [ -s "$home/opened" ] && break; sleep 0.1; done
    grep -qx "http://127\.0\.0\.1:[0-9]*$1" "$home/opened" ||
        { echo "the ad opened:"; cat "$home/opened" 2>/dev/null; exit 1; }
}

case $check in
expect_missing_fails)
    # A failed expectation ends the run with status 1.
    "$qiro" --demo-page --script "$1"
    status=$?
    [ $status -eq 1 ] || fail "the run ended with status $status, not 1"
    ;;
stop_at_limit_says_where)
    # A run still waiting at the check's limit (a few seconds here) is stopped, and says on which line.
    QIRO_E2E_SECONDS=$(($(date +%s) - started + 6))
    err=$("$qiro" --demo-page --real-clock --script "$1" 2>&1 >/dev/null) && fail "the run was not stopped"
    for said in "stop_at_limit.qs:3: wait-for 600 这段文字从不出现: stopped here (SIGTERM)" \
        "the app was stopped at the check's limit of"; do
        printf '%s\n' "$err" | grep -qF "$said" || { printf '%s\n' "$err" | tail -5; fail "the run did not say: $said"; }
    done
    ;;
demo_matrix)
    # The demo poster matrix with a toast: the red indicator under the tapped tile.
    rm -f e2e-demo_matrix.png
    "$qiro" --demo-page --script "$1" || exit 1
    has_identify || exit 0
    found=$(identify -format '%w %h %[pixel:p{400,417}]' e2e-demo_matrix.png)
    [ "$found" = '1024 768 srgba(230,0,18,1)' ] || fail "e2e-demo_matrix.png: $found, not the red indicator at 400 417"
    ;;
app_tab_bar)
    # The root tab bar after the boot hand-over: three fixed, seven channel buttons and the more button, eleven
    # panel entries.
    fresh_home
    out=$("$qiro" --real-clock --home "$home/data" --script "$1") || exit 1
    buttons=$(printf '%s\n' "$out" | grep -c 'tag=1[01][0-9]$')
    entries=$(printf '%s\n' "$out" | grep -c 'tag=2[01][0-9]$')
    [ "$buttons" -eq 11 ] && [ "$entries" -eq 11 ] || fail "$buttons tab buttons and $entries panel entries, not 11 and 11"
    ;;
tab_page_top_bar)
    # The home page's top bar: its three buttons at the right end of a bar below the status bar.
    fresh_home
    out=$("$qiro" --real-clock --home "$home/data" --script "$1") || exit 1
    printf '%s\n' "$out" | grep -q 'UIToolbar (0, 20, 1024, 44)' || fail "no UIToolbar (0, 20, 1024, 44) in the dump"
    ;;
escape_player)
    fresh_home
    "$qiro" --real-clock --home "$home/data" --script "$1"
    ;;
escape_popups)
    fresh_home
    "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$1"
    ;;
detail_popup)
    # A home poster that opens a detail, through its related album, download view and play, and back.
    rm -rf e2e-detail-home e2e-detail_*.png
    "$qiro" --real-clock --demo-no-ads --home e2e-detail-home --script "$1"
    ;;
detail_actions)
    # The detail's actions: the favourite row is in the history table, the two episodes queued in the lowest
    # definition (code 1) have finished downloading by the end of the run.
    rm -rf e2e-detail-actions e2e-detail_actions_*.png
    "$qiro" --real-clock --demo-no-ads --home e2e-detail-actions --script "$1" || exit 1
    command -v sqlite3 >/dev/null 2>&1 || exit 0
    db=e2e-detail-actions/Library/libQiroProtected/Qiro.sqlite
    favourites=$(sqlite3 "$db" "select count(*) from history where data_type = '0002'")
    finished=$(sqlite3 "$db" "select count(*) from NQDownloadHistory where video_code = 1 and download_status = 4")
    [ "$favourites" = 1 ] && [ "$finished" = 2 ] ||
        fail "$favourites favourite rows (not 1) and $finished finished downloads (not 2)"
    ;;
live_tv)
    # Live TV: the first channel's bill arrived when it opened, when it was chosen again and at least once more
    # from the minute's refresh; the run itself checks the plays, full screen and the dead channel's failure view.
    fresh_home
    rm -f e2e-live_*.png
    err=$(QIRO_LOG=debug "$qiro" --real-clock --home "$home/data" --script "$1" 2>&1 >/dev/null)
    status=$?
    [ $status -eq 0 ] || { printf '%s\n' "$err" | grep -v '^\[' | tail -20; exit $status; }
    bills=$(printf '%s\n' "$err" | grep -c 'live: the bill of ZJTV1 arrived')
    [ "$bills" -ge 3 ] || { echo "the first channel's bill arrived $bills times"; exit 1; }
    ;;
cloud_history)
    # FIRST AGAIN: a logged-in user's play record, titled at the next start as the cloud answers it.
    fresh_home
    "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$1" >/dev/null || exit 1
    "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$2" >/dev/null
    ;;
cloud_history_online)
    # FIRST AGAIN: a logged-in user's play record, played online, is listed at each of the two next starts: the
    # second start uploads it and deletes the app's own row, so the third finds it only if the built-in demo kept
    # its cloud records in the data folder.
    fresh_home
    "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$1" >/dev/null || exit 1
    for start in 2 3; do
        "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$2" >/dev/null ||
            { echo "start $start did not list the record"; exit 1; }
    done
    ;;
long_episode)
    fresh_home
    rm -f e2e-long_episode.png
    "$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$1" >/dev/null
    ;;
my_page)
    # The first film resumed where it was left (past 01:10 of 04:00), the favourite left the history table, and
    # the cache row showed less after the clearing than before it.
    fresh_home
    out=$("$qiro" --real-clock --demo-no-ads --home "$home/data" --script "$1") || exit 1
    echo "$out" | grep -q '"01:[1-5][0-9] / 04:00"' || { echo "the film did not resume past 01:10"; exit 1; }
    sizes=$(echo "$out" | grep -o '"[0-9]*\.[0-9][0-9]M"' | tr -d '"M')
    before=$(echo "$sizes" | head -n 1)
    after=$(echo "$sizes" | tail -n 1)
    awk -v b="$before" -v a="$after" 'BEGIN { exit !(b > 0 && a < b) }' ||
        { echo "the cache showed $before M before and $after M after the clearing"; exit 1; }
    command -v sqlite3 >/dev/null 2>&1 || exit 0
    db=$home/data/Library/libQiroProtected/Qiro.sqlite
    favourites=$(sqlite3 "$db" "select count(*) from history where data_type = '0002'")
    [ "$favourites" = 0 ] || fail "the favourite is still in the history table ($favourites rows)"
    ;;
downloads)
    # Both queued episodes finish: rows in state 4.
    rm -rf e2e-downloads e2e-downloads.png
    "$qiro" --real-clock --demo-no-ads --home e2e-downloads --script "$1" || exit 1
    command -v sqlite3 >/dev/null 2>&1 || exit 0
    db=e2e-downloads/Library/libQiroProtected/Qiro.sqlite
    done=$(sqlite3 "$db" "select count(*) from NQDownloadHistory where video_code = 1 and download_status = 4")
    [ "$done" = 2 ] || { echo "finished downloads: $done of 2"; sqlite3 "$db" "select * from NQDownloadHistory"; exit 1; }
    ;;
download_centre)
    # With the demo's media at 20 kB/s per connection: the folder showed two running and one waiting (two at a
    # time), and at the end the film and episodes 2 and 3 are finished rows whose files are the demo's media byte
    # for byte, while episode 1 was deleted with its file.
    rm -rf e2e-download-centre e2e-download_centre_*.png
    out=$("$qiro" --real-clock --home e2e-download-centre --demo-media-rate 20000 --script "$1") || exit 1
    running=$(printf '%s\n' "$out" | grep -c '"正在下载\.\.\.')
    waiting=$(printf '%s\n' "$out" | grep -c '"等待下载\.\.\.')
    [ "$running" = 2 ] && [ "$waiting" = 1 ] || { echo "folder: $running running, $waiting waiting"; exit 1; }
    command -v sqlite3 >/dev/null 2>&1 || exit 0
    db=e2e-download-centre/Library/libQiroProtected/Qiro.sqlite
    movies="e2e-download-centre/Library/Application Support/cacheMovie"
    media="$(dirname "$qiro_binary")/../demo/media"
    [ -z "$(sqlite3 "$db" "select v_id from NQDownloadHistory where v_id = '400001'")" ] || { echo "episode 1 kept"; exit 1; }
    [ "$(ls "$movies" | grep -c '^s400001_')" = 0 ] || { echo "episode 1's file kept"; exit 1; }
    for row in 200020:film_160x90.mp4 400002:series_320x180.mp4 400003:series_320x180.mp4; do
        vid=${row%%:*}
        file=$(sqlite3 "$db" "select locale_file_path from NQDownloadHistory where v_id = '$vid' and download_status = 4")
        [ -n "$file" ] || { echo "$vid not finished"; sqlite3 "$db" "select * from NQDownloadHistory"; exit 1; }
        cmp "$movies/$file" "$media/${row#*:}" || fail "$vid's file differs from the demo's media"
    done
    ;;
push_to_tv)
    # SCRIPT LOGIN_TOOL: the pushes reach the demo television, which logs the vid and the position.
    rm -rf e2e-tv-home e2e-tv_devices.png e2e-tv_pushed.png e2e-tv_streams.png
    "$2" e2e-tv-home 7001 || exit 1 # the senior member
    err=$(QIRO_LOG=info "$qiro" --real-clock --home e2e-tv-home --script "$1" 2>&1 >/dev/null)
    status=$?
    told() { printf '%s\n' "$err" | grep -q "$1" || { echo "the demo TV did not log: $1"; status=1; }; }
    told 'demo TV: play on 客厅电视 (tv-living): vid [^ ]* "[^"]*" from [0-9]* ms'
    told 'demo TV: download on 客厅电视 (tv-living): vid [^ ]* "[^"]*" stream 720p'
    [ $status -eq 0 ] || printf '%s\n' "$err" | grep -v 'http: ' | tail -20
    exit $status
    ;;
push_to_tv_none)
    # SCRIPT LOGIN_TOOL: an account whose televisions are off.
    rm -rf e2e-tv-none e2e-tv_none.png
    "$2" e2e-tv-none 7005 || exit 1 # the senior member whose televisions are off
    "$qiro" --real-clock --home e2e-tv-none --script "$1"
    ;;
push_to_tv_login)
    # Logged out: the push asks for a login (its panel is docs/screenshots/push-tv-login.png).
    rm -rf e2e-tv-login e2e-tv_login.png
    "$qiro" --real-clock --home e2e-tv-login --script "$1"
    ;;
qr_scan_login)
    # SCRIPT LOGIN_TOOL: the scanner reads a picture of a television's code and the demo service logs it in.
    rm -rf e2e-qr-home e2e-qr_scanner.png
    "$2" e2e-qr-home 7005 || exit 1 # the senior member whose televisions are off
    mkdir -p e2e-qr-home/Documents && qrencode -s 6 -o e2e-qr-home/Documents/tv-code.png qiro-tv-e2e || exit 1
    err=$(QIRO_LOG=info "$qiro" --real-clock --home e2e-qr-home --script "$1" 2>&1 >/dev/null)
    status=$?
    printf '%s\n' "$err" | grep -q 'demo service: a television logged in by QR code' ||
        { echo "no television was logged in"; status=1; }
    [ $status -eq 0 ] || printf '%s\n' "$err" | grep -v 'http: ' | tail -20
    exit $status
    ;;
login)
    # SCRIPT_PASSWORD SCRIPT_REGISTER SCRIPT_EXTERNAL, each from a fresh data folder: the demo account service
    # logs the refusal and the logins (a new phone user, the Sina Weibo user with its device report).
    # The first-page card is marked as shown now, so the home page's login invitation (six seconds on screen)
    # is the first thing to tap.
    status=0
    for script in "$@"; do
        rm -rf e2e-login-home
        mkdir -p e2e-login-home/Library/Preferences
        printf '{"firstPopView_LastNotice_date": {"$date": %s}}\n' "$(date +%s)" \
            >e2e-login-home/Library/Preferences/tv.qiro.pad.json
        err=$(QIRO_LOG=info "$qiro" --real-clock --home e2e-login-home --script "$script" 2>&1 >/dev/null) || {
            echo "$script failed"
            printf '%s\n' "$err" | grep -v 'http: ' | tail -20
            status=1
        }
        log="$log$err"
    done
    rm -rf e2e-login-home
    told() { printf '%s\n' "$log" | grep -q "$1" || { echo "the demo accounts did not log: $1"; status=1; }; }
    told 'demo accounts: login refused: wrong name or password'
    told 'demo accounts: user 7002 logged in'
    told 'demo accounts: user 8[0-9]* registered'
    told 'demo accounts: user 8[0-9]* logged in'
    told 'demo accounts: user 7101 logged in through an external account'
    told 'demo accounts: user 7101: a device logged in through an external account'
    exit $status
    ;;
catalogue_home_channel)
    # The player opened from a poster shows its picture.
    rm -rf e2e-catalogue-home e2e-catalogue_player.png
    "$qiro" --real-clock --home e2e-catalogue-home --script "$1" || exit 1
    has_identify || exit 0
    corner=$(pixel e2e-catalogue_player.png 10 10)
    [ "$corner" != "$(pixel e2e-catalogue_player.png 320 200)" ] ||
        fail "e2e-catalogue_player.png shows no picture: $corner at 10 10 and at 320 200"
    ;;
boot_picture)
    # Two launches with one data folder: the second shows a boot picture before the root tab bar.
    rm -rf e2e-boot-home e2e-boot_picture.png e2e-boot_tab_bar.png
    "$qiro" --real-clock --home e2e-boot-home --script "$1" &&
        "$qiro" --real-clock --home e2e-boot-home --script "$2" || exit 1
    has_identify || exit 0
    bar=$(pixel e2e-boot_tab_bar.png 60 740)
    [ "$(pixel e2e-boot_picture.png 60 740)" != "$bar" ] ||
        fail "e2e-boot_picture.png shows the tab bar's $bar at 60 740: no boot picture"
    ;;
search)
    # Searching from the tab pages: suggestions, results by channel and page, a poster played, recommendations,
    # a star's work opening its detail and the page of all their works.
    rm -rf e2e-search-home e2e-search_*.png
    "$qiro" --real-clock --home e2e-search-home --script "$1" || exit 1
    has_identify || exit 0
    # The channel chosen is marked by the blue bar under its name.
    [ "$(pixel e2e-search_channel.png 199 103)" = 'srgba(0,160,233,1)' ] ||
        fail "e2e-search_channel.png: no blue bar under the chosen channel at 199 103"
    # On the star's works page the blue bar has moved from the hot albums to the category chosen.
    [ "$(pixel e2e-search_star_category.png 130 101)" = 'srgba(0,160,233,1)' ] ||
        fail "e2e-search_star_category.png: no blue bar under the chosen category at 130 101"
    [ "$(pixel e2e-search_star_category.png 50 101)" != 'srgba(0,160,233,1)' ] ||
        fail "e2e-search_star_category.png: the blue bar is still under the hot albums at 50 101"
    ;;
ads)
    # The front ad with its skip bar, the pause ad, the detail's banner and the live front ad, each in its dump;
    # the banner's tap asked the browser (a stand-in for xdg-open that notes its argument) for the demo's page of
    # the title the banner advertises.
    fresh_home
    noting_opener
    rm -f e2e-ad_detail_banner.png e2e-ad_pause.png
    out=$(PATH="$home/bin:$PATH" "$qiro" --real-clock --home "$home/data" --script "$1") || exit 1
    for view in 'NQAdViewMovieFront' 'NQPlayControlFSAdBottomView' 'NQAdViewMoviePause' 'NQAdViewDetailBanner' \
        'NQAdViewLivingFront'; do
        printf '%s\n' "$out" | grep -q "$view" || { echo "no $view in the dumps"; exit 1; }
    done
    opened /ads/landing/100002.html
    ;;
ads_focus)
    # FIRST SECOND: at the second start the home page's focus ad (drawn in its snapshot) opens the page of the
    # title it advertises.
    fresh_home
    noting_opener
    rm -f e2e-ad_home_focus.png
    "$qiro" --real-clock --home "$home/data" --script "$1" >/dev/null || exit 1
    PATH="$home/bin:$PATH" "$qiro" --real-clock --home "$home/data" --script "$2" >/dev/null || exit 1
    opened /ads/landing/100001.html
    ;;
vip_preview)
    # SCRIPT_VOUCHER SCRIPT_MEMBER, each from a fresh data folder with 3-second previews. The voucher's film stood
    # at the preview's end on the card and, once the voucher was spent, never went back before it and moved on;
    # the member's film played past the preview.
    rm -f e2e-vip_prompt_state_*.png
    fresh_home
    out=$("$qiro" --real-clock --home "$home/voucher" --demo-preview-seconds 3 --script "$1") || exit 1
    times=$(film_seconds "$out")
    [ "$(printf '%s\n' "$times" | head -n 1)" = 3 ] || { echo "the card showed the film at:" $times; exit 1; }
    printf '%s\n' "$times" | awk 'NR > 1 && $1 < 3 { bad = 1 } END { exit bad || $1 < 5 }' ||
        { echo "after the voucher the film stood at:" $times; exit 1; }
    out=$("$qiro" --real-clock --home "$home/member" --demo-preview-seconds 3 --script "$2") || exit 1
    times=$(film_seconds "$out")
    [ -n "$times" ] && [ "$(printf '%s\n' "$times" | tail -n 1)" -ge 5 ] ||
        { echo "the member's film stood at:" $times; exit 1; }
    ;;
rating_no_browser)
    # The desktop's opener is there but ends without a browser (xdg-open's status 3): the user is told.
    fresh_home
    mkdir "$home/bin"
    printf '#!/bin/sh\nexit 3\n' >"$home/bin/xdg-open"
    chmod +x "$home/bin/xdg-open"
    printf '{"app": {"storeHost": "store.test", "storeAppId": "123"}}\n' >"$home/config.json"
    PATH="$home/bin:$PATH" "$qiro" --real-clock --home "$home/data" --config "$home/config.json" --script "$1"
    ;;
*)
    echo "e2e.sh: no check named $check"
    exit 2
    ;;
esac
