#!/usr/bin/env bash
# Measures whole runs of recipesort on generated captures of 10,000, 100,000 and 1,000,000 lines:
# wall time in transcript mode (median of several runs), throughput, the ratio against a floor of
# two plain copies of the capture measured in the same run, peak resident memory, and for the
# largest capture the same run in a real 80x25 terminal under tmux. Prints the targets beside
# the figures. The program and the floor take turns (bench/time_runs), so that both meet the
# same state of a busy machine, and before every timed run the files of the run before are
# removed and the system's dirty pages are written out (sync), so that no run pays for the one
# before it. It is a measurement, not a test: it fails only when something does not build or the
# program does not run through; a missed target is reported, not failed.
#
#   bash bench/run_bench.sh            (or: make bench)
#
# Optional settings: BENCH_SIZES="10000 100000 1000000", BENCH_SEED=1, BENCH_RUNS (runs per
# figure; by default more for the small captures), BENCH_TERMINAL_RUNS=5.
set -u -o pipefail
export LC_ALL=C  # a point, not a comma, in the times that bash and awk read and print

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
read -r -a sizes <<<"${BENCH_SIZES:-10000 100000 1000000}"
seed=${BENCH_SEED:-1}
terminal_runs=${BENCH_TERMINAL_RUNS:-5}
jobs=$(nproc 2>/dev/null || echo 2)
work="$root/build/bench/runs"
program="$root/build/release/app/recipesort"
generator="$root/build/release/bench/generate_capture"
memory_probe="$root/build/release/bench/peak_rss"
timer_tool="$root/build/release/bench/time_runs"
# Everything a run leaves in its directory, and the floor's two copies.
run_outputs=(PLATTERO COMPCHEF MEALMAST MRS-MAST VITTLES OTHER STEVENS IMPORT.MMF
  CC2PLOUT MM2PLOUT MR2PLOUT OT2PLOUT SS2PLOUT VT2PLOUT A B)
tmux_socket="recipesort-bench-$$"

fail() {
  echo "bench: $*" >&2
  exit 1
}

note() { echo "bench: $*" >&2; }

runs_for_size() {
  if [[ -n ${BENCH_RUNS:-} ]]; then
    echo "$BENCH_RUNS"
  elif (($1 <= 10000)); then
    echo 15
  else
    echo 10
  fi
}

# Median of the numbers on standard input, one per line.
median() {
  sort -g | awk '{ value[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print value[(NR + 1) / 2]; else print (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# ---- build ------------------------------------------------------------------------------------
cd "$root" || fail "cannot enter $root"
note "building the release preset"
cmake --preset release >/dev/null || fail "cmake --preset release failed"
cmake --build --preset release -j "$jobs" >/dev/null || fail "the release build failed"
for tool in "$program" "$generator" "$memory_probe" "$timer_tool"; do
  [[ -x $tool ]] || fail "$tool was not built"
done

{ rm -rf "$work" && mkdir -p "$work"; } || fail "cannot make $work"
printf 'CAPTURE.TXT\n\n\n' >"$work/keys.txt"

have_gnu_time=0
if /usr/bin/time -v true >/dev/null 2>&1; then have_gnu_time=1; fi
have_tmux=0
if command -v tmux >/dev/null 2>&1; then have_tmux=1; fi

# ---- measurements -------------------------------------------------------------------------------
clean_run_dir() { (cd "$1" && rm -f "${run_outputs[@]}"); }

# Times the program and the floor in directory $1, $2 runs each, taking turns (bench/time_runs);
# sets program_seconds and floor_seconds to the medians.
time_runs() {
  local dir=$1 runs=$2
  (cd "$dir" && "$timer_tool" "$runs" "$work/keys.txt" "$program" "${run_outputs[@]}") \
    >"$dir.times" 2>&1 || fail "timing failed in $dir (see $dir.times)"
  program_seconds=$(awk '$1 == "program" { print $2 }' "$dir.times")
  floor_seconds=$(awk '$1 == "floor" { print $2 }' "$dir.times")
  [[ -n $program_seconds && -n $floor_seconds ]] || fail "no timings in $dir"
}

# Peak resident set of one transcript run in directory $1: sets peak_kib.
measure_peak_rss() {
  local dir=$1
  clean_run_dir "$dir"
  if ((have_gnu_time)); then
    (cd "$dir" && /usr/bin/time -v -o "$dir.time.log" "$program" <"$work/keys.txt" >/dev/null) ||
      fail "the program failed under /usr/bin/time in $dir"
    peak_kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$dir.time.log")
  else
    (cd "$dir" && "$memory_probe" "$dir.rss" "$program" <"$work/keys.txt" >/dev/null) ||
      fail "the program failed under peak_rss in $dir"
    peak_kib=$(cat "$dir.rss")
  fi
  [[ -n $peak_kib ]] || fail "no peak memory figure in $dir"
}

tmux_command() { tmux -L "$tmux_socket" -f "$work/tmux.conf" "$@"; }

stop_tmux() { tmux_command kill-server >/dev/null 2>&1 || true; }

# One run in a detached 80x25 tmux pane in directory $1: waits for the question for the file
# name, types the name and the two keys the run waits for, and sets terminal_seconds_once to the
# seconds from the typing to the program's exit. Gives up after $2 seconds.
time_terminal_run() {
  local dir=$1 limit_seconds=$2
  local done_file="$dir.terminal-done"
  rm -f "$done_file"
  clean_run_dir "$dir" && sync  # as before every transcript run
  printf 'set -g status off\nset -g default-size 80x25\n' >"$work/tmux.conf"
  tmux_command new-session -d -s bench -x 80 -y 25 \
    "bash -c \"cd '$dir' && '$program'; echo \\\$? \\\$EPOCHREALTIME > '$done_file'\"; tmux -L '$tmux_socket' wait-for -S bench-done" ||
    fail "cannot start tmux"
  local size
  size=$(tmux_command display-message -p -t bench '#{pane_width}x#{pane_height}')
  [[ $size == 80x25 ]] || note "the tmux pane is $size, not 80x25"
  local waited=0
  until [[ $(tmux_command capture-pane -p -t bench 2>/dev/null) == *"What is the name of the Input File"* ]]; do
    sleep 0.01
    waited=$((waited + 1))
    if ((waited > 3000)); then
      tmux_command capture-pane -p -t bench >&2
      stop_tmux
      fail "the program in tmux never asked for the file name"
    fi
  done
  # The clock starts once the keys are in the terminal: the tmux client that types them takes
  # a few milliseconds to start, which are not the program's. It stops in the pane's shell, by
  # a builtin, as the program ends.
  tmux_command send-keys -t bench 'CAPTURE.TXT' Enter Enter Enter
  local start=$EPOCHREALTIME
  if ! timeout "$limit_seconds" tmux -L "$tmux_socket" -f "$work/tmux.conf" wait-for bench-done; then
    tmux_command capture-pane -p -t bench >&2
    stop_tmux
    fail "the program in tmux did not end within $limit_seconds s"
  fi
  stop_tmux
  local status end
  read -r status end <"$done_file" || fail "no exit status from the tmux run"
  [[ $status == 0 ]] || fail "the program in tmux ended with status $status"
  terminal_seconds_once=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
}

# One transcript run in directory $1, timed as time_terminal_run times a terminal run; sets
# transcript_seconds_once.
time_transcript_run() {
  local dir=$1 start end
  clean_run_dir "$dir" && sync
  start=$EPOCHREALTIME
  (cd "$dir" && "$program" <"$work/keys.txt" >/dev/null) || fail "the program failed in $dir"
  end=$EPOCHREALTIME
  transcript_seconds_once=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
}

# Compares the records the run left with the complete recipes the generator wrote; sets
# mismatches to the number of files that differ.
check_records() {
  local dir=$1 expected_file=$2 name expected found
  mismatches=0
  while read -r name expected; do
    if [[ -f $dir/$name ]]; then found=$(grep -a -c '^-End' "$dir/$name"); else found="no"; fi
    if [[ $found != "$expected" ]]; then
      note "$(basename "$dir"): $name holds $found records, the capture has $expected complete recipes"
      mismatches=$((mismatches + 1))
    fi
  done <"$expected_file"
}

declare -A bytes_of seconds_of floor_of rss_of records_ok_of
terminal_seconds=""
transcript_alongside_seconds=""
largest=${sizes[-1]}

for size in "${sizes[@]}"; do
  dir="$work/$size"
  mkdir -p "$dir"
  "$generator" "$size" "$seed" >"$dir/CAPTURE.TXT" 2>"$dir.expected" || fail "the generator failed"
  printf '1\r\n0\r\n1\r\n' >"$dir/DELP.CFG"
  bytes_of[$size]=$(stat -c %s "$dir/CAPTURE.TXT")

  note "$size lines: a first run, to check that it goes through"
  clean_run_dir "$dir"
  (cd "$dir" && "$program" <"$work/keys.txt" >"$dir.transcript")
  status=$?
  if ((status != 0)); then
    tail -n 27 "$dir.transcript" >&2
    fail "the program ended with status $status on the $size-line capture (transcript: $dir.transcript)"
  fi
  check_records "$dir" "$dir.expected"
  records_ok_of[$size]=$([[ $mismatches == 0 ]] && echo yes || echo no)

  runs=$(runs_for_size "$size")
  note "$size lines: timing $runs runs of the program and of the floor"
  time_runs "$dir" "$runs"
  seconds_of[$size]=$program_seconds
  floor_of[$size]=$floor_seconds
  measure_peak_rss "$dir"
  rss_of[$size]=$peak_kib

  if ((size == largest)) && ((have_tmux)); then
    note "$size lines: $terminal_runs runs in an 80x25 terminal under tmux"
    limit=$(awk -v s="$program_seconds" 'BEGIN { printf "%d", s * 20 + 60 }')
    # Each terminal run is paired with a transcript run right after it, timed the same way (by a
    # shell builtin, after the same sync), so that the ratio compares runs of the same moment.
    times=""
    alongside=""
    for ((index = 0; index < terminal_runs; ++index)); do
      time_terminal_run "$dir" "$limit"
      times+="$terminal_seconds_once"$'\n'
      time_transcript_run "$dir"
      alongside+="$transcript_seconds_once"$'\n'
    done
    terminal_seconds=$(printf '%s' "$times" | median)
    transcript_alongside_seconds=$(printf '%s' "$alongside" | median)
  fi
done

# ---- report -------------------------------------------------------------------------------------
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }

echo
run_counts=""
for size in "${sizes[@]}"; do run_counts+="$(runs_for_size "$size")/"; done
timer="bench/time_runs, program and floor taking turns, each after rm and sync"
echo "recipesort whole-run benchmark: release build, seed $seed; medians of ${run_counts%/} runs" \
  "timed by $timer; peak RSS by $( ((have_gnu_time)) && echo "GNU time" || echo "bench/peak_rss")"
echo "transcript mode: stdin 'CAPTURE.TXT' and two Enters, stdout to /dev/null, DELP.CFG 1 0 1;" \
  "floor: cat CAPTURE > A; cat A > B"
echo
printf '%10s %12s %9s %9s %12s %9s %9s %9s %10s %8s\n' \
  lines bytes "run s" "MB/s" "lines/s" "ns/line" "floor s" "run/floor" "peak RSS" records
for size in "${sizes[@]}"; do
  awk -v lines="$size" -v bytes="${bytes_of[$size]}" -v s="${seconds_of[$size]}" \
    -v f="${floor_of[$size]}" -v kib="${rss_of[$size]}" -v ok="${records_ok_of[$size]}" 'BEGIN {
      printf "%10d %12d %9.3f %9.1f %12.0f %9.0f %9.4f %8.1fx %6.1f MiB %8s\n",
        lines, bytes, s, bytes / s / 1e6, lines / s, s / lines * 1e9, f, s / f, kib / 1024,
        ok == "yes" ? "match" : "MISMATCH" }'
done
echo

s=${seconds_of[$largest]}
f=${floor_of[$largest]}
kib=${rss_of[$largest]}
echo "targets, for the $largest-line capture:"
printf '  %-44s %-28s %s\n' "whole run <= 4x the floor" \
  "$(awk -v s="$s" -v f="$f" 'BEGIN { printf "%.1fx (%.3f s / %.4f s)", s / f, s, f }')" \
  "$(verdict "$s <= 4 * $f")"

rss_line=""
rss_ok="$kib < 16384"
for size in "${sizes[@]}"; do
  rss_line+="$(awk -v lines="$size" -v kib="${rss_of[$size]}" 'BEGIN { printf "%d: %.1f", lines, kib / 1024 }'), "
  rss_ok+=" && ${rss_of[$size]} < 16384"
done
if [[ -n ${rss_of[100000]:-} && -n ${rss_of[1000000]:-} ]]; then
  # "The same" within 1 MiB: the allocator and page-cache accounting move the figure a little.
  rss_ok+=" && ${rss_of[1000000]} - ${rss_of[100000]} < 1024"
fi
printf '  %-44s %-28s %s\n' "peak RSS < 16 MiB, the same for 100k and 1M" "${rss_line%, } MiB" \
  "$(verdict "$rss_ok")"

if [[ -n $terminal_seconds ]]; then
  a=$transcript_alongside_seconds
  printf '  %-44s %-28s %s\n' "terminal run <= 1.25x the transcript run" \
    "$(awk -v t="$terminal_seconds" -v s="$a" 'BEGIN { printf "%.2fx (%.3f s / %.3f s)", t / s, t, s }')" \
    "$(verdict "$terminal_seconds <= 1.25 * $a")"
  echo "    (tmux 80x25, from the typed keys to the program's exit, against transcript runs taking" \
    "turns with them; medians of $terminal_runs)"
else
  printf '  %-44s %s\n' "terminal run <= 1.25x the transcript run" "not measured: tmux is not installed"
fi

linear_line=""
for size in "${sizes[@]}"; do
  linear_line+="$(awk -v lines="$size" -v s="${seconds_of[$size]}" 'BEGIN { printf "%d: %.0f", lines, s / lines * 1e9 }'), "
done
if [[ -n ${seconds_of[100000]:-} && -n ${seconds_of[1000000]:-} ]]; then
  growth=$(awk -v a="${seconds_of[100000]}" -v b="${seconds_of[1000000]}" \
    'BEGIN { printf "%.2f", (b / 1000000) / (a / 100000) }')
  printf '  %-44s %-28s %s\n' "cost linear: ns/line flat (1M over 100k)" "${linear_line%, } ns" \
    "$(verdict "$growth <= 1.25") (ratio $growth)"
else
  printf '  %-44s %s\n' "cost linear: ns/line flat" "${linear_line%, } ns"
fi

for size in "${sizes[@]}"; do
  [[ ${records_ok_of[$size]} == yes ]] ||
    echo "note: the records of the $size-line run do not match the capture (see the messages above)"
done
echo
echo "scratch files, transcripts and timing logs: $work"
