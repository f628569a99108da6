#!/usr/bin/env bash
# Draws the program icon, vistopa.png: 32 x 32, at most 256 colours
# (palette PNG), a compass rose over a crosshair. Needs ImageMagick 6.
# Run it from anywhere; it writes next to itself.
set -euo pipefail
cd "$(dirname "$0")"
magick=$(command -v convert-im6.q16 || command -v convert)
"$magick" -size 32x32 xc:none \
  -fill '#1d4e89' -stroke '#0b2545' -strokewidth 1 -draw 'circle 15.5,15.5 15.5,1' \
  -fill none -stroke '#e8f1f8' -strokewidth 1 -draw 'circle 15.5,15.5 15.5,4.5' \
  -stroke '#9cc4e4' -strokewidth 1 \
  -draw 'line 15.5,0 15.5,7' -draw 'line 15.5,24 15.5,31' \
  -draw 'line 0,15.5 7,15.5' -draw 'line 24,15.5 31,15.5' \
  -stroke none -fill '#d62828' -draw 'polygon 15.5,5 19,15.5 12,15.5' \
  -fill '#f4f4f4' -draw 'polygon 15.5,26 19,15.5 12,15.5' \
  -fill '#0b2545' -draw 'circle 15.5,15.5 15.5,13.8' \
  -strip -define png:color-type=3 -colors 256 PNG8:vistopa.png
