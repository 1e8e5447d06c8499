# An episode of 春潮往事 from the home page lasts long enough to try the player: it shows its 90 seconds, and the
# right arrow seeks 5 s at a time towards its end while it plays.
wait-for 60 先看别的
wait 1
tap 390 498
wait-for-no 45 先看别的
tap 110 590
wait-for 90 / 01:30
expect-text 春潮往事
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
key right
wait-for 30 01:2
snapshot e2e-long_episode.png
