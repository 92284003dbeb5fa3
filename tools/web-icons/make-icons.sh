#!/usr/bin/env bash
# Renders the browser remote's icon (src/web/icon.svg) into the PNG sizes
# that phones ask for when the page is added to the home screen, with
# Debian's headless Chromium, and reduces them to a small palette with
# ImageMagick. Run it after changing the SVG; the PNGs are kept in src/web.
set -euo pipefail
cd "$(dirname "$0")/../.."
web=src/web
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for size in 192 512; do
  page="$profile/icon.html"
  printf '<html><body style="margin:0"><img src="file://%s" width="%d" height="%d"></body></html>' \
    "$(pwd)/$web/icon.svg" "$size" "$size" >"$page"
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$profile/chrome" \
    --window-size="$size,$size" --screenshot="$profile/shot.png" "file://$page" >/dev/null 2>&1
  convert "$profile/shot.png" -strip -colors 32 "PNG8:$web/icon-$size.png"
  echo "$web/icon-$size.png: $(stat -c %s "$web/icon-$size.png") bytes"
done
