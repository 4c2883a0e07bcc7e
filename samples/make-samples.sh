#!/usr/bin/env bash
# Makes the sample images with real encoders (ImageMagick and libjpeg-turbo's cjpeg):
# baseline RGB, progressive RGB, optimized RGB with restart markers, and Adobe CMYK.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 420x594 gradient:'#f4f1e8'-'#d9d2bd' -fill '#3b4a6b' \
    -draw "rectangle 40,60 380,90" -draw "rectangle 40,120 300,135" \
    -draw "rectangle 40,150 360,165" -draw "rectangle 40,180 330,195" \
    -quality 85 01-baseline-rgb.jpg
convert -size 594x420 plasma:'#7aa6c2'-'#e8c07d' -seed 42 -interlace JPEG -quality 80 \
    02-progressive-rgb.jpg
convert -size 300x300 radial-gradient:'#ffd34e'-'#b2372b' ppm:- |
    cjpeg -optimize -restart 4 -quality 85 > 03-optimized-rgb.jpg
convert -size 360x240 gradient:cyan-magenta -colorspace CMYK -quality 85 04-cmyk.jpg
