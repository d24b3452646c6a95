#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*.cpp) with clang's libFuzzer in build-fuzz/ and runs each
# for a bounded time (FUZZ_SECONDS, default 20) from its seed corpus fuzz/corpus/<target>/.
# New inputs go to build-fuzz/corpus/, crashes to build-fuzz/artifacts/. Exits non-zero when
# a target fails to build or finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTREL_FUZZ=ON -DKESTREL_TESTS=OFF -DKESTREL_BENCH=OFF >/dev/null

targets=()
for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/artifacts"
# The targets' data directories; a crashed target leaves its own behind, so all go at the end.
scratch_base=/tmp
if [ -w /dev/shm ]; then scratch_base=/dev/shm; fi
export KESTREL_FUZZ_TMP
KESTREL_FUZZ_TMP=$(mktemp -d "$scratch_base/kestrel-fuzz-run.XXXXXX")
trap 'rm -rf "$KESTREL_FUZZ_TMP"' EXIT
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  seeds=()
  if [ -d "fuzz/corpus/$t" ]; then seeds=("fuzz/corpus/$t"); fi
  log="$build/$t.log"
  printf '%-20s %ss ... ' "$t" "$seconds"
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/artifacts/$t-" "$work" "${seeds[@]}" >"$log" 2>&1; then
    grep -Eo '^Done [0-9]+ runs in [0-9]+ second\(s\)' "$log" | tail -n 1 || echo "done"
  else
    echo "FAILED (log: $log)"
    tail -n 40 "$log"
    failed+=("$t")
  fi
done

if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran without a fault."
