#!/usr/bin/env bash
# The font converter: gzip and plain input, PSF1 and PSF2 give the same tables; bad fonts fail
# with a message and leave no output behind.
# Usage: psf2cpp.sh PATH/TO/brax3d   (the converter is built beside it)
set -euo pipefail

tool="$(dirname "$1")/psf2cpp"
fonts=/usr/share/consolefonts
f16="$fonts/Lat15-VGA16.psf.gz"
f8="$fonts/Lat15-VGA8.psf.gz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Tables without the first line, which names the input files.
tables() { tail -n +2 "$1"; }

"$tool" "$f16" "$f8" "$work/gz.cpp"
grep -q 'const bool printable\[256\]' "$work/gz.cpp" || fail "no printable table"

zcat "$f16" >"$work/plain16.psf"
"$tool" "$work/plain16.psf" "$f8" "$work/plain.cpp"
cmp -s <(tables "$work/gz.cpp") <(tables "$work/plain.cpp") || fail "plain font differs from gzip"

# The same font rewritten as PSF2, its Unicode table in UTF-8.
python3 - "$work/plain16.psf" "$work/v16.psf2" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
mode, height = d[2], d[3]
count = 512 if mode & 1 else 256
glyphs, table = d[4:4 + count * height], d[4 + count * height:]
out, i = b"", 0
for _ in range(count):
    while True:
        u = table[i] | table[i + 1] << 8
        i += 2
        if u == 0xFFFF:
            break
        out += b"\xfe" if u == 0xFFFE else chr(u).encode()
    out += b"\xff"
header = struct.pack("<8I", 0x864AB572, 0, 32, 1, count, height, height, 8)
open(sys.argv[2], "wb").write(header + glyphs + out)
PY
"$tool" "$work/v16.psf2" "$f8" "$work/psf2.cpp"
cmp -s <(tables "$work/gz.cpp") <(tables "$work/psf2.cpp") || fail "PSF2 font differs from PSF1"

# Each bad input: non-zero exit, a message naming the problem, no output file.
expect_failure() {
    local what=$1 pattern=$2
    shift 2
    rm -f "$work/bad.cpp"
    if "$tool" "$@" "$work/bad.cpp" 2>"$work/err"; then fail "$what: accepted"; fi
    grep -q "$pattern" "$work/err" || fail "$what: message was '$(cat "$work/err")'"
    [ ! -e "$work/bad.cpp" ] || fail "$what: left an output file"
}
echo "not a font" >"$work/junk.psf"
head -c 2000 "$work/plain16.psf" >"$work/short.psf"
head -c 1500 "$f16" >"$work/short.gz"
expect_failure "junk" "not a PSF font" "$work/junk.psf" "$f8"
expect_failure "missing file" "cannot open" "$work/none.psf" "$f8"
expect_failure "cut-short glyphs" "cut short" "$work/short.psf" "$f8"
expect_failure "cut-short gzip" "unexpected end of file" "$work/short.gz" "$f8"
expect_failure "8-high font for 16" "16 needed" "$f8" "$f8"
expect_failure "16-high font for 8" "8 needed" "$f16" "$f16"
if "$tool" "$f16" 2>/dev/null; then fail "accepted a missing argument"; fi
echo "psf2cpp: ok"
