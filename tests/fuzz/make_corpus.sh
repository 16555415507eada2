#!/usr/bin/env bash
# Fills the seed corpora of the fuzz targets under OUT_DIR (corpus-lines, corpus-settings,
# corpus-run and corpus-keep-going) from the example capture and settings, a few edge cases of the byte rules, the
# capture files under any SEED_DIR given, and the inputs under tests/fuzz/regressions. Files with LF
# line ends are given CR LF ones, as a user would, and files longer than a target's input limit
# are split at line ends. Seeds live only under the build directory; they are never committed.
#
# usage: make_corpus.sh OUT_DIR [SEED_DIR...]
# LINES_LIMIT and RUN_LIMIT are the longest seeds of the line reader and the whole run; keep
# them at or below the -max_len of run_fuzzers.sh.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
shift
lines="$out/corpus-lines"
settings="$out/corpus-settings"
run="$out/corpus-run"
staging="$out/seed-captures"
mkdir -p "$lines" "$settings" "$run"
rm -rf "$staging" && mkdir -p "$staging"

lines_limit="${LINES_LIMIT:-8000}"
run_limit="${RUN_LIMIT:-4000}"

# add_capture NAME FILE: a capture seed, whole.
add_capture() {
  cp "$2" "$staging/$1"
}

# split_into DIR LIMIT FILE: FILE into DIR, split at line ends into pieces of at most LIMIT bytes
# when it is longer (a line longer than that is cut).
split_into() {
  local directory="$1" limit="$2" file="$3"
  if [ "$(stat -c %s "$file")" -le "$limit" ]; then
    cp "$file" "$directory/"
  else
    split -C "$limit" -d -a 4 "$file" "$directory/$(basename "$file")-part"
  fi
}

for file in "$root"/examples/*; do
  [ "$(basename "$file")" = DELP.CFG ] || add_capture "example-$(basename "$file")" "$file"
done
for directory in "$@"; do
  while IFS= read -r -d '' file; do
    name="extra-$(basename "$(dirname "$file")")-$(basename "$file")"
    sed 's/\r$//; s/$/\r/' "$file" > "$staging/$name.crlf"
    add_capture "$name" "$staging/$name.crlf"
    rm "$staging/$name.crlf"
  done < <(find "$directory" -type f ! -name '*.md' -print0)
done

# The byte rules at their edges.
printf 'A\r\nB\r\n' > "$staging/edge-crlf"
printf 'A\r\nB' > "$staging/edge-no-last-end"
printf 'A\rB\r\n' > "$staging/edge-cr-only"
printf 'A\nB\n' > "$staging/edge-lf-only"
printf 'A\n\rB\r\n' > "$staging/edge-lf-cr"
printf 'A\r\n\nB\r\n' > "$staging/edge-crlf-lf"
printf 'A\r\r\n' > "$staging/edge-cr-crlf"
printf 'A\0B\r\n\0\r\n' > "$staging/edge-nul"
printf 'A\r\n\032B\r\n' > "$staging/edge-sub"
printf 'A\n\0\rB\r\n' > "$staging/edge-lf-nul-cr"
printf '\032' > "$staging/edge-only-sub"
for file in "$staging"/*; do
  split_into "$lines" "$lines_limit" "$file"
done

# Settings: the example, and the forms a user writes.
cp "$root/examples/DELP.CFG" "$settings/example-DELP.CFG"
printf '1\r\n0\r\n1\r\n' > "$settings/three-lines"
printf '1,1,0' > "$settings/one-line"
printf '1\n1\n1\n0\n1\n0\n' > "$settings/six-lf-lines"
printf 'YES\r\nNO\r\nYES\r\n' > "$settings/words"
printf '1 , 0 ,1\r\n\r\n' > "$settings/blanks-and-empty-line"
printf '99999\r\n-7\r\n+1x\r\n' > "$settings/out-of-range"

# Whole runs: the length of DELP.CFG in one byte, DELP.CFG, then the capture.
# length_byte N: the byte of value N.
length_byte() {
  printf '%b' "\\$(printf '%03o' "$1")"
}
# A whole run needs only a few recipes to reach each state, and short inputs run many times
# faster, so the captures are cut into pieces that fit RUN_LIMIT with the settings in front.
example_settings="$root/examples/DELP.CFG"
pieces="$out/seed-pieces"
rm -rf "$pieces" && mkdir -p "$pieces"
for file in "$staging"/*; do
  split_into "$pieces" "$((run_limit - 16))" "$file"
done
for file in "$pieces"/*; do
  { length_byte "$(stat -c %s "$example_settings")"; cat "$example_settings" "$file"; } \
    > "$run/$(basename "$file")"
done
for style in '1\r\n1\r\n0\r\n' '0\r\n1\r\n0\r\n' '1\r\n1\r\n1\r\n'; do
  name="style-$(printf '%b' "$style" | tr -dc '01')"
  for file in "$pieces"/example-*; do
    { length_byte "$(printf '%b' "$style" | wc -c)"; printf '%b' "$style"; cat "$file"; } \
      > "$run/$name-$(basename "$file")"
  done
done
rm -rf "$pieces"

# The --keep-going target takes the whole runs' inputs.
keep_going="$out/corpus-keep-going"
mkdir -p "$keep_going"
cp "$run"/* "$keep_going"/

# The inputs that a fuzzer found, each in the corpus of the target that found it.
for target in line_reader:corpus-lines settings:corpus-settings whole_run:corpus-run \
  keep_going:corpus-keep-going; do
  found="$root/tests/fuzz/regressions/${target%%:*}"
  [ -d "$found" ] && find "$found" -type f ! -name '*.md' -exec cp {} "$out/${target#*:}/" \;
done

rm -rf "$staging"
count() {
  find "$1" -type f | wc -l
}
echo "seed corpora in $out: $(count "$lines") line, $(count "$settings") settings," \
  "$(count "$run") whole-run and $(count "$keep_going") keep-going inputs"
