# The demo poster matrix: the page's second button covers it with 20 strips of 30 tiles and a toast.
expect-no-text 已载入
tap 512 442
expect-text 海报矩阵 · 20 行
expect-text 已载入 20 行海报
expect-text 0-0
expect-text 3-6
expect-no-text 0-12
# A sideways fling scrolls the first strip only.
drag 900 150 300 150
wait 3
expect-text 0-12
expect-text 1-0
# A tap on a tile names it in a toast and moves the red indicator under it.
tap 400 330
expect-text 第 1 行第 2 个
wait 0.5
snapshot e2e-demo_matrix.png
wait 2
expect-no-text 第 1 行第 2 个
