#!/usr/bin/env bash
# Runs every test: the unit tests, the terminal tests (the real programs in tmux), the
# random-key soak, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

./setup.sh
# Packages only the tests need: strace kills the real logger between two of its writes.
if ! command -v strace >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q strace
fi
ctest --test-dir build --output-on-failure -j "$jobs" -LE "terminal|soak"
# The terminal tests time what a person would see; two at a time keeps a busy machine from
# turning their time-outs into failures.
ctest --test-dir build --output-on-failure -j 2 -L terminal
ctest --test-dir build --output-on-failure -L soak

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON \
      -DKESTREL_BENCH=OFF >/dev/null
cmake --build build-asan
UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE "terminal|soak"

if [ -x fuzz/run.sh ]; then fuzz/run.sh; fi
echo "All tests passed."
