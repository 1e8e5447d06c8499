# A logged-in user's play record, next start: the series played before is listed in 看过 under its title, as the
# cloud record answers it (the local row went with the upload).
wait-for 20 电视剧
wait 5
tap 954 40
wait-for 15 山海长歌
wait 1
snapshot e2e-cloud_history.png
