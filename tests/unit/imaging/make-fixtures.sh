#!/usr/bin/env bash
# Remakes PictureFixtures.inc: small pictures made with ImageMagick, embedded
# as byte arrays so that the tests need no files beside them (also under Wine).
# The same pictures and a few more formats are the fuzzer's seeds
# (fuzz/corpus/imglib).
#   rgb.png         3x2 colour: top row red, green, blue; bottom row white, black, (10,20,30)
#   picture.bmp/gif/tif/ico  the same picture
#   gray-alpha.png  2x2 gray and alpha: top-left (200, 255), the others (40, 129)
#   rgba.png        2x1 colour and alpha: (255,0,0,255), (0,0,255,0)
#   colour.jpg      16x16 red;  cmyk.jpg  the same as inks;  gray.jpg  8x8 gray 128
#   blocks.jpg      rgb.png eight times larger: 24x16, one 8x8 block per pixel
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c=/usr/bin/convert
$c -size 3x2 xc:black -fill 'rgb(255,0,0)' -draw 'point 0,0' -fill 'rgb(0,255,0)' -draw 'point 1,0' \
   -fill 'rgb(0,0,255)' -draw 'point 2,0' -fill 'rgb(255,255,255)' -draw 'point 0,1' \
   -fill 'rgb(10,20,30)' -draw 'point 2,1' -strip -define png:color-type=2 "PNG24:$tmp/rgb.png"
$c "$tmp/rgb.png" -strip "BMP3:$tmp/picture.bmp"
$c "$tmp/rgb.png" -strip "$tmp/picture.gif"
$c "$tmp/rgb.png" -strip -compress None "$tmp/picture.tif"
$c "$tmp/rgb.png" -strip "$tmp/picture.ico"
$c -size 2x2 xc:'graya(40,0.502)' -fill 'graya(200,1)' -draw 'point 0,0' -strip \
   -define png:color-type=4 -define png:bit-depth=8 "$tmp/gray-alpha.png"
$c -size 2x1 xc:'rgba(255,0,0,1)' -fill 'rgba(0,0,255,0)' -draw 'color 1,0 point' -strip \
   -define png:color-type=6 "PNG32:$tmp/rgba.png"
$c -size 16x16 xc:'rgb(255,0,0)' -strip -quality 100 "$tmp/colour.jpg"
$c -size 16x16 xc:'rgb(255,0,0)' -colorspace CMYK -strip -quality 100 "$tmp/cmyk.jpg"
$c -size 8x8 xc:'gray(128)' -colorspace Gray -strip -quality 100 "$tmp/gray.jpg"
$c "$tmp/rgb.png" -scale 800% -sampling-factor 1x1 -quality 100 -strip "$tmp/blocks.jpg"
{
  echo "// Made by make-fixtures.sh; do not edit."
  for f in rgb.png picture.bmp picture.gif picture.tif picture.ico gray-alpha.png rgba.png colour.jpg cmyk.jpg gray.jpg blocks.jpg; do
    name=k$(echo "$f" | sed -E 's/(^|[-.])([a-z])/\U\2/g')
    echo "inline const std::vector<uint8_t> $name = {"
    od -An -v -tx1 "$tmp/$f" | sed -E 's/ ([0-9a-f]{2})/0x\1,/g; s/^/   /'
    echo "};"
  done
} >PictureFixtures.inc

seeds=../../../fuzz/corpus/imglib
mkdir -p "$seeds"
cp "$tmp"/* "$seeds/"
$c -size 24x20 gradient:red-blue -strip -interlace PNG "$seeds/interlaced.png"
$c -size 24x20 gradient:red-blue -strip -depth 16 "$seeds/sixteen-bit.png"
$c -size 12x10 xc:none -fill 'rgb(0,128,0)' -draw 'rectangle 2,2 8,7' -strip PNG8:"$seeds/palette-transparent.png"
$c -size 24x20 gradient:red-blue -strip -interlace JPEG -quality 80 "$seeds/progressive.jpg"
$c -size 24x20 gradient:red-blue -strip -sampling-factor 2x2 -quality 50 "$seeds/subsampled.jpg"
$c -size 12x10 gradient:white-black -strip "$seeds/picture.tga"
$c -size 12x10 gradient:red-blue -strip "$seeds/picture.psd"
$c -size 12x10 gradient:red-blue -strip -type TrueColorAlpha "BMP:$seeds/alpha.bmp"
