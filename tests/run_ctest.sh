#!/usr/bin/env bash
# Runs ctest for one test preset with short output: a progress line that fits 80 columns (redrawn
# in place in a terminal, a line at every tenth of the tests elsewhere, as in CI), then a summary
# and, when tests fail, the output of each failed test and the list of their names at the end.
# ctest's whole output goes to build/PRESET/ctest.log, which the summary names. The exit status
# is ctest's.
#
# usage: run_ctest.sh PRESET [CTEST_ARGUMENT...]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

preset="$1"
shift
log="build/$preset/ctest.log"
mkdir -p "$(dirname "$log")"

# ctest's result lines look like " 12/1283 Test  #12: Suite.Case  # GetParam() = x ....   Passed
# 0.01 sec" (or "***Failed", "***Skipped", "Subprocess aborted***Exception:", ...); the "Start"
# lines before them and each failed test's output after it are only logged. short_name is the
# test's name from its result line, without the "# GetParam() = ..." of a parameterised case.
name_awk='
  function short_name(line) {
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
    sub(/  # GetParam\(\) = .*$/, "", line)
    sub(/ \.+ *(\*\*\*)?[A-Z][A-Za-z]*.*$/, "", line)
    return line
  }
  function is_result(line) { return line ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / }
  function is_failure(line) { return is_result(line) && line !~ /(Passed|Skipped) +[0-9.]+ sec$/ }
  function is_skip(line) { return is_result(line) && line ~ /Skipped +[0-9.]+ sec$/ }
'
# Copies every line to the log and draws the progress from the result lines.
# shellcheck disable=SC2016 # awk programs, expanded by awk
progress_awk='
  function fit(text) {
    return length(text) > 79 ? substr(text, 1, 78) "~" : text
  }
  { print > logfile; fflush(logfile) }
  is_result($0) {
    split($1, count, "/")
    done = count[1] + 0
    total = count[2] + 0
    if (is_failure($0)) {
      failed++
      failure = "[" preset "] FAILED: " short_name($0)
      if (tty) printf "\r%-79s\n", failure; else print failure
    }
    status = sprintf("[%s] %d/%d tests run, %d failed", preset, done, total, failed)
    if (tty) {
      printf "\r%-79s", fit(status ": " short_name($0))
    } else if (done == total || int(done * 10 / total) > int((done - 1) * 10 / total)) {
      print status
    }
    fflush()
  }
  END { if (tty && done > 0) printf "\r%-79s\n", fit(status) }
'

tty=0
[ -t 1 ] && tty=1
ctest --preset "$preset" "$@" 2>&1 |
  awk -v logfile="$log" -v preset="$preset" -v tty="$tty" "$name_awk$progress_awk"
ctest_status=${PIPESTATUS[0]}

# The summary: ctest's totals, then each failed test's result line and output (up to the next
# "Start" or result line, or ctest's totals), then the failed tests' names from ctest's list.
# shellcheck disable=SC2016 # awk programs, expanded by awk
summary_awk='
  is_result($0) || /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { in_failure = 0 }
  is_skip($0) { skipped++ }
  is_failure($0) {
    in_failure = 1
    result = $0
    sub(/^.* \.+ */, "", result)
    gsub(/\*\*\*/, " ", result)
    gsub(/ +/, " ", result)
    sub(/^ /, "", result)
    failures = failures "\n---- " short_name($0) ": " result "\n"
    next
  }
  in_failure { failures = failures $0 "\n" }
  /^[0-9]+% tests passed/ { totals = $0 }
  /^Total Test time/ { time = $0; sub(/^Total Test time \(real\) = */, "", time) }
  /^The following tests FAILED:/ { in_list = 1; next }
  in_list && /^\t/ {
    name = $0
    sub(/^\t */, "", name)
    sub(/  # GetParam\(\) = .*\(/, " (", name)
    names = names "  " name "\n"
    next
  }
  { in_list = 0 }
  END {
    if (failures != "") printf "\nOutput of the failed tests:%s\n", failures
    if (skipped > 0) totals = totals ", " skipped " skipped"
    if (totals != "") printf "[%s] %s (%s)\n", preset, totals, time
    printf "[%s] full log: %s\n", preset, logfile
    if (names != "") printf "Failed tests:\n%s", names
  }
'
awk -v preset="$preset" -v logfile="$log" "$name_awk$summary_awk" "$log"

if [ "$ctest_status" -ne 0 ] && ! grep -q -E '^[0-9]+% tests passed' "$log"; then
  # ctest stopped before running the tests (no tests found, a test list that failed): its last
  # lines say why.
  echo "[$preset] ctest failed with status $ctest_status before its totals; the end of $log:"
  tail -n 20 "$log"
fi
exit "$ctest_status"
