# Logging in from the home page's login invitation: a wrong password shows the service's refusal and keeps the
# name, the right one logs in, closes the pop-up and leaves the home page as it was.
wait-for 60 登录看片更流畅
wait-for-touch 45 952 80 NQVIPExpirePromptView
tap 952 80
wait-for 45 您可以使用第三方账号登录
wait 1
snapshot e2e-login.png
tap 400 200
type 13800138000
tap 400 246
type wrong123
key return
wait-for 45 用户名或密码错误
wait 0.5
snapshot e2e-login_wrong_password.png
tap 512 406
wait-for-no 45 用户名或密码错误
expect-text 13800138000
tap 400 246
type demo1234
key return
wait-for 45 登录成功
wait-for-no 45 您可以使用第三方账号登录
expect-text 热播推荐
