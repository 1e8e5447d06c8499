# A logged-in user's play record, online: a series played after a password login from the my page. The next start
# uploads the record and deletes the app's own row, so the start after that lists it from the cloud record alone
# (cloud_history_again.qs, run at both).
wait-for 20 先看别的
wait 1
tap 390 498
wait 2
tap 764 40
wait-for 10 我的悦映
wait 2
tap 90 270
wait-for 5 您可以使用第三方账号登录
wait 1
tap 400 200
type 13800138000
tap 400 246
type demo1234
key return
wait-for 10 注销
wait 2
tap 60 740
wait 3
tap 302 480
wait 3
tap 110 590
wait-for 15 选集
wait 5
key escape
wait 3
wait 1
