#!/usr/bin/python3
"""A collector turns the form feed off, marks ten cards in full-screen entry,
and then the terminal goes: SIGHUP, SIGTERM, or its pseudo-terminal's master
closed (with and without a SIGHUP from the kernel). Each time the program ends
by itself within a second, the ten cards are on disk, the set's totals match
a recomputation and the settings were saved.

usage: lost_terminal.py TALHNDH.EXE talhnd_sample"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import dbfread
    from pty_session import PtySession
except ImportError as e:
    print('skipped: %s' % e)
    sys.exit(77)

edition, sample = sys.argv[1:3]
MARK_COLUMN = 22   # the mark of a line: entry window column 9, its text one further, mark at 12
FIRST_LINE_ROW = 2
FACTORS = [18, 71, 107, 209, 235]
CONDITIONS = ['GOOD', 'VERY_GOOD', 'EXCELLENT', 'NEAR_MINT', 'MINT']


def table(directory, name):
    return list(dbfread.DBF(os.path.join(directory, name), encoding='cp437'))


def marks_shown(session):
    return sum(1 for row in range(FIRST_LINE_ROW, FIRST_LINE_ROW + 20)
               if session.screen.display[row][MARK_COLUMN] == 'G')


def mark_ten_cards(session):
    session.wait_for_text(' Exit To Control Program ')
    # Form feed off: kept in memory until the settings are saved.
    session.send('Up', 'Up', 'Enter')
    session.wait_for_text(' Change Formfeed Setting ')
    session.send('Down', 'Down', 'Enter')
    session.wait_for_text('Process formfeed at end of reports?')
    session.send('Down', 'Enter')
    session.wait_for(lambda s: 'Process formfeed' not in s.text(), 'the main menu again')
    session.send('Down', 'Enter')
    session.wait_for_text('F2-Search for Card')
    for _ in range(10):
        session.send('g', 'Down')
    session.wait_for(lambda s: marks_shown(s) == 10, 'ten cards marked')


def check_collection(directory):
    cfg = table(directory, 'TALHNDH.CFG')[0]
    first_q = int(cfg['BEG_CARDS1']) - 1
    first_v = int(cfg['BEG_NO1']) - 1
    assert int(cfg['NO_CARDS1']) >= 11, cfg
    quantities = table(directory, 'HKCARDS.DBF')
    counts = [[int(quantities[first_q + i][f] or 0) for f in CONDITIONS] for i in range(11)]
    want = [[1, 0, 0, 0, 0]] * 10 + [[0, 0, 0, 0, 0]]
    assert counts == want, counts

    values = table(directory, 'HKVAL%s.DBF' % cfg['VALFILE1'].strip())
    copies = cents = 0
    for i in range(int(cfg['NO_CARDS1'])):
        base = int(values[first_v + i]['BASE'])
        for c, f in zip([int(quantities[first_q + i][f] or 0) for f in CONDITIONS], FACTORS):
            copies += c
            cents += c * ((2 * base * f + 100) // 200)
    record = next(r for r in table(directory, 'TALHNDH.TOT') if r['FILENAME'].rstrip() == cfg['FILENAME'].rstrip())
    assert (int(record['TOTALCARDS']), int(record['TOTALVALUE'])) == (copies, cents), (record, copies, cents)
    assert copies == 10, copies
    ff = table(directory, 'TALHND.CFG')[0]['FF']
    assert ff == 'N', 'the settings were not saved: FF is %r' % ff


def lose(session, how):
    if how == 'SIGHUP':
        session.process.send_signal(signal.SIGHUP)
    elif how == 'SIGTERM':
        session.process.send_signal(signal.SIGTERM)
    else:
        session.close_master()


cases = [
    ('SIGHUP', True),
    ('SIGTERM', True),
    ('closed master, controlling terminal', True),
    ('closed master, no controlling terminal (no signal at all)', False),
]
work = tempfile.mkdtemp()
try:
    subprocess.run([sample, os.path.join(work, 'sample')], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(edition, os.path.join(work, 'sample', 'TALHNDH.EXE'))
    failures = 0
    for how, controlling in cases:
        directory = os.path.join(work, 'run')
        shutil.rmtree(directory, ignore_errors=True)
        shutil.copytree(os.path.join(work, 'sample'), directory)
        errors = os.path.join(work, 'stderr.txt')
        session = PtySession(['./TALHNDH.EXE'], directory, errors, controlling=controlling)
        try:
            mark_ten_cards(session)
            lose(session, 'SIGHUP' if how == 'SIGHUP' else 'SIGTERM' if how == 'SIGTERM' else 'close')
            status = session.wait_for_exit(1.0)
            assert status is not None, 'still running a second after the terminal went'
            assert status == 1, 'exit status %r; standard error: %s' % (status, open(errors).read())
            check_collection(directory)
            print('ok: %s: ten cards and the totals on disk, settings saved, exit status 1' % how)
        except AssertionError as e:
            failures += 1
            print('FAILED: %s: %s' % (how, e))
        finally:
            session.end()
    sys.exit(1 if failures else 0)
finally:
    shutil.rmtree(work, ignore_errors=True)
