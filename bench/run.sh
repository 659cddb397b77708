#!/usr/bin/env bash
# Runs every benchmark against a Release build and prints one summary of figures and targets.
# Usage: bench/run.sh BUILD_DIR   (as `make bench` does: bench/run.sh build-bench)
set -euo pipefail

build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
export BRAX_BENCH_SUMMARY="$out/summary.txt"
: >"$BRAX_BENCH_SUMMARY"

echo "== Services (Google Benchmark)"
"$build/brax_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/services.json" --benchmark_out_format=json
python3 "$here/check_services.py" "$out/services.json" >/dev/null

echo
echo "== Summary (raw results in $out)"
cat "$BRAX_BENCH_SUMMARY"
