"""The program ended from outside in the middle of its work: terminating
signals during a line entry, while a table is written and during a printout;
the terminal closed at a prompt; the terminal shrunk and enlarged during a
table. Each time the terminal comes back exactly as it was, nothing is left
running, and a waiting program takes no processor time."""

import os
import signal
import tempfile
import time

from harness import Cases, Quorvel, parse_arguments, poll_until, process_alive, write_script

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

PROMPT_END = 3
SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGINT)

FIRST_LABEL = "Starting Amount the First Year"
PAUSE = "Press <ENTER> to Continue ?"
# Six figures for menu entry 1: 26 years, a table of three pages.
FIGURES = ["12345.67", "250", "6.5", "2.25", "26", "3.5"]


def open_first_entry(q, printout="n"):
    """Menu entry 1 up to its first figure: the line entry waits, cursor shown."""
    q.start_at_menu()
    q.key("1")
    q.wait_for("Do you want a printout")
    q.type(printout)
    q.wait_for("Do you wish use the entry help screens")
    q.key("Enter")
    q.wait_for(lambda rows: rows[0].startswith(FIRST_LABEL) and rows[0].endswith("?"))
    poll_until(lambda: q.cursor()[2], 5, lambda: f"no cursor at the entry: {q.cursor()}")


def type_figures(q, figures):
    for figure in figures:
        q.type(figure)
        q.key("Enter")


def ends_by_signal(q, number):
    status = q.wait_exit(timeout=PROMPT_END)
    assert status == 128 + number, f"signal {number}: status {status}"
    q.wait_terminal_restored()
    q.wait_no_leftovers()


@cases.case
def signals_during_a_line_entry():
    for number in SIGNALS:
        with Quorvel(ARGUMENTS.binary) as q:
            open_first_entry(q)
            q.type("123")
            q.wait_for(lambda rows: rows[0].endswith("? 123"))
            q.kill(number)
            ends_by_signal(q, number)


@cases.case
def signals_while_a_table_is_written():
    # Sent right behind the last figure: the signal lands while the table
    # is computed and written, or at its first pause; either way it ends.
    for number in SIGNALS:
        with Quorvel(ARGUMENTS.binary) as q:
            open_first_entry(q)
            type_figures(q, FIGURES)
            q.kill(number)
            ends_by_signal(q, number)


@cases.case
def signals_during_a_printout_to_a_printer_that_has_stopped():
    tools = tempfile.mkdtemp(prefix="quorvel-stuck-lp-")
    write_script(os.path.join(tools, "lp"), "#!/bin/sh\nexec sleep 600\n")
    try:
        for number in (signal.SIGTERM, signal.SIGHUP):
            with Quorvel(ARGUMENTS.binary, lp=tools) as q:
                open_first_entry(q, printout="y")
                type_figures(q, FIGURES)
                q.wait_for(lambda rows: rows[24].endswith(PAUSE))
                q.kill(number)
                ends_by_signal(q, number)  # the stuck lp goes with it
    finally:
        os.unlink(os.path.join(tools, "lp"))
        os.rmdir(tools)


@cases.case
def closing_the_terminal_at_a_line_entry_ends_the_program():
    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        pid = q.program_pid()
        q.close_pane()
        poll_until(lambda: not process_alive(pid), PROMPT_END,
                   lambda: f"still running after the terminal closed: pid {pid}")


@cases.case
def waiting_at_a_line_entry_takes_no_processor_time():
    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        before = q.cpu_ticks()
        time.sleep(2)  # the measuring window itself, not a wait for the program
        used = q.cpu_ticks() - before
        assert used <= 1, f"{used} clock ticks of CPU in 2 s idle at a line entry"


def first_table_page(q):
    type_figures(q, FIGURES)
    return q.wait_for(lambda rows: rows[24].endswith(PAUSE))


@cases.case
def the_table_survives_a_small_terminal():
    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        page = first_table_page(q)
        q.key("Enter")
        second_page = q.wait_for(lambda rows: rows[24].endswith(PAUSE) and rows != page)

    with Quorvel(ARGUMENTS.binary) as q:
        open_first_entry(q)
        type_figures(q, FIGURES)
        q.resize(60, 20)  # while the table is written
        q.wait_for("Please enlarge the terminal to 80 x 25.")
        q.resize(80, 25)
        q.wait_for_screen(page)
        # At the pause, shrunk and enlarged once more: the same page, and
        # the table goes on as before.
        q.resize(60, 20)
        q.wait_for("Please enlarge the terminal to 80 x 25.")
        q.resize(80, 25)
        q.wait_for_screen(page)
        q.key("Enter")
        q.wait_for_screen(second_page)
        q.kill(signal.SIGTERM)
        ends_by_signal(q, signal.SIGTERM)


cases.run()
