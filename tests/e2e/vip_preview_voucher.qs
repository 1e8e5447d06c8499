# A paid film as a logged-out user (run with --demo-preview-seconds 3): the single-sale 单点影院 found by search plays
# its preview, which ends on the membership pop-up asking to log in; the demo's member with vouchers logs in there by
# typing, the film starts its member's preview again, which ends on the voucher card; the voucher spent there makes
# the film play on from where the preview stopped. tests/scripts/e2e.sh compares the dumps' time labels.
wait-for 60 先看别的
tap 390 498
wait-for-no 45 先看别的
tap 864 42
wait-for 45 春潮往事
wait 1
tap 400 121
wait 0.5
type 单点影院
key return
wait-for 45 查看更多
wait 1
tap 214 245
wait-for 45 选集
wait-for 60 试看已结束,继续观看请开通会员
wait 1.5
snapshot e2e-vip_prompt_state_2.png
expect-text 已是会员
tap 697 104
wait-for 45 您可以使用第三方账号登录
wait 1
tap 400 200
type voucher@demo.qiro
tap 400 246
type ticket123
key return
wait-for 45 登录成功
expect-no-text 试看已结束,继续观看请开通会员
wait-for 60 试看已结束,使用观影券48小时内可重复观看当前影片
wait 1
snapshot e2e-vip_prompt_state_5.png
dump
tap 512 431
wait-for 45 使用成功
wait 1
dump
wait 1
dump
wait 1
dump
wait 5
expect-no-text 试看已结束
dump
