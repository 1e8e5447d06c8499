# "给我们评分" on the my page with a store configured, where the desktop's opener runs but finds no browser (it ends
# with status 3): the page says no browser could be opened.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 764 40
wait-for 45 我的悦映
wait 2
tap 90 676
wait-for 45 无法打开浏览器
