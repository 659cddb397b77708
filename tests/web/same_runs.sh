#!/usr/bin/env bash
# Two builds of the headless program play the whole games and must write the same bytes,
# with the same file modes: trace, sound and pictures. The games are the player's four
# (tests/golden/game_*.keys: won, lost to the rocket and to the bomb, timed out), which end
# by themselves, and the scripted ones of the command-line tests (tests/cli/game_*.keys),
# which end as those tests end them, with "n" at the replay prompt and Enter on the notice.
# Usage: same_runs.sh "PROGRAM A..." "PROGRAM B..."   each a command that takes brax3d's
# headless options, e.g. "build/brax3d --headless" and "node build-web/brax3d-headless.js"
set -euo pipefail

read -ra first <<<"$1"
read -ra second <<<"$2"
tests=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# play DIR KEYS START PROGRAM...: one headless run into DIR; every game is in play at 15 s.
play() {
    local dir=$1 keys=$2 start=$3
    shift 3
    mkdir -p "$dir"
    "$@" --keys "$keys" --start-time "$start" --until 1200 --trace "$dir/trace.jsonl" \
        --audio-out "$dir/sound.wav" --screenshot "5:$dir/console.png" \
        --screenshot "15:$dir/play.png" --screenshot "end:$dir/end.png" \
        >"$dir/stdout" 2>"$dir/stderr" || echo "exit status $?" >>"$dir/stderr"
    sed -i "s|$dir/|DIR/|g" "$dir/stderr"  # the two runs' folders differ
}

failed=0
count=0
for script in "$tests"/golden/game_*.keys "$tests"/cli/game_*.keys; do
    name=$(basename "$script" .keys)
    start=$(sed -n 's/^# start time //p' "$script")
    cp "$script" "$work/$name.keys"
    if [ "$(basename "$(dirname "$script")")" = cli ]; then
        last=$(grep -v '^#' "$script" | tail -1 | cut -d' ' -f1)
        python3 -c "print(f'{$last + 8:.3f} n'); print(f'{$last + 9:.3f} Enter')" >>"$work/$name.keys"
    fi
    play "$work/$name/a" "$work/$name.keys" "$start" "${first[@]}"
    play "$work/$name/b" "$work/$name.keys" "$start" "${second[@]}"
    for file in trace.jsonl sound.wav console.png play.png end.png stdout stderr; do
        if ! cmp "$work/$name/a/$file" "$work/$name/b/$file"; then
            echo "FAIL: $name: $file differs" >&2
            failed=1
        fi
    done
    modes=$(cd "$work/$name" && stat -c '%A' a/* b/* | sort -u | xargs)
    if [ "$(wc -w <<<"$modes")" -ne 1 ]; then
        echo "FAIL: $name: the files' modes differ: $modes" >&2
        failed=1
    fi
    # The game ran as its script meant: every key was read and the program ended by itself.
    python3 - "$work/$name.keys" "$work/$name/a/trace.jsonl" <<'PY' || failed=1
import json, sys
script = [line.split()[1] for line in open(sys.argv[1]) if line.strip() and line[0] != "#"]
events = [json.loads(line) for line in open(sys.argv[2])]
keys = [e["key"] for e in events if e["ev"] == "key"]
if keys != script or events[-1]["ev"] != "end" or events[-1]["t"] >= 1200:
    sys.exit(f"FAIL: {sys.argv[1]}: {len(keys)} of {len(script)} keys read, "
             f"last line {events[-1]}")
PY
    count=$((count + 1))
done
[ "$count" -ge 5 ] || { echo "FAIL: only $count whole games in $tests" >&2; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "$count whole games: the same trace, sound and pictures from both programs"
