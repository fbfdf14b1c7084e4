"""A small terminal emulator: enough of xterm to follow what ncurses sends.

The benchmarks decide "the frame has arrived" from the screen a terminal
would show, not from byte patterns, because ncurses is free to reach the
same screen by different bytes (cursor moves over blanks, REP, scrolling).

    screen = VtScreen(25, 80)
    screen.feed(b"\\x1b[2;5HHello")
    screen.row(2)  ->  "    Hello"     (rows from 1, trailing blanks dropped)

Understood: UTF-8 text, CR LF BS HT BEL SO SI, the DEC line-drawing set,
cursor moves (CUP HVP CUU CUD CUF CUB CNL CPL CHA VPA HPA), erasing (ED EL
ECH), inserting and deleting (ICH DCH IL DL), scrolling (DECSTBM SU SD IND
RI NEL, LF at the bottom margin), REP, save and restore of the cursor, the
alternate screen (1049, 47, 1047) and autowrap with xterm's pending wrap.
Attributes, modes and reports are read and ignored. Standard library only.
"""

import codecs
import re

# The DEC special graphics set, as ncurses selects it with ESC ( 0.
DEC_GRAPHICS = {
    "j": "┘", "k": "┐", "l": "┌", "m": "└", "n": "┼", "q": "─", "t": "├",
    "u": "┤", "v": "┴", "w": "┬", "x": "│", "a": "▒", "`": "◆", "~": "·",
    "0": "█", "f": "°", "g": "±", "y": "≤", "z": "≥", "{": "π", "|": "≠", "}": "£",
}

# One control sequence or a run of plain text, taken from the front of the input.
TOKEN = re.compile(
    r"\x1b\[(?P<csi_private>[?>=!]?)(?P<csi_params>[0-9;:]*)(?P<csi_inter>[ -/]*)(?P<csi_final>[@-~])"
    r"|\x1b\](?:[^\x07\x1b]*)(?:\x07|\x1b\\)"
    r"|\x1b(?P<charset_slot>[()*+])(?P<charset>.)"
    r"|\x1b(?P<esc_inter>[ -/]*)(?P<esc_final>[0-Z\\^-~])"
    r"|(?P<text>[^\x00-\x1f\x7f]+)"
    r"|(?P<control>[\x00-\x1f\x7f])",
    re.S)


class VtScreen:
    """The visible cells of a terminal of `rows` by `columns` and its cursor."""

    def __init__(self, rows=25, columns=80):
        self.rows = rows
        self.columns = columns
        self.cells = [[" "] * columns for _ in range(rows)]
        self.cursor_row = 0  # from 0
        self.cursor_column = 0
        self.pending_wrap = False  # the last column was written: the next character wraps
        self.scroll_top = 0
        self.scroll_bottom = rows - 1
        self.charsets = {"(": "B", ")": "B"}
        self.shifted_out = False  # SO selects G1
        self.saved_cursor = (0, 0)
        self.bells = 0
        self.last_printed = " "
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._unparsed = ""  # an escape sequence cut off at the end of the last feed

    # ---- reading the screen -------------------------------------------------

    def row(self, number):
        """Row `number` (from 1) as text, without its trailing blanks."""
        return "".join(self.cells[number - 1]).rstrip()

    def text(self):
        return "\n".join(self.row(number) for number in range(1, self.rows + 1))

    def cursor(self):
        """(row, column), both from 1."""
        return self.cursor_row + 1, self.cursor_column + 1

    # ---- feeding bytes ------------------------------------------------------

    def feed(self, data):
        text = self._unparsed + self._decoder.decode(data)
        position = 0
        while position < len(text):
            match = TOKEN.match(text, position)
            if match.group("control") == "\x1b" and len(text) - position < 64:
                # An escape sequence not complete yet: keep it for the next feed.
                # (A longer unmatched one is malformed: its ESC is dropped.)
                break
            self._apply(match)
            position = match.end()
        self._unparsed = text[position:]

    def _apply(self, match):
        kind = match.lastgroup
        if match.group("text") is not None:
            self._print(match.group("text"))
        elif match.group("csi_final") is not None:
            self._csi(match.group("csi_private"), match.group("csi_params"),
                      match.group("csi_inter"), match.group("csi_final"))
        elif match.group("charset_slot") is not None:
            self.charsets[match.group("charset_slot")] = match.group("charset")
        elif match.group("esc_final") is not None:
            self._escape(match.group("esc_inter"), match.group("esc_final"))
        elif kind == "control":
            self._control(match.group("control"))
        # OSC strings are read and ignored.

    # ---- text ---------------------------------------------------------------

    def _print(self, text):
        graphics = self.charsets[")" if self.shifted_out else "("] == "0"
        for character in text:
            if graphics:
                character = DEC_GRAPHICS.get(character, character)
            if self.pending_wrap:
                self.pending_wrap = False
                self.cursor_column = 0
                self._line_feed()
            self.cells[self.cursor_row][self.cursor_column] = character
            self.last_printed = character
            if self.cursor_column == self.columns - 1:
                self.pending_wrap = True
            else:
                self.cursor_column += 1

    def _control(self, character):
        if character == "\r":
            self.cursor_column = 0
            self.pending_wrap = False
        elif character in "\n\x0b\x0c":
            self._line_feed()
            self.pending_wrap = False
        elif character == "\b":
            self.cursor_column = max(0, self.cursor_column - 1)
            self.pending_wrap = False
        elif character == "\t":
            self.cursor_column = min(self.columns - 1, (self.cursor_column // 8 + 1) * 8)
        elif character == "\x07":
            self.bells += 1
        elif character == "\x0e":
            self.shifted_out = True
        elif character == "\x0f":
            self.shifted_out = False

    # ---- scrolling ----------------------------------------------------------

    def _line_feed(self):
        if self.cursor_row == self.scroll_bottom:
            self._scroll_up(1)
        elif self.cursor_row < self.rows - 1:
            self.cursor_row += 1

    def _reverse_line_feed(self):
        if self.cursor_row == self.scroll_top:
            self._scroll_down(1)
        elif self.cursor_row > 0:
            self.cursor_row -= 1

    def _scroll_up(self, count, top=None):
        top = self.scroll_top if top is None else top
        bottom = self.scroll_bottom
        for _ in range(min(count, bottom - top + 1)):
            del self.cells[top]
            self.cells.insert(bottom, [" "] * self.columns)

    def _scroll_down(self, count, top=None):
        top = self.scroll_top if top is None else top
        bottom = self.scroll_bottom
        for _ in range(min(count, bottom - top + 1)):
            del self.cells[bottom]
            self.cells.insert(top, [" "] * self.columns)

    # ---- escape and control sequences ----------------------------------------

    def _escape(self, intermediate, final):
        if intermediate:
            return
        if final == "7":
            self.saved_cursor = (self.cursor_row, self.cursor_column)
        elif final == "8":
            self.cursor_row, self.cursor_column = self.saved_cursor
            self.pending_wrap = False
        elif final == "D":
            self._line_feed()
        elif final == "E":
            self.cursor_column = 0
            self._line_feed()
        elif final == "M":
            self._reverse_line_feed()
        elif final == "c":
            self.__init__(self.rows, self.columns)

    def _move_to(self, row, column):
        self.cursor_row = min(max(row, 0), self.rows - 1)
        self.cursor_column = min(max(column, 0), self.columns - 1)
        self.pending_wrap = False

    def _erase(self, row, first, last):
        for column in range(max(first, 0), min(last, self.columns - 1) + 1):
            self.cells[row][column] = " "

    def _csi(self, private, parameters, intermediate, final):
        numbers = [int(part) if part.isdigit() else 0 for part in parameters.replace(":", ";").split(";")] \
            if parameters else []
        first = numbers[0] if numbers else 0
        count = max(first, 1)
        if private or intermediate:
            if private == "?" and final in "hl":
                self._private_mode(numbers, final == "h")
            return  # DECSCUSR (" q") and other private settings change no cell
        row, column = self.cursor_row, self.cursor_column
        if final in "Hf":
            self._move_to(count - 1, (numbers[1] if len(numbers) > 1 and numbers[1] else 1) - 1)
        elif final == "A":
            self._move_to(max(row - count, self.scroll_top if row >= self.scroll_top else 0), column)
        elif final == "B":
            self._move_to(min(row + count, self.scroll_bottom if row <= self.scroll_bottom else self.rows - 1),
                          column)
        elif final == "C":
            self._move_to(row, column + count)
        elif final == "D":
            self._move_to(row, column - count)
        elif final == "E":
            self._move_to(row + count, 0)
        elif final == "F":
            self._move_to(row - count, 0)
        elif final in "G`":
            self._move_to(row, count - 1)
        elif final == "d":
            self._move_to(count - 1, column)
        elif final == "J":
            self._erase_display(first)
        elif final == "K":
            if first == 0:
                self._erase(row, column, self.columns - 1)
            elif first == 1:
                self._erase(row, 0, column)
            else:
                self._erase(row, 0, self.columns - 1)
        elif final == "X":
            self._erase(row, column, column + count - 1)
        elif final == "@":
            line = self.cells[row]
            line[column:column] = [" "] * count
            del line[self.columns:]
        elif final == "P":
            line = self.cells[row]
            del line[column:column + count]
            line.extend([" "] * (self.columns - len(line)))
        elif final == "L":
            if self.scroll_top <= row <= self.scroll_bottom:
                self._scroll_down(count, top=row)
                self.cursor_column = 0
        elif final == "M":
            if self.scroll_top <= row <= self.scroll_bottom:
                self._scroll_up(count, top=row)
                self.cursor_column = 0
        elif final == "S":
            self._scroll_up(count)
        elif final == "T":
            self._scroll_down(count)
        elif final == "r":
            top = (numbers[0] if numbers and numbers[0] else 1) - 1
            bottom = (numbers[1] if len(numbers) > 1 and numbers[1] else self.rows) - 1
            if top < bottom < self.rows:
                self.scroll_top, self.scroll_bottom = top, bottom
                self._move_to(0, 0)
        elif final == "b":
            self._print(self.last_printed * count)
        elif final == "s":
            self.saved_cursor = (row, column)
        elif final == "u":
            self.cursor_row, self.cursor_column = self.saved_cursor
        # m (attributes), n (reports), t (window), h and l (modes): no cell changes.

    def _erase_display(self, mode):
        row, column = self.cursor_row, self.cursor_column
        if mode == 0:
            self._erase(row, column, self.columns - 1)
            for other in range(row + 1, self.rows):
                self._erase(other, 0, self.columns - 1)
        elif mode == 1:
            for other in range(row):
                self._erase(other, 0, self.columns - 1)
            self._erase(row, 0, column)
        else:
            for other in range(self.rows):
                self._erase(other, 0, self.columns - 1)

    def _private_mode(self, numbers, enable):
        # The alternate screen starts blank and the normal one is not kept:
        # the benchmarks only look at what is drawn after start-up.
        if any(number in (47, 1047, 1049) for number in numbers):
            self._erase_display(2)
            if 1049 in numbers and enable:
                self._move_to(0, 0)
