#!/usr/bin/env bash
# Measures both programs on a full contest (16 logs of 1000 contacts): the Google Benchmark
# programs of bench/ with repetitions, then the real logger on a pseudo-terminal of its own
# (keystrokes, the pass after a saved contact, an idle minute, resident memory).
#
#   bench/measure.sh [BUILD_DIR]      default BUILD_DIR: build-bench beside this directory
#
# Environment: REPS (repetitions and end-to-end runs, default 5), IDLE_SECONDS (default 60),
# IDLE_RUNS (default 3, run side by side), KEY_PAUSE_MS (rest before each key, default 120),
# RIG_IDLE_SECONDS (the radio's idle figure, default 20), STATION_IDLE_SECONDS (the station
# link's, default 20), ONLY (a subset of: logger tallyup terminal rig station e2e; default all).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
reps=${REPS:-5}
idle_seconds=${IDLE_SECONDS:-60}
idle_runs=${IDLE_RUNS:-3}
key_pause=${KEY_PAUSE_MS:-120}
only=${ONLY:-logger tallyup terminal rig station e2e}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_logger bench_tallyup bench_terminal bench_rig bench_station bench_logset bench_ptydrive kestrel \
  >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-measure-XXXXXX")
trap 'rm -rf "$work"' EXIT

wants() { [[ " $only " == *" $1 "* ]]; }

# The Google Benchmark programs: each figure as median, standard deviation, lowest and highest
# of the repetitions.
for b in logger tallyup terminal rig station; do
  wants "$b" || continue
  echo "== bench_$b ($reps repetitions)"
  "$build/bench/bench_$b" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/bench_$b.json" --benchmark_out_format=json 2>&1 |
    grep -E '^(BM_|Benchmark|-)' | grep -Ev '_(mean|cv) ' || exit 1
  cp "$work/bench_$b.json" "$build/bench/last_bench_$b.json"
done
wants e2e || exit 0

# Median, lowest and highest of the per-run medians that bench_ptydrive printed for a figure.
summarise() {  # name file
  grep "^$1 " "$2" | sed -E 's/.*median=([0-9.]+).*max=([0-9.]+).*/\1 \2/' | sort -n |
    awk -v name="$1" '{m[NR]=$1; if ($2>top) top=$2}
      END {if (NR==0) {print name ": no runs"; exit 1}
           printf "%-28s median of %d runs %8.1f  (run medians %.1f .. %.1f; highest single %.1f)\n",
                  name, NR, m[int((NR+1)/2)], m[1], m[NR], top}'
}

kestrel="$build/kestrel"
drive="$build/bench/bench_ptydrive"
full="$work/full"      # every log 1000 contacts
room="$work/room"      # the current log 1000 - 50, so that contacts can be saved
"$build/bench/bench_logset" "$full" 1000
echo
echo "== the real logger on an 80 x 25 pty, 16 logs x 1000 contacts ($reps runs each)"

: >"$work/keys.txt"
for ((i = 0; i < reps; i++)); do
  (cd "$full" && "$drive" keys 10 "$key_pause" -- "$kestrel") >>"$work/keys.txt"
done
for f in keystroke_char_cpu keystroke_char_bytes keystroke_backspace_cpu keystroke_backspace_bytes; do
  summarise "$f" "$work/keys.txt"
done

: >"$work/contact.txt"
for ((i = 0; i < reps; i++)); do
  rm -rf "$room" && "$build/bench/bench_logset" "$room" 1000 950
  (cd "$room" && "$drive" contact 20 -- "$kestrel") >>"$work/contact.txt"
done
summarise contact_pass_cpu "$work/contact.txt"
summarise contact_pass_bytes "$work/contact.txt"

: >"$work/memory.txt"
for ((i = 0; i < reps; i++)); do
  rm -rf "$room" && "$build/bench/bench_logset" "$room" 1000 950
  (cd "$room" && "$drive" memory -- "$kestrel") >>"$work/memory.txt"
done
sed -E 's/.*rss_after_contact=[[:space:]]*([0-9]+) kB.*hwm=[[:space:]]*([0-9]+) kB.*/\1 \2/' "$work/memory.txt" | sort -n |
  awk '{r[NR]=$1; if ($2>h) h=$2} END {printf "%-28s median of %d runs %8d kB (%d .. %d kB); highest VmHWM %d kB\n",
       "resident_memory", NR, r[int((NR+1)/2)], r[1], r[NR], h}'

echo "   idle: $idle_runs loggers side by side, $idle_seconds s each"
for ((i = 0; i < idle_runs; i++)); do
  cp -r "$full" "$work/idle$i"
  (cd "$work/idle$i" && "$drive" idle "$idle_seconds" -- "$kestrel") >"$work/idle$i.txt" &
done
wait
cat "$work"/idle*.txt | sed -E 's/.*share=([0-9.]+).*/\1/' | sort -n |
  awk '{s[NR]=$1} END {printf "%-28s median of %d runs %8.3f %% of one core (%.3f .. %.3f)\n",
       "idle_cpu", NR, s[int((NR+1)/2)], s[1], s[NR]}'
