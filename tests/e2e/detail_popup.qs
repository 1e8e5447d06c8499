# The detail pop-up as a user meets it: a home poster that opens a detail shows the title's information, its
# episodes, introduction and related videos; a related album reloads the pop-up; the download view flips in and
# back; play opens the player, and the pop-up comes back when the player closes.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 310 600
wait-for 45 长安归来 第1集
wait-for 45 长安归来 第1集
expect-text 播放
snapshot e2e-detail_popup.png
drag 512 620 512 140 0.5
wait-for 45 相关推荐
expect-text 孤城传奇
snapshot e2e-detail_related.png
tap 420 490
wait-for 45 孤城传奇 第1集
wait 2
drag 512 200 512 650 0.5
wait 1
tap 518 295
wait-for 45 超清
wait 1
snapshot e2e-detail_download.png
tap 200 104
wait-for-no 45 超清
tap 393 295
wait-for 45 选集
wait 3
snapshot e2e-detail_player.png
key escape
wait-for 45 孤城传奇 第1集
wait 2
snapshot e2e-detail_back.png
