#!/usr/bin/env bash
# Runs every benchmark program of a bench build. Each prints its own table;
# then one gathered table follows: operation, scale, wall time, records read
# per second, peak resident memory and the sequential-read floor, where the
# benchmark reports them ("-" where it does not).
#
# A benchmark joins the gathered table by printing lines
#   GATHER<tab>operation<tab>scale<tab>wall ms<tab>records/s<tab>peak KB<tab>floor ms
# The tables of the benchmarks written before that convention are read below.
set -euo pipefail
build=$1
found=0
rows=$(mktemp)
out=$(mktemp)
trap 'rm -f "$rows" "$out"' EXIT

# gather NAME OUTPUT: the rows a benchmark's output gives to the gathered table.
gather() {
  local name=$1 file=$2
  grep -P '^GATHER\t' "$file" | cut -f2- || true
  case $name in
    bench_startup)  # operation(34) scale us-per-run peak-KB
      awk '/^start-up/ { printf "start-up to the first main screen\t%s\t%.3f\t-\t%s\t-\n", $(NF-2), $(NF-1)/1000, $NF }' "$file" ;;
    bench_summary)  # operation scale lines/run ms/run lines/s
      awk '/^collection summary/ { printf "collection summary to a file (lines/s)\t%s\t%s\t%s\t-\t-\n", $(NF-3), $(NF-1), $NF }' "$file" ;;
    bench_sample)   # scale records build-s write-s records/s check-s
      awk '/^[0-9]+ / { printf "sample edition: build and write\t%s\t%.1f\t%s\t-\t-\n", $1, ($3+$4)*1000, $5 }
           /^peak memory/ { peak=$3 } END { }' "$file" ;;
    bench_table)    # operation records/s
      awk -F'  +' '/^sequential scan/ { scan=$2 } /^raw sequential read/ { raw=$2 } /^peak RSS/ { peak=$2 }
           END { if (scan) printf "table scan, top + skip 1 (floor: raw read, records/s)\t-\t-\t%s\t%s\t%s\n", scan, peak, raw }' "$file" ;;
    bench_personal) # operation ms
      awk '/^open the editor, year order/ { printf "personal file editor, open (100,000 lines)\t-\t%s\t-\t-\t-\n", $NF }
           /^Esc: sums/ { printf "personal file editor, leave (sums, totals)\t-\t%s\t-\t-\t-\n", $NF }' "$file" ;;
  esac
}

while IFS= read -r b; do
  found=1
  name=$(basename "$b")
  echo "== $name"
  "$b" >"$out"
  grep -vP '^GATHER\t' "$out" || true
  gather "$name" "$out" >>"$rows"
  echo
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ $found -eq 1 ] || { echo "no benchmarks built" >&2; exit 1; }

echo "== gathered"
printf '%-52s %6s %11s %13s %10s %10s\n' "operation" "scale" "wall ms" "records/s" "peak KB" "floor ms"
while IFS=$'\t' read -r op scale wall rate peak floor; do
  printf '%-52s %6s %11s %13s %10s %10s\n' "$op" "$scale" "$wall" "$rate" "$peak" "$floor"
done <"$rows"
