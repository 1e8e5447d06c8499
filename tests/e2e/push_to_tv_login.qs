# A logged-out user's push: the player's swipe asks for a login on the push panel, whose "取消" (Escape in the
# window) ends the push and leaves the film playing.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 90 选集
# the film plays: the gesture layer is in place, and the gesture tips have gone
wait-for 90 / 04:00
wait 3
drag2 700 400 300 400 0.3
wait-for 90 推送视频到悦映巨屏电视
wait 1
snapshot e2e-tv_login.png
key escape
wait-for-no 10 推送视频到悦映巨屏电视
wait-for 10 / 04:00
