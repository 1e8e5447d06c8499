# Registering a new phone account from the login page: the chooser, the e-mail form and back, then the phone form
# with the SMS code the demo service sends to its test numbers; the registration logs the new user in and the
# home page is on top again.
wait-for 60 登录看片更流畅
wait-for-touch 45 952 80 NQVIPExpirePromptView
tap 952 80
wait-for 45 您可以使用第三方账号登录
tap 642 342
wait-for 45 手机注册
wait 1
snapshot e2e-register_chooser.png
tap 400 263
wait-for 45 请输入常用邮箱
wait 1
snapshot e2e-register_email.png
tap 200 104
wait 1
tap 400 217
wait-for 45 获取验证码
wait 1
type 18600000001
wait 0.5
snapshot e2e-register_phone.png
tap 512 261
wait-for 45 验证码已发送
type 246810
key return
type abc123
key return
type abc123
key return
wait-for 45 登录成功
wait-for-no 45 获取验证码
expect-text 热播推荐
