# An account whose televisions are all off: the push finds none and says what to check.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 90 选集
# the film plays: the gesture layer is in place, and the gesture tips have gone
wait-for 90 / 04:00
wait 3
drag2 700 400 300 400 0.3
wait-for 90 没有匹配到悦映巨屏电视
wait-for 45 当前帐号：notv
snapshot e2e-tv_none.png
