#!/usr/bin/env bash
# Makes the demo station's two stream sources from nothing but Debian tools:
# a calm chord bed with a spoken station ident, encoded as constant-bit-rate MP3
# without bit reservoir, ID3 tag or info frame, so that the station can cut out
# one whole loop of frames and send it round and round without a seam.
#   make_audio.sh OUT_DIR     writes OUT_DIR/station_hi.mp3 and OUT_DIR/station_low.mp3
# The loop is exactly 1536 MP3 frames (1152 samples each at 44.1 kHz); each file
# holds three loops back to back so that the middle one is free of encoder start-up.
set -euo pipefail
out=${1:?usage: make_audio.sh OUT_DIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
samples=$((1536 * 1152))
seconds=$(awk -v s=$samples -v r=$rate 'BEGIN { printf "%.6f", s / r }')

# Two layers of sustained chords crossfading into each other (sin^2 + cos^2 keeps the level
# steady). A layer changes chord only while it is silent; every pitch is rounded so that it
# completes whole cycles in one loop, so the loop joins without a click.
L=$(awk -v s=$samples -v r=$rate 'BEGIN { printf "%.9f", s / r }')
q() { awk -v f="$1" -v l="$L" 'BEGIN { printf "%.9f", int(f * l + 0.5) / l }'; }
note() { # note FREQ -> a warm tone: fundamental plus a soft octave
  local f; f=$(q "$1"); local f2; f2=$(q "$(awk -v f="$1" 'BEGIN { print 2 * f }')")
  printf '(sin(2*PI*%s*t)+0.18*sin(2*PI*%s*t))' "$f" "$f2"
}
chord() { local s=""; for n in "$@"; do s="${s:+$s+}$(note "$n")"; done; printf '(%s)' "$s"; }
c1=$(chord 130.81 196.00 246.94 329.63)   # Cmaj7
c2=$(chord 110.00 164.81 261.63 392.00)   # Am7
c3=$(chord 87.31 174.61 220.00 329.63)    # Fmaj7
c4=$(chord 98.00 146.83 246.94 329.63)    # G6
half=$(awk -v l="$L" 'BEGIN { printf "%.9f", l / 2 }')
quarter=$(awk -v l="$L" 'BEGIN { printf "%.9f", l / 4 }')
envA="pow(sin(PI*t/$half),2)"
envB="pow(cos(PI*t/$half),2)"
layerA="$envA*if(lt(t,$half),$c1,$c3)"
layerB="$envB*if(between(t,$quarter,3*$quarter),$c2,$c4)"
trem="(1+0.06*sin(2*PI*t*8/$L))"
expr="0.07*$trem*($layerA+$layerB)"
ffmpeg -v error -y -f lavfi -i "aevalsrc=exprs='$expr|$expr':s=$rate:d=$seconds" \
  -ac 2 -c:a pcm_s16le "$work/bed.wav"

# The spoken ident, twice per loop, softened with a little room.
espeak-ng -v uk -s 125 -p 40 -w "$work/ident.wav" "Радіо Велмора"
sox "$work/ident.wav" -r $rate -c 2 "$work/ident44.wav" gain -8 highpass 120 reverb 35 gain -n -4
sox "$work/ident44.wav" "$work/ident_pad.wav" pad 1.5 30
half_samples=$((samples / 2))
sox "$work/ident_pad.wav" "$work/ident_half.wav" trim 0 ${half_samples}s
sox "$work/ident_half.wav" "$work/voice.wav" repeat 1
sox -m -v 1.0 "$work/bed.wav" -v 0.9 "$work/voice.wav" "$work/mix.wav" trim 0 ${samples}s gain -n -3
sox "$work/mix.wav" "$work/triple.wav" repeat 2

encode() { # encode OUT BITRATE CHANNELS
  ffmpeg -v error -y -i "$work/triple.wav" -ac "$3" -c:a libmp3lame -b:a "$2" -reservoir 0 \
    -write_xing 0 -id3v2_version 0 -f mp3 "$1.tmp"
  mv "$1.tmp" "$1"
}
encode "$out/station_hi.mp3" 128k 2
encode "$out/station_low.mp3" 48k 1
