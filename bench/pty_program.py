"""A program run in a pseudo-terminal of its own, as a user's terminal would run it.

    program = PtyProgram(["quorvel"], environment)
    program.wait_until(lambda screen: "Press <ENTER>" in screen.row(25))
    program.send(b"\\r")
    program.type_ahead(b"\\r" * 2730)     # a writer thread feeds them
    program.wait_for_bytes(b"another calculation")

Everything the program writes is read as soon as it arrives (it must never
block on a full terminal) and kept with the time it arrived. The screen it
draws is followed by a VtScreen, except in runs that only count bytes, where
emulating megabytes in Python would slow the reader and with it the program.
Every wait has a deadline. Standard library only.
"""

import errno
import fcntl
import os
import select
import signal
import struct
import termios
import threading
import time

from vt_screen import VtScreen

clock = time.perf_counter


class ProgramGone(Exception):
    """The program closed its terminal (it ended) while we waited for it."""


class WaitTimedOut(Exception):
    pass


class PtyProgram:
    def __init__(self, argv, environment, rows=25, columns=80, follow_screen=True):
        self.rows, self.columns = rows, columns
        self.screen = VtScreen(rows, columns) if follow_screen else None
        self.output = bytearray()  # everything written so far
        self.arrivals = []  # (time, length of output after this read)
        self.closed = False
        self._writer = None
        self._reaped = None  # the wait status, once the program has ended
        self.started = None  # the clock when the program was started
        self.pid, self.master = self._spawn(argv, environment)

    def stop_following_screen(self):
        """From here on only bytes are kept: for long runs, see above."""
        self.screen = None

    def _spawn(self, argv, environment):
        master, slave = os.openpty()
        # The size is set before the program starts, so it never sees another.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", self.rows, self.columns, 0, 0))
        # posix_spawn (a vfork, not a copy of this process) keeps the cost of
        # starting out of the measurement. In a session of its own, the child
        # opens the terminal by name: the first terminal a session leader
        # opens becomes its controlling terminal, as a login's would.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1),
                   (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.started = clock()
        pid = os.posix_spawnp(argv[0], argv, environment, file_actions=actions, setsid=True)
        os.close(slave)
        return pid, master

    # ---- output ---------------------------------------------------------------

    def read(self, timeout):
        """Reads what has arrived, waiting up to `timeout` seconds; b"" if nothing did."""
        if self.closed:
            raise ProgramGone()
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError as error:
            if error.errno != errno.EIO:
                raise
            data = b""
        now = clock()
        if not data:  # EIO: the last holder of the terminal's other side closed it
            self.closed = True
            raise ProgramGone()
        self.output += data
        self.arrivals.append((now, len(self.output)))
        if self.screen is not None:
            self.screen.feed(data)
        return data

    def last_arrival(self):
        return self.arrivals[-1][0] if self.arrivals else None

    def wait_until(self, condition, timeout=10.0, what="the screen"):
        """Reads until condition(screen) holds; returns the time of the read that made it hold."""
        deadline = clock() + timeout
        while not condition(self.screen):
            remaining = deadline - clock()
            if remaining <= 0:
                raise WaitTimedOut(f"timed out waiting for {what}; the screen shows:\n{self.screen.text()}")
            self.read(min(remaining, 0.05))
        return self.last_arrival() or clock()

    def wait_for_bytes(self, marker, since=0, timeout=60.0):
        """Reads until `marker` has been written after offset `since`; returns the time it arrived."""
        deadline = clock() + timeout
        while True:
            found = self.output.find(marker, since)
            if found >= 0:
                end = found + len(marker)
                return next(time for time, length in self.arrivals if length >= end)
            remaining = deadline - clock()
            if remaining <= 0:
                tail = bytes(self.output[-400:])
                raise WaitTimedOut(f"timed out waiting for {marker!r}; the last output was {tail!r}")
            # Only the tail can hold a marker cut in two: search from there next time.
            since = max(since, len(self.output) - len(marker))
            self.read(min(remaining, 0.05))

    def wait_quiet(self, quiet=0.05, timeout=10.0):
        """Reads until nothing has arrived for `quiet` seconds; returns the time of the last byte."""
        deadline = clock() + timeout
        while clock() < deadline:
            if not self.read(quiet):
                return self.last_arrival()
        raise WaitTimedOut("the program kept writing")

    # ---- input ----------------------------------------------------------------

    def send(self, keys):
        """Writes keys that fit the terminal's input queue at once (a few keys)."""
        os.write(self.master, keys)

    def type_ahead(self, keys):
        """Feeds any number of keys from a writer thread while this thread keeps reading:
        the terminal's input queue holds only a few kilobytes."""
        self.wait_typed()

        def write_all():
            view = memoryview(keys)
            while view:
                try:
                    written = os.write(self.master, view[:1024])
                except OSError:
                    return  # the program ended before it took them all
                view = view[written:]

        self._writer = threading.Thread(target=write_all, daemon=True)
        self._writer.start()

    def wait_typed(self, timeout=60.0):
        """Waits for the writer thread, reading meanwhile."""
        deadline = clock() + timeout
        while self._writer is not None and self._writer.is_alive():
            if self.closed:  # the program is gone: the writer fails on its own
                self._writer.join(1.0)
                break
            if clock() > deadline:
                raise WaitTimedOut("the program stopped taking keys")
            try:
                self.read(0.01)
            except ProgramGone:
                pass
        self._writer = None

    # ---- the process ------------------------------------------------------------

    def peak_memory_kib(self):
        """The program's peak resident memory so far (VmHWM), in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM in /proc status")

    def wait_exit(self, timeout=10.0):
        """Reads until the program ends; returns its exit status (or -signal)."""
        deadline = clock() + timeout
        while clock() < deadline:
            try:
                self.read(0.05)
            except ProgramGone:
                break
            finished, status = os.waitpid(self.pid, os.WNOHANG)
            if finished:
                self._reaped = status
                break
        else:
            raise WaitTimedOut("the program did not end")
        return self._exit_status()

    def _exit_status(self):
        status = self._reaped
        if status is None:
            _, status = os.waitpid(self.pid, 0)
        self._reaped = status
        return os.waitstatus_to_exitcode(status)

    def terminate(self):
        """Ends the program with SIGTERM and waits for it."""
        if self._reaped is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            # Keep reading: a program restoring its terminal must not block on it.
            try:
                while True:
                    finished, status = os.waitpid(self.pid, os.WNOHANG)
                    if finished:
                        self._reaped = status
                        break
                    self.read(0.01)
            except ProgramGone:
                self._exit_status()
        self.close()

    def close(self):
        self.wait_typed()
        if self.master >= 0:
            os.close(self.master)
            self.master = -1
        self.closed = True

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.terminate()
