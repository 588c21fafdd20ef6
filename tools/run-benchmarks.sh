#!/usr/bin/env bash
# Runs every benchmark program of a bench build; each prints its own table.
set -euo pipefail
build=$1
found=0
while IFS= read -r b; do
  found=1
  echo "== $(basename "$b")"
  "$b"
  echo
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ $found -eq 1 ] || { echo "no benchmarks built" >&2; exit 1; }
