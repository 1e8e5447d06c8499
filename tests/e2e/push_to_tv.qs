# A logged-in senior member pushes the playing film to the demo television with the player's two-finger swipe,
# then has a television download it (the swipe the other way) in the stream chosen on the sheet. The player's
# swipes are told apart in the window's own (portrait) axes, so on the landscape screen they run sideways.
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
wait-for 90 推送到哪个设备
wait 1
snapshot e2e-tv_devices.png
tap 512 357
wait-for 90 推送成功
wait 0.5
snapshot e2e-tv_pushed.png
wait 3
drag2 300 400 700 400 0.3
wait-for 90 下载到哪个设备
wait 1
tap 512 357
wait-for 90 选择视频清晰度
wait 1
snapshot e2e-tv_streams.png
tap 512 357
wait-for 90 速递成功
