"""The real program on a pseudo-terminal of its own, its screen read through
pyte: start it, wait for text, send keys, then take the terminal away."""
import fcntl
import os
import select
import struct
import subprocess
import termios
import time

import pyte

# Keys as a terminal in keypad mode sends them (ncurses asks for that mode).
KEYS = {
    'Up': b'\x1bOA', 'Down': b'\x1bOB', 'Enter': b'\r', 'Esc': b'\x1b',
    'F3': b'\x1bOR',
}


class PtySession:
    """One run of a program on a fresh 80x25 pseudo-terminal.

    controlling: the terminal is the program's controlling terminal (closing
    the master then also sends SIGHUP, as a closed terminal window does);
    otherwise the program only sees its input and output fail."""

    def __init__(self, argv, cwd, stderr_path, controlling=True, env=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
        environment = dict(os.environ)
        environment.update({'TERM': 'xterm', 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8',
                            'ASAN_OPTIONS': 'detect_leaks=0'})
        environment.update(env or {})

        def take_terminal():
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        with open(stderr_path, 'wb') as err:
            self.process = subprocess.Popen(argv, cwd=cwd, stdin=slave, stdout=slave, stderr=err,
                                            env=environment, start_new_session=True,
                                            preexec_fn=take_terminal)
        os.close(slave)
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.output = b''

    def pump(self, seconds=0.05):
        """Reads what the program wrote, for up to `seconds`."""
        if self.master is None:
            time.sleep(seconds)
            return
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data
            self.stream.feed(data)

    def text(self):
        return '\n'.join(self.screen.display)

    def wait_for(self, condition, what, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(0.05)
            if condition(self):
                return
        raise AssertionError('timed out waiting for %s; the screen:\n%s' % (what, self.text()))

    def wait_for_text(self, text, seconds=20):
        self.wait_for(lambda s: text in s.text(), repr(text), seconds)

    def send(self, *keys):
        for k in keys:
            os.write(self.master, KEYS.get(k, k.encode() if isinstance(k, str) else k))
            self.pump(0.02)

    def close_master(self):
        os.close(self.master)
        self.master = None

    def wait_for_exit(self, seconds):
        """The exit status once the process has ended, None if it is still there
        after `seconds` (the terminal's output is read meanwhile, so that a
        program writing to it is never held up by a full buffer)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            status = self.process.poll()
            if status is not None:
                return status
            self.pump(0.01)
        return self.process.poll()

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.master is not None:
            os.close(self.master)
            self.master = None
