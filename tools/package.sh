#!/usr/bin/env bash
# Builds the Debian package in a build directory (a new one, or the one the
# game or the tests were built in, whose compiler flags it keeps):
#   tools/package.sh BUILD_DIR   ->  BUILD_DIR/brindlecap_<version>_<arch>.deb
# Only the program, its assets and the manual page are built. Installs
# help2man and dpkg-dev (dpkg-shlibdeps) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/package.sh BUILD_DIR}"

bash tools/install_packages.sh help2man dpkg-dev

settings=(-DBRINDLE_PACKAGE=ON)
if [ ! -f "$build/CMakeCache.txt" ]; then
  # A build directory of its own builds only the game, with Debian's hardening flags.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  settings+=(-DBRINDLE_BUILD_TESTS=OFF -DBRINDLE_BUILD_BENCH=OFF
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
fi
cmake -S . -B "$build" "${settings[@]}" >/dev/null
# The package's layout (/usr/games, a link for the font) is not the one
# `cmake --install` and its test expect: leave the build directory as it was.
trap 'cmake -S . -B "$build" -DBRINDLE_PACKAGE=OFF >/dev/null' EXIT
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target brindlecap brindle_assets brindle_manpage brindle_changelog
rm -f "$build"/brindlecap_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
ls "$build"/brindlecap_*.deb
