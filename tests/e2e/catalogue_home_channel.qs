# The home page and a channel page against the in-process demo service, on the real clock (answers and pictures
# come over loopback): the home page shows its focus pictures, block titles and posters; its grid scrolls and
# another block can be chosen; the carousel advances; the first channel button opens the TV-series channel page;
# a play poster there opens the player, which shows the first pictures of the demo film.
wait 4
# The day's first recommendation covers the home page of a first run: "先看别的" closes it.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for 45 热播推荐
expect-text 直播
expect-text 春潮往事
snapshot e2e-catalogue_home.png
drag 512 650 512 250 0.5
wait 1
drag 512 250 512 650 0.5
wait 1
tap 182 480
wait-for 45 孤城传奇
wait 6
tap 150 738
wait-for 45 频道首页
expect-text 分类检索
expect-text 最新上线
expect-text 更多
snapshot e2e-catalogue_channel.png
tap 112 480
# The three-second film plays: its first pictures are on screen once its clock has passed its first second (the
# loading text goes as the film starts, before its first picture is drawn; a loaded machine draws it later).
wait-for 60 / 00:03
wait-for-no 60 00:00 / 00:03
expect-text / 00:03
snapshot e2e-catalogue_player.png
