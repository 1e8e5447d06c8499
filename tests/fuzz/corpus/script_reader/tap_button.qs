# The demo page: tapping the button changes the status line.
expect-text 未点击
expect-no-text 已点击
tap 512 356
expect-text 已点击 1 次
wait 1
tap 512 356
expect-text 已点击 2 次
# A tap beside the button changes nothing.
tap 300 356
expect-text 已点击 2 次
dump
snapshot e2e-tap_button.png
