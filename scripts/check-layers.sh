#!/usr/bin/env bash
# Fails on an #include that points up the layers or sideways on one floor:
# each folder may include its own headers and those of the floors below it.
#   0 base   1 platform   2 datafile, listing   3 records   4 driver, check
#   5 plot
# Tests beside a source may also use the shared test helpers in tests/ and
# the in-memory platform; tests/, fuzz/ and bench/ stand above everything.
# Usage: scripts/check-layers.sh [REPOSITORY]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A floor=([base]=0 [platform]=1 [datafile]=2 [listing]=2 [records]=3
                  [driver]=4 [check]=4 [plot]=5)
status=0
for folder in "${!floor[@]}"; do
  [ -d "$folder" ] || continue
  for file in "$folder"/*.h "$folder"/*.cc; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      number=${line%%:*}
      included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
      target=${included%%/*}
      [ "$target" = "$folder" ] && continue
      if [[ $file == *_test.cc && $target == tests ]]; then continue; fi
      if [[ -n ${floor[$target]+set} ]] && ((floor[$target] < floor[$folder])); then
        continue
      fi
      echo "$file:$number: includes \"$included\", which is not below $folder/" >&2
      status=1
    done < <(grep -n '^#include "' "$file" || true)
  done
done
exit $status
