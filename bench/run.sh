#!/usr/bin/env bash
# Runs every benchmark against a Release build and prints one summary of figures and targets.
# Usage: bench/run.sh BUILD_DIR   (`make bench` builds build-bench and runs this on it)
set -euo pipefail

build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
export BRAX_BENCH_SUMMARY="$out/summary.txt"
: >"$BRAX_BENCH_SUMMARY"
timing='BM_(idle_extra_turns|pause_one_second)'

echo "== Services (Google Benchmark)"
"$build/brax_bench" --benchmark_filter="-$timing" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/services.json" --benchmark_out_format=json
python3 "$here/check_services.py" "$out/services.json" >/dev/null

echo
echo "== Timing on the real host, in wall time (SDL dummy audio, under Xvfb)"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$build/brax_bench" \
    --benchmark_filter="$timing" \
    --benchmark_out="$out/timing.json" --benchmark_out_format=json
python3 "$here/check_timing.py" "$out/timing.json" >/dev/null

echo
echo "== Whole game, headless"
python3 "$here/whole_game.py" "$build/brax3d" "$out"

echo
echo "== Windowed game under Xvfb"
python3 "$here/windowed.py" "$build/brax3d" "$out"

echo
echo "== The page in headless Chromium"
web=${BRAX_WEB_BUILD:-$here/../build-web}
if [ -f "$web/brax3d.wasm" ]; then
    node "$here/web_page.mjs" "$web" "$out"
else
    echo "  skipped: no page in $web (make web, or set BRAX_WEB_BUILD)" | tee -a "$BRAX_BENCH_SUMMARY"
fi

echo
echo "== Summary (raw results in $out)"
cat "$BRAX_BENCH_SUMMARY"
