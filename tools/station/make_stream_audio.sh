#!/usr/bin/env bash
# Writes the audio that the local stream server loops: a steady 440 Hz tone under a few spoken
# words, 10 seconds long, as 128 kbit/s MP3 (no ID3 tag, no Xing frame, so the file loops
# byte for byte) and as Ogg Vorbis. Everything is generated here; no recorded media is used.
#   make_stream_audio.sh OUT_DIR
set -euo pipefail
out=${1:?usage: make_stream_audio.sh OUT_DIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

espeak-ng -s 150 -w "$work/words.wav" "Velmora test stream. One, two, three, four. This is the station."
sox "$work/words.wav" -r 44100 -c 2 "$work/words44.wav" pad 0.5 10 trim 0 10
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 10 sine 440 vol 0.25
sox -m "$work/tone.wav" "$work/words44.wav" -b 16 "$work/mix.wav" norm -3

ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/mix.wav" \
  -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 -f mp3 "$work/stream.mp3"
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/mix.wav" \
  -c:a libvorbis -b:a 128k -f ogg "$work/stream.ogg"
mv "$work/stream.mp3" "$work/stream.ogg" "$out/"
