"""The main menu on the real terminal: drawn exactly, refused keys ring one
bell each and change nothing, the end key leaves a blank screen and the
terminal as it was."""

from harness import Cases, Quorvel, parse_arguments, poll_until
from screen_texts import END_KEY

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

INDENT = " " * 21


def menu_rows(corner_left, corner_right, bottom_left, bottom_right, line, side):
    return [
        INDENT + corner_left + line * 35 + corner_right,
        INDENT + side + " " * 14 + "QUORVEL" + " " * 14 + side,
        INDENT + bottom_left + line * 35 + bottom_right,
        "", "", "",
        INDENT + "1...Financial Calculator.", "",
        INDENT + "2...Find Annual Compound growth", "",
        INDENT + "3...Mortgage Comparisons", "",
        INDENT + "4...Mortgage Detailed", "",
        INDENT + "5...How to use the Calculator", "",
        INDENT + "6...Quorvel", "",
        INDENT + "7...End Program", "", "",
        " " * 25 + "Enter 1, 2, 3, 4, 5, 6 or 7",
        "", "", "",
    ]


UTF8_MENU = menu_rows("┌", "┐", "└", "┘", "─", "│")
# Without UTF-8 the box comes out of the terminal's line-drawing set, which
# tmux captures as the VT100 letters.
POSIX_MENU = menu_rows("l", "k", "m", "j", "q", "x")

MENU_CURSOR = (22, 54, False)  # row, column, visible

# Keys the menu refuses, by their tmux names: each is one key press.
REFUSED_KEYS = ["0", "8", "9", "a", "Y", "%", "Space", "Enter", "Escape", "Tab", "BSpace",
                "Left", "Right", "Up", "Down", "Home", "End", "PPage", "NPage", "IC", "DC",
                "F1", "F5", "F12", "C-Left", "C-c"]


def check_menu(q, expected):
    q.start_at_menu()
    q.wait_for_screen(expected)
    poll_until(lambda: q.cursor() == MENU_CURSOR, 5,
               lambda: f"cursor {q.cursor()}, expected {MENU_CURSOR}")


@cases.case
def menu_is_drawn_exactly_in_both_locales():
    for locale, expected in (("C.UTF-8", UTF8_MENU), ("POSIX", POSIX_MENU), ("C", POSIX_MENU)):
        with Quorvel(ARGUMENTS.binary, locale=locale) as q:
            check_menu(q, expected)


@cases.case
def refused_keys_ring_one_bell_each_and_change_nothing():
    for locale, expected in (("C.UTF-8", UTF8_MENU), ("POSIX", POSIX_MENU)):
        with Quorvel(ARGUMENTS.binary, locale=locale) as q:
            check_menu(q, expected)
            for count, name in enumerate(REFUSED_KEYS, start=1):
                q.key(name)
                poll_until(lambda: q.bells() >= count, 5,
                           lambda: f"{q.bells()} bells after {count} refused keys (last {name})")
            # Characters beyond ASCII, one key press each: each waits for the
            # bell of the one before, as in a POSIX locale bytes beyond ASCII
            # that arrive together are one key the locale does not know.
            for count, character in enumerate("éü€", start=len(REFUSED_KEYS) + 1):
                q.type(character)
                poll_until(lambda: q.bells() >= count, 5,
                           lambda: f"{q.bells()} bells after {count} refused keys (last {character})")
            total = len(REFUSED_KEYS) + 3
            assert q.screen() == expected, "a refused key changed the screen"
            assert q.cursor() == MENU_CURSOR, f"cursor moved to {q.cursor()}"
            # The menu takes the end key at once, so no bell can still be on its way.
            q.key(END_KEY)
            assert q.wait_exit() == 0
            raw = q.raw_output()
            bells = raw.count(b"\x07")
            assert bells == total, f"{bells} bells for {total} keys"
            # Between the first and the last bell nothing is redrawn.
            first, last = raw.index(b"\x07"), raw.rindex(b"\x07")
            assert set(raw[first:last + 1]) == {0x07}, \
                f"bytes besides bells while refusing keys: {raw[first:last + 1]!r}"


@cases.case
def the_end_key_leaves_a_blank_screen_and_the_terminal_as_it_was():
    for locale in ("C.UTF-8", "POSIX"):
        with Quorvel(ARGUMENTS.binary, locale=locale) as q:
            q.start_at_menu()
            q.key(END_KEY)
            assert q.wait_exit() == 0
            q.wait_terminal_restored()
            # No last screen is written back: the normal screen stays empty.
            assert not any(q.history()), f"left on the normal screen: {q.history()}"
            assert q.stderr() == ""
            q.wait_no_leftovers()


cases.run()
