"""A terminal too small for the 80 x 25 screen: the notice gives the size
needed and the size the terminal has now; keys are not acted on while it
stands, each refused with the bell (the menu's end key, a figure for a form
the user cannot see); once enlarged, the screen comes back as it was and
keys act again. Ctrl+C still ends an entry, and with it the program, as on
a screen in view."""

from harness import Cases, Quorvel, parse_arguments, poll_until
from screen_texts import END_KEY

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

NEEDED = "Please enlarge the terminal to 80 x 25."
BREAK_TEXT = "*Break*"


def notice(columns, rows):
    return [NEEDED, f"It is {columns} x {rows} now."]


def shrink(q, columns, rows):
    q.resize(columns, rows)
    q.wait_for(lambda screen: screen[:2] == notice(columns, rows) and not any(screen[2:]))


def refused_with_bells(q, keys):
    """Sends the keys (tmux names) one by one, each refused with one bell;
    the program waits for more and the notice stays."""
    for key in keys:
        bells = q.bells()
        q.key(key)
        poll_until(lambda: q.bells() == bells + 1, 5, lambda: f"{key!r}: no bell")
    rows = q.wait_until_waiting()
    assert not q.exited(), "a key typed on the small terminal ended the program"
    return rows


@cases.case
def keys_typed_on_a_small_terminal_are_refused_and_the_menu_comes_back_as_it_was():
    with Quorvel(ARGUMENTS.binary) as q:
        menu = q.start_at_menu()
        shrink(q, 80, 24)
        # The menu's end key, and a form's figures that nobody could see.
        rows = refused_with_bells(q, ["Enter", END_KEY, "3", "3", "0", "0", "Enter"])
        assert rows[:2] == notice(80, 24), rows
        # The notice follows the size.
        shrink(q, 60, 20)
        q.resize(80, 25)
        q.wait_for_screen(menu)
        # Keys act again: the end key ends the run.
        q.key(END_KEY)
        assert q.wait_exit() == 0
        q.wait_terminal_restored()


@cases.case
def ctrl_c_in_an_entry_still_ends_the_program_on_a_small_terminal():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("2")
        q.wait_for(lambda rows: q.cursor()[2])  # the first entry waits
        shrink(q, 70, 25)
        refused_with_bells(q, ["1", "0"])
        q.key("C-c")
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        assert q.stderr() == BREAK_TEXT + "\n", repr(q.stderr())
        # The entry held nothing: the typed figures were never taken.
        rows = q.history()
        assert "Cost of investment.................... ? " + BREAK_TEXT in rows, "\n".join(rows)


cases.run()
