#!/usr/bin/env bash
# Builds the game for the browser: installs what that needs from Debian,
# configures with emcmake, builds, and leaves a static site in BUILD_DIR/site.
#   bash tools/web.sh BUILD_DIR [extra cmake arguments...]
# Play it with: python3 -m http.server -d BUILD_DIR/site
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: bash tools/web.sh BUILD_DIR [cmake arguments...]" >&2
  exit 2
fi
build=$1
shift

packages=(
  emscripten cmake ninja-build python3
  libstb-dev nlohmann-json3-dev googletest
  fonts-wqy-microhei fonttools optipng
  chromium python3-websocket
)
bash tools/install_packages.sh "${packages[@]}"

# Emscripten's JS optimizer needs Debian's acorn, which a node installed
# elsewhere on PATH does not find by itself.
export NODE_PATH=/usr/share/nodejs
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" -j"$jobs"
echo "site: $build/site (serve it with: python3 -m http.server -d $build/site)"
