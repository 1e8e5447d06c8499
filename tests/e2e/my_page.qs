# The my page as a user meets it: two films played (the first moved past its first minute and made a favourite in the
# player), the play-record pop-up lists both with how far they were watched and resumes the first where it stopped;
# the my page's favourite is removed from the poster grid's delete mode; the settings' cache row is cleared; every
# item view is snapshot. tests/scripts/e2e.sh checks the resumed time and the emptied caches.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 45 选集
# The film plays (its length is shown) before the keys move it past its first minute.
wait-for 60 / 04:00
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
wait-for 45 01:
tap 915 42
wait 2
key escape
wait 3
tap 310 590
wait-for 45 选集
wait-for 60 / 01:30
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
wait 2
key escape
wait 3
tap 954 40
wait-for 45 观看至1分钟
expect-text 山海长歌 第1集
expect-text 青衫密码
expect-text 登录后可云同步各平台记录
snapshot e2e-my_page_history.png
tap 900 175
wait-for 45 选集
wait 3
dump
key escape
wait 3
tap 764 40
wait-for 45 我的悦映
wait 2
snapshot e2e-my_page_membership.png
tap 90 412
wait-for 45 山海长歌
snapshot e2e-my_page_favourites.png
tap 954 104
wait 2
tap 929 159
wait-for 45 完成
tap 382 156
wait-for 45 取消成功
wait-for 45 您还没有收藏视频
tap 90 456
wait-for 45 您还没有追剧
snapshot e2e-my_page_follows.png
tap 90 500
wait-for 45 清除缓存
expect-text 允许使用运营商网络
snapshot e2e-my_page_settings.png
dump
tap 90 544
wait-for 45 请先登陆
snapshot e2e-my_page_qr_logged_out.png
tap 512 419
wait 1
tap 90 588
wait-for 45 建议反馈
snapshot e2e-my_page_feedback.png
tap 90 632
wait 4
snapshot e2e-my_page_about.png
tap 90 500
wait 3
tap 933 283
wait-for 45 缓存已清除
wait 1
snapshot e2e-my_page_cache_cleared.png
dump
