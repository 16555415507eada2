#!/usr/bin/env bash
# Installs the built program into a scratch prefix and runs the installed binary on the example
# capture end to end: binary and man page in place, both passes run, the converted files written.
set -euo pipefail
build_dir=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
binary="$scratch/prefix/bin/recipesort"
[ -x "$binary" ] || { echo "no installed binary"; exit 1; }
[ -f "$scratch/prefix/share/man/man1/recipesort.1" ] || { echo "no installed man page"; exit 1; }

"$binary" --version | grep -q '^recipesort ' || { echo "--version failed"; exit 1; }

mkdir "$scratch/run"
cp "$source_dir"/examples/* "$scratch/run/"
status=0
(cd "$scratch/run" && printf 'SAMPLE.TXT\n\n\n' | "$binary" > transcript.log) || status=$?
[ "$status" -eq 0 ] || { echo "installed binary ended with status $status"; exit 1; }
for file in PLATTERO CC2PLOUT MM2PLOUT MR2PLOUT OT2PLOUT SS2PLOUT VT2PLOUT; do
  [ -s "$scratch/run/$file" ] || { echo "$file is missing or empty"; exit 1; }
done
grep -q 'Press any key to Exit to DOS' "$scratch/run/transcript.log" || { echo "no closing prompt"; exit 1; }
make -s -C "$source_dir" uninstall PREFIX="$scratch/prefix"
[ ! -e "$binary" ] || { echo "make uninstall left the binary"; exit 1; }
[ ! -e "$scratch/prefix/share/man/man1/recipesort.1" ] || { echo "make uninstall left the man page"; exit 1; }
echo "installed program ran the example"
