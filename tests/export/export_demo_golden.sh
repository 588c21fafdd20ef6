#!/usr/bin/env bash
# The demo collection exported as CSV equals the checked-in golden file
# (TH_UPDATE_GOLDEN=1 rewrites it), and Python's csv module reads it back with
# the rows the tables call for: one per card held in the catalogued sets (and
# per card with --all), one per personal-file line not marked for deletion,
# each set's rows adding up to the totals its catalogue record keeps.
set -euo pipefail
export_program=$1 sample=$2 source_dir=$3
golden=$source_dir/demo_hockey.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$sample" "$work/demo" --demo >/dev/null
"$export_program" --dir "$work/demo" >"$work/held.csv"
"$export_program" --dir "$work/demo" --edition hockey --all --output "$work/all.csv"

if [ "${TH_UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$work/held.csv" "$golden"
  echo "rewrote $golden"
fi
if ! cmp -s "$golden" "$work/held.csv"; then
  echo "the export differs from $golden:"
  diff <(tr -d '\r' <"$golden") <(tr -d '\r' <"$work/held.csv") | head -20
  exit 1
fi

/usr/bin/python3 - "$work/demo" "$work/held.csv" "$work/all.csv" <<'PY'
import csv, sys
from collections import defaultdict
import dbfread

demo, held_path, all_path = sys.argv[1:]
COUNTS = ('GOOD', 'VERY_GOOD', 'EXCELLENT', 'NEAR_MINT', 'MINT')

def table(name):
    return list(dbfread.DBF(f'{demo}/{name}', encoding='cp437', char_decode_errors='strict'))

def rows(path):
    raw = open(path, 'rb').read()
    lines = raw.split(b'\r\n')
    assert lines[-1] == b'', 'the last line does not end with CR LF'
    assert all(b'\n' not in l and b'\r' not in l for l in lines), 'a line end other than CR LF'
    with open(path, newline='', encoding='utf-8') as f:
        return list(csv.reader(f))

catalogue = table('TALHNDH.TOT')
quantities = {False: table('HKCARDS.DBF'), True: table('HKCARDC.DBF')}
personal = [r for r in dbfread.DBF(f'{demo}/HPERSON.DBF', encoding='cp437') ]

def set_cards(s):
    """Quantity records of a set's cards, through its segments."""
    out = []
    for k in (1, 2, 3):
        n = s[f'SETNOCARD{k}'] or 0
        if k > 1 and n <= 0:
            break
        start = s[f'SETBEGCRD{k}']
        out += [start + j for j in range(n)]
    return out

def count(rec):
    return [int(rec[c] or 0) for c in COUNTS]

expected_held = expected_all = 0
for s in catalogue:
    q = quantities[s['SETVALFIL1'].startswith('C')]
    recs = set_cards(s)
    expected_all += len(recs)
    expected_held += sum(1 for r in recs if r <= len(q) and any(count(q[r - 1])))
expected_personal = len(personal)  # the demo marks none for deletion

heading = ['Source', 'Set', 'Card', 'Name', 'Good', 'Very Good', 'Excellent', 'Near Mint', 'Mint', 'Copies', 'Value']
for path, cards in ((held_path, expected_held), (all_path, expected_all)):
    r = rows(path)
    assert r[0] == heading, r[0]
    body = r[1:]
    assert all(len(x) == 11 for x in body), 'a row without 11 fields'
    kinds = defaultdict(int)
    for x in body:
        kinds[x[0]] += 1
    assert kinds == {'catalogue': cards, 'personal': expected_personal}, (path, dict(kinds), cards)

held = rows(held_path)[1:]
totals = defaultdict(lambda: [0, 0])
for x in held:
    counts = list(map(int, x[4:9]))
    assert int(x[9]) == sum(counts) if x[0] == 'catalogue' else int(x[9]) > 0, x
    if x[0] == 'catalogue':
        assert sum(counts) > 0, x
        totals[x[1]][0] += int(x[9])
        totals[x[1]][1] += int(x[10].replace('.', ''))
for s in catalogue:
    assert totals.get(s['FILENAME'], [0, 0]) == [s['TOTALCARDS'], s['TOTALVALUE']], s['FILENAME']

personal_rows = [x for x in held if x[0] == 'personal']
for x, p in zip(personal_rows, personal):
    assert x[2] == str(p['CARD_NO']) and x[3] == f"{p['FNAME']} {p['LNAME']}", (x, p)
    assert x[10] == f"{p['TOT_VALUE']:.2f}", (x, p)
print(f'ok: {len(held)} rows held, {expected_all} cards in all, totals of {len(catalogue)} sets agree')
PY

# A basketball directory exports under its own file names; an empty folder is refused.
"$sample" "$work/k" --demo --edition 4 >/dev/null
[ "$("$export_program" -d "$work/k" -e 4 | grep -c '^catalogue,')" -gt 0 ] || { echo "no basketball rows"; exit 1; }
mkdir "$work/empty"
if "$export_program" --dir "$work/empty" 2>"$work/err"; then echo "an empty folder was exported"; exit 1; fi
grep -q "TALHND.CFG" "$work/err" || { echo "no reason given:"; cat "$work/err"; exit 1; }
echo "ok: editions by name and number, refusal of an empty folder"
