# Logging in with a Sina Weibo account through the demo account service's authorisation page: the page shows in
# the login pop-up, its link leads through the service's callback, and the login closes the pop-up.
wait-for 60 登录看片更流畅
wait-for-touch 45 952 80 NQVIPExpirePromptView
tap 952 80
wait-for 45 您可以使用第三方账号登录
tap 420 466
wait-for 45 授权并登录
wait 1
snapshot e2e-login_external.png
tap 212 232
wait-for 45 登录成功
wait-for-no 45 授权并登录
expect-text 热播推荐
