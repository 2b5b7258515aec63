#!/usr/bin/env bash
# Regenerates the SVG sources of the art (tools/art_svg.py) and renders each
# assets/src/NAME.svg to assets/NAME.png at the design size written in the SVG,
# so that the code's sprite sizes show every image at scale 1, and the
# desktop icon's sizes into packaging/icons/.
#   tools/render_art.sh [NAME...]   (names without .svg: render only those)
set -euo pipefail
cd "$(dirname "$0")/.."
python3 tools/art_svg.py

if [ $# -gt 0 ]; then
  sources=()
  for n in "$@"; do sources+=("assets/src/$n.svg"); done
else
  mapfile -t sources < <(find assets/src -name '*.svg' | sort)
fi

attr() {  # attr NAME FILE: a numeric attribute of the root <svg> element
  grep -o "<svg [^>]*" "$2" | head -1 | grep -o " $1=\"[0-9]*\"" | grep -o '[0-9]\+'
}

for src in "${sources[@]}"; do
  rel=${src#assets/src/}
  png=assets/${rel%.svg}.png
  w=$(attr width "$src")
  h=$(attr height "$src")
  mkdir -p "$(dirname "$png")"
  rsvg-convert -w "$w" -h "$h" -f png -o "$png" "$src"
  size=$(identify -format '%wx%h' "$png")
  if [ "$size" != "${w}x${h}" ]; then
    echo "$png is $size, expected ${w}x${h}" >&2
    exit 1
  fi
done

# The desktop icon is the Order button at the hicolor theme's sizes.
if [ $# -eq 0 ] || [[ " $* " == *" btn_order "* ]]; then
  for n in 16 22 24 32 48 64 128 256 512; do
    rsvg-convert -w "$n" -h "$n" -f png -o "packaging/icons/brindlecap-$n.png" assets/src/btn_order.svg
  done
fi

# The invisible tap target must stay fully transparent.
if [ -f assets/btn_alpha.png ] && [ "$(convert assets/btn_alpha.png -alpha extract -format '%[max]' info:)" != "0" ]; then
  echo "assets/btn_alpha.png is not fully transparent" >&2
  exit 1
fi
echo "rendered ${#sources[@]} images"
