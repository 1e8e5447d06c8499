# Escape in the full-screen player closes it (its back button's step), leaving the page beneath as it was.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 45 选集
key escape
wait-for-no 45 选集
expect-text 电视剧
