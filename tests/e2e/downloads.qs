# Downloads as a user runs them: two episodes of a home poster's title queued in the lowest definition from the
# detail's download view, a network blip after the taps (the demo clips are small, so they may be done by then; the
# process tests pause and resume mid-file), then both finished on disk.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 310 600
wait-for 45 长安归来 第1集
wait 3
tap 512 288
wait-for 45 超清
wait 1
tap 771 190
wait 1
tap 400 240
wait 1
tap 400 287
wait 1
network none
wait 2
network wifi
wait 30
snapshot e2e-downloads.png
