# The detail page's actions as a user takes them: the information section of a home poster's title, its play button
# (the player opens full screen and goes back to the detail), a favourite (with its toast), two episodes queued in
# the lowest definition from the download view, and the share view with the platforms to link.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 310 600
wait-for 45 长安归来 第1集
wait-for 45 评分:
expect-text 下载
snapshot e2e-detail_actions_info.png
tap 390 288
wait-for 45 选集
wait 3
snapshot e2e-detail_actions_player.png
key escape
wait-for 45 长安归来 第1集
wait 2
tap 808 296
wait-for 45 收藏成功
wait 3
tap 512 288
wait-for 45 超清
wait 1
tap 771 190
wait 1
tap 400 240
wait 1
tap 400 287
wait 2
snapshot e2e-detail_actions_download.png
tap 200 104
wait 2
tap 740 296
wait-for 45 关联
expect-text 分享
snapshot e2e-detail_actions_share.png
