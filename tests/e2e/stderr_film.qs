# A film of a series played until its length shows (mpv has opened it and told its own lines), then closed.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 45 选集
wait-for 60 / 00:0
key escape
wait-for-no 45 选集
