# Escape closes the topmost pop-up before it goes back: the first-page card, the detail pop-up over the home page,
# the login pop-up over the my page (the my page stays), then the my page itself.
wait-for 60 先看别的
wait 1
key escape
wait-for-no 45 先看别的
tap 310 600
wait-for 45 长安归来 第1集
wait 2
key escape
wait-for-no 45 长安归来 第1集
wait 1
tap 764 40
wait-for 45 我的悦映
wait 2
tap 90 270
wait-for 45 您可以使用第三方账号登录
wait 1
key escape
wait-for-no 45 您可以使用第三方账号登录
wait 1
expect-text 我的悦映
key escape
wait-for-no 45 我的悦映
