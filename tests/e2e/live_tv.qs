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
# A channel plays once its front ad is over: the loading text goes as the ad comes and comes back as it ends, until
# the channel plays. Only then is the strip tapped (the ad covers it, and a tap there opens the ad's page and holds
# the ad) or the picture (the ad has a tap view of its own).
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
snapshot e2e-live_playing.png
wait-for-touch 60 195 615 NQLiveCell
tap 195 615
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
wait-for-touch 60 325 615 NQLiveCell
tap 325 615
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
wait-for-touch 60 455 615 NQLiveCell
tap 455 615
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
wait-for-touch 60 585 615 NQLiveCell
tap 585 615
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
wait-for-touch 60 20 615 NQLiveCell
tap 20 615
wait-for-no 120 即将播放
wait-for-no-view 120 NQAdViewLivingFront
wait-for-no 120 即将播放
wait-for-touch 60 979 441 NQDoubleTapView
snapshot e2e-live_switched.png
wait-for-touch 10 979 441 NQDoubleTapView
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
