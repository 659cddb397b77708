#!/usr/bin/env bash
# The installed game as `cmake --install` lays it out: exactly the expected files, a desktop
# entry and AppStream metadata their validators accept, icons of the sizes their folders
# name; then the tree moved to another prefix still plays.
# Usage: install_tree.sh BUILD_DIR APP_ID ICON_SIZE...

# The command-line tests' scratch directory and checks ($BIN, the built program, goes unused).
source "$(dirname "$0")/../cli/lib.bash" "$1/brax3d"
build=$(realpath "$1") app_id=$2
shift 2
sizes=("$@")

first="$WORK/first/prefix"
cmake --install "$build" --prefix "$first" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$WORK/install.log")"

expected=(bin/brax3d "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
    share/man/man6/brax3d.6 share/doc/brax3d/copyright)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/brax3d.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$first" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the list above (< expected, > installed)"
[ -x "$first/bin/brax3d" ] || fail "bin/brax3d is not executable"

out=$(desktop-file-validate "$first/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
grep -qx 'Categories=Game;ActionGame;' "$first/share/applications/$app_id.desktop" ||
    fail "the desktop entry is not in the Game category"
out=$(appstreamcli validate --no-net --pedantic "$first/share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
for element in '<screenshot type="default">' '<description>' "<launchable type=\"desktop-id\">$app_id.desktop<"; do
    grep -qF "$element" "$first/share/metainfo/$app_id.metainfo.xml" || fail "the metadata lacks $element"
done

# A PNG's width and height are the two big-endian words at bytes 16 to 23.
for size in "${sizes[@]}"; do
    png="$first/share/icons/hicolor/${size}x$size/apps/brax3d.png"
    [ -f "$png" ] || continue
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [ "$w x $h" = "$size x $size" ] || fail "the ${size}x$size icon is $w x $h"
done

# Moved: the program runs from wherever the tree now lies.
moved="$WORK/moved/elsewhere"
mkdir -p "$(dirname "$moved")"
mv "$first" "$moved"
version=$("$moved/bin/brax3d" --version) || fail "the moved program's --version fails"
grep -Eq '^brax3d [0-9]+\.[0-9]+\.[0-9]+$' <<<"$version" || fail "--version says '$version'"
(cd "$WORK" && "$moved/bin/brax3d" --headless --until 20 --trace trace.jsonl \
    --screenshot end:end.png >/dev/null 2>"$WORK/err") || fail "the moved program's game fails: $(cat "$WORK/err")"
grep -q '"ev":"end"' "$WORK/trace.jsonl" 2>/dev/null || fail "the moved program's run did not end cleanly"
[ -s "$WORK/end.png" ] || fail "the moved program wrote no screenshot"
# The install prefix nowhere, and the build directory in no text file (the program's debug
# information may name where it was compiled).
hits=$(grep -rlF "$first" "$moved")
[ -z "$hits" ] || fail "installed files name the prefix they were installed to: $hits"
hits=$(grep -rlIF "$build" "$moved")
[ -z "$hits" ] || fail "installed files name the build directory: $hits"

finish
