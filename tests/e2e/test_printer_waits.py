"""What the program has drawn is on the terminal while it waits for the
printer: with a spooler that takes 1.5 s before it reads the job, the
"Printing, wait until finished" notice of menu entries 5 and 6 stands on
row 5 all the while, and a printed Financial Calculator run keeps its last
screen in view until the job is taken and the menu comes back."""

import os
import time

from harness import POLL_INTERVAL, Cases, FakeTools, Quorvel, format_screen, parse_arguments, poll_until
from screen_texts import ANOTHER, END_KEY, HELP_QUESTION, MENU_PROMPT, PRINTING_NOTICE as NOTICE, QUESTION, QUESTION_ANSWER

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()


# An lp that sleeps 1.5 s before it reads its job, then keeps it.
SLOW_LP = 'sleep 1.5\ncat > "$0.part" && mv "$0.part" "$0.job"'


class SlowSpooler(FakeTools):
    def __init__(self):
        super().__init__(SLOW_LP)
        self.job = os.path.join(self.dir, "lp.job")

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
            # Seen on the screen, and lp still has not taken the job after that.
            rows = q.wait_for(lambda rows: rows[4] == NOTICE and not spooler.job_taken())
            assert rows[:5] == [QUESTION, "", QUESTION_ANSWER, "", NOTICE], \
                f"entry {entry}:\n" + format_screen(rows)
            wait_for_menu(q, spooler)
            assert spooler.job_lines() == lines, f"entry {entry}: {spooler.job_lines()} lines printed"
            q.key(END_KEY)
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
        # Until lp has the job, the last screen stays as it was: every screen
        # seen before lp had taken it.
        seen = 0
        while True:
            rows = q.screen()
            if spooler.job_taken():
                break
            assert rows == last, "the last screen changed while lp took the job:\n" + format_screen(rows)
            seen += 1
            time.sleep(POLL_INTERVAL)
        assert seen > 0, "lp took the job before the screen could be looked at"
        wait_for_menu(q, spooler)
        q.key(END_KEY)
        assert q.wait_exit() == 0


cases.run()
