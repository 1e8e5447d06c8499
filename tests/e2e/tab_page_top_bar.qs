# The app against the in-process demo service: after the boot hand-over the home page shows the tab pages' top
# bar with, from the right, the play-history, search and my-page buttons.
wait-for 60 看过
expect-text 搜索
expect-text 我的
expect-no-text 应用
dump
