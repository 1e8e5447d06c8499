#!/bin/sh
# Makes the demo service's media into the folder given: one 3-second test clip (H.264 + AAC) in three
# definitions and an HLS variant of the middle one, a 90-second episode in three definitions and HLS, the
# series' 4-minute clip, a 20-minute film and a 30-minute episode. Small and fast on purpose: tests wait for it at build time.
set -eu
out="$1"
mkdir -p "$out/hls"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
for size in 320x180 640x360 1280x720; do
    ff -f lavfi -i "testsrc=size=$size:rate=25:duration=3" \
       -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" \
       -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 \
       -c:a aac -b:a 64k -shortest -movflags +faststart "$out/clip_$size.mp4"
done
# A 4-minute clip (small, 5 frames a second) for the long demo series, whose episodes must play long enough to
# browse the player's episode panes and to be resumed (three minutes or more).
ff -f lavfi -i "testsrc=size=320x180:rate=5:duration=240" -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=240" \
   -c:v libx264 -preset ultrafast -crf 35 -pix_fmt yuv420p -g 25 -c:a aac -b:a 24k -shortest -movflags +faststart \
   "$out/series_320x180.mp4"
# A 20-minute film, tiny and slow (160x90, 4 frames a second, 8 kHz sound), so a film can be left and resumed.
ff -f lavfi -i "testsrc=size=160x90:rate=4:duration=1200" -f lavfi -i "sine=frequency=330:sample_rate=8000:duration=1200" \
   -c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p -g 40 -c:a aac -b:a 12k -ac 1 -shortest \
   -movflags +faststart "$out/film_160x90.mp4"
# The 30-minute episodes of the long demo album (2 frames a second), so their detail's length is the media's.
ff -f lavfi -i "testsrc=size=160x90:rate=2:duration=1800" -f lavfi -i "sine=frequency=392:sample_rate=8000:duration=1800" \
   -c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p -g 20 -c:a aac -b:a 12k -ac 1 -shortest \
   -movflags +faststart "$out/episode_160x90.mp4"
# The 90-second episodes of two demo series (albums 100001 and 100004), long enough to seek and to try full
# screen: three definitions of a small picture at 5 frames a second and low bit rates, and HLS of each.
for size in 320x180 480x270 640x360; do
    ff -f lavfi -i "testsrc=size=$size:rate=5:duration=90" \
       -f lavfi -i "sine=frequency=494:sample_rate=22050:duration=90" \
       -c:v libx264 -preset ultrafast -crf 42 -pix_fmt yuv420p -g 10 \
       -c:a aac -b:a 16k -ac 1 -shortest -movflags +faststart "$out/drama_$size.mp4"
done
for def in 350:320x180 1000:480x270 1300:640x360; do
    dir="$out/hls_drama_${def%%:*}"
    mkdir -p "$dir"
    rm -f "$dir"/*
    ff -i "$out/drama_${def#*:}.mp4" -c copy -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod \
       -hls_segment_filename "$dir/segment%d.ts" "$dir/index.m3u8"
done
rm -f "$out"/hls/*
ff -i "$out/clip_640x360.mp4" -c copy -f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod \
   -hls_segment_filename "$out/hls/segment%d.ts" "$out/hls/index.m3u8"
touch "$out/media.stamp"
# HLS of the other two definitions, and a live stream: a playlist without an end, so players take it as live.
for def in 350:320x180 1300:1280x720; do
    mkdir -p "$out/hls_${def%%:*}"
    rm -f "$out/hls_${def%%:*}"/*
    ff -i "$out/clip_${def#*:}.mp4" -c copy -f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod \
       -hls_segment_filename "$out/hls_${def%%:*}/segment%d.ts" "$out/hls_${def%%:*}/index.m3u8"
done
mkdir -p "$out/live"
rm -f "$out"/live/*
ff -i "$out/clip_640x360.mp4" -c copy -f hls -hls_time 1 -hls_list_size 0 -hls_flags omit_endlist \
   -hls_segment_filename "$out/live/segment%d.ts" "$out/live/index.m3u8"
# The live channels' loops: 20 seconds in 2-second segments (a key frame at each), numbered endlessly by the
# live routes. Two looks so neighbouring channels differ.
for look in a:testsrc2 b:smptehdbars; do
    dir="$out/liveloop_${look%%:*}"
    mkdir -p "$dir"
    rm -f "$dir"/*
    ff -f lavfi -i "${look#*:}=size=320x180:rate=10:duration=20" -f lavfi -i "sine=frequency=523:sample_rate=22050:duration=20" \
       -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 20 -keyint_min 20 -sc_threshold 0 -c:a aac -b:a 32k -shortest \
       -f hls -hls_time 2 -hls_list_size 0 -hls_playlist_type vod -hls_segment_filename "$dir/segment%d.ts" "$dir/index.m3u8"
done
touch "$out/media.stamp"
