#!/usr/bin/env bash
# Installs the built program into a scratch prefix and runs the installed binary on the example
# capture end to end: binary, man page and example DELP.CFG in place; without a DELP.CFG the
# message names where the example is installed, and a copy of it from there lets both passes run
# and write the converted files; `make uninstall` removes all three.
#
# Arguments: the build directory, the source directory, the install prefix the build was
# configured with, and the example DELP.CFG's path under it that the program names.
set -euo pipefail
build_dir=$1
source_dir=$2
configured_prefix=$3
configured_settings=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
binary="$scratch/prefix/bin/recipesort"
settings="$scratch/prefix/share/recipesort/DELP.CFG"
[ -x "$binary" ] || { echo "no installed binary"; exit 1; }
[ -f "$scratch/prefix/share/man/man1/recipesort.1" ] || { echo "no installed man page"; exit 1; }
[ -f "$settings" ] || { echo "no installed DELP.CFG"; exit 1; }
cmp -s "$settings" "$source_dir/examples/DELP.CFG" || { echo "installed DELP.CFG differs"; exit 1; }

"$binary" --version | grep -q '^recipesort ' || { echo "--version failed"; exit 1; }

# The message names the configured prefix's example, the same file that this install put
# under its own prefix.
[ "${configured_settings#"$configured_prefix"/}" = share/recipesort/DELP.CFG ] ||
  { echo "the program names $configured_settings, not the installed example"; exit 1; }
mkdir "$scratch/run"
cp "$source_dir/examples/SAMPLE.TXT" "$scratch/run/"
status=0
(cd "$scratch/run" && printf 'SAMPLE.TXT\n\n\n' | "$binary" > transcript.log 2> errors.log) || status=$?
[ "$status" -eq 255 ] || { echo "without DELP.CFG the run ended with status $status"; exit 1; }
expected="recipesort: copy $configured_settings here, or write one; see recipesort(1)"
grep -qxF "$expected" "$scratch/run/errors.log" ||
  { echo "without DELP.CFG the message is:"; cat "$scratch/run/errors.log"; exit 1; }

cp "$settings" "$scratch/run/"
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
[ ! -e "$scratch/prefix/share/recipesort" ] || { echo "make uninstall left share/recipesort"; exit 1; }
echo "installed program ran the example"
