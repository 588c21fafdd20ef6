#!/usr/bin/env bash
# Runs every benchmark program of a bench build. Each prints its own table;
# then one gathered table follows: operation, scale, wall time, records read
# per second, peak resident memory, the sequential-read floor and the wall
# time as a multiple of the floor, where the benchmark reports them ("-"
# where it does not).
#
# Every benchmark joins the gathered table by printing lines
#   GATHER<tab>operation<tab>scale<tab>wall ms<tab>records/s<tab>peak KB<tab>floor ms
# (bench/bench_support.h: bench::gather).
set -euo pipefail
build=$1
found=0
rows=$(mktemp)
out=$(mktemp)
trap 'rm -f "$rows" "$out"' EXIT

while IFS= read -r b; do
  found=1
  name=$(basename "$b")
  echo "== $name"
  # What the programs before wrote is on disk first, so that its writeback
  # does not take a core while this one is timed.
  sync
  "$b" >"$out"
  grep -vP '^GATHER\t' "$out" || true
  grep -P '^GATHER\t' "$out" | cut -f2- >>"$rows" || true
  echo
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ $found -eq 1 ] || { echo "no benchmarks built" >&2; exit 1; }

echo "== gathered"
printf '%-52s %6s %11s %13s %10s %10s %8s\n' "operation" "scale" "wall ms" "records/s" "peak KB" "floor ms" "x floor"
while IFS=$'\t' read -r op scale wall rate peak floor; do
  ratio=-
  if [ "$floor" != "-" ] && [ "$wall" != "-" ]; then
    ratio=$(awk -v w="$wall" -v f="$floor" 'BEGIN { if (f > 0) printf "%.2f", w / f; else print "-" }')
  fi
  printf '%-52s %6s %11s %13s %10s %10s %8s\n' "$op" "$scale" "$wall" "$rate" "$peak" "$floor" "$ratio"
done <"$rows"
