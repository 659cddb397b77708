#!/usr/bin/env bash
# Checks a Debian package of the game: lintian finds no error or warning, the dependencies
# came from the libraries the program links, and the program unpacked from it runs a game.
# Usage: tools/check-package.sh brax3d_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
"$(dirname "$0")/install-deps.sh" package-check

lintian --fail-on error,warning --display-info "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libpng16-16; do
    grep -q "\b$lib (>= " <<<"$depends" || { echo "Depends lacks $lib: $depends" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/games/brax3d" --version
(cd "$work" && root/usr/games/brax3d --headless --until 30 --trace trace.jsonl)
grep -q '"ev":"end"' "$work/trace.jsonl" || { echo "the unpacked program's run did not end" >&2; exit 1; }
echo "package checked: $(basename "$deb")"
