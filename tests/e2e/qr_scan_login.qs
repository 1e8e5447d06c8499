# A logged-in member whose televisions are off logs one in with its QR code: the push finds no television, "登录电视"
# opens the scanner, and without a camera the code is a picture of the documents folder.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 90 选集
wait-for 90 / 04:00
wait 3
drag2 700 400 300 400 0.3
wait-for 90 没有匹配到悦映巨屏电视
wait 1
tap 602 453
wait-for 45 从图片识别二维码
wait 1
tap 512 728
wait-for 45 tv-code.png
wait 1
tap 512 642
wait 0.6
snapshot e2e-qr_scanner.png
wait 3
