# Second run with the same data folder: the boot screen shows the next cached boot picture with its countdown and
# the bent corner, then (after four ticks) hands over to the root tab bar with its bottom bar.
wait 0.2
snapshot e2e-boot_picture.png
# The boot picture stays its few seconds, then the home page is there.
wait 5
wait-for 45 热播推荐
snapshot e2e-boot_tab_bar.png
# A poster tapped two seconds after the home page came up opens its detail (a tap was once lost there).
wait 2
tap 310 600
wait-for 45 长安归来 第1集
