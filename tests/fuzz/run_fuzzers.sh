#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build side by side for SECONDS seconds each, on the seed
# corpora that make_corpus.sh fills, and prints the executions of each. Inputs that break a
# property or crash are kept under BUILD_DIR/artifacts; the script then fails.
#
# usage: run_fuzzers.sh BUILD_DIR SECONDS [SEED_DIR...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2

bash "$here/make_corpus.sh" "$build" "$@"
mkdir -p "$build/artifacts" "$build/logs"

# target, corpus, longest input, dictionary
targets=(
  "line_reader corpus-lines 8192 -"
  "settings corpus-settings 4096 -"
  "whole_run corpus-run 4096 whole_run.dict"
  "keep_going corpus-keep-going 4096 whole_run.dict"
)

# -reload=0: each target runs as one process, so no other adds to its corpus, and it need not
# list the corpus directory again every second.
pids=()
for entry in "${targets[@]}"; do
  read -r target corpus max_len dictionary <<< "$entry"
  options=()
  [ "$dictionary" = - ] || options+=(-dict="$here/$dictionary")
  "$build/tests/fuzz/fuzz_$target" "$build/$corpus" "${options[@]}" \
    -max_total_time="$seconds" -max_len="$max_len" -reload=0 -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    > "$build/logs/$target.log" 2>&1 &
  pids+=("$!")
done

failed=0
echo "fuzz round of $seconds s per target:"
for index in "${!targets[@]}"; do
  read -r target _ _ _ <<< "${targets[$index]}"
  status=0
  wait "${pids[$index]}" || status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")"
  if [ "$status" -eq 0 ]; then
    printf '  %-12s %12s executions\n' "$target" "${executions:-?}"
    # Runs that passed without every file checked (the line check's budget ran out).
    { grep 'passed with files left unchecked' "$build/logs/$target.log" || true; } | tail -1 |
      sed 's/^/    /'
  else
    failed=1
    printf '  %-12s FAILED (status %d); log: %s\n' "$target" "$status" "$build/logs/$target.log"
    grep -E 'property violated|ERROR|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20 \
      | sed 's/^/    /'
  fi
done
exit "$failed"
