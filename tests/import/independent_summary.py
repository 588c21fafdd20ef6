#!/usr/bin/python3
# Recomputes every set's totals from the tables with dbfread (a reader that is
# not ours), in plain integer arithmetic, and compares them with the collection
# summary report the program printed: each set's line and the grand totals.
#   independent_summary.py DIR REPORT.TXT
import sys

import dbfread

folder, report = sys.argv[1:]
FACTORS = (18, 71, 107, 209, 235)
COUNTS = ('GOOD', 'VERY_GOOD', 'EXCELLENT', 'NEAR_MINT', 'MINT')


def table(name):
    return list(dbfread.DBF(f'{folder}/{name}', encoding='cp437'))


def one_copy(base, factor):
    return (base * factor + 50) // 100  # a half cent upward


catalogue = table('TALHNDH.TOT')
values = {'1': table('HKVAL1.DBF'), 'C': table('HKVALC.DBF')}
quantities = {False: table('HKCARDS.DBF'), True: table('HKCARDC.DBF')}
expected = {}
for s in catalogue:
    complete = s['SETVALFIL1'] == 'C'
    copies = cents = 0
    for k in (1, 2, 3):
        n = s[f'SETNOCARD{k}'] or 0
        if k > 1 and n <= 0:
            break
        for j in range(n):
            base = int(values[s[f'SETVALFIL{k}']][s[f'SETBEG{k}'] + j - 1]['BASE'])
            q = quantities[complete][s[f'SETBEGCRD{k}'] + j - 1]
            for c, f in zip(COUNTS, FACTORS):
                n_c = int(q[c] or 0)
                copies += n_c
                if n_c > 0:
                    cents += n_c * one_copy(base, f)
    expected[s['FILENAME'][:24]] = (copies, cents)
personal = [r for r in dbfread.DBF(f'{folder}/HPERSON.DBF', encoding='cp437')]
p_copies = sum(int(r['QUANTITY'] or 0) for r in personal)
p_cents = sum(round(float(r['TOT_VALUE'] or 0) * 100) for r in personal)

problems = []
seen = 0
for line in open(report, encoding='cp437'):
    parts = line.rstrip('\r\n').rsplit(None, 2)
    if len(parts) != 3:
        continue
    name = parts[0].strip()
    try:
        copies, dollars = int(parts[1]), parts[2]
    except ValueError:
        continue
    cents = int(dollars.replace('.', ''))
    if name == 'GRAND TOTALS':
        want = (sum(c for c, _ in expected.values()) + p_copies, sum(v for _, v in expected.values()) + p_cents)
    elif name == 'PERSONAL FILE':
        want = (p_copies, p_cents)
    elif name in expected:
        want = expected[name]
        seen += 1
    else:
        continue
    if (copies, cents) != want:
        problems.append(f'{name}: report {copies} cards {cents} cents, recomputed {want[0]} cards {want[1]} cents')
if seen != len(expected):
    problems.append(f'the report lists {seen} of {len(expected)} sets')
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
