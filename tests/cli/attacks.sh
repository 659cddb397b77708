#!/usr/bin/env bash
# The command line attacked as a hostile user, a hostile desktop or an unlucky machine would:
# outputs that must never destroy what they do not own, inputs that must stay bounded, and
# signals and limits that must end the run cleanly. Each case sets up a fresh directory, runs
# a command there ($BIN is the program), and wants a status, one line on stderr holding a
# given text ("-": nothing on stderr), no hidden partial file left anywhere, and its check of
# what is left to hold. The windowed cases run on SDL's dummy drivers.
source "$(dirname "$0")/lib.bash"
LOG=$(mktemp -d)
trap 'rm -rf "$WORK" "$LOG"' EXIT
# AddressSanitizer reserves terabytes of address space: no limit on it can be set.
ASAN=$(ldd "$BIN" | grep -o libasan || true)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# ends_within SECONDS PID: waits for the process; kills it and gives 124 when it outlives
# SECONDS (a fault that hangs must fail its case, not the whole suite). The shell's own word
# on a death by a signal is not the program's, so it goes nowhere.
ends_within() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$2" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.02; done
    if kill -0 "$2" 2>/dev/null; then
        kill -KILL "$2"
        wait "$2"
        return 124
    fi
    wait "$2"
} 2>/dev/null

# window_then SIGNAL ARGS...: a windowed run, given the signal once its opening is under way.
window_then() {
    local signal=$1
    shift
    "$BIN" "$@" &
    local pid=$!
    sleep 1.5
    kill "-$signal" "$pid"
    ends_within 5 "$pid"
}

# twice_then_ms SIGNAL DELAY PID: the signal, and again after DELAY seconds; writes to
# $LOG/took how many milliseconds the process lived after the second.
twice_then_ms() {
    kill "-$1" "$3"
    sleep "$2"
    kill "-$1" "$3"
    local start=$(date +%s%N) status
    wait "$3"
    status=$?
    echo $((($(date +%s%N) - start) / 1000000)) >"$LOG/took"
    return $status
}

# max_rss_kib COMMAND...: the largest resident size the command reached, in KiB.
max_rss_kib() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

# big_script MIB: a key script of that many MiB of "type" lines, all due long after the runs
# end: what it costs is the cost of holding it.
big_script() { python3 -c "import sys; line = '9999 type ' + 'x' * 4000 + '\n'; sys.stdout.write(line * ($1 * 2**20 // len(line)))"; }

# riff_at FILE OFFSET DATA: FILE holds one WAV header at OFFSET whose lengths fit DATA bytes of
# samples (or are left open, 0xFFFFFFFF, when DATA is "open"), followed by those samples.
riff_at() {
    python3 - "$@" <<'PY'
import struct, sys
path, at, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]
b = open(path, "rb").read()
assert b[at:at + 4] == b"RIFF" and b[at + 8:at + 16] == b"WAVEfmt " and b[at + 36:at + 40] == b"data"
riff, = struct.unpack("<I", b[at + 4:at + 8])
size, = struct.unpack("<I", b[at + 40:at + 44])
samples = len(b) - at - 44
assert b.count(b"RIFF") == 1, "a second header"
if data == "open":
    assert (riff, size) == (0xFFFFFFFF, 0xFFFFFFFF), (riff, size)
    assert samples == 5 * 44100 * 2, samples
else:
    assert (riff, size, samples) == (36 + int(data), int(data), int(data)), (riff, size, samples)
PY
}

json_lines() { python3 -c 'import json, sys; [json.loads(l) for l in open(sys.argv[1])]' "$1"; }

attack() {
    local name=$1 setup=$2 command=$3 want=$4 says=$5 check=$6 fails_before=$FAILS
    rm -rf "$WORK" && mkdir "$WORK"
    (cd "$WORK" && eval "$setup")
    case $? in
        0) ;;
        77)
            echo "skipped: $name"
            return
            ;;
        *)
            fail "$name: the setup failed"
            return
            ;;
    esac
    (cd "$WORK" && eval "$command") >"$LOG/out" 2>"$LOG/err"
    STATUS=$?
    ERR=$(cat "$LOG/err")
    if [ "$want" = signal ]; then
        [ "$STATUS" -gt 128 ] || fail "$name: status $STATUS, want death by a signal"
    else
        [ "$STATUS" -eq "$want" ] || fail "$name: status $STATUS, want $want ($ERR)"
    fi
    if [ "$says" = - ]; then
        [ -z "$ERR" ] || fail "$name: said '$ERR'"
    else
        [ "$(wc -l <<<"$ERR")" -eq 1 ] || fail "$name: more than one line: $ERR"
        grep -qF -- "$says" <<<"$ERR" || fail "$name: said '$ERR', not '$says'"
    fi
    local partial
    partial=$(find "$WORK" -name '.*.partial-*')
    [ -z "$partial" ] || fail "$name: left $partial"
    (cd "$WORK" && eval "$check") ||
        fail "$name: the check failed ($check); left: $(ls -A "$WORK" | head -n 5 | tr '\n' ' ')"
    [ "$FAILS" -ne "$fails_before" ] || echo "ok: $name"
}

# Cases: "name:", "setup:", "run:", "status:" (a number, or "signal"), "says:", "check:",
# each on one line; a blank line ends a case.
while IFS= read -r line; do
    case $line in
        name:*) name=${line#name: } ;;
        setup:*) setup=${line#setup: } ;;
        run:*) command=${line#run: } ;;
        status:*) want=${line#status: } ;;
        says:*) says=${line#says: } ;;
        check:*) check=${line#check: } ;;
        '') [ -n "${name:-}" ] && attack "$name" "$setup" "$command" "$want" "$says" "$check"
            name= ;;
    esac
done <<'CASES'
name: a link as the trace, and the run fails on its key script
setup: echo precious >target; ln -s target link.jsonl; echo bad >k.keys
run: $BIN --headless --keys k.keys --trace link.jsonl
status: 2
says: brax3d: k.keys:1: bad time "bad"
check: [ "$(cat target)" = precious ] && [ -L link.jsonl ]

name: a link as the trace is replaced itself, never written through
setup: echo precious >target; ln -s target link.jsonl
run: $BIN --headless --trace link.jsonl
status: 0
says: -
check: [ "$(cat target)" = precious ] && [ ! -L link.jsonl ] && tail -n 1 link.jsonl | grep -q '"ev":"end"'

name: a link another user planted in a shared sticky directory
setup: [ "$(id -u)" = 0 ] && id nobody >/dev/null || exit 77; mkdir -m 1777 shared; echo precious >target; ln -s ../target shared/t.jsonl; chown -h nobody shared/t.jsonl
run: $BIN --headless --trace shared/t.jsonl
status: 2
says: brax3d: cannot write shared/t.jsonl: a link of another user's in a shared sticky directory
check: [ "$(cat target)" = precious ] && [ -L shared/t.jsonl ]

name: a directory link another user planted in a shared sticky directory
setup: [ "$(id -u)" = 0 ] && id nobody >/dev/null || exit 77; mkdir -m 1777 shared; mkdir real; ln -s ../real shared/d; chown -h nobody shared/d
run: $BIN --headless --trace shared/d/t.jsonl
status: 2
says: brax3d: cannot write shared/d/t.jsonl: a link of another user's in a shared sticky directory
check: [ -z "$(ls -A real)" ]

name: an output that fails at the end leaves the others as they were
setup: echo precious >t.jsonl
run: $BIN --headless --trace t.jsonl --audio-out /dev/full
status: 1
says: brax3d: cannot write /dev/full: No space left on device
check: [ "$(cat t.jsonl)" = precious ]

name: the trace over the key script
setup: echo '1 a' >k.keys
run: $BIN --headless --keys k.keys --trace k.keys
status: 2
says: brax3d: --keys k.keys and --trace k.keys name the same file
check: [ "$(cat k.keys)" = '1 a' ]

name: the trace over a hard link of the key script
setup: echo '1 a' >k.keys; ln k.keys h.keys
run: $BIN --headless --keys k.keys --trace h.keys
status: 2
says: brax3d: --keys k.keys and --trace h.keys name the same file
check: [ "$(cat h.keys)" = '1 a' ]

name: the trace over the file a key script link leads to
setup: echo '1 a' >k.keys; ln -s k.keys l.keys
run: $BIN --headless --keys l.keys --trace k.keys
status: 2
says: name the same file
check: [ "$(cat k.keys)" = '1 a' ] && [ -L l.keys ]

name: the trace over the key script given as standard input
setup: echo '1 a' >k.keys
run: $BIN --headless --keys /dev/stdin --trace k.keys <k.keys
status: 2
says: brax3d: --keys /dev/stdin and --trace k.keys name the same file
check: [ "$(cat k.keys)" = '1 a' ]

name: the trace and the sound under two spellings of one new name
setup: true
run: $BIN --headless --trace t --audio-out ./t
status: 2
says: brax3d: --trace t and --audio-out ./t name the same file
check: [ -z "$(ls -A)" ]

name: two screenshots under two spellings of one new name
setup: mkdir d
run: $BIN --headless --screenshot end:a.png --screenshot end:d/../a.png
status: 2
says: brax3d: --screenshot a.png and --screenshot d/../a.png name the same file
check: [ "$(ls -A)" = d ]

name: a replaced trace keeps its permission bits and owner
setup: [ "$(id -u)" = 0 ] && id nobody >/dev/null || exit 77; echo typed >t.jsonl; chmod 600 t.jsonl; chown nobody t.jsonl
run: $BIN --headless --trace t.jsonl
status: 0
says: -
check: [ "$(stat -c '%a %U' t.jsonl)" = '600 nobody' ] && [ "$(cat t.jsonl)" != typed ]

name: a private trace stays private for anyone
setup: echo typed >t.jsonl; chmod 600 t.jsonl
run: umask 022; $BIN --headless --trace t.jsonl
status: 0
says: -
check: [ "$(stat -c %a t.jsonl)" = 600 ]

name: a new output gets 0666 less the umask
setup: true
run: umask 027; $BIN --headless --trace t.jsonl --screenshot end:s.png
status: 0
says: -
check: [ "$(stat -c %a t.jsonl s.png)" = "$(printf '640\n640')" ]

name: names of 255 bytes, the longest a directory holds
setup: true
run: $BIN --headless --until 5 --trace "$(printf 't%.0s' {1..255})" --screenshot "end:$(printf 's%.0s' {1..251}).png" --audio-out "$(printf 'w%.0s' {1..251}).wav"
status: 0
says: -
check: [ "$(ls -A | wc -c)" = $((3 * 256)) ]

name: a name of 256 bytes is refused before the run
setup: true
run: $BIN --headless --trace "$(printf 't%.0s' {1..256})"
status: 2
says: File name too long
check: [ -z "$(ls -A)" ]

name: a WAV into a pipe streams with its lengths left open
setup: true
run: $BIN --headless --until 5 --audio-out /dev/stdout | cat >a.wav; exit ${PIPESTATUS[0]}
status: 0
says: -
check: riff_at a.wav 0 open

name: a WAV on standard output goes where the descriptor stands
setup: true
run: { printf abc; $BIN --headless --until 2 --audio-out /dev/stdout; } >a.wav
status: 0
says: -
check: [ "$(head -c 3 a.wav)" = abc ] && riff_at a.wav 3 $((2 * 44100 * 2))

name: a trace on standard output opened for appending keeps what was there
setup: echo '{"before":1}' >t.jsonl
run: $BIN --headless --trace /dev/stdout >>t.jsonl
status: 0
says: -
check: [ "$(head -n 1 t.jsonl)" = '{"before":1}' ] && tail -n 1 t.jsonl | grep -q '"ev":"end"' && json_lines t.jsonl

name: a screenshot into a pipe
setup: true
run: $BIN --headless --screenshot end:/dev/stdout | cat >s.png; exit ${PIPESTATUS[0]}
status: 0
says: -
check: python3 -c 'import sys; b = open("s.png", "rb").read(); sys.exit(not (b[:8] == b"\x89PNG\r\n\x1a\n" and b[-8:-4] == b"IEND"))'

name: --help to a full device
setup: true
run: $BIN --help >/dev/full
status: 1
says: brax3d: cannot write to standard output: No space left on device
check: true

name: --version to a full device
setup: true
run: $BIN --version >/dev/full
status: 1
says: brax3d: cannot write to standard output: No space left on device
check: true

name: standard error closed: the trace never takes its place
setup: true
run: SDL_AUDIODRIVER=nonexistent window_then TERM --trace t.jsonl 2>&-
status: 0
says: -
check: json_lines t.jsonl && tail -n 1 t.jsonl | grep -q '"ev":"end"'

name: every standard stream closed
setup: true
run: $BIN --headless --trace t.jsonl <&- >&- 2>&-
status: 0
says: -
check: json_lines t.jsonl

name: an endless key script
setup: true
run: $BIN --headless --keys /dev/zero --trace t.jsonl & ends_within 10 $!
status: 2
says: brax3d: key script /dev/zero is larger than 16 MiB
check: [ -z "$(ls -A)" ]

name: a key script over the size limit
setup: big_script 17 >k.keys
run: $BIN --headless --keys k.keys
status: 2
says: brax3d: key script k.keys is larger than 16 MiB
check: true

name: a key script line over the line limit
setup: printf '1 a\n0 type %5000s\n' x >k.keys
run: $BIN --headless --keys k.keys
status: 2
says: brax3d: k.keys:2: line longer than 4096 bytes
check: true

name: a key script just under the limits costs little more memory than its text
setup: big_script 15 >big.keys; echo '1 a' >small.keys
run: echo "$(max_rss_kib $BIN --headless --keys small.keys --until 60) $(max_rss_kib $BIN --headless --keys big.keys --until 60)" >"$LOG/rss"
status: 0
says: -
check: read small big <"$LOG/rss"; [ $((big - small)) -lt $((64 * 1024)) ]

name: SIGTERM while a key script is still coming down a pipe
setup: mkfifo k.keys
run: (exec 3>k.keys; echo '1 a' >&3; exec sleep 5) & writer=$!; $BIN --headless --keys k.keys --trace t.jsonl & pid=$!; sleep 0.5; kill -TERM $pid; ends_within 2 $pid; status=$?; kill $writer; exit $status
status: 0
says: -
check: [ "$(ls -A)" = k.keys ]

name: SIGTERM while the settings file is still coming down a pipe
setup: mkfifo s.conf
run: (exec 3>s.conf; echo 'volume = 5' >&3; exec sleep 5) & writer=$!; $BIN --config s.conf --save-config & pid=$!; sleep 0.5; kill -TERM $pid; ends_within 2 $pid; status=$?; kill $writer; exit $status
status: 0
says: -
check: [ "$(ls -A)" = s.conf ] && [ -p s.conf ]

name: SIGINT while the trace waits for a pipe's reader
setup: mkfifo t.jsonl
run: $BIN --headless --trace t.jsonl & pid=$!; sleep 0.5; kill -INT $pid; ends_within 2 $pid
status: 0
says: -
check: [ "$(ls -A)" = t.jsonl ]

name: out of memory
setup: [ -z "$ASAN" ] || exit 77; big_script 15 >big.keys
run: for mb in $(seq 8 4 512); do (ulimit -v $((mb * 1024)); exec $BIN --headless --until 1) 2>/dev/null && break; done; ulimit -v $(((mb + 4) * 1024)); $BIN --headless --keys big.keys --trace t.jsonl
status: 1
says: brax3d: out of memory
check: [ "$(ls -A)" = big.keys ]

name: control bytes in an option's value are shown escaped
setup: true
run: $BIN --scale $'\e]0;title\a'
status: 2
says: brax3d: --scale wants a whole number from 1 to 16, not "\x1b]0;title\x07"
check: [[ $ERR != *$'\e'* && $ERR != *$'\a'* ]]

name: control bytes in a path are shown escaped, other characters as they are
setup: true
run: $BIN --headless --trace $'nodir/caf\xc3\xa9\e[2J\x9b2J'
status: 2
says: brax3d: cannot write nodir/café\x1b[2J\x9b2J: No such file or directory
check: [[ $ERR != *$'\e'* ]]

name: SIGHUP ends the run as SIGTERM does
setup: true
run: window_then HUP --trace t.jsonl --audio-out s.wav
status: 0
says: -
check: tail -n 1 t.jsonl | grep -q '"ev":"end"' && [ -s s.wav ]

name: SIGQUIT ends the run as SIGTERM does
setup: true
run: window_then QUIT --trace t.jsonl --audio-out s.wav
status: 0
says: -
check: tail -n 1 t.jsonl | grep -q '"ev":"end"' && [ -s s.wav ]

name: SIGPIPE from a trace whose reader left ends the run, the other outputs unwritten
setup: true
run: timeout -s KILL 20 $BIN --trace /dev/stdout --audio-out s.wav | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}
status: 1
says: brax3d: cannot write /dev/stdout: Broken pipe
check: [ -z "$(ls -A)" ]

name: SIGXFSZ: a file-size limit is a write error like a full disk
setup: echo precious >t.jsonl
run: ulimit -f 64; $BIN --headless --until 600 --trace t.jsonl --audio-out s.wav
status: 1
says: brax3d: cannot write s.wav: File too large
check: [ "$(ls -A)" = t.jsonl ] && [ "$(cat t.jsonl)" = precious ]

name: a second SIGTERM while a thousand screenshots are written ends the run at once
setup: true
run: args=(); for i in $(seq 1000); do args+=(--screenshot "end:s$i.png"); done; $BIN --headless --trace t.jsonl "${args[@]}" & sleep 0.5; twice_then_ms TERM 0.2 $!
status: signal
says: -
check: [ -z "$(ls -A)" ] && [ "$(cat "$LOG/took")" -le 100 ]

name: a crash removes the partial files
setup: [ -z "$ASAN" ] || exit 77
run: window_then SEGV --trace t.jsonl --audio-out s.wav
status: signal
says: brax3d: crashed: segmentation fault
check: [ -z "$(ls -A)" ]

CASES

finish
