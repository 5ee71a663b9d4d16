#!/bin/sh
# Draws the application icon (a stylised camera lens) once at 512 px and scales it to
# every size the windows and the tray ask for. Needs ImageMagick 6 (Debian's imagemagick).
set -eu
cd "$(dirname "$0")"
# The glass is a radial gradient cut to a circle; two reflections and a small light on top.
convert -size 512x512 xc:none \
  -fill '#232830' -draw 'circle 256,256 256,16' \
  -fill '#9aa4ae' -draw 'circle 256,256 256,52' \
  -fill '#3a414b' -draw 'circle 256,256 256,66' \
  -fill '#0b0f16' -draw 'circle 256,256 256,92' \
  \( -size 512x512 radial-gradient:'#4f9bff-#081a40' \
     \( -size 512x512 xc:black -fill white -draw 'circle 256,256 256,118' \) \
     -alpha off -compose copy-opacity -composite \) \
  -compose over -composite \
  -fill '#081a40' -draw 'circle 256,256 256,196' \
  -fill 'rgba(255,255,255,0.85)' -draw 'ellipse 200,196 46,30 0,360' \
  -fill 'rgba(255,255,255,0.55)' -draw 'circle 316,318 316,304' \
  -fill '#f0883e' -draw 'circle 400,112 400,98' \
  lens-512.png
for size in 16 24 32 48 64 128 256; do
  convert lens-512.png -filter Lanczos -resize ${size}x${size} \
    -channel A -fx 'u<0.02?0:u' +channel -depth 8 -strip "tarnwick-${size}.png"
done
rm -f lens-512.png
