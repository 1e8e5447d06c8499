# A membership film for the demo's member (run with --demo-preview-seconds 3): 会员剧场 found by search plays its
# preview to the membership pop-up, the member logs in there by typing and the film plays again, whole: past the
# preview's length with no prompt. tests/scripts/e2e.sh compares the dumps' time labels.
wait-for 60 先看别的
tap 390 498
wait-for-no 45 先看别的
tap 864 42
wait-for 45 春潮往事
wait 1
tap 400 121
wait 0.5
type 会员剧场
key return
wait-for 45 查看更多
wait 1
tap 214 245
wait-for 45 选集
wait-for 60 试看已结束,继续观看请开通会员
wait 1.5
snapshot e2e-vip_prompt_state_1.png
tap 697 104
wait-for 45 您可以使用第三方账号登录
wait 1
tap 400 200
type member@demo.qiro
tap 400 246
type vip12345
key return
wait-for 45 登录成功
wait 9
expect-no-text 试看
dump
