#!/usr/bin/python3
"""What the program says on a terminal it will not draw on, and the console
text it leaves behind: a terminal type without cursor addressing is refused
with a message and status 1 before anything is drawn; a program started away
from its directory says so in a line of its own, its line ends not shown as
code page glyphs.

usage: terminal_messages.py TALHNDH.EXE talhnd_sample"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from pty_session import PtySession
except ImportError as e:
    print('skipped: %s' % e)
    sys.exit(77)

edition, sample = sys.argv[1:3]
work = tempfile.mkdtemp()
failures = 0


def check(what, condition, detail):
    global failures
    if condition:
        print('ok: %s' % what)
    else:
        failures += 1
        print('FAILED: %s: %s' % (what, detail))


def run(argv, cwd, env=None):
    errors = os.path.join(work, 'stderr.txt')
    session = PtySession(argv, cwd, errors, env=env)
    try:
        status = session.wait_for_exit(20)
        session.pump(0.1)
        return status, open(errors, encoding='utf-8', errors='replace').read(), session.output
    finally:
        session.end()


try:
    subprocess.run([sample, os.path.join(work, 'run')], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(edition, os.path.join(work, 'run', 'TALHNDH.EXE'))

    for term in ('dumb', 'no-such-terminal'):
        status, errors, shown = run(['./TALHNDH.EXE'], os.path.join(work, 'run'), {'TERM': term})
        check('TERM=%s refused with status 1' % term, status == 1, 'status %r' % status)
        check('TERM=%s: the refusal names the terminal type' % term, '"%s"' % term in errors, repr(errors))
        check('TERM=%s: nothing drawn on the terminal' % term, shown == b'', repr(shown[:200]))
    status, errors, _ = run(['./TALHNDH.EXE'], os.path.join(work, 'run'), {'TERM': 'dumb'})
    check('TERM=dumb: the refusal says why', 'cannot' in errors and 'cursor' in errors, repr(errors))

    # A copy under another name in a folder without the program's tables.
    away = os.path.join(work, 'away')
    os.mkdir(away)
    shutil.copy(edition, os.path.join(away, 'talhndh-copy'))
    status, errors, _ = run([os.path.join(away, 'talhndh-copy')], away)
    check('started away from its directory: status 0', status == 0, 'status %r' % status)
    check('the message stands on a line of its own',
          errors == 'Switch to the program directory prior to running TALHNDH.EXE.\n', repr(errors))
    check('no code page glyphs for line ends', '\u25d9' not in errors and '\u266a' not in errors, repr(errors))
finally:
    shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
