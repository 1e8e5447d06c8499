# An account whose televisions are all off: the push finds none and says what to check.
wait-for 20 先看别的
wait 1
tap 390 498
wait 2
tap 302 480
wait 3
tap 110 590
wait-for 30 选集
# the film plays: the gesture layer is in place, and the gesture tips have gone
wait-for 30 / 04:00
wait 3
drag2 700 400 300 400 0.3
wait-for 30 没有匹配到悦映巨屏电视
wait 1
expect-text 当前帐号：notv
snapshot e2e-tv_none.png
