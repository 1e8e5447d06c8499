# Live TV as a user watches it: the 直播 entry of the more panel opens the live page, which plays its first
# channel; five channel switches (the third plays its alternative stream); full screen and back; a minute for the
# bill to refresh; then the dead channel at the end of the strip, which ends in the request-failed view.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 780 738
wait 1
tap 603 660
wait-for 60 综合频道
wait 6
snapshot e2e-live_playing.png
tap 195 615
wait 4
tap 325 615
wait 4
tap 455 615
wait 4
tap 585 615
wait 4
tap 20 615
wait 6
# A tap on the picture while the channel still loads is not taken.
wait-for-no 60 即将播放
snapshot e2e-live_switched.png
tap 979 441
wait-for 60 正在播放:
wait-for 45 KB/S
snapshot e2e-live_fullscreen.png
tap 32 42
wait-for-no 45 正在播放:
wait 61
drag 900 615 100 615
wait 2
tap 960 615
wait-for 90 获取数据失败
wait-for 45 旅游频道
snapshot e2e-live_dead.png
