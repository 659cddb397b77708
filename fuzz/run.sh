#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while over its corpus.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR] [TARGET...]
#   CI runs it for a few seconds a target; a long run by hand: fuzz/run.sh 3600
# New inputs that reach new code are kept in BUILD_DIR/corpus/TARGET, so runs build on each
# other; a crash or a hang stops the run, leaves its input in BUILD_DIR/crashes and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
build=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRAX_FUZZ=ON -DBRAX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

mkdir -p "$build/crashes"
total=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
    log="$build/$t.log"
    # -timeout: an input that runs this long counts as a hang; -max_len lets key streams
    # carry lines far past the 255-character limit.
    if ! "$build/$t" -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$t-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        echo "$t: FAILED, see $log and $build/crashes/" >&2
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || tail -20 "$log" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    size=$(find "$corpus" -type f | wc -l)
    total=$((total + runs))
    printf '%-22s %10d inputs in %s s, corpus %d, no crash\n' "$t" "$runs" "$seconds" "$size"
done
printf '%-22s %10d inputs fuzzed, no crash\n' "all" "$total"
