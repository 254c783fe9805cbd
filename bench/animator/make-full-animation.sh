#!/bin/sh
# Makes a 1920x1080 animation of FRAMES full frames of photographic noise,
# 40 ms each, cycling through 30 distinct ones: the saver benchmark's recipe.
# usage: make-full-animation.sh FRAMES OUT.gif
set -eu
frames=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 1920x1080 plasma:fractal -seed 7 -colors 256 base.png
seq 0 29 | xargs -P "${PLUMAVEX_JOBS:-8}" -I{} sh -c '
  i={}; convert base.png -roll +$((i*64))+$((i*24)) -colors 256 f$(printf %02d $i).gif'
gifsicle --delay 4 --loopcount=forever $(i=0; while [ $i -lt "$frames" ]; do printf 'f%02d.gif ' $((i % 30)); i=$((i + 1)); done) > animation.gif
mv animation.gif "$out"
