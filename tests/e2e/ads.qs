# Ads out of the box as a user meets them: an episode longer than a minute starts with its front ad (the skip bar
# under it), then the film; a pause shows the pause ad; a detail pop-up carries its banner; a live channel plays
# after its own front ad; a tap on the banner opens the page of the title it advertises. tests/scripts/e2e.sh finds
# each ad view in the dumps, and the page in what the browser was asked to open.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 45 跳过广告
wait-for-view 45 NQAdViewMovieFront
wait-for-view 45 NQPlayControlFSAdBottomView
dump
wait-for 60 选集
wait 8
key space
wait-for-view 45 NQAdViewMoviePause
dump
wait 1
snapshot e2e-ad_pause.png
key space
wait 1
key escape
wait 3
tap 62 480
wait 2
tap 310 600
wait-for 45 长安归来 第1集
wait-for-view 45 NQAdViewDetailBanner
dump
wait 1
snapshot e2e-ad_detail_banner.png
# A tap on the banner opens the advertised title's page in the browser.
wait-for-touch 10 400 152 NQAdViewDetailBanner
tap 400 152
wait 1
tap 822 104
wait 2
tap 780 738
wait 1
tap 603 660
wait-for-view 60 NQAdViewLivingFront
dump
