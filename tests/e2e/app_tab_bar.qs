# The app against the in-process demo service: once the boot screen has handed over, the root tab bar shows its
# own bottom bar with the three fixed buttons and the channel buttons of the service's list (16 channels plus
# live and topics: seven channel buttons and the more button); the more button opens the panel of the rest.
wait 4
# The day's first recommendation covers the screen of a first run: "先看别的" closes it.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 780 738
wait 1
dump
