"""Keys the program was sent and had not read when it ended never reach the
shell that gets the terminal back: a command pasted after the menu's end key,
after Ctrl+C in an entry, during a printout whose spooler then fails (its
pause takes it) and after the end key that follows, and before a
terminating signal does not run."""

import contextlib
import os
import signal

from harness import Cases, FakeTools, Quorvel, parse_arguments, poll_until
from screen_texts import END_KEY, MENU_PROMPT, QUESTION

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()


def ends_after_the_end_key(q, command):
    q.start_at_menu()
    q.send_keys([END_KEY.encode() + command])
    return 0


def ends_by_break_in_an_entry(q, command):
    q.start_at_menu()
    q.key("2")
    q.wait_for(lambda rows: q.cursor()[2])  # the first entry waits
    q.send_keys([b"\x03" + command])
    return 0


def ends_after_a_failing_printer(q, command):
    q.start_at_menu()
    q.key("5")
    q.wait_for(lambda rows: rows[0] == QUESTION)
    # Answered and followed by the command in one paste; the spooler
    # refuses the job, and the pause after its message takes the command as
    # its line. Then the end key, with the command pasted once more.
    q.send_keys([b"y" + command])
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
    q.send_keys([END_KEY.encode() + command])
    return 0


def ends_by_a_signal_during_a_printout(number):
    def end(q, command):
        q.start_at_menu()
        q.key("5")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.send_keys([b"y" + command])
        # The printout waits for a spooler that takes nothing; the command
        # waits unread.
        poll_until(lambda: q.typed_ahead() == len(command), 10,
                   lambda: f"{q.typed_ahead()} bytes typed ahead, expected {len(command)}")
        q.kill(number)
        return 128 + number
    return end


# name, how it ends (returns the exit status), the script of lp (None: the harness's own).
ENDS = [
    ("the end key", ends_after_the_end_key, None),
    ("Ctrl+C in an entry", ends_by_break_in_an_entry, None),
    ("the end key after a printer that failed", ends_after_a_failing_printer,
     'echo "lp: no default destination" >&2\nexit 1'),
    ("a signal during a printout", ends_by_a_signal_during_a_printout(signal.SIGTERM), "exec sleep 600"),
    ("a crash during a printout", ends_by_a_signal_during_a_printout(signal.SIGABRT), "exec sleep 600"),
]


@cases.case
def a_command_typed_before_the_end_does_not_reach_the_shell():
    failed = []
    for name, end, lp in ENDS:
        try:
            with (FakeTools(lp) if lp else contextlib.nullcontext()) as tools, \
                    Quorvel(ARGUMENTS.binary, lp=tools.dir if tools else "fake", shell_after=True) as q:
                ran, after = q.path("ran"), q.path("after")
                status = end(q, f"touch {ran}\r".encode())
                assert q.wait_exit() == status, f"status {q.wait_exit()}"
                # The shell reads the terminal in order: once a command typed
                # now has run, anything left before it would have run too.
                q.type(f"touch {after}\r")
                poll_until(lambda: os.path.exists(after), 10,
                           lambda: "the shell never ran the command typed after the end")
                assert not os.path.exists(ran), "the command typed before the end ran"
        except AssertionError as error:
            failed.append(f"{name}: {error}")
    assert not failed, "\n".join(failed)


cases.run()
