"""Key presses as key events on the real terminal, in the terminal types and
locales people use: one key press is one event, whatever bytes it sends."""

from harness import Cases, Quorvel, find_program, parse_arguments

ARGUMENTS = parse_arguments(__doc__)
KEY_EVENTS = find_program(ARGUMENTS.build_dir, "quorvel_key_events")
cases = Cases()

# tmux key name -> the event it must give, in every terminal type below.
KEYS = [
    ("Enter", "Enter"),
    ("KPEnter", "Enter"),
    ("C-j", "Enter"),
    ("BSpace", "Backspace"),
    ("C-h", "Backspace"),
    ("DC", "Delete"),
    ("IC", "Insert"),
    ("Home", "Home"),
    ("End", "End"),
    ("Left", "Left"),
    ("Right", "Right"),
    ("Up", "Up"),
    ("Down", "Down"),
    ("C-Left", "CtrlLeft"),
    ("C-Right", "CtrlRight"),
    ("C-End", "CtrlEnd"),
    ("Escape", "Escape"),
    ("Tab", "Tab"),
    ("C-c", "Break"),
    ("F1", "Function"),
    ("F12", "Function"),
    ("PPage", "Other"),
    ("NPage", "Other"),
    ("BTab", "Other"),
    ("M-x", "Other"),  # Alt+x: Esc and "x" at once
    ("C-a", "Control U+0001"),
    ("a", "Character U+0061"),
    ("Y", "Character U+0059"),
    ("7", "Character U+0037"),
    ("Space", "Character U+0020"),
]

# Bytes straight from the terminal -> the event, by locale.
BYTES = [
    (b"\x1b[99~", "Other", "Other"),                 # a sequence no terminfo knows
    (b"\x1b[1;2;3;4;5;6x", "Other", "Other"),
    (b"\x1bOZ", "Other", "Other"),
    (b"\x1b[M #!", "Other", "Other"),              # an X10 mouse report
    (b"\x1b[M7!!", "Other", "Other"),              # ... whose column byte is a "7"
    (b"\x1b]11;rgb:0000/0000/0000\x1b\\", "Other", "Other"),  # terminal reports and strings
    (b"\x1b]0;hello\x07", "Other", "Other"),
    (b"\x1bP1$r0m\x1b\\", "Other", "Other"),
    (b"\x1b[" + b"1;" * 40 + b"m", "Other", "Other"),
    ("é".encode(), "Character U+00E9", "Other"),     # POSIX cannot name it: one ignored key
    ("€".encode(), "Character U+20AC", "Other"),
    (b"\xe9", "Other", "Other"),                     # a broken character is one key
    (b"\xff", "Other", "Other"),
    (b"\xc3(", "Other", "Other"),                     # ... and the byte after it its own key
]
FOLLOWS_BROKEN = "Character U+0028"

TERMINALS = ["tmux-256color", "screen", "xterm-256color"]


class KeyLog:
    """The key-events program: each event shows on a line of its own as
    "<n> <event>", the screen scrolling."""

    def __init__(self, q):
        self.q = q
        self.count = 0
        q.wait_for("0 keys")

    def next_event(self):
        self.count += 1
        prefix = f"{self.count} "
        rows = self.q.wait_for(lambda rows: any(row.startswith(prefix) for row in rows), 5)
        return next(row for row in rows if row.startswith(prefix))[len(prefix):]


@cases.case
def every_editing_key_gives_its_event_in_each_terminal_type():
    for term in TERMINALS:
        with Quorvel(KEY_EVENTS, term=term) as q:
            log = KeyLog(q)
            seen = []
            for name, expected in KEYS:
                q.key(name)
                seen.append((name, log.next_event(), expected))
            wrong = [f"{name}: {got}, expected {expected}" for name, got, expected in seen
                     if got != expected]
            assert not wrong, f"TERM={term}: " + "; ".join(wrong)
            q.type("q")
            assert q.wait_exit() == 0


@cases.case
def odd_bytes_make_one_event_per_key_press():
    for locale, column in (("C.UTF-8", 1), ("POSIX", 2)):
        with Quorvel(KEY_EVENTS, locale=locale) as q:
            log = KeyLog(q)
            wrong = []
            for case in BYTES:
                q.send_bytes(case[0])
                got = log.next_event()
                if got != case[column]:
                    wrong.append(f"{case[0]!r}: {got}, expected {case[column]}")
            got = log.next_event()  # the "(" after the broken character
            if got != FOLLOWS_BROKEN:
                wrong.append(f"after a broken character: {got}, expected {FOLLOWS_BROKEN}")
            assert not wrong, f"LC_ALL={locale}: " + "; ".join(wrong)
            q.type("q")
            assert q.wait_exit() == 0


cases.run()
