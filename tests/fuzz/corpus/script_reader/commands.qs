drag 512 356 900 700 0.5
wait-for 2 点我
key escape
type 你好
shake
rotate 3
dump
expect-no-text 没有
