#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each from its seed corpus (hand-made
# seeds in fuzz/corpus/<target>/ plus small builder stores). FUZZ_SECONDS is the
# budget for all targets together. A crash, a leak or a sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${FUZZ_SECONDS:-300}
jobs=$(nproc)

cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"

out=build/fuzz
seeds=$out/seeds
rm -rf "$seeds" "$out/work"
mkdir -p "$seeds"
if [ -x "$out/fuzz/make_seed_corpus" ]; then
  "$out/fuzz/make_seed_corpus" "$seeds"
fi

targets=()
for exe in "$out"/fuzz/*_fuzz; do
  [ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets built"
  exit 0
fi
per=$(( budget / ${#targets[@]} ))
[ "$per" -ge 10 ] || per=10

failed=0
passed=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  work=$out/work/$name
  mkdir -p "$work"
  dirs=("$work" "$seeds")
  [ -d "fuzz/corpus/${name%_fuzz}" ] && dirs+=("fuzz/corpus/${name%_fuzz}")
  log=$out/work/$name.log
  echo "fuzz: $name for ${per}s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$exe" -max_total_time="$per" -timeout=20 -rss_limit_mb=3072 \
       -max_len=1048576 -print_final_stats=1 "${dirs[@]}" >"$log" 2>&1; then
    passed=$((passed + 1))
    grep -E "^stat::number_of_executed_units" "$log" || true
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED"
    tail -n 60 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
