"""Long runs ended or disturbed from outside: terminating signals and a closed
terminal while a 32767-year table runs on thousands of keys typed ahead,
with and without a printout; a terminal shrunk to 60 x 20 at a page of the
table, where the keys that would turn pages are refused, and enlarged
again; and no processor time used while the program
waits at any kind of prompt. Each end gives the terminal back exactly as it
was and leaves nothing running."""

import signal

from harness import PROMPT_END, TERMINATING_SIGNALS, Cases, Quorvel, bytes_read, parse_arguments, \
    poll_until, waiting_for_a_key

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

PAUSE = "Press <ENTER> to Continue ?"
SIZE_NOTICE = "Please enlarge the terminal to 80 x 25."
# Menu entry 1 with the longest table there is: 32767 years, 2731 pages.
LONG_TABLE = ["1000", "100", "5", "2", "32767", "1"]
PAGES_TYPED_AHEAD = 2000  # Enters, each good for one page


def open_long_table(q, printout):
    """Menu entry 1 with the long table, up to its first pause."""
    q.start_at_menu()
    q.send_keys([b"1", b"y" if printout else "Enter", "Enter"])
    for figure in LONG_TABLE:
        q.send_keys([figure.encode(), "Enter"])
    return q.wait_for(lambda rows: rows[24].endswith(PAUSE))


def first_year_shown(rows):
    """The year of the table's first row on the screen (row 11)."""
    text = rows[10][:6].strip().lstrip("%")
    return int(text) if text.isdigit() else 0


def run_on_keys_typed_ahead(q):
    """Types the Enters for many pages at once and waits until the table is
    well on its way, with keys still waiting to be read."""
    for _ in range(PAGES_TYPED_AHEAD // 400):
        q.send_keys(["Enter"] * 400)
    q.wait_for(lambda rows: first_year_shown(rows) >= 600)
    assert q.typed_ahead() > 0, "the table took every key before it could be interrupted"


@cases.case
def signals_end_a_long_table_running_on_keys_typed_ahead():
    for printout in (False, True):
        for number in TERMINATING_SIGNALS:
            with Quorvel(ARGUMENTS.binary) as q:
                open_long_table(q, printout)
                run_on_keys_typed_ahead(q)
                q.kill(number)
                q.wait_ended_by_signal(number)  # the printout's lp goes with it


@cases.case
def closing_the_terminal_ends_a_long_table_running_on_keys_typed_ahead():
    for printout in (False, True):
        with Quorvel(ARGUMENTS.binary, leak_check=False) as q:
            open_long_table(q, printout)
            run_on_keys_typed_ahead(q)
            q.close_pane()
            q.wait_gone(timeout=PROMPT_END)
            q.wait_no_leftovers()


def settle_after(q, send):
    """Sends keys with send() and waits until the program has read them all
    and waits for the next key; returns the screen."""
    pid = q.program_pid()
    mark = bytes_read(pid)
    send()
    poll_until(lambda: bytes_read(pid) > mark and q.typed_ahead() == 0 and waiting_for_a_key(pid),
               30, lambda: f"still busy: {q.typed_ahead()} bytes typed ahead")
    return q.screen()


@cases.case
def pages_are_not_turned_while_the_terminal_is_too_small():
    turns = 30
    with Quorvel(ARGUMENTS.binary) as q:
        open_long_table(q, printout=False)
        page = q.wait_until_waiting()
        page_cursor = q.cursor()
        q.resize(60, 20)
        q.wait_for(SIZE_NOTICE)
        bells = q.bells()
        small = settle_after(q, lambda: q.send_keys(["Enter"] * turns))
        assert small[:2] == [SIZE_NOTICE, "It is 60 x 20 now."] and not any(small[2:]), small
        poll_until(lambda: q.bells() == bells + turns, 5,
                   lambda: f"{q.bells() - bells} bells for {turns} keys refused")
        q.resize(80, 25)
        q.wait_for_screen(page)
        poll_until(lambda: q.cursor() == page_cursor, 5,
                   lambda: f"cursor {q.cursor()}, expected {page_cursor}")
        # And the table goes on from there, a page a key.
        q.key("Enter")
        q.wait_for(lambda rows: first_year_shown(rows) == 13)
        q.kill(signal.SIGTERM)
        q.wait_ended_by_signal(signal.SIGTERM)


def at_printout_question(q):
    q.start_at_menu()
    q.key("1")
    q.wait_for("Do you want a printout")


def at_table_pause(q):
    open_long_table(q, printout=False)


def at_pause_with_print_job_open(q):
    open_long_table(q, printout=True)
    poll_until(lambda: q.leftover_processes(), 5, lambda: "no lp running for the printout")


def at_pause_on_small_terminal(q):
    open_long_table(q, printout=False)
    q.resize(60, 20)
    q.wait_for(SIZE_NOTICE)


def at_schedule_year_end(q):
    q.start_at_menu()
    q.send_keys([b"4", "Enter"])
    for figure in ("100000", "10", "25"):
        q.send_keys([figure.encode(), "Enter"])
    q.wait_for(lambda rows: "E to End" in rows[24])


def at_another_calculation_question(q):
    q.start_at_menu()
    q.send_keys([b"3"])
    for figure in ("100000", "10", "25", "2", "0.5"):
        q.send_keys([figure.encode(), "Enter"])
    q.wait_for("Do you wish to do another calculation")


@cases.case
def waiting_at_any_prompt_takes_no_processor_time():
    for reach in (at_printout_question, at_table_pause, at_pause_with_print_job_open,
                  at_pause_on_small_terminal, at_schedule_year_end, at_another_calculation_question):
        with Quorvel(ARGUMENTS.binary) as q:
            reach(q)
            pid = q.program_pid()
            poll_until(lambda: waiting_for_a_key(pid), 10, lambda: f"{reach.__name__}: not waiting")
            q.assert_idle(f"at {reach.__name__}")
            assert waiting_for_a_key(pid), f"{reach.__name__}: no longer waiting for a key"
            q.kill(signal.SIGTERM)
            q.wait_ended_by_signal(signal.SIGTERM)


cases.run()
