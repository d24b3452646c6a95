#!/usr/bin/env bash
# Measures both programs on two contests side by side, "small" (16 logs of 100 contacts) and
# "large" (the current log, 40CW, of 100 000 contacts and fifteen logs of 10 000): the Google
# Benchmark programs of bench/ with repetitions (each figure of both contests), then the real
# logger on a pseudo-terminal of its own (keystrokes, the pass after a saved contact, a band
# change to the current log, the start and the start after a crash, an idle minute, resident
# memory), each contest in turn. The keystrokes are typed with the call-sign help shown, a
# made-up call database of 50 000 calls beside the logs (and again without it), and resident
# memory is measured without and with that database.
#
#   bench/measure.sh [BUILD_DIR]      default BUILD_DIR: build-bench beside this directory
#
# Environment: REPS (repetitions and end-to-end runs, default 5), IDLE_SECONDS (default 60),
# IDLE_RUNS (default 3, run side by side), KEY_PAUSE_MS (rest before each key, default 120),
# RIG_IDLE_SECONDS (the radio's idle figure, default 20), STATION_IDLE_SECONDS (the station
# link's, default 20), SIZES (default "small large"),
# ONLY (a subset of: logger tallyup terminal rig station voice e2e; default all).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
reps=${REPS:-5}
idle_seconds=${IDLE_SECONDS:-60}
idle_runs=${IDLE_RUNS:-3}
key_pause=${KEY_PAUSE_MS:-120}
only=${ONLY:-logger tallyup terminal rig station voice e2e}
sizes=${SIZES:-small large}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_logger bench_tallyup bench_terminal bench_rig bench_station bench_voice bench_logset bench_ptydrive kestrel \
  >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-measure-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The logger measured reads no call files of whoever runs this, and takes contacts in the quick flow.
export XDG_DATA_HOME="$work/data" KESTREL_ENTRY_FLOW=quick

wants() { [[ " $only " == *" $1 "* ]]; }

# The Google Benchmark programs: each figure as median, standard deviation, lowest and highest
# of the repetitions.
for b in logger tallyup terminal rig station voice; do
  wants "$b" || continue
  echo "== bench_$b ($reps repetitions)"
  "$build/bench/bench_$b" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/bench_$b.json" --benchmark_out_format=json 2>&1 |
    grep -E '^(BM_|Benchmark|-)' | grep -Ev '_(mean|cv) ' || exit 1
  cp "$work/bench_$b.json" "$build/bench/last_bench_$b.json"
done
wants e2e || exit 0

# Median, lowest and highest of the per-run medians that bench_ptydrive printed for a figure.
summarise() {  # name file [label]
  grep "^$1 " "$2" | sed -E 's/.*median=([0-9.]+).*max=([0-9.]+).*/\1 \2/; s/.*median=([0-9.]+) n=.*/\1 \1/' | sort -n |
    awk -v name="${3:-$1}" '{m[NR]=$1; if ($2>top) top=$2}
      END {if (NR==0) {print name ": no runs"; exit 1}
           printf "%-34s median of %d runs %8.1f  (run medians %.1f .. %.1f; highest single %.1f)\n",
                  name, NR, m[int((NR+1)/2)], m[1], m[NR], top}'
}

kestrel="$build/kestrel"
drive="$build/bench/bench_ptydrive"

# The contest of a size in dir; room: contacts the current log is kept short of its size;
# calls: those of a made-up call database beside the logs.
contest() {  # size dir [room [calls]]
  local per=100 current=100
  [[ $1 == large ]] && per=10000 current=100000
  rm -rf "$2" && "$build/bench/bench_logset" "$2" "$per" $((current - ${3:-0})) "${4:-0}"
}
database=50000

# What a crash leaves: every point file cut short, the current log's side file without its last
# lines (a thousand, a tenth of a small log's).
crash() {  # dir
  local f lines
  for f in "$1"/*.PNT; do printf '1,2,3' >"$f"; done
  lines=$(wc -l <"$1/40CW.QSD")
  head -n -$((lines / 10 < 1000 ? lines / 10 : 1000)) "$1/40CW.QSD" >"$1/cut.QSD" && mv "$1/cut.QSD" "$1/40CW.QSD"
}

for size in $sizes; do
  full="$work/$size-full"
  room="$work/$size-room"
  nodb="$work/$size-nodb"
  contest "$size" "$full" 0 "$database"
  contest "$size" "$nodb"
  echo
  echo "== the real logger on an 80 x 25 pty, the $size contest ($reps runs each)"

  : >"$work/keys.txt"
  for ((i = 0; i < reps; i++)); do
    (cd "$full" && "$drive" keys 10 "$key_pause" -- "$kestrel") >>"$work/keys.txt"
  done
  for f in keystroke_char_cpu keystroke_char_bytes keystroke_backspace_cpu keystroke_backspace_bytes; do
    summarise "$f" "$work/keys.txt" "$size $f"
  done
  # The call-sign help with the logs alone, for the database's share of the figures above.
  : >"$work/keys-nodb.txt"
  for ((i = 0; i < reps; i++)); do
    (cd "$nodb" && "$drive" keys 10 "$key_pause" -- "$kestrel") >>"$work/keys-nodb.txt"
  done
  for f in keystroke_char_cpu keystroke_backspace_cpu; do
    summarise "$f" "$work/keys-nodb.txt" "$size ${f/keystroke_/keystroke_nodb_}"
  done

  : >"$work/contact.txt"
  for ((i = 0; i < reps; i++)); do
    contest "$size" "$room" 20
    (cd "$room" && "$drive" contact 20 -- "$kestrel") >>"$work/contact.txt"
  done
  summarise contact_pass_cpu "$work/contact.txt" "$size contact_pass_cpu"
  summarise contact_pass_bytes "$work/contact.txt" "$size contact_pass_bytes"

  : >"$work/band.txt"
  for ((i = 0; i < reps; i++)); do
    (cd "$full" && "$drive" band 5 -- "$kestrel") >>"$work/band.txt"
  done
  summarise band_change_back_cpu "$work/band.txt" "$size band_change_to_current_cpu"
  summarise band_change_back_wall "$work/band.txt" "$size band_change_to_current_wall"

  : >"$work/start.txt"
  : >"$work/crash.txt"
  for ((i = 0; i < reps; i++)); do
    (cd "$full" && "$drive" start -- "$kestrel") >>"$work/start.txt"
    contest "$size" "$room" && crash "$room"
    (cd "$room" && "$drive" start -- "$kestrel") >>"$work/crash.txt"
  done
  summarise start_cpu "$work/start.txt" "$size start_cpu"
  summarise start_wall "$work/start.txt" "$size start_wall"
  summarise start_cpu_all "$work/start.txt" "$size start_cpu_all_threads"
  summarise start_cpu "$work/crash.txt" "$size start_after_crash_cpu"
  summarise start_wall "$work/crash.txt" "$size start_after_crash_wall"

  for calls in 0 "$database"; do
    : >"$work/memory.txt"
    for ((i = 0; i < reps; i++)); do
      contest "$size" "$room" 20 "$calls"
      (cd "$room" && "$drive" memory -- "$kestrel") >>"$work/memory.txt"
    done
    name="$size resident_memory"
    [[ $calls != 0 ]] && name="$size resident_memory_database"
    sed -E 's/.*rss_after_contact=[[:space:]]*([0-9]+) kB.*hwm=[[:space:]]*([0-9]+) kB.*/\1 \2/' "$work/memory.txt" | sort -n |
      awk -v name="$name" '{r[NR]=$1; if ($2>h) h=$2} END {printf "%-34s median of %d runs %8d kB (%d .. %d kB); highest VmHWM %d kB\n",
           name, NR, r[int((NR+1)/2)], r[1], r[NR], h}'
  done
  du -k --apparent-size -c "$full"/*.BND | tail -1 | awk -v name="$size contact_files" '{printf "%-34s %8d kB\n", name, $1}'

  echo "   idle: $idle_runs loggers side by side, $idle_seconds s each"
  for ((i = 0; i < idle_runs; i++)); do
    rm -rf "$work/idle$i" && cp -r "$full" "$work/idle$i"
    (cd "$work/idle$i" && "$drive" idle "$idle_seconds" -- "$kestrel") >"$work/idle$i.txt" &
  done
  wait
  cat "$work"/idle*.txt | sed -E 's/.*share=([0-9.]+).*/\1/' | sort -n |
    awk -v name="$size idle_cpu" '{s[NR]=$1} END {printf "%-34s median of %d runs %8.3f %% of one core (%.3f .. %.3f)\n",
         name, NR, s[int((NR+1)/2)], s[1], s[NR]}'
done
