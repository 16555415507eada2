#!/usr/bin/env bash
# Fills the seed corpora of the fuzz targets under OUT_DIR (corpus-lines, corpus-settings and
# corpus-run) from the example capture and settings, the test fixtures, a few edge cases of the
# byte rules, and the capture files under any SEED_DIR given. Files with LF line ends are given
# CR LF ones, as a user would, and files longer than the fuzzers' input limit are split at line
# ends. Seeds live only under the build directory; they are never committed.
#
# usage: make_corpus.sh OUT_DIR [SEED_DIR...]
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

limit=60000  # below the fuzzers' -max_len of 65536

# add_capture NAME FILE: a capture seed, split at line ends when it is long.
add_capture() {
  local name="$1" file="$2"
  if [ "$(stat -c %s "$file")" -le "$limit" ]; then
    cp "$file" "$staging/$name"
  else
    split -C "$limit" -d -a 3 "$file" "$staging/$name-part"
  fi
}

for file in "$root"/examples/*; do
  [ "$(basename "$file")" = DELP.CFG ] || add_capture "example-$(basename "$file")" "$file"
done
if [ -d "$root/tests/fixtures" ]; then
  while IFS= read -r -d '' file; do
    add_capture "fixture-$(basename "$file")" "$file"
  done < <(find "$root/tests/fixtures" -type f -print0)
fi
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
cp "$staging"/* "$lines"/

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
example_settings="$root/examples/DELP.CFG"
for file in "$staging"/*; do
  { length_byte "$(stat -c %s "$example_settings")"; cat "$example_settings" "$file"; } \
    > "$run/$(basename "$file")"
done
for style in '1\r\n1\r\n0\r\n' '0\r\n1\r\n0\r\n' '1\r\n1\r\n1\r\n'; do
  name="style-$(printf '%b' "$style" | tr -dc '01')"
  for file in "$staging"/example-*; do
    { length_byte "$(printf '%b' "$style" | wc -c)"; printf '%b' "$style"; cat "$file"; } \
      > "$run/$name-$(basename "$file")"
  done
done

rm -rf "$staging"
count() {
  find "$1" -type f | wc -l
}
echo "seed corpora in $out: $(count "$lines") line, $(count "$settings") settings," \
  "$(count "$run") whole-run inputs"
