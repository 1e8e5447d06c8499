# The full-screen player's keys, as a desktop player has them: space pauses (the bar's time stands still) and plays
# again, right and left move the film by the seek step (5 s) from where it stands. The dumps' time labels are
# compared by tests/scripts/player_keys.sh.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 302 480
wait 3
tap 110 590
wait-for 45 选集
wait 2
key space
wait 1
dump
wait 2
dump
key right
key right
wait 1
dump
key left
wait 1
dump
key space
wait 3
dump
