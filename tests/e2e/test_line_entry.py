"""Typing figures as a user meets it: the title screen and its pause, refused
entries with their messages on the rows below the field, editing keys on the
real terminal, the cursor shown only while an entry waits, and Ctrl+C during
an entry."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, Quorvel, fixture_rows, parse_arguments, poll_until  # noqa: E402
from screen_texts import END_KEY, MENU_PROMPT, PAUSE  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

TITLE = fixture_rows("title_screen.txt")
COST = "Cost of investment...................."
LATER_VALUE = "Present/Future value of investment...."
YEARS = "Number of years investment held......."


def wait_cursor(q, row, column):
    """Waits until the terminal's cursor stands visible at (row, column)."""
    return q.wait_for(lambda rows: q.cursor() == (row, column, True), 5)


@cases.case
def the_title_screen_waits_for_enter_and_ignores_what_is_typed():
    with Quorvel(ARGUMENTS.binary) as q:
        q.wait_for_screen(TITLE + [""] * 5 + [PAUSE])
        wait_cursor(q, 25, 53)
        q.type("typed before Enter")
        q.wait_for(lambda rows: rows[24] == PAUSE + " typed before Enter")
        q.key("Enter")
        menu = q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        assert menu[1].strip() == "│              QUORVEL              │", menu[1]
        # At the menu, outside line entry, no cursor is shown.
        assert q.cursor()[2] is False, q.cursor()
        q.key(END_KEY)
        assert q.wait_exit() == 0


# An 8-bit locale: the keyboard sends, and the terminal shows, ISO-8859-1.
# (tmux itself takes a pane's output as UTF-8 and drops the Latin-1 bytes,
# so what the terminal gets is read from the bytes written.)
LATIN1_LOCALE = "en_US.ISO-8859-1"


@cases.case
def accented_letters_in_a_latin1_locale_are_echoed_as_themselves():
    with Quorvel(ARGUMENTS.binary, locale=LATIN1_LOCALE) as q:
        q.wait_for(lambda rows: rows[24] == PAUSE)
        wait_cursor(q, 25, 53)
        # "é" and "ñ" are in the screen's character set and the locale's: the
        # terminal gets their Latin-1 bytes. "¤" is in the locale's only: it
        # is refused with the beep and not shown.
        before = len(q.raw_output())
        q.send_bytes("éñ¤".encode("latin-1"))
        poll_until(lambda: q.bells() == 1, 5, lambda: f"{q.bells()} bells")
        q.wait_until_waiting()
        written = q.raw_output()[before:]
        shown = bytes(b for b in re.sub(rb"\x1b\[[0-9;? ]*[A-Za-z]", b"", written) if b >= 0x20)
        assert shown == b"\xe9\xf1", written
        q.key("Enter")
        # A figure's entry takes "é" too; Ctrl+C there leaves the last screen
        # on the normal screen, with "é" as its Latin-1 byte.
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        q.key("2")
        wait_cursor(q, 6, 42)
        q.send_bytes("é".encode("latin-1"))
        q.wait_until_waiting()
        q.key("C-c")
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        assert COST.encode() + b" ? \xe9*Break*\r\n" in q.raw_output(), q.raw_output()[-600:]


@cases.case
def refused_entries_write_their_messages_below_the_field_and_ask_again():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("2")
        q.wait_for(lambda rows: rows[5] == COST + " ?")
        wait_cursor(q, 6, 42)

        # «1,000» on row 6: "Redo from start" on row 8 over the label, "? " on row 9.
        q.type("1,000")
        q.key("Enter")
        rows = q.wait_for(lambda rows: rows[8] == "?")
        assert rows[5] == COST + " ? 1,000", rows[5]
        assert rows[6] == "", rows[6]
        assert rows[7] == "Redo from start" + LATER_VALUE[15:], rows[7]
        wait_cursor(q, 9, 3)

        # «12abc» on row 9: row 10 keeps its label, "Redo" on 11, "? " on 12.
        q.type("12abc")
        q.key("Enter")
        rows = q.wait_for(lambda rows: rows[11] == "?")
        assert rows[9] == YEARS, rows[9]
        assert rows[10] == "Redo from start", rows[10]

        # «$1000» and then «1 000», which is taken.
        q.type("$1000")
        q.key("Enter")
        rows = q.wait_for(lambda rows: rows[14] == "?")
        assert rows[13] == "Redo from start", rows[13]
        q.type("1 000")
        q.key("Enter")

        # The second figure waits at row 8, column 40; «7.5%» is a type mismatch:
        # its message on row 10, "Redo from start" on 11, the new "? " on 12.
        wait_cursor(q, 8, 42)
        q.type("7.5%")
        q.key("Enter")
        rows = q.wait_for(lambda rows: rows[9].startswith("Type mismatch"))
        assert rows[9] == "Type mismatch" + YEARS[13:], rows[9]
        assert rows[10] == "Redo from start", rows[10]
        wait_cursor(q, 12, 3)
        assert q.bells() == 0, q.bells()


@cases.case
def editing_keys_change_the_line_and_ctrl_c_breaks_after_the_typed_text():
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("2")
        wait_cursor(q, 6, 42)
        q.type("1x5")
        q.key("Left")
        q.key("BSpace")                    # "15", the insertion point after "1"
        q.key("IC")                        # insert mode
        q.type("2")                        # "125"
        q.wait_for(lambda rows: rows[5] == COST + " ? 125")
        wait_cursor(q, 6, 44)
        q.key("Home")
        q.type("9")                        # Home ended insert mode: "925"
        q.key("Up")                        # refused with a bell
        q.key("F5")                        # ignored without one
        q.key("End")
        q.key("Tab")                       # spaces up to 8 characters of the line
        q.type("x")
        q.wait_for(lambda rows: rows[5] == COST + " ? 925     x")
        q.key("C-Left")
        q.key("C-End")                     # cut from "x": "925     "
        q.key("C-Left")
        q.key("DC")                        # "25     "
        q.wait_for(lambda rows: rows[5] == COST + " ? 25")
        wait_cursor(q, 6, 42)
        assert q.bells() == 1, q.bells()
        q.key("End")
        q.key("C-c")
        assert q.wait_exit() == 0
        q.wait_terminal_restored()
        # The last screen stays on the normal screen, "*Break*" right after
        # the typed text.
        assert COST + " ? 25     *Break*" in q.history(), q.history()


@cases.case
def a_line_longer_than_the_row_wraps_and_the_pause_takes_it():
    with Quorvel(ARGUMENTS.binary) as q:
        q.wait_for(lambda rows: rows[24] == PAUSE)
        q.type("p" * 28)                   # fills row 25 to column 80
        q.wait_for(lambda rows: rows[24] == PAUSE + " " + "p" * 28)
        q.type("qq")                       # goes on at row 24 once rows 1 to 24 scroll
        rows = q.wait_for(lambda rows: rows[23] == "qq")
        assert rows[0] == TITLE[1], rows[0]
        q.key("Enter")
        q.wait_for(lambda rows: rows[21] == MENU_PROMPT)
        q.key(END_KEY)
        assert q.wait_exit() == 0


cases.run()
