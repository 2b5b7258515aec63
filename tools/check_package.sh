#!/usr/bin/env bash
# Checks a Debian package of the game the way CI does (as root: it installs
# and removes the package on this machine):
#   tools/check_package.sh BUILD_DIR/brindlecap_<version>_<arch>.deb
# lintian, the AppStream entry, the desktop entry, the installed program's
# --version and --demo, the manual page against --help, and a removal that
# leaves nothing behind but the player's own data. Installs the checking
# tools when they are missing.
set -euo pipefail
deb="$(realpath "${1:?usage: tools/check_package.sh PACKAGE.deb}")"
fail() { echo "package check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run it as root: it installs and removes the package"

bash "$(dirname "$0")/install_packages.sh" lintian appstream desktop-file-utils man-db

# Errors fail; the remaining warnings and notes are printed.
lintian --fail-on error --display-level ">=info" "$deb"

version="$(dpkg-deb --field "$deb" Version)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg -i "$deb" >/dev/null
dpkg -L brindlecap > "$work/files"

metainfo=/usr/share/metainfo/org.brindlecap.brindlecap.metainfo.xml
appstreamcli validate --no-net "$metainfo"
desktop-file-validate /usr/share/applications/brindlecap.desktop
# The newest release named in the AppStream entry and the changelog is this one.
grep -m1 -o '<release version="[^"]*"' "$metainfo" | grep -qx "<release version=\"$version\"" ||
  fail "the AppStream entry's newest release is not $version"
zcat /usr/share/doc/brindlecap/changelog.gz | head -1 | grep -q "^brindlecap ($version)" ||
  fail "the changelog's newest entry is not $version"

exe=/usr/games/brindlecap
[ "$("$exe" --version)" = "brindlecap $version" ] || fail "--version does not print brindlecap $version"
HOME="$work/home" XDG_DATA_HOME="" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$exe" --demo "$work/demo" > /dev/null
[ -s "$work/demo/01-menu.png" ] || fail "--demo wrote no pictures"

MANWIDTH=200 LC_ALL=C man -l /usr/share/man/man6/brindlecap.6.gz > "$work/page" 2> "$work/man-errors"
[ -s "$work/page" ] && [ ! -s "$work/man-errors" ] || fail "man -l: $(cat "$work/man-errors")"
for option in $("$exe" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" "$work/page" || fail "the manual page lacks $option"
done
range=$("$exe" --help | grep -o 'from [0-9]*x[0-9]* to [0-9]*x[0-9]*')
[ -n "$range" ] && grep -q -- "$range" "$work/page" || fail "the manual page does not give --window's sizes ($range)"

dpkg -r brindlecap >/dev/null
while IFS= read -r f; do
  if [ -L "$f" ] || { [ -e "$f" ] && [ ! -d "$f" ]; }; then fail "dpkg -r left $f behind"; fi
done < "$work/files"
for d in /usr/share/brindlecap /usr/share/doc/brindlecap; do
  [ ! -e "$d" ] || fail "dpkg -r left $d behind"
done
[ -d "$work/home/.local/share/brindlecap" ] || fail "the player's data directory went with the package"
echo "package check: $(basename "$deb") passes"
