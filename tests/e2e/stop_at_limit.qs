# A run still waiting at its check's limit: e2e.sh stops it, and the app names the line it was on.
wait 1
wait-for 600 这段文字从不出现
