#!/usr/bin/env bash
# Checks that the folders depend on each other one way only: each may include its own headers and
# those of the folders listed for it, and screen/ includes no POSIX header. Prints every include
# that breaks the rule and fails if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

declare -A allowed=(
  [platform]="platform"
  [screen]="screen"
  [console]="console platform screen"
  [common]="common console platform screen"
  [sorter]="sorter common console platform screen"
  [convert]="convert common console platform screen"
  [export]="export common"
)

status=0
for folder in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    included=${hit#*\"}
    included=${included%%/*}
    if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
      echo "layer: $hit"
      status=1
    fi
  done < <(grep -Hn '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done

# The pure screen does no I/O: no header of the operating system.
if grep -Hn -E '^#include <(unistd|fcntl|poll|termios|signal|time|dirent)\.h>|^#include <sys/' \
    screen/*.h screen/*.cpp; then
  echo "layer: screen/ includes a POSIX header"
  status=1
fi
exit $status
