# Downloads from the player's top bar into the download centre, run with the demo's media slowed
# (--demo-media-rate) so each takes tens of seconds: two at a time (the centre's setting), three episodes of the
# long series and then the film; a network drop while the film is part-way, a pause and resume by touch, all four
# finished; a finished episode played with the network off; one episode deleted through its check box.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
# The centre, still empty: "设置" sets two downloads at a time.
tap 972 738
wait-for 45 您还没有下载视频
tap 956 101
wait 1
tap 900 240
wait 1
# Episodes 1 to 3 of the series, each from the top bar's download button once its stream plays.
tap 60 738
wait 2
tap 302 480
wait 3
tap 110 590
wait-for 45 山海长歌 第1集
wait-for 60 / 04:00
# The download and next-episode buttons of the film's own bars, not a front ad's over them (a tap there opens the
# ad's page).
wait-for-touch 60 856 44 NQPlayControlTopView
tap 856 44
wait-for 45 成功添加
wait-for-touch 60 593 722 NQPlayControlBottomViewZAze
tap 593 722
wait-for 45 山海长歌 第2集
wait-for 60 / 04:00
wait-for-touch 60 856 44 NQPlayControlTopView
tap 856 44
wait-for 45 成功添加
wait-for-touch 60 593 722 NQPlayControlBottomViewZAze
tap 593 722
wait-for 45 山海长歌 第3集
wait-for 60 / 04:00
wait-for-touch 60 856 44 NQPlayControlTopView
tap 856 44
wait-for 45 成功添加
key escape
wait 2
# The series folder: two running, the third waiting.
tap 972 738
wait-for 45 山海长歌 共3集
tap 119 236
wait-for 45 等待下载
wait 1
snapshot e2e-download_centre_folder.png
dump
# The film, queued behind them.
tap 60 738
wait 2
tap 182 480
wait 3
tap 110 590
wait-for 45 长夜航程
wait-for 60 / 20:00
wait-for-touch 60 856 44 NQPlayControlTopView
tap 856 44
wait-for 45 成功添加
key escape
wait 2
tap 972 738
wait-for 45 返回
tap 90 101
wait 1
# The film runs once an episode is done; the network goes while it is part-way.
wait-for 120 正在下载
wait 12
snapshot e2e-download_centre_running.png
network none
wait-for 45 已暂停
expect-no-text 已暂停...0.00%
snapshot e2e-download_centre_paused.png
network wifi
wait-for 45 正在下载
# A touch pauses the film, another resumes it.
tap 319 300
wait-for 45 已暂停
tap 319 300
wait-for 45 正在下载
wait-for-no 400 正在下载
expect-no-text 已暂停
snapshot e2e-download_centre_done.png
# Offline, the first episode plays from its file.
network none
tap 119 236
wait 2
tap 119 300
wait-for 45 / 04:00
wait 3
snapshot e2e-download_centre_offline.png
key escape
wait 2
# "编辑", "删除", then the first episode's check box.
tap 844 101
wait 1
tap 844 241
wait 1
tap 203 156
wait-for-no 45 山海长歌 第1集
snapshot e2e-download_centre_deleted.png
