"""Every way the program ends outside a feature: terminating signals, the
terminal going away, no terminal at all, the command line, an unknown
terminal type; and a terminal too small for the screen."""

import os
import pty
import re
import shlex
import signal
import subprocess

from harness import PROMPT_END, TERMINATING_SIGNALS, Cases, Quorvel, crash_signals, parse_arguments, \
    poll_until
from screen_texts import END_KEY

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

USAGE = ("usage: quorvel [--print-to FILE | --help | --version]\n"
         "       quorvel SUBCOMMAND [OPTION...]")


@cases.case
def terminating_signals_at_the_menu_restore_the_terminal_and_are_raised_again():
    for number in TERMINATING_SIGNALS:
        with Quorvel(ARGUMENTS.binary) as q:
            q.start_at_menu()
            q.kill(number)
            q.wait_ended_by_signal(number)


@cases.case
def a_crash_still_gives_the_terminal_back():
    for number in crash_signals(ARGUMENTS.binary):
        with Quorvel(ARGUMENTS.binary) as q:
            q.start_at_menu()
            q.kill(number)
            q.wait_ended_by_signal(number, check_leftovers=False)


@cases.case
def closing_the_terminal_ends_the_program():
    with Quorvel(ARGUMENTS.binary, leak_check=False) as q:
        q.start_at_menu()
        q.close_pane()
        # A program that retried its read after the hang-up would spin here
        # for ever instead of ending.
        q.wait_gone(timeout=PROMPT_END)


@cases.case
def waiting_at_the_menu_takes_no_processor_time():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.assert_idle("at the menu")
        q.key(END_KEY)
        assert q.wait_exit() == 0


@cases.case
def a_small_terminal_shows_a_notice_and_the_screen_comes_back_when_enlarged():
    with Quorvel(ARGUMENTS.binary) as q:
        menu = q.start_at_menu()
        q.resize(60, 20)
        q.wait_for("Please enlarge the terminal to 80 x 25.")
        q.key("8")  # still read while small: refused with a bell, not lost
        poll_until(lambda: q.bells() == 1, 5, lambda: f"{q.bells()} bells")
        q.resize(80, 25)
        q.wait_for_screen(menu)
        q.key(END_KEY)
        assert q.wait_exit() == 0
        q.wait_terminal_restored()


def run_without_terminal(stdin, stdout):
    result = subprocess.run([ARGUMENTS.binary], stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, timeout=10)
    return result.returncode, result.stderr.decode()


@cases.case
def without_a_terminal_it_says_so_and_ends_with_status_one():
    primary, secondary = pty.openpty()
    try:
        for stdin, stdout in ((subprocess.DEVNULL, subprocess.PIPE),
                              (secondary, subprocess.PIPE),
                              (subprocess.DEVNULL, secondary)):
            status, error = run_without_terminal(stdin, stdout)
            assert status == 1, f"status {status}"
            assert error == "quorvel: standard input and output must be a terminal\n", repr(error)
    finally:
        os.close(primary)
        os.close(secondary)


@cases.case
def help_version_and_unknown_arguments():
    def run(*arguments):
        result = subprocess.run([ARGUMENTS.binary, *arguments], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    for option in ("--help", "-h"):
        status, out, error = run(option)
        assert (status, error) == (0, ""), (status, error)
        assert out.startswith(USAGE) and "lpoptions -d" in out and "--print-to FILE" in out, out
    status, out, error = run("--version")
    assert (status, error) == (0, ""), (status, error)
    assert re.fullmatch(r"quorvel \d+\.\d+\.\d+\n", out), repr(out)
    # The first --help or --version decides, as in other GNU programs.
    for arguments in (["--help", "--version"], ["-h", "-h"], ["--help", "--print-to", "a"], ["--help", "--bogus"]):
        status, out, error = run(*arguments)
        assert (status, error) == (0, "") and out.startswith(USAGE), (arguments, status, out, error)
    for arguments, message in (
            (["--bogus"], "unknown option '--bogus'"),
            (["--print-to"], "--print-to needs a value"),
            (["--print-to", ""], "--print-to: the file name is empty"),
            (["--print-to="], "--print-to: the file name is empty"),
            (["--print-tox"], "unknown option '--print-tox'; did you mean '--print-to'?"),
            (["--print-to", "a", "b"], 'unexpected argument "b"'),
            (["--bogus", "--help"], "unknown option '--bogus'")):
        status, out, error = run(*arguments)
        expected = f"quorvel: {message}\nTry 'quorvel --help'.\n"
        assert (status, out, error) == (2, "", expected), (arguments, status, out, error)
    # A first argument that is no option names a subcommand.
    for name in ("extra", ""):
        status, out, error = run(name, "--print-to", "a")
        expected = f"quorvel: unknown subcommand '{name}'\nTry 'quorvel --help'.\n"
        assert (status, out, error) == (2, "", expected), (name, status, out, error)


@cases.case
def help_and_version_fail_when_their_output_is_lost():
    # A full disk, and standard output closed.
    for option in ("--help", "--version"):
        for redirection, cause in ((">/dev/full", "No space left on device"),
                                   (">&-", "Bad file descriptor")):
            command = f"{shlex.quote(ARGUMENTS.binary)} {option} {redirection}"
            result = subprocess.run(["/bin/sh", "-c", command], stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=10)
            error = result.stderr.decode()
            assert (result.returncode, error) == (
                1, f"quorvel: cannot write to standard output: {cause}\n"), (command, result)


# When newterm() fails, ncurses keeps the little it allocated and offers no
# call to free it: not a leak of ours.
NCURSES_PRESCREEN = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                 "ncurses_prescreen.supp")


# (TERM, as the message quotes it): its controls escaped, C1 among them.
UNKNOWN_TERMINALS = [("no-such-terminal", '"no-such-terminal"'),
                     ("no\u009bterm\x1b", '"no\\xc2\\x9bterm\\x1b"')]


@cases.case
def an_unknown_terminal_type_is_named_and_the_terminal_left_alone():
    for term, shown in UNKNOWN_TERMINALS:
        env = {"TERM": term, "LSAN_OPTIONS": f"suppressions={NCURSES_PRESCREEN}:print_suppressions=0"}
        with Quorvel(ARGUMENTS.binary, env=env) as q:
            assert q.wait_exit() == 1
            assert q.stderr() == (f"quorvel: cannot use the terminal type {shown}; "
                                  "set TERM to the name of your terminal\n"), repr(q.stderr())
            q.wait_terminal_restored()



# Terminal types whose entries lack what the screen needs, and what each lacks.
UNFIT_TERMINALS = [
    ("dumb", "cannot address the cursor or clear the screen"),
    ("glasstty", "cannot address the cursor"),
    ("avatar", "cannot clear the screen"),
]


@cases.case
def a_terminal_that_cannot_address_the_cursor_or_clear_is_refused():
    for term, lacking in UNFIT_TERMINALS:
        env = {"TERM": term,
               "LSAN_OPTIONS": f"suppressions={NCURSES_PRESCREEN}:print_suppressions=0"}
        with Quorvel(ARGUMENTS.binary, env=env) as q:
            assert q.wait_exit() == 1, term
            assert q.stderr() == (f'quorvel: the terminal type "{term}" {lacking}; '
                                  "set TERM to the name of your terminal\n"), repr(q.stderr())
            q.wait_terminal_restored()
            assert q.raw_output() == b"", f"{term}: {q.raw_output()!r}"

cases.run()
