# The second start: the focus ad turns with the home page's focus pictures; its picture names the title it
# advertises, and a tap opens that title's page in the browser (tests/scripts/e2e.sh reads what was opened).
wait 3
wait-for-view 60 NQAdViewFocus
wait-for-touch 60 512 250 NQAdViewFocus
wait 1
snapshot e2e-ad_home_focus.png
wait-for-touch 10 512 250 NQAdViewFocus
tap 512 250
wait 1
