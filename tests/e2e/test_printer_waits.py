"""What the program has drawn is on the terminal while it waits for the
printer: with a spooler that takes 1.5 s before it reads the job, the
"Printing, wait until finished" notice of menu entries 5 and 6 stands on
row 5 all the while, and a printed Financial Calculator run keeps its last
screen in view until the job is taken and the menu comes back."""

import os
import tempfile
import time

from harness import POLL_INTERVAL, Cases, Quorvel, format_screen, parse_arguments, poll_until, write_script

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

QUESTION = "    Do you want a printout, check that the printer is turned on"
QUESTION_ANSWER = " " * 25 + "(Yes or <ENTER>)"
NOTICE = " " * 22 + "Printing, wait until finished"
HELP_QUESTION = " " * 9 + " Do you wish use the entry help screens (Yes or <ENTER>)"
ANOTHER = " " * 12 + " Do you wish to do another calculation (Yes or <ENTER>)"
MENU_PROMPT = " " * 25 + "Enter 1, 2, 3, 4, 5, 6 or 7"


class SlowSpooler:
    """An lp that sleeps 1.5 s before it reads its job, then keeps it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="quorvel-slow-lp-")
        self.job = os.path.join(self.dir, "job")
        write_script(os.path.join(self.dir, "lp"),
                     f"#!/bin/sh\nsleep 1.5\ncat > {self.job}.part && mv {self.job}.part {self.job}\n")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)
        return False

    def job_taken(self):
        return os.path.exists(self.job)

    def job_lines(self):
        with open(self.job, "rb") as f:
            return f.read().count(b"\r\n")


def wait_for_menu(q, spooler):
    poll_until(spooler.job_taken, 15, lambda: "lp never took the job")
    q.wait_for(lambda rows: rows[21] == MENU_PROMPT)


@cases.case
def the_printing_notice_stands_on_row_five_while_lp_takes_the_job():
    for entry, lines in (("5", 117), ("6", 177)):
        with SlowSpooler() as spooler, Quorvel(ARGUMENTS.binary, lp=spooler.dir) as q:
            q.start_at_menu()
            q.key(entry)
            q.wait_for(lambda rows: rows[0] == QUESTION)
            q.type("y")
            rows = q.wait_for(lambda rows: rows[4] == NOTICE)
            assert not spooler.job_taken(), f"entry {entry}: the notice came only after lp took the job"
            assert rows[:5] == [QUESTION, "", QUESTION_ANSWER, "", NOTICE], \
                f"entry {entry}:\n" + format_screen(rows)
            wait_for_menu(q, spooler)
            assert spooler.job_lines() == lines, f"entry {entry}: {spooler.job_lines()} lines printed"
            q.key("7")
            assert q.wait_exit() == 0


@cases.case
def a_printed_projection_keeps_its_last_screen_while_lp_takes_the_job():
    with SlowSpooler() as spooler, Quorvel(ARGUMENTS.binary, lp=spooler.dir) as q:
        q.start_at_menu()
        q.key("1")
        q.wait_for(lambda rows: rows[0] == QUESTION)
        q.type("y")
        q.wait_for(lambda rows: rows[24] == HELP_QUESTION)
        q.key("Enter")
        q.wait_for(lambda rows: q.cursor()[2])  # the first entry waits
        q.enter_figures(["1000", "100", "5", "2", "3", "1"])
        last = q.wait_for(lambda rows: rows[24] == ANOTHER)
        q.key("Enter")
        # Until lp has the job, the last screen stays as it was.
        seen = 0
        while not spooler.job_taken():
            rows = q.screen()
            assert rows == last, "the last screen changed while lp took the job:\n" + format_screen(rows)
            seen += 1
            time.sleep(POLL_INTERVAL)
        assert seen > 0, "lp took the job before the screen could be looked at"
        wait_for_menu(q, spooler)
        q.key("7")
        assert q.wait_exit() == 0


cases.run()
