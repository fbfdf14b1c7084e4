"""Thousands of random keys into the real program: characters, digits,
editing keys, Enter, "y", "e", function and control keys, figures of every
size, now and then a terminal too small for the screen; across every menu
entry, with printouts going to a fake lp, in a UTF-8 and a POSIX locale.

The program passes when it only ever ends in one of its defined ends
(the end key on a blank screen, "*Break*") with status 0 and the terminal
restored, an arithmetic fault or a printer failure ending only the feature; never writes a control byte it did not mean nor shows
one; never sends the printer anything but plain lines; and always comes back
to wait for the next key: no progress for STUCK_SECONDS while keys wait is a
hang. Each run prints its seed; --seed replays it."""

import os
import random
import time
import traceback

from harness import (Cases, Quorvel, bytes_read, format_screen, parse_arguments, proc_file,
                     waiting_for_a_key)
from screen_texts import END_KEY


def add_arguments(parser):
    parser.add_argument("--seed", type=int, help="replays a run (default: a new seed, printed)")
    parser.add_argument("--keys", type=int, default=20000, help="keys to send in all (default 20000)")


ARGUMENTS = parse_arguments(__doc__, add_arguments)
cases = Cases()

# No sign of life from the program (nothing read, nothing written) for this
# long while keys wait for it: it hangs or spins.
STUCK_SECONDS = 10
CHECK_INTERVAL = 0.01

MENU_PROMPT = "Enter 1, 2, 3, 4, 5, 6 or 7"
PRINTOUT_QUESTION = "Do you want a printout"
SIZE_NOTICE = "Please enlarge the terminal to 80 x 25."
FAULT_MESSAGES = ("Overflow", "Division by zero", "Illegal function call")
BREAK_TEXT = "*Break*"
BOX_CHARACTERS = set("┌─┐│└┘")

# ----- the keys --------------------------------------------------------------

LETTERS = "abcdfghijklmnopqrstuvwxzABCDFGHIJKLMNOPQRSTUVWXZ"  # y and e come on their own
PUNCTUATION = " ,.$%&!#-+\"'()*/:;<=>?@[\\]^_`{|}~"
NON_ASCII = "éü€"
# Keys as the terminal sends them (tmux-256color, keypad in application
# mode), plus the other spellings terminals use and sequences no key has:
# sent as bytes, the monkey knows exactly how much the program must read.
KEY_BYTES = {
    "Enter": b"\r", "Tab": b"\t", "Escape": b"\x1b", "C-c": b"\x03", "BSpace": b"\x7f",
    "C-h": b"\x08", "DC": b"\x1b[3~", "IC": b"\x1b[2~", "Home": b"\x1b[1~", "End": b"\x1b[4~",
    "Home (xterm)": b"\x1b[H", "End (xterm)": b"\x1bOF", "Left": b"\x1bOD", "Right": b"\x1bOC",
    "Up": b"\x1bOA", "Down": b"\x1bOB", "Left (normal mode)": b"\x1b[D", "PPage": b"\x1b[5~",
    "NPage": b"\x1b[6~", "C-Left": b"\x1b[1;5D", "C-Right": b"\x1b[1;5C", "C-End": b"\x1b[1;5F",
    "M-Up": b"\x1b[1;3A", "no such key": b"\x1b[99~", "M-a": b"\x1ba",
    "F1": b"\x1bOP", "F2": b"\x1bOQ", "F3": b"\x1bOR", "F4": b"\x1bOS", "F5": b"\x1b[15~",
    "F6": b"\x1b[17~", "F7": b"\x1b[18~", "F8": b"\x1b[19~", "F9": b"\x1b[20~",
    "F10": b"\x1b[21~", "F11": b"\x1b[23~", "F12": b"\x1b[24~",
}
KEY_NAMES = {sequence: name for name, sequence in KEY_BYTES.items()}
EDITING_KEYS = [KEY_BYTES[name] for name in (
    "BSpace", "C-h", "DC", "Left", "Right", "Home", "End", "Home (xterm)", "End (xterm)",
    "Left (normal mode)", "C-Left", "C-Right", "C-End", "Escape", "Tab", "IC", "Up", "Down",
    "PPage", "NPage", "M-Up", "no such key", "M-a")]
FUNCTION_KEYS = [KEY_BYTES[f"F{n}"] for n in range(1, 13)]
ENTER = KEY_BYTES["Enter"]
ESCAPE = KEY_BYTES["Escape"]
BREAK = KEY_BYTES["C-c"]
CONTROL_BYTES = [bytes([b]) for b in (0x00, 0x01, 0x02, 0x04, 0x0B, 0x0E, 0x0F, 0x14, 0x1A, 0x1C)]
# Figures a person might type, the hostile ones included.
FIGURES = ["0", "1", "5", "12", "25", "26", "100", "1000", "1200", "100000", "-5", "-1000",
           "2.5", "10.5", "0.001", "7.5%", "10%", "1,000", "1 000", "$1000", "&HFFFF", "&O17",
           "1e3", "1D3", "1e39", "1e300", "1e308", "-1e308", "1e400", "32767", "32767.5",
           "32768", "40000", "-40000", "99999999", "12abc", "abc", "-", ".", "+", "\"quoted\"",
           "9" * 30, "0." + "0" * 40 + "1"]


def character(text):
    return text.encode("utf-8")


def flowed(rows, width):
    """The rows as the lines that were written: a row filled to the last
    column runs on into the next, as the terminal wrapped it."""
    lines = [""]
    for row in rows:
        lines[-1] += row
        if len(row) < width:
            lines.append("")
    return lines[:-1] if lines[-1] == "" else lines


class KeyChooser:
    """Random keys from one generator, so a seed gives the same keys again."""

    def __init__(self, rng):
        self.rng = rng
        self.kinds = [  # (weight, one key or a list of keys)
            (30, lambda: [character(rng.choice("0123456789"))]),
            (14, lambda: [ENTER]),
            (10, self.figure),
            (8, lambda: [character(rng.choice(LETTERS))]),
            (6, lambda: [character(rng.choice(PUNCTUATION))]),
            (5, lambda: [character(rng.choice("yY"))]),
            (4, lambda: [character(rng.choice("eE"))]),
            (12, lambda: [rng.choice(EDITING_KEYS)]),
            (4, lambda: [rng.choice(FUNCTION_KEYS)]),
            (2, lambda: [rng.choice(CONTROL_BYTES)]),
            (1, lambda: [character(rng.choice(NON_ASCII))]),
            (0.1, lambda: [BREAK]),
            (0.5, self.long_line),
        ]
        self.total = sum(weight for weight, _ in self.kinds)

    def figure(self):
        return [character(c) for c in self.rng.choice(FIGURES)] + [ENTER]

    def long_line(self):
        """Past the 255 characters a line can hold, and over several rows."""
        return [character(self.rng.choice(LETTERS + "0123456789 .-"))
                for _ in range(self.rng.randint(200, 300))]

    def one(self):
        pick = self.rng.uniform(0, self.total)
        for weight, make in self.kinds:
            pick -= weight
            if pick <= 0:
                return make()
        return self.kinds[-1][1]()

    def batch(self):
        keys = []
        for _ in range(self.rng.randint(1, 10)):
            keys += self.one()
        return keys


def describe_key(key):
    if key in KEY_NAMES:
        return f"<{KEY_NAMES[key]}>"
    return key.decode("utf-8", errors="replace").encode("unicode_escape").decode()


# ----- the program, seen from outside ----------------------------------------

def cpu_ticks(pid):
    text = proc_file(pid, "stat")
    if not text:
        return -1
    fields = text.rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


# Bytes the terminal code may write besides text and escape sequences: BEL,
# BS, TAB, LF, CR, ESC, and SO and SI, which switch tmux's line-drawing set
# (smacs, rmacs, sgr0). A typed Ctrl+N or Ctrl+O passed through would switch
# it too, and the letters after it would show as glyphs check_screen refuses.
ALLOWED_CONTROLS = {0x07, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x0F, 0x1B}


def check_terminal_output(raw, utf8):
    """No control byte the program did not mean, no broken character."""
    if utf8:
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as error:
            raise AssertionError(f"output is not UTF-8 at byte {error.start}: "
                                 f"{raw[max(0, error.start - 20):error.start + 20]!r}")
    else:
        high = next((i for i, b in enumerate(raw) if b >= 0x80), None)
        assert high is None, f"a byte above 127 in a POSIX locale: {raw[max(0, high - 20):high + 20]!r}"
        text = raw.decode("ascii")
    for i, c in enumerate(text):
        code = ord(c)
        if (code < 0x20 and code not in ALLOWED_CONTROLS) or 0x7F <= code <= 0x9F:
            raise AssertionError(f"control character {code:#04x} written to the terminal: "
                                 f"{text[max(0, i - 20):i + 20]!r}")


def check_screen(rows, typed_characters):
    for number, row in enumerate(rows, 1):
        for c in row:
            if not (" " <= c <= "~" or c in BOX_CHARACTERS or c in typed_characters):
                raise AssertionError(f"row {number} shows {c!r} ({ord(c):#x}):\n" + format_screen(rows))


def check_print_job(job):
    """Plain ASCII lines of at most 80 characters, each ended by CR LF."""
    assert job.endswith(b"\r\n") or job == b"", f"a print job ends without CR LF: {job[-40:]!r}"
    for number, line in enumerate(job.split(b"\r\n"), 1):
        assert len(line) <= 80, f"printer line {number} has {len(line)} characters"
        bad = [b for b in line if not 0x20 <= b < 0x7F]
        assert not bad, f"printer line {number} holds the bytes {bad}: {line!r}"


# ----- one run of the program --------------------------------------------------

class Session:
    """One run of the program, from start to one of its ends."""

    def __init__(self, q, chooser, rng, locale, stats):
        self.q = q
        self.chooser = chooser
        self.rng = rng
        self.locale = locale
        self.stats = stats
        self.sent = []  # every key of this run, for the report
        self.pid = q.program_pid()
        self.small = False
        self.read_mark = None  # what the program had read before the keys not yet settled
        self.unsettled = 0     # bytes sent since then

    def send(self, keys):
        if self.read_mark is None:
            self.read_mark = bytes_read(self.pid)
        data = b"".join(keys)
        self.unsettled += len(data)
        self.sent += keys
        self.q.send_bytes(data)

    def settle(self):
        """Waits until everything typed is read and the program waits for the
        next key, or has ended. Returns the screen, or None once ended. (Keys
        just sent may not have reached the terminal yet: the program must have
        read at least as many bytes as were sent.)"""
        marks = None
        last_progress = time.monotonic()
        while True:
            if self.q.exited():
                return None
            read = bytes_read(self.pid)
            new_marks = (read, len(self.q.raw_output()))
            if new_marks != marks:
                marks = new_marks
                last_progress = time.monotonic()
            keys_read = self.read_mark is None or read - self.read_mark >= self.unsettled
            if keys_read and self.q.typed_ahead() == 0 and waiting_for_a_key(self.pid):
                self.read_mark = None
                self.unsettled = 0
                rows = self.q.screen()
                check_screen(rows, NON_ASCII)
                return rows
            if time.monotonic() - last_progress > STUCK_SECONDS:
                raise AssertionError(
                    f"no progress for {STUCK_SECONDS} s with {self.q.typed_ahead()} bytes typed "
                    f"ahead: system call {proc_file(self.pid, 'syscall').strip()!r}, "
                    f"CPU ticks {cpu_ticks(self.pid)}\n" + format_screen(self.q.screen()))
            time.sleep(CHECK_INTERVAL)

    def next_keys(self, rows):
        """Mostly random; at the menu it usually opens the next entry in turn,
        and a printout question is often answered yes."""
        if rows is not None and not self.small and rows[21].endswith(MENU_PROMPT):
            if self.rng.random() < 0.9:
                entry = self.stats.next_entry()
                return [character(str(entry))]
        if rows is not None and any(PRINTOUT_QUESTION in row for row in rows) and self.rng.random() < 0.5:
            return [character("y")] + self.chooser.batch()
        return self.chooser.batch()

    def resize(self, small):
        self.small = small
        self.stats.resizes += small
        if small:
            self.q.resize(60, 20)
            self.q.wait_for(SIZE_NOTICE)
        else:
            self.q.resize(80, 25)
            self.q.wait_for(lambda rows: SIZE_NOTICE not in rows[0])

    def run(self, budget):
        """Sends up to `budget` keys; returns how many were sent and whether
        the program ended by itself."""
        rows = self.settle()
        while rows is not None and len(self.sent) < budget:
            if self.rng.random() < 1 / 150:
                self.resize(not self.small)
                rows = self.settle()
                continue
            keys = self.next_keys(rows)
            self.send(keys)
            # Now and then more keys typed ahead, before the program is done
            # with these (not after Esc: the next key would join it).
            while keys[-1] != ESCAPE and self.rng.random() < 0.2 and len(self.sent) < budget:
                keys = self.chooser.batch()
                self.send(keys)
            rows = self.settle()
        if self.small:
            self.resize(False)
        return rows is None

    def check_end(self):
        """The program ended by itself: only in one of its defined ends."""
        status = self.q.wait_exit()
        assert status == 0, f"exit status {status}"
        self.q.wait_terminal_restored()
        error = self.q.stderr()
        history = self.q.history()
        left = "\n".join(history)
        # A message is written at the cursor: it may stand at the start or end
        # of a row, or run on past the right margin into the next row.
        lines = history + flowed(history, self.q.size[0])
        if error == "":
            assert character(END_KEY) in self.sent, "ended without a message and without the end key"
            assert all(row == "" for row in history), "the end key must leave a blank screen:\n" + left
            return "the end key"
        message = error.rstrip("\n")
        assert error == message + "\n", f"stderr: {error!r}"
        if message == BREAK_TEXT:
            assert BREAK in self.sent, "*Break* without Ctrl+C"
            assert any(BREAK_TEXT in line for line in lines), "*Break* is not on the last screen:\n" + left
            return "*Break*"
        # A fault ends the feature, never the run.
        kind = "a fault" if message in FAULT_MESSAGES else "an end"
        raise AssertionError(f"{kind} that is not one of its defined ends: {message!r}\n" + left)

    def check_output(self):
        check_terminal_output(self.q.raw_output(), self.locale != "C")
        for job in self.q.printed_jobs():
            check_print_job(job)
        self.stats.print_jobs += len(self.q.printed_jobs())
        self.q.wait_no_leftovers()


class Stats:
    def __init__(self):
        self.entries = {entry: 0 for entry in range(1, 7)}
        self.turn = 0
        self.ends = {}
        self.print_jobs = 0
        self.resizes = 0
        self.sessions = 0

    def next_entry(self):
        self.turn = self.turn % 6 + 1
        self.entries[self.turn] += 1
        return self.turn


@cases.case
def random_keys_end_the_program_only_in_its_defined_ends():
    seed = ARGUMENTS.seed if ARGUMENTS.seed is not None else random.SystemRandom().randrange(2 ** 32)
    replay = f"python3 {os.path.basename(__file__)} --binary {ARGUMENTS.binary} --seed {seed} --keys {ARGUMENTS.keys}"
    print(f"monkey: seed {seed}; replay with: {replay}", flush=True)
    rng = random.Random(seed)
    chooser = KeyChooser(rng)
    stats = Stats()
    sent = 0
    started = time.monotonic()
    while sent < ARGUMENTS.keys:
        stats.sessions += 1
        locale = "C" if stats.sessions % 4 == 0 else "C.UTF-8"
        session = None
        try:
            with Quorvel(ARGUMENTS.binary, locale=locale, inert_keys=True) as q:
                session = Session(q, chooser, rng, locale, stats)
                if rng.random() < 0.5:
                    q.start_at_menu()
                ended = session.run(ARGUMENTS.keys - sent)
                sent += len(session.sent)
                if ended:
                    how = session.check_end()
                else:
                    # The keys ran out first: a terminating signal is the
                    # one defined end left that needs no particular screen.
                    q.kill(15)
                    assert q.wait_exit() == 128 + 15
                    q.wait_terminal_restored()
                    how = "SIGTERM after the last key"
                session.check_output()
                stats.ends[how] = stats.ends.get(how, 0) + 1
        except Exception:
            print(f"FAIL monkey in session {stats.sessions} ({locale}); seed {seed}; replay with: {replay}",
                  flush=True)
            traceback.print_exc()
            if session is not None:
                print("last keys of the session: "
                      + " ".join(describe_key(key) for key in session.sent[-200:]), flush=True)
            raise
    elapsed = time.monotonic() - started
    print(f"monkey: {sent} keys in {stats.sessions} runs, {elapsed:.0f} s; ends {stats.ends}; "
          f"menu entries opened {stats.entries}; {stats.print_jobs} print jobs; "
          f"{stats.resizes} small-terminal spells", flush=True)
    # The run must have been where it claims to have been.
    unvisited = [entry for entry, count in stats.entries.items() if count == 0]
    assert not unvisited, f"menu entries never opened: {unvisited} (more --keys)"
    assert stats.print_jobs > 0, "no printout was made (more --keys)"


cases.run()
