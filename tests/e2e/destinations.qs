# The main pages as a deployment's user walks them (tests/scripts/destinations.sh checks where the app went): the
# home page, an episode's front ad and the film, a detail pop-up with its banner ad and a Sina Weibo share through
# the platform's authorisation page, the search page and its results, live TV, the my page with a password login
# from its user panel, its feedback view and the rating button.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 60 跳过广告
wait-for 90 选集
wait 3
key escape
wait 3
tap 62 480
wait 2
tap 310 600
wait-for 45 长安归来 第1集
wait 3
tap 738 346
wait-for 45 关联
wait 1
tap 438 286
wait-for 45 授权
wait 1
tap 190 272
wait-for 45 发布
wait 1
tap 724 430
wait-for 45 分享成功
wait 3
tap 822 104
wait 2
tap 864 42
wait-for 45 春潮往事
wait 1
tap 400 121
type 长河
key return
wait-for 45 长河岁月 第1集
wait 1
key escape
wait 2
tap 780 738
wait 1
tap 603 660
wait-for 60 综合频道
wait 5
tap 60 740
wait 3
tap 764 40
wait-for 45 我的悦映
wait 2
tap 90 270
wait-for 45 您可以使用第三方账号登录
wait 1
tap 400 200
type 13800138000
tap 400 246
type demo1234
key return
wait-for 45 注销
wait 2
tap 90 588
wait-for 45 建议反馈
wait 1
snapshot e2e-destinations.png
tap 90 676
wait 2
