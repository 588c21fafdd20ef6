#!/usr/bin/env bash
# The football sample ships its quantity table in the layout from before the
# catalogue gained two runs of cards; the program changes it when it first
# opens it. The export, run first, reads it as the program will: each set's
# rows add up to the totals the catalogue keeps for it, and the table is left
# as it was.
set -euo pipefail
export_program=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$sample" "$work/f" --demo --edition 2 >/dev/null
before=$(sha256sum "$work/f/FBCARDS.DBF")
"$export_program" --dir "$work/f" --edition football >"$work/held.csv"
[ "$(sha256sum "$work/f/FBCARDS.DBF")" = "$before" ] || { echo "the export changed FBCARDS.DBF"; exit 1; }

/usr/bin/python3 - "$work/f" "$work/held.csv" <<'PY'
import csv, sys
from collections import defaultdict
import dbfread

folder, held_path = sys.argv[1:]
catalogue = list(dbfread.DBF(f'{folder}/TALHNDF.TOT', encoding='cp437'))
records = len(dbfread.DBF(f'{folder}/FBCARDS.DBF'))
assert 18496 <= records <= 25134, f'FBCARDS.DBF holds {records} records: not the old layout'

totals = defaultdict(lambda: [0, 0])
with open(held_path, newline='', encoding='utf-8') as f:
    for row in list(csv.reader(f))[1:]:
        if row[0] == 'catalogue':
            totals[row[1]][0] += int(row[9])
            totals[row[1]][1] += int(row[10].replace('.', ''))
wrong = [(s['FILENAME'], totals.get(s['FILENAME'], [0, 0]), [s['TOTALCARDS'], s['TOTALVALUE']])
         for s in catalogue if totals.get(s['FILENAME'], [0, 0]) != [s['TOTALCARDS'], s['TOTALVALUE']]]
assert not wrong, f'{len(wrong)} sets disagree with their stored totals, first {wrong[:3]}'
print(f'ok: the rows of {len(catalogue)} football sets add up to their stored totals')
PY
grep -q '^catalogue,1991 Pacific,101,Dave Krieg,0,0,0,1,0,1,' "$work/held.csv" ||
  { echo "Dave Krieg's card 101 is not as the program shows it:"; grep 'Dave Krieg' "$work/held.csv"; exit 1; }
