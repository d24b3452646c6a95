#!/usr/bin/env bash
# Runs every test: the unit tests, the terminal tests (the real programs in tmux), the
# random-key soak, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

# What only the tests, the benchmarks and the fuzzers need, besides the programs' own packages
# (setup.sh): one package a line, in alphabetical order. Each test starts the real program it
# talks to (rigctld, cwdaemon, ...) itself.
test_packages=(
  alsa-utils         # aplay and speaker-test, to hear a sound card by hand
  clang              # the fuzzers: libFuzzer
  cwdaemon           # the CW keyer daemon
  libbenchmark-dev   # bench/
  libclang-rt-14-dev # the fuzzers' sanitizer runtime
  libexpat1-dev      # XML read back, for the feed and the scoreboard
  libgmock-dev
  libgtest-dev
  libhamlib-utils    # rigctld
  librsvg2-bin       # rsvg-convert, which refuses a rate chart that is not well-formed
  mosquitto          # the station's MQTT broker, started by the station link's tests
  openssl            # the certificates of the station link's TLS test
  strace             # kills the real logger between two of its writes (fault injection)
  tmux               # the terminal tests drive the programs in tmux
  trustedqsl         # its Cabrillo and ADIF readers check the files tallyup writes
)
# Those and the programs' packages when missing, then every target in build/.
./setup.sh --tests "${test_packages[@]}"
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
