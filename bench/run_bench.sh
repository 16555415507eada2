#!/usr/bin/env bash
# Measures whole runs of recipesort on generated captures: the mixed echomail capture of every
# recipe kind at 10,000, 100,000 and 1,000,000 lines, and the archive of long Meal-Master recipes
# at about 0.5, 5 and 50 MB; optionally a real-shaped archive, a folder of real captures repeated
# to about 50 MB and run with --keep-going; a collection: that archive cut at recipe headers into
# 10,000 captures of about 5 KB, run as one folder, against the same bytes in one capture; and the
# cost of --json on the 5 MB archive. For each size: wall time in transcript mode (median of
# several runs), throughput, cost per line, the ratio against a floor of two plain copies of the
# capture measured in the same run, and peak resident memory; for the largest of each capture
# the same run in a real 80x25 terminal under tmux. Prints the targets beside the figures. The
# program and the floor take turns (bench/time_runs), so that both meet the same state of a busy
# machine, and before every timed run the files of the run before are removed and the system's
# dirty pages are written out (sync), so that no run pays for the one before it. It is a
# measurement, not a test: it fails only when something does not build or the program does not
# run through; a missed target is reported, not failed.
#
#   bash bench/run_bench.sh            (or: make bench)
#
# Optional settings: BENCH_SIZES="10000 100000 1000000" (lines of the mixed capture),
# BENCH_ARCHIVE_SIZES="500000 5000000 50000000" (bytes of the archive), BENCH_SEED=1,
# BENCH_RUNS (runs per figure; by default more for the small captures), BENCH_TERMINAL_RUNS=9,
# BENCH_COLLECTION_FILES=10000 (captures of about 5 KB each; 0 leaves the collection out),
# BENCH_JSON_BYTES=5000000 (the archive that --json is timed on; 0 leaves it out),
# BENCH_REAL_FOLDER=DIR (real captures, every regular file under DIR in name order, repeated
# until BENCH_REAL_BYTES=50000000 bytes: the real-shaped archive; left out when not given),
# BENCH_PEER_COMMAND="COMMAND ARG..." (another program that reads a capture, given the capture's
# path after its arguments; timed in turns with recipesort on the largest archive, and on the
# real-shaped one when there is one).
set -u -o pipefail
export LC_ALL=C  # a point, not a comma, in the times that bash and awk read and print

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
read -r -a mixed_sizes <<<"${BENCH_SIZES:-10000 100000 1000000}"
read -r -a archive_sizes <<<"${BENCH_ARCHIVE_SIZES:-500000 5000000 50000000}"
seed=${BENCH_SEED:-1}
terminal_runs=${BENCH_TERMINAL_RUNS:-9}
collection_files=${BENCH_COLLECTION_FILES:-10000}
json_bytes=${BENCH_JSON_BYTES:-5000000}
real_folder=${BENCH_REAL_FOLDER:-}
real_bytes=${BENCH_REAL_BYTES:-50000000}
peer_command=${BENCH_PEER_COMMAND:-}
collection_file_bytes=5000
jobs=$(nproc 2>/dev/null || echo 2)
work="$root/build/bench/runs"
program="$root/build/release/app/recipesort"
mixed_generator="$root/build/release/bench/generate_capture"
archive_generator="$root/build/release/bench/generate_archive"
memory_probe="$root/build/release/bench/peak_rss"
timer_tool="$root/build/release/bench/time_runs"
# Everything a run leaves in its directory, and the floor's two copies.
run_outputs=(PLATTERO COMPCHEF MEALMAST MRS-MAST VITTLES OTHER STEVENS IMPORT.MMF
  CC2PLOUT MM2PLOUT MR2PLOUT OT2PLOUT SS2PLOUT VT2PLOUT REJECTS DUPLICATES A B)
tmux_socket="recipesort-bench-$$"

fail() {
  echo "bench: $*" >&2
  exit 1
}

note() { echo "bench: $*" >&2; }

# Runs per figure for a capture of $1 bytes.
runs_for_bytes() {
  if [[ -n ${BENCH_RUNS:-} ]]; then
    echo "$BENCH_RUNS"
  elif (($1 <= 1000000)); then
    echo 21
  else
    echo 15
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
for tool in "$program" "$mixed_generator" "$archive_generator" "$memory_probe" "$timer_tool"; do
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

# The program's arguments for capture $1: the real-shaped archive holds recipes that its
# programs wrote wrong, which a user's run sets aside.
program_arguments_for() { [[ $1 == real ]] && echo "-k"; }

# The largest size measured of capture $1.
largest_size_of() {
  case $1 in
    mixed) echo "${mixed_sizes[-1]}" ;;
    archive) echo "${archive_sizes[-1]}" ;;
    real) echo "$real_bytes" ;;
  esac
}

# Times the program (with arguments "$3"...) and the floor in directory $1, $2 runs each, taking
# turns (bench/time_runs); sets program_seconds and floor_seconds to the medians.
time_runs() {
  local dir=$1 runs=$2
  shift 2
  (cd "$dir" && "$timer_tool" "$runs" "$work/keys.txt" "$program" "${run_outputs[@]}" -- "$@") \
    >"$dir.times" 2>&1 || fail "timing failed in $dir (see $dir.times)"
  program_seconds=$(awk '$1 == "program" { print $2 }' "$dir.times")
  floor_seconds=$(awk '$1 == "floor" { print $2 }' "$dir.times")
  [[ -n $program_seconds && -n $floor_seconds ]] || fail "no timings in $dir"
}

# True when status $1 is a run that went through: 0, or 1 when recipes were set aside (-k among
# the arguments "$2"...).
went_through() {
  local status=$1
  shift
  ((status == 0)) || { ((status == 1)) && [[ " $* " == *" -k "* ]]; }
}

# Peak resident set of one transcript run (with arguments "$2"...) in directory $1: sets
# peak_kib.
measure_peak_rss() {
  local dir=$1 status
  shift
  clean_run_dir "$dir"
  if ((have_gnu_time)); then
    (cd "$dir" && /usr/bin/time -v -o "$dir.time.log" "$program" "$@" <"$work/keys.txt" >/dev/null 2>>"$dir.stderr")
    status=$?
    went_through "$status" "$@" || fail "the program failed under /usr/bin/time in $dir"
    peak_kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$dir.time.log")
  else
    (cd "$dir" && "$memory_probe" "$dir.rss" "$program" "$@" <"$work/keys.txt" >/dev/null 2>>"$dir.stderr")
    status=$?
    went_through "$status" "$@" || fail "the program failed under peak_rss in $dir"
    peak_kib=$(cat "$dir.rss")
  fi
  [[ -n $peak_kib ]] || fail "no peak memory figure in $dir"
}

tmux_command() { tmux -L "$tmux_socket" -f "$work/tmux.conf" "$@"; }

stop_tmux() { tmux_command kill-server >/dev/null 2>&1 || true; }

# Waits until the bench pane shows $1, then presses Enter; gives up after $2 seconds.
press_when_shown() {
  local text=$1 limit_seconds=$2 polls=0
  until [[ $(tmux_command capture-pane -p -t bench 2>/dev/null) == *"$text"* ]]; do
    sleep 0.001
    polls=$((polls + 1))
    if ((polls > limit_seconds * 200)); then
      tmux_command capture-pane -p -t bench >&2
      stop_tmux
      fail "the program in tmux never showed \"$text\""
    fi
  done
  tmux_command send-keys -t bench Enter
}

# Stands in for the program in the bench's reaction runs: the same question and the same two
# key waits, and nothing else but a pause before each wait, so that a wait shows at any moment
# of the bench's poll of the pane as the program's do after a pass longer than one poll (the
# largest captures' passes are; a tiny capture's would not be). It writes the microseconds it
# paused to the file named by its argument; a run of it less those times only the reaction.
write_reaction_stand_in() {
  cat >"$work/reaction.sh" <<'STAND_IN'
paused=0
pause() {
  local start=${EPOCHREALTIME//[!0-9]/}
  sleep 0.05
  paused=$((paused + ${EPOCHREALTIME//[!0-9]/} - start))
}
printf 'What is the name of the Input File? '
read -r name
pause
printf '\r\nPress ANY key to begin conversion'
read -r -s -n 1 key
pause
printf '\r\nPress any key to Exit'
read -r -s -n 1 key
echo "$paused" >"$1"
STAND_IN
}
write_reaction_stand_in

# One run of command $3 (the program when not given) in a detached 80x25 tmux pane in directory
# $1: waits for the question for the file name, types the name, presses a key at each of the two
# waits, and sets terminal_seconds_once to the seconds from the typing to the command's exit.
# Gives up after $2 seconds.
time_terminal_run() {
  local dir=$1 limit_seconds=$2 command=${3:-"'$program'"}
  local done_file="$dir.terminal-done"
  rm -f "$done_file"
  clean_run_dir "$dir" && sync  # as before every transcript run
  printf 'set -g status off\nset -g default-size 80x25\n' >"$work/tmux.conf"
  tmux_command new-session -d -s bench -x 80 -y 25 \
    "bash -c \"cd '$dir' && $command; echo \\\$? \\\$EPOCHREALTIME > '$done_file'\"; tmux -L '$tmux_socket' wait-for -S bench-done; sleep 600" ||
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
  # The clock starts once the name is in the terminal: the tmux client that types it takes a
  # few milliseconds to start, which are not the program's. It stops in the pane's shell, by a
  # builtin, as the program ends. The program drops keys typed ahead of a key wait, so each of
  # the two keys is pressed once its wait shows; the figure includes that reaction (a poll of
  # the pane, each about a tmux client's start, and a client's start, twice), which
  # measure_capture takes off by timing the stand-in the same way. Polls 10 ms apart made the
  # reaction vary by as much as a 1M-line run's difference between the two modes. The pane stays open after the run
  # (the sleep), so that its signal waits for the bench's wait-for even when that comes later.
  tmux_command send-keys -t bench 'CAPTURE.TXT' Enter
  local start=$EPOCHREALTIME
  press_when_shown "Press ANY key to begin conversion" "$limit_seconds"
  press_when_shown "Press any key to Exit" "$limit_seconds"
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

declare -A bytes_of lines_of runs_of seconds_of floor_of rss_of rss_twice_of records_ok_of
declare -A terminal_of alongside_of reaction_of

# Writes every regular file under folder $1, in name order, again and again until $2 bytes or
# more are written: a capture shaped as real ones are.
repeat_folder() {
  local folder=$1 bytes=$2 written=0 file
  local files=()
  while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$folder" -type f -print0 | sort -z)
  ((${#files[@]} > 0)) || fail "no file under $folder"
  while ((written < bytes)); do
    for file in "${files[@]}"; do
      cat "$file" || return 1
      written=$((written + $(stat -c %s "$file")))
      ((written >= bytes)) && break
    done
  done
}

# Writes capture $1 of size $2 into $3, and what the generator says of its complete recipes into
# $4 (nothing for the real-shaped archive, whose recipes no generator counted).
make_capture() {
  case $1 in
    mixed) "$mixed_generator" "$2" "$seed" >"$3" 2>"$4" ;;
    archive) "$archive_generator" "$2" "$seed" >"$3" 2>"$4" ;;
    real) repeat_folder "$real_folder" "$2" >"$3" && : >"$4" ;;
  esac
}

# Makes capture $1 ("mixed", sized in lines; "archive" or "real", sized in bytes) of size $2 in a
# directory of its own, checks that a run goes through and leaves every record, times the
# program against the floor and measures the peak memory. When $3 is 1 (the largest size) it
# also times terminal runs, each paired with a transcript run right after it.
measure_capture() {
  local capture=$1 size=$2 with_terminal=$3
  local key="$capture:$size" dir="$work/$capture-$size"
  local arguments=()
  read -r -a arguments <<<"$(program_arguments_for "$capture")"
  mkdir -p "$dir"
  make_capture "$capture" "$size" "$dir/CAPTURE.TXT" "$dir.expected" ||
    fail "the $capture capture could not be made"
  printf '1\r\n0\r\n1\r\n' >"$dir/DELP.CFG"
  bytes_of[$key]=$(stat -c %s "$dir/CAPTURE.TXT")
  lines_of[$key]=$(wc -l <"$dir/CAPTURE.TXT")

  note "$capture $size: a first run, to check that it goes through"
  clean_run_dir "$dir"
  (cd "$dir" && "$program" "${arguments[@]}" <"$work/keys.txt" >"$dir.transcript")
  local status=$?
  if ! went_through "$status" "${arguments[@]}"; then
    tail -n 27 "$dir.transcript" >&2
    fail "the program ended with status $status on the $capture capture $size (transcript: $dir.transcript)"
  fi
  if [[ -s $dir.expected ]]; then
    check_records "$dir" "$dir.expected"
    records_ok_of[$key]=$([[ $mismatches == 0 ]] && echo yes || echo no)
  else
    records_ok_of[$key]="not counted"
  fi

  runs_of[$key]=$(runs_for_bytes "${bytes_of[$key]}")
  note "$capture $size: timing ${runs_of[$key]} runs of the program and of the floor"
  time_runs "$dir" "${runs_of[$key]}" "${arguments[@]}"
  seconds_of[$key]=$program_seconds
  floor_of[$key]=$floor_seconds
  measure_peak_rss "$dir" "${arguments[@]}"
  rss_of[$key]=$peak_kib
  if [[ $size == "$(largest_size_of "$capture")" ]]; then
    # Flat means that the peak does not grow with the input: the largest capture twice over
    # must peak where the largest does. The smaller sizes peak lower, as fewer outputs grow
    # past one buffer and fewer converter threads start.
    note "$capture $size: the peak memory of the capture twice over"
    local doubled="$dir-twice"
    mkdir -p "$doubled"
    cat "$dir/CAPTURE.TXT" "$dir/CAPTURE.TXT" >"$doubled/CAPTURE.TXT" ||
      fail "the $capture capture could not be doubled"
    cp "$dir/DELP.CFG" "$doubled/DELP.CFG"
    measure_peak_rss "$doubled" "${arguments[@]}"
    rss_twice_of[$key]=$peak_kib
    rm -f "$doubled/CAPTURE.TXT"
  fi

  if ((with_terminal)) && ((have_tmux)); then
    note "$capture $size: $terminal_runs runs in an 80x25 terminal under tmux"
    local limit times="" alongside="" reactions="" index
    limit=$(awk -v s="$program_seconds" 'BEGIN { printf "%d", s * 20 + 60 }')
    # Each terminal run is paired with a transcript run right after it, timed the same way (by a
    # shell builtin, after the same sync), so that the ratio compares runs of the same moment.
    # The transcript run reads its keys at once; the terminal run waits at each key wait for the
    # bench to see it and press the key. So a reaction run (the same prompts and waits shown by a
    # stand-in, timed the same way, less its pauses) goes right before, and the terminal figure
    # is the terminal run less that reaction: the program's own time from the name to its exit.
    for ((index = 0; index < terminal_runs; ++index)); do
      time_terminal_run "$dir" "$limit" "bash '$work/reaction.sh' '$dir.paused'"
      local reaction
      reaction=$(awk -v t="$terminal_seconds_once" -v paused="$(cat "$dir.paused")" \
        'BEGIN { print t - paused / 1e6 }')
      time_terminal_run "$dir" "$limit"
      times+="$(awk -v t="$terminal_seconds_once" -v r="$reaction" 'BEGIN { print t - r }')"$'\n'
      reactions+="$reaction"$'\n'
      time_transcript_run "$dir"
      alongside+="$transcript_seconds_once"$'\n'
    done
    terminal_of[$capture]=$(printf '%s' "$times" | median)
    alongside_of[$capture]=$(printf '%s' "$alongside" | median)
    reaction_of[$capture]=$(printf '%s' "$reactions" | median)
  fi
}

for size in "${mixed_sizes[@]}"; do
  measure_capture mixed "$size" "$([[ $size == "${mixed_sizes[-1]}" ]] && echo 1 || echo 0)"
done
for size in "${archive_sizes[@]}"; do
  measure_capture archive "$size" "$([[ $size == "${archive_sizes[-1]}" ]] && echo 1 || echo 0)"
done
if [[ -n $real_folder ]]; then measure_capture real "$real_bytes" 0; fi

# Peak resident set of one run of the program with arguments "$2"... in directory $1 (standard
# input empty): sets peak_kib.
measure_peak_rss_of() {
  local dir=$1
  shift
  clean_run_dir "$dir"
  if ((have_gnu_time)); then
    (cd "$dir" && /usr/bin/time -v -o "$dir.time.log" "$program" "$@" </dev/null >/dev/null) ||
      fail "the program failed under /usr/bin/time in $dir"
    peak_kib=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$dir.time.log")
  else
    (cd "$dir" && "$memory_probe" "$dir.rss" "$program" "$@" </dev/null >/dev/null) ||
      fail "the program failed under peak_rss in $dir"
    peak_kib=$(cat "$dir.rss")
  fi
  [[ -n $peak_kib ]] || fail "no peak memory figure in $dir"
}

# One run of the program with arguments "$2"... in directory $1, after rm and sync as every
# timed run; sets run_seconds_once.
time_run_with() {
  local dir=$1 start end
  shift
  clean_run_dir "$dir" && sync
  start=$EPOCHREALTIME
  (cd "$dir" && "$program" "$@" </dev/null >/dev/null) || fail "the program failed in $dir"
  end=$EPOCHREALTIME
  run_seconds_once=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
}

# The collection: a generated archive of $collection_files * 5,000 bytes cut at recipe headers
# into that many captures in one folder (many/col), and the same bytes as one capture
# (one/CAPTURE.TXT). The two runs take turns; the ratio is the median of the pairs' ratios.
measure_collection() {
  local dir="$work/collection" runs=${BENCH_RUNS:-11} index
  mkdir -p "$dir/one" "$dir/many/col" || fail "cannot make $dir"
  "$archive_generator" $((collection_files * collection_file_bytes)) "$seed" \
    >"$dir/one/CAPTURE.TXT" 2>"$dir.expected" || fail "the archive generator failed"
  # A new capture starts at a recipe header once the captures so far hold their share of bytes.
  awk -v total="$(stat -c %s "$dir/one/CAPTURE.TXT")" -v files="$collection_files" \
    -v folder="$dir/many/col" '
    BEGIN { share = total / files; out = sprintf("%s/%05d.TXT", folder, 0) }
    /^(-----|MMMMM).*Recipe (Extracted|via)/ && written >= (made + 1) * share && made < files - 1 {
      close(out); made++; out = sprintf("%s/%05d.TXT", folder, made) }
    { print > out; written += length($0) + 1 }' "$dir/one/CAPTURE.TXT" ||
    fail "cannot cut the collection"
  printf '1\r\n0\r\n1\r\n' >"$dir/one/DELP.CFG"
  cp "$dir/one/DELP.CFG" "$dir/many/DELP.CFG"
  collection_captures=$(find "$dir/many/col" -type f | wc -l)
  collection_bytes=$(stat -c %s "$dir/one/CAPTURE.TXT")

  note "collection: a first run of each, to check that they go through"
  time_run_with "$dir/many" col
  time_run_with "$dir/one" CAPTURE.TXT
  local many_records one_records
  many_records=$(grep -a -c '^-End' "$dir/many/MM2PLOUT")
  one_records=$(grep -a -c '^-End' "$dir/one/MM2PLOUT")
  collection_records_ok=$([[ $many_records == "$one_records" ]] && echo yes || echo no)

  note "collection: timing $runs runs of each, taking turns"
  local many_times="" one_times="" ratios="" many_once
  for ((index = 0; index < runs; ++index)); do
    time_run_with "$dir/many" col
    many_once=$run_seconds_once
    time_run_with "$dir/one" CAPTURE.TXT
    many_times+="$many_once"$'\n'
    one_times+="$run_seconds_once"$'\n'
    ratios+="$(awk -v m="$many_once" -v o="$run_seconds_once" 'BEGIN { print m / o }')"$'\n'
  done
  collection_many_seconds=$(printf '%s' "$many_times" | median)
  collection_one_seconds=$(printf '%s' "$one_times" | median)
  collection_ratio=$(printf '%s' "$ratios" | median)
  collection_runs=$runs
  measure_peak_rss_of "$dir/many" col
  collection_many_kib=$peak_kib
  measure_peak_rss_of "$dir/one" CAPTURE.TXT
  collection_one_kib=$peak_kib
}

if ((collection_files > 0)); then measure_collection; fi

# --json: the same 5 MB archive run with and without the export, taking turns; the ratio is the
# median of the pairs' ratios.
measure_json() {
  local dir="$work/json" runs=${BENCH_RUNS:-11} index with_once ratios=""
  mkdir -p "$dir" || fail "cannot make $dir"
  "$archive_generator" "$json_bytes" "$seed" >"$dir/CAPTURE.TXT" 2>/dev/null ||
    fail "the archive generator failed"
  printf '1\r\n0\r\n1\r\n' >"$dir/DELP.CFG"
  note "json: timing $runs runs with --json and without, taking turns"
  local with_times="" without_times=""
  for ((index = 0; index <= runs; ++index)); do  # the first pair warms the caches
    rm -rf "$dir/cookbook"
    time_run_with "$dir" --json cookbook CAPTURE.TXT
    with_once=$run_seconds_once
    rm -rf "$dir/cookbook"
    time_run_with "$dir" CAPTURE.TXT
    ((index == 0)) && continue
    with_times+="$with_once"$'\n'
    without_times+="$run_seconds_once"$'\n'
    ratios+="$(awk -v w="$with_once" -v o="$run_seconds_once" 'BEGIN { print w / o }')"$'\n'
  done
  json_with_seconds=$(printf '%s' "$with_times" | median)
  json_without_seconds=$(printf '%s' "$without_times" | median)
  json_ratio=$(printf '%s' "$ratios" | median)
  json_runs=$runs
}

# The peer: its command and recipesort on capture $1 ("archive:SIZE" or "real:SIZE"), taking
# turns in the capture's directory; sets peer_ratio_of (the peer's time over recipesort's, the
# median of the pairs) and peer_seconds_of.
declare -A peer_ratio_of peer_seconds_of program_alongside_of
measure_peer() {
  local key=$1 capture=${1%%:*} size=${1##*:}
  local dir="$work/$capture-$size" runs=${BENCH_RUNS:-5} index ratios="" peer_times="" program_times=""
  local arguments=() peer=()
  read -r -a arguments <<<"$(program_arguments_for "$capture")"
  read -r -a peer <<<"$peer_command"
  note "peer: timing $runs runs of \"$peer_command\" and of recipesort on the $capture capture, taking turns"
  for ((index = 0; index < runs; ++index)); do
    local start end peer_once program_once status
    clean_run_dir "$dir" && sync
    start=$EPOCHREALTIME
    (cd "$dir" && "${peer[@]}" "$dir/CAPTURE.TXT" </dev/null >/dev/null 2>&1)
    end=$EPOCHREALTIME
    peer_once=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
    clean_run_dir "$dir" && sync
    start=$EPOCHREALTIME
    (cd "$dir" && "$program" "${arguments[@]}" CAPTURE.TXT </dev/null >/dev/null 2>>"$dir.stderr")
    status=$?
    end=$EPOCHREALTIME
    went_through "$status" "${arguments[@]}" || fail "the program failed in $dir"
    program_once=$(awk -v start="$start" -v end="$end" 'BEGIN { print end - start }')
    peer_times+="$peer_once"$'\n'
    program_times+="$program_once"$'\n'
    ratios+="$(awk -v p="$peer_once" -v o="$program_once" 'BEGIN { print p / o }')"$'\n'
  done
  peer_ratio_of[$key]=$(printf '%s' "$ratios" | median)
  peer_seconds_of[$key]=$(printf '%s' "$peer_times" | median)
  program_alongside_of[$key]=$(printf '%s' "$program_times" | median)
}

if ((json_bytes > 0)); then measure_json; fi
peer_keys=()
if [[ -n $peer_command ]]; then
  peer_keys+=("archive:${archive_sizes[-1]}")
  [[ -n $real_folder ]] && peer_keys+=("real:$real_bytes")
  for key in "${peer_keys[@]}"; do measure_peer "$key"; done
fi

# ---- report -------------------------------------------------------------------------------------
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }

target_line() { printf '  %-52s %-34s %s\n' "$1" "$2" "$3"; }

# The figures and targets of capture $1, whose sizes follow.
report_capture() {
  local capture=$1
  shift
  local sizes=("$@") size key
  local largest="$capture:${sizes[-1]}"
  local before=""
  ((${#sizes[@]} > 1)) && before="$capture:${sizes[-2]}"
  local unit="lines"
  [[ $capture != mixed ]] && unit="bytes"

  echo "$capture capture (sizes in $unit):"
  printf '%10s %10s %12s %5s %8s %8s %11s %8s %8s %9s %10s %8s\n' \
    size lines bytes runs "run s" "MB/s" "lines/s" "ns/line" "floor s" "run/floor" "peak RSS" records
  for size in "${sizes[@]}"; do
    key="$capture:$size"
    awk -v size="$size" -v lines="${lines_of[$key]}" -v bytes="${bytes_of[$key]}" \
      -v runs="${runs_of[$key]}" -v s="${seconds_of[$key]}" -v f="${floor_of[$key]}" \
      -v kib="${rss_of[$key]}" -v ok="${records_ok_of[$key]}" 'BEGIN {
        printf "%10d %10d %12d %5d %8.3f %8.1f %11.0f %8.0f %8.4f %8.1fx %6.1f MiB %8s\n",
          size, lines, bytes, runs, s, bytes / s / 1e6, lines / s, s / lines * 1e9, f, s / f,
          kib / 1024, ok == "yes" ? "match" : ok == "no" ? "MISMATCH" : ok }'
  done

  local s=${seconds_of[$largest]} f=${floor_of[$largest]}
  echo "  targets, for the largest ($largest):"
  target_line "whole run <= 1.5x the floor" \
    "$(awk -v s="$s" -v f="$f" 'BEGIN { printf "%.2fx (%.3f s / %.4f s)", s / f, s, f }')" \
    "$(verdict "$s <= 1.5 * $f")"

  local rss_line="" rss_ok="1" rss_label="peak RSS < 16 MiB"
  for size in "${sizes[@]}"; do
    key="$capture:$size"
    rss_line+="$(awk -v kib="${rss_of[$key]}" 'BEGIN { printf "%.1f", kib / 1024 }'), "
    rss_ok+=" && ${rss_of[$key]} < 16384"
  done
  # Flat within 1 MiB: the allocator and page-cache accounting move the figure a little.
  local twice=${rss_twice_of[$largest]}
  rss_ok+=" && $twice < 16384 && $twice - ${rss_of[$largest]} < 1024"
  rss_label+=", flat (x2 within 1 MiB)"
  rss_line="${rss_line%, }; x2 $(awk -v kib="$twice" 'BEGIN { printf "%.1f", kib / 1024 }')"
  target_line "$rss_label" "$rss_line MiB" "$(verdict "$rss_ok")"

  local cost_line=""
  for size in "${sizes[@]}"; do
    key="$capture:$size"
    cost_line+="$(awk -v lines="${lines_of[$key]}" -v s="${seconds_of[$key]}" 'BEGIN { printf "%.0f", s / lines * 1e9 }'), "
  done
  if [[ -n $before ]]; then
    local growth
    growth=$(awk -v a="${seconds_of[$before]}" -v al="${lines_of[$before]}" \
      -v b="${seconds_of[$largest]}" -v bl="${lines_of[$largest]}" \
      'BEGIN { printf "%.2f", (b / bl) / (a / al) }')
    target_line "cost per line flat (largest over the next)" "${cost_line%, } ns" \
      "$(verdict "$growth <= 1.25") (ratio $growth)"
  else
    target_line "cost per line flat" "${cost_line%, } ns" ""
  fi

  if [[ $capture == real ]]; then
    :  # the terminal runs are those of the generated captures
  elif [[ -n ${terminal_of[$capture]:-} ]]; then
    local t=${terminal_of[$capture]} a=${alongside_of[$capture]}
    target_line "terminal run <= 1.25x the transcript run" \
      "$(awk -v t="$t" -v s="$a" 'BEGIN { printf "%.2fx (%.3f s / %.3f s)", t / s, t, s }')" \
      "$(verdict "$t <= 1.25 * $a") ($(awk -v r="${reaction_of[$capture]}" 'BEGIN { printf "%.1f", r * 1000 }') ms reaction taken off)"
  else
    target_line "terminal run <= 1.25x the transcript run" "not measured: tmux is not installed" ""
  fi

  for size in "${sizes[@]}"; do
    [[ ${records_ok_of[$capture:$size]} != no ]] ||
      echo "  note: the records of the $capture $size run do not match the capture (see the messages above)"
  done
  echo
}

echo
timer="bench/time_runs, program and floor taking turns, each after rm and sync"
echo "recipesort whole-run benchmark: release build, seed $seed; medians of the runs shown," \
  "timed by $timer; peak RSS by $( ((have_gnu_time)) && echo "GNU time" || echo "bench/peak_rss")"
echo "transcript mode: stdin 'CAPTURE.TXT' and two Enters, stdout to /dev/null, DELP.CFG 1 0 1;" \
  "floor: cat CAPTURE > A; cat A > B"
echo "terminal runs: tmux 80x25, from the typed name to the program's exit less a paired reaction" \
  "run (a stand-in's same prompts and key waits), against transcript runs taking turns with them;" \
  "medians of $terminal_runs"
echo
report_capture mixed "${mixed_sizes[@]}"
report_capture archive "${archive_sizes[@]}"
if [[ -n $real_folder ]]; then
  echo "real-shaped: every file under $real_folder repeated to $real_bytes bytes, run with -k"
  report_capture real "$real_bytes"
fi
if ((json_bytes > 0)); then
  echo "--json: the ${json_bytes}-byte archive with --json and without ($json_runs pairs taking turns," \
    "each after rm and sync; stdin empty)"
  target_line "--json <= 1.3x the same run without it" \
    "$(awk -v r="$json_ratio" -v w="$json_with_seconds" -v o="$json_without_seconds" \
      'BEGIN { printf "%.2fx (%.3f s / %.3f s)", r, w, o }')" \
    "$(verdict "$json_ratio <= 1.3")"
  echo
fi
for key in "${peer_keys[@]}"; do
  echo "peer: \"$peer_command\" against recipesort on the $key capture (pairs taking turns)"
  target_line "recipesort >= 10x as fast as the peer" \
    "$(awk -v r="${peer_ratio_of[$key]}" -v p="${peer_seconds_of[$key]}" \
      -v o="${program_alongside_of[$key]}" 'BEGIN { printf "%.1fx (%.3f s / %.3f s)", r, p, o }')" \
    "$(verdict "${peer_ratio_of[$key]} >= 10")"
  echo
done
if ((collection_files > 0)); then
  echo "collection: $collection_captures captures of about $collection_file_bytes bytes in one folder" \
    "against the same $collection_bytes bytes in one capture (runs taking turns, $collection_runs pairs," \
    "each after rm and sync; records $([[ $collection_records_ok == yes ]] && echo match || echo MISMATCH))"
  target_line "collection <= 1.5x one capture (median of pairs)" \
    "$(awk -v r="$collection_ratio" -v m="$collection_many_seconds" -v o="$collection_one_seconds" \
      'BEGIN { printf "%.2fx (%.3f s / %.3f s)", r, m, o }')" \
    "$(verdict "$collection_ratio <= 1.5")"
  target_line "collection peak RSS within 1 MiB of one capture" \
    "$(awk -v m="$collection_many_kib" -v o="$collection_one_kib" \
      'BEGIN { printf "%.1f vs %.1f MiB", m / 1024, o / 1024 }')" \
    "$(verdict "$collection_many_kib - $collection_one_kib < 1024")"
  echo
fi
echo "scratch files, transcripts and timing logs: $work"
