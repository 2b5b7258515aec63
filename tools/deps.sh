#!/usr/bin/env bash
# Installs what Brindlecap needs on Debian: by default what building and
# playing need; with --test also what the tests, benchmarks and CI need.
#   tools/deps.sh [--test]
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev
  fonts-wqy-microhei
  # Recompresses the PNGs losslessly at build time (copied as they are without it).
  optipng
  # Shown notifications and opened web pages; the game falls back to printed lines without them.
  libnotify-bin xdg-utils
)
case "${1:-}" in
  "") ;;
  --test)
    packages+=(
      git openjdk-17-jdk-headless
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-14-dev
      curl
      # The baseline of the history export's benchmark.
      sqlite3
      # The x11 suite: a real X server and window manager, the libraries of
      # its own X client (fluxbox for a second window manager), and Mesa's
      # software GL for the GL renderer's cases.
      xvfb openbox fluxbox libx11-dev libxtst-dev libgl1-mesa-dri
      # The wayland suite: a headless compositor and its screenshot tool.
      sway grim
    ) ;;
  *) echo "usage: tools/deps.sh [--test]" >&2; exit 2 ;;
esac
bash "$(dirname "$0")/install_packages.sh" "${packages[@]}"
