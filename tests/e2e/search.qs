# Searching as a user does against the demo service: the search page with its hot words, suggestions that follow
# 长河 typed letter by letter, the results of every channel paged down, a channel of their own, a poster that plays,
# the history on the way back, a word that finds nothing, which recommends videos instead, and a star whose work
# opens its detail and whose more-works button opens all their works by category.
wait-for 60 先看别的
tap 390 498
wait-for-no 45 先看别的
tap 864 42
wait-for 45 春潮往事
wait 0.5
snapshot e2e-search_page.png
tap 400 121
type 长
wait-for 45 长安
type 河
wait-for-no 45 长安
expect-text 长河岁月
snapshot e2e-search_suggestions.png
key return
wait-for 45 长河岁月 第1集
wait 1
snapshot e2e-search_results.png
# down the results into their second page, however late it comes
drag-until 90 512 650 512 120 长河岁月 第50集
tap 199 84
wait 1
wait-for 45 长河岁月 第1集
snapshot e2e-search_channel.png
tap 310 440
wait-for 45 选集
wait 1
snapshot e2e-search_player.png
key escape
wait 2
tap 26 42
wait 1
tap 400 121
wait-for 45 清空历史记录
tap 609 121
type 无此片名
key return
wait-for 45 换个词试试
wait-for 45 您可能感兴趣的视频
snapshot e2e-search_recommend.png
tap 26 42
wait 1
tap 400 121
wait 0.5
tap 609 121
type 陆铮
key return
wait-for 45 更多作品
wait 2
snapshot e2e-search_star.png
tap 459 180
wait-for 45 播放
wait-for 45 简介
snapshot e2e-search_detail.png
tap 821 104
wait 2
tap 226 264
wait-for 45 热门影片
wait 2
snapshot e2e-search_star_works.png
tap 130 85
wait 3
snapshot e2e-search_star_category.png
