# A first start: the launch configuration switches ads on (the home page asked for its focus ad before that).
wait-for 60 先看别的
wait 1
tap 390 498
wait 3
