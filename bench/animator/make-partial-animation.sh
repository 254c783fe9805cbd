#!/bin/sh
# Makes a 1920x1080, 100-frame animation of partial frames: a small sprite
# moving over a large still background, optimised by gifsicle so that every
# frame after the first covers only the sprite's neighbourhood.
# usage: make-partial-animation.sh OUT.gif
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 1920x1080 -seed 7 plasma:fractal -blur 0x2 -colors 200 +dither -depth 8 background.png
convert -size 64x64 xc:none -fill red -draw "circle 32,32 32,4" -fill yellow -draw "circle 32,32 32,16" sprite.png
convert background.png -unique-colors palette.png
convert palette.png xc:red xc:yellow +append +repage palette.png
seq 0 99 | xargs -P "${PLUMAVEX_JOBS:-8}" -I{} sh -c '
  k={}; x=$((k * 18)); y=$((500 + (k % 20) * 10))
  convert background.png sprite.png -geometry +$x+$y -composite +dither -remap palette.png frame-$(printf %03d $k).gif'
gifsicle -O3 --delay 4 --loopcount=forever frame-*.gif > animation.gif
mv animation.gif "$out"
