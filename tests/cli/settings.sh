#!/usr/bin/env bash
# The settings file as a player meets it: looked for in the XDG place, read by windowed runs
# and never by headless ones, overridden by the command line, each bad line one warning that
# leaves its key at the default, and written only by --save-config, whole. The window runs on
# SDL's dummy drivers.
source "$(dirname "$0")/lib.bash"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$WORK/config"
CONF=$XDG_CONFIG_HOME/brax3d/brax3d.conf

# setting KEY: the value of KEY in $OUT, a settings file as --print-config shows it.
setting() { sed -n "s/^$1 = //p" <<<"$OUT"; }

# conf TEXT: the settings file in the default place holds TEXT (printf's escapes).
conf() {
    rm -rf "$XDG_CONFIG_HOME"
    mkdir -p "$(dirname "$CONF")"
    printf '%b' "$1" >"$CONF"
}

# run_env VAR=VALUE... -- ARGS...: run with the environment changed; -VAR unsets VAR.
run_env() {
    local -a change=()
    while [ "$1" != -- ]; do
        case $1 in -*) change+=(-u "${1#-}") ;; *) change+=("$1") ;; esac
        shift
    done
    shift
    (cd "$WORK" && env "${change[@]}" "$BIN" "$@" >"$WORK/.out" 2>"$WORK/.err")
    STATUS=$?
    OUT=$(cat "$WORK/.out")
    ERR=$(cat "$WORK/.err")
    rm -f "$WORK/.out" "$WORK/.err"
}

# peak FILE.wav: the largest magnitude of its samples.
peak() {
    python3 -c 'import struct, sys
b = open(sys.argv[1], "rb").read()[44:]
print(max((abs(s) for s in struct.unpack("<%dh" % (len(b) // 2), b)), default=0))' "$1"
}

# The window takes its sound from the settings file: started first, as its first tones come
# some seconds into the opening; looked at at the end.
mkdir -p "$WORK/window/config/brax3d"
printf 'volume = 100\nloud\n' >"$WORK/window/config/brax3d/brax3d.conf"
touch -d '2001-01-01' "$WORK/window/config/brax3d/brax3d.conf"
(cd "$WORK/window" && XDG_CONFIG_HOME="$WORK/window/config" exec "$BIN" --audio-out w.wav \
    2>err) &
window=$! window_start=$SECONDS

# No file: the defaults, not a word, and nothing written.
run --print-config
[ "$STATUS" -eq 0 ] && [ -z "$ERR" ] || fail "--print-config with no file: $STATUS '$ERR'"
[ "$(setting scale) $(setting fullscreen) $(setting vsync) $(setting mute) $(setting volume)" = \
    "auto no no no 25" ] || fail "the defaults: $OUT"
[ ! -e "$XDG_CONFIG_HOME" ] || fail "--print-config wrote $(find "$XDG_CONFIG_HOME")"

# Where the file is looked for. Each line: the environment, then the volume read.
mkdir -p "$WORK/x/brax3d" "$WORK/home/.config/brax3d"
echo 'volume = 11' >"$WORK/x/brax3d/brax3d.conf"
echo 'volume = 22' >"$WORK/home/.config/brax3d/brax3d.conf"
while IFS='|' read -r env volume; do
    # shellcheck disable=SC2086
    run_env $env -- --print-config
    [ "$(setting volume)" = "$volume" ] || fail "with $env the volume is $(setting volume)"
done <<CASES
XDG_CONFIG_HOME=$WORK/x HOME=$WORK/home|11
-XDG_CONFIG_HOME HOME=$WORK/home|22
XDG_CONFIG_HOME= HOME=$WORK/home|22
XDG_CONFIG_HOME=x HOME=$WORK/home|22
CASES
rm -rf "$WORK/x" "$WORK/home"

# The command line over the file, key by key.
conf 'scale = 3\nfullscreen = yes\nvsync = yes\nmute = yes\nvolume = 80\n'
while IFS='|' read -r args want; do
    # shellcheck disable=SC2086
    run $args --print-config
    got="$(setting scale) $(setting fullscreen) $(setting vsync) $(setting mute) $(setting volume)"
    [ "$got" = "$want" ] || fail "'$args' over the file gives '$got', not '$want'"
done <<'CASES'
|3 yes yes yes 80
--scale 1 --volume 0|1 yes yes yes 0
--no-fullscreen --no-vsync --no-mute|3 no no no 80
--fullscreen --mute --volume=100|3 yes yes yes 100
CASES

# Bad lines. Each case: the file's lines (printf's escapes), then the warning's line number
# and text, then a key and the value it is left with. vsync = yes, on the last line, must hold.
while IFS='|' read -r lines number message key value; do
    conf "# mine\n$lines\nvsync = yes\n"
    run --print-config
    [ "$STATUS" -eq 0 ] || fail "'$lines' exits $STATUS"
    [ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "'$lines' gives more than one line: $ERR"
    grep -qF -- "brax3d: warning: $CONF:$number: $message" <<<"$ERR" ||
        fail "'$lines' says '$ERR', not '$CONF:$number: $message'"
    [ "$(setting "$key")" = "$value" ] || fail "'$lines' leaves $key at $(setting "$key")"
    [ "$(setting vsync)" = yes ] || fail "'$lines' loses the other keys"
done <<'CASES'
volume = loud|2|volume wants a whole number from 0 to 100, not "loud"; volume is 25, its default|volume|25
volume = 101|2|volume wants a whole number from 0 to 100, not "101"|volume|25
scale = huge|2|scale wants auto or a whole number from 1 to 16, not "huge"; scale is auto|scale|auto
fullscreen = perhaps|2|fullscreen wants yes or no, not "perhaps"; fullscreen is no|fullscreen|no
mute = 2|2|mute wants yes or no, not "2"; mute is no, its default|mute|no
volume = 60\nvolume = 70|3|volume is set again (first on line 2); volume is 25|volume|25
colour = red|2|unknown key "colour"; the line is left out|volume|25
just words|2|"just words" is not a "key = value" line; it is left out|scale|auto
\033]0;title\a = 1|2|unknown key "\x1b]0;title\x07"|mute|no
CASES

# Files that cannot be read: a warning, the defaults, and the run goes on.
conf ''
rm "$CONF" && mkdir "$CONF"
run --print-config
[ "$STATUS" -eq 0 ] && [ "$(setting volume)" = 25 ] || fail "a directory as the file: $STATUS"
[ "$ERR" = "brax3d: warning: cannot read settings file $CONF: Is a directory; using the defaults" ] ||
    fail "a directory as the file says '$ERR'"
while IFS='|' read -r file message; do
    run --config "$file" --print-config
    [ "$STATUS" -eq 0 ] && [ "$(setting volume)" = 25 ] || fail "--config $file exits $STATUS"
    [ "$(wc -l <<<"$ERR")" -eq 1 ] && grep -qF -- "$message" <<<"$ERR" ||
        fail "--config $file says '$ERR', not '$message'"
done <<'CASES'
missing.conf|brax3d: warning: cannot read settings file missing.conf: No such file or directory; using the defaults
/dev/zero|brax3d: warning: settings file /dev/zero is larger than 64 KiB; using the defaults
CASES
echo 'volume = 5' >"$WORK/private.conf" && chmod 000 "$WORK/private.conf"
if ! cat "$WORK/private.conf" >/dev/null 2>&1; then
    run --config private.conf --print-config
    [ "$STATUS" -eq 0 ] && grep -qF "private.conf: Permission denied" <<<"$ERR" ||
        fail "an unreadable file: $STATUS '$ERR'"
fi
rm -f "$WORK/private.conf"
run --config /dev/null --print-config
[ "$STATUS" -eq 0 ] && [ -z "$ERR" ] || fail "--config /dev/null: $STATUS '$ERR'"

# --save-config: the directories made private, the file --print-config shows, nothing beside.
rm -rf "$XDG_CONFIG_HOME"
run --scale 3 --volume 40 --save-config
[ "$STATUS" -eq 0 ] && [ -z "$OUT$ERR" ] || fail "--save-config: $STATUS '$OUT' '$ERR'"
[ "$(stat -c %a "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/brax3d" | xargs)" = "700 700" ] ||
    fail "the directories made: $(stat -c '%n %a' "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/brax3d")"
saved=$(cat "$CONF")
run --print-config
[ "$OUT" = "$saved" ] || fail "the saved file is not what --print-config shows"
[ "$(setting scale) $(setting volume)" = "3 40" ] || fail "saved: $OUT"
# Saving again keeps what the file held, a mode of the player's, and no partial file.
chmod 640 "$CONF"
run --mute --save-config --print-config
[ "$STATUS" -eq 0 ] && [ "$OUT" = "$(cat "$CONF")" ] || fail "--save-config --print-config"
[ "$(setting scale) $(setting mute) $(setting volume)" = "3 yes 40" ] || fail "saved again: $OUT"
[ "$(stat -c %a "$CONF")" = 640 ] || fail "the file's mode became $(stat -c %a "$CONF")"
[ "$(ls -A "$XDG_CONFIG_HOME/brax3d")" = brax3d.conf ] ||
    fail "left beside the file: $(ls -A "$XDG_CONFIG_HOME/brax3d")"
# A file with a bad line is saved clean, with the key at its default.
conf 'volume = 60\nmute = loudly\n'
run --save-config
grep -qF ":2: mute wants yes or no" <<<"$ERR" || fail "saving over a bad line says '$ERR'"
grep -qx 'mute = no' "$CONF" && grep -qx 'volume = 60' "$CONF" || fail "saved over a bad line"

# --config names the file to write; where it cannot be, nothing is.
while IFS='|' read -r file status message; do
    run --config "$file" --save-config
    [ "$STATUS" -eq "$status" ] || fail "--config $file --save-config exits $STATUS"
    [ "$(wc -l <<<"$ERR")" -eq 1 ] && grep -qF -- "$message" <<<"$ERR" ||
        fail "--config $file --save-config says '$ERR', not '$message'"
done <<'CASES'
nodir/my.conf|2|brax3d: cannot write nodir/my.conf: No such file or directory
CASES
# A write that fails leaves the file as it was: it is replaced whole or not at all.
echo 'volume = 9' >"$WORK/kept.conf"
# Standard error goes down a pipe, which no file-size limit stops.
ERR=$(cd "$WORK" && ulimit -f 0 && exec "$BIN" --config kept.conf --volume 1 --save-config 2>&1)
STATUS=$?
[ "$STATUS" -eq 1 ] && [ "$ERR" = "brax3d: cannot write kept.conf: File too large" ] ||
    fail "a failed write: $STATUS '$ERR'"
[ "$(cat "$WORK/kept.conf")" = 'volume = 9' ] || fail "a failed write changed the file"
[ -z "$(find "$WORK" -maxdepth 1 -name '.*.partial-*')" ] || fail "a failed write left a partial file"
rm "$WORK/kept.conf"
run --config my.conf --volume 7 --save-config
[ "$STATUS" -eq 0 ] && grep -qx 'volume = 7' "$WORK/my.conf" || fail "--config my.conf --save-config"
[ "$(cd "$WORK" && ls -A | grep -v '^config$\|^window$' | xargs)" = my.conf ] ||
    fail "--config my.conf left: $(ls -A "$WORK")"
rm "$WORK/my.conf"

# Headless runs read no settings file: their sound follows the command line alone.
conf 'volume = 100\nmute = yes\n'
run --headless --until 10 --audio-out with.wav
run_env -XDG_CONFIG_HOME HOME=/nonexistent -- --headless --until 10 --audio-out without.wav
cmp -s "$WORK/with.wav" "$WORK/without.wav" || fail "a settings file changes a headless run's sound"
while IFS='|' read -r volume low high; do
    run --headless --until 10 --volume "$volume" --audio-out v.wav
    level=$(peak "$WORK/v.wav")
    [ "$level" -ge "$low" ] && [ "$level" -le "$high" ] ||
        fail "--volume $volume peaks at $level, not $low to $high"
done <<'CASES'
0|0|0
25|8000|8192
50|16000|16384
100|32000|32767
CASES
[ "$(peak "$WORK/without.wav")" -le 8192 ] || fail "the default level is not a quarter of full scale"
rm -f "$WORK"/*.wav

# The window read the file: its warning, its loudness; and wrote nothing back.
while [ $((SECONDS - window_start)) -lt 10 ]; do sleep 0.2; done
kill -TERM "$window"
wait "$window" || fail "the window's run exits $?"
grep -qF 'brax3d.conf:2: "loud" is not a "key = value" line' "$WORK/window/err" ||
    fail "the window says '$(cat "$WORK/window/err")'"
[ "$(peak "$WORK/window/w.wav")" -ge 32000 ] || fail "the window plays at $(peak "$WORK/window/w.wav")"
[ "$(cat "$WORK/window/config/brax3d/brax3d.conf")" = "$(printf 'volume = 100\nloud')" ] &&
    [ "$(stat -c %Y "$WORK/window/config/brax3d/brax3d.conf")" = "$(date -d 2001-01-01 +%s)" ] &&
    [ "$(ls -A "$WORK/window/config/brax3d")" = brax3d.conf ] ||
    fail "the window's run touched its settings"

finish
