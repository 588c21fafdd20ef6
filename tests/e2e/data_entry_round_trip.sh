#!/usr/bin/env bash
# A collector chooses a set, records three cards by their condition letters
# and one through the quantity editor, leaves the entry screen and the
# program; the counts are in the quantity table and the set's totals in the
# catalogue, as another dBASE reader sees them.
set -euo pipefail
edition=$1 control=$2 sample=$3
. "$(dirname "$0")/tmux_lib.sh"

"$sample" "$WORK/run" >/dev/null
cp "$edition" "$WORK/run/TALHNDH.EXE"
cp "$control" "$WORK/run/TALHND.EXE"

start "$WORK/run" ./TALHNDH.EXE
wait_for " Exit To Control Program "
keys Enter                      # Change Current Work File
wait_for "Select Current Work File"
keys Down Enter                 # the second set of the list
wait_for " Full Screen Data Entry "
keys Down Enter
wait_for "F2-Search for Card"
keys g Down
keys v Down
keys M Down
keys '*'
wait_for "NEAR MINT-"
keys 2 Enter 0 Enter 0 Enter 0 Enter 1
sleep 0.2
keys Escape                     # leaves the editor
sleep 0.3
keys Down
sleep 0.3
keys Escape                     # leaves the entry screen, saving
wait_for " Exit To Control Program "
keys Up Enter
wait_for "Start which edition?"
keys Escape
wait_for "EXIT STATUS 0"

/usr/bin/python3 - "$WORK/run" <<'PY'
import sys, os
import dbfread
d = sys.argv[1]
def table(name):
    return list(dbfread.DBF(os.path.join(d, name), encoding='cp437'))
cfg = table('TALHNDH.CFG')[0]
assert cfg['NO_CARDS1'] >= 4, cfg
first_q = int(cfg['BEG_CARDS1']) - 1
first_v = int(cfg['BEG_NO1']) - 1
quantities = table('HKCARDS.DBF')
fields = ['GOOD', 'VERY_GOOD', 'EXCELLENT', 'NEAR_MINT', 'MINT']
got = [[int(quantities[first_q + i][f] or 0) for f in fields] for i in range(4)]
want = [[1, 0, 0, 0, 0], [0, 1, 0, 0, 0], [0, 0, 0, 0, 1], [2, 0, 0, 0, 1]]
assert got == want, (got, want)

# The set's totals: every copy of the set, each one-copy value rounded to a
# cent (a half upward) before it is multiplied by the count.
factors = [18, 71, 107, 209, 235]
values = table('HKVAL1.DBF')
segments = [(int(cfg['BEG_NO%d' % k]), int(cfg['BEG_CARDS%d' % k]), int(cfg['NO_CARDS%d' % k])) for k in (1, 2, 3)]
copies = cents = 0
for k, (beg_no, beg_cards, n) in enumerate(segments):
    if k > 0 and segments[1][2] <= 0: break
    if k == 2 and n <= 0: break
    for i in range(n):
        base = int(values[beg_no - 1 + i]['BASE'])
        counts = [int(quantities[beg_cards - 1 + i][f] or 0) for f in fields]
        for c, f in zip(counts, factors):
            copies += c
            cents += c * ((2 * base * f + 100) // 200)
assert copies == 6, copies
record = next(r for r in table('TALHNDH.TOT') if r['FILENAME'].rstrip() == cfg['FILENAME'].rstrip())
assert int(record['TOTALCARDS']) == 6, record
assert int(record['TOTALVALUE']) == cents, (record['TOTALVALUE'], cents)
print('ok: %s holds the four cards entered, %d copies worth %d cents' % (cfg['FILENAME'].rstrip(), copies, cents))
PY
