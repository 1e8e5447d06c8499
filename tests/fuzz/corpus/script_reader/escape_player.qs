# Escape in the full-screen player closes it (its back button's step), leaving the page beneath as it was.
wait-for 20 先看别的
wait 1
tap 390 498
wait 2
tap 302 480
wait 3
tap 110 590
wait-for 15 选集
key escape
wait 2
expect-no-text 选集
expect-text 电视剧
