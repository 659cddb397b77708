#!/usr/bin/env bash
# Two builds of the headless program play the scripted whole games (tests/cli/game_*.keys)
# and must write the same bytes, with the same file modes: trace, sound and pictures. Each
# game ends as the game tests end it, with "n" at the replay prompt and Enter on the notice.
# Usage: same_runs.sh "PROGRAM A..." "PROGRAM B..."   each a command that takes brax3d's
# headless options, e.g. "build/brax3d --headless" and "node build-web/brax3d-headless.js"
set -euo pipefail

read -ra first <<<"$1"
read -ra second <<<"$2"
games=$(cd "$(dirname "$0")/../cli" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# play DIR KEYS START PROGRAM...: one headless run into DIR.
play() {
    local dir=$1 keys=$2 start=$3
    shift 3
    mkdir -p "$dir"
    "$@" --keys "$keys" --start-time "$start" --until 1200 --trace "$dir/trace.jsonl" \
        --audio-out "$dir/sound.wav" --screenshot "5:$dir/console.png" \
        --screenshot "30:$dir/play.png" --screenshot "end:$dir/end.png" \
        >"$dir/stdout" 2>"$dir/stderr" || echo "exit status $?" >>"$dir/stderr"
}

failed=0
count=0
for script in "$games"/game_*.keys; do
    name=$(basename "$script" .keys)
    start=$(sed -n 's/^# start time //p' "$script")
    last=$(grep -v '^#' "$script" | tail -1 | cut -d' ' -f1)
    {
        cat "$script"
        python3 -c "print(f'{$last + 8:.3f} n'); print(f'{$last + 9:.3f} Enter')"
    } >"$work/$name.keys"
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
    grep -q '"ev":"end"' "$work/$name/a/trace.jsonl" || {
        echo "FAIL: $name: the game did not reach its end" >&2
        failed=1
    }
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no scripted games in $games" >&2; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "$count scripted games: the same trace, sound and pictures from both programs"
