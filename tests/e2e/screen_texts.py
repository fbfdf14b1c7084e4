"""The rows of the shared prompts, the schedule's year-end pause and the menu, as the screen shows them,
for the journeys that wait for them; the key that leaves the menu; and a message broken into rows."""

QUESTION = "    Do you want a printout, check that the printer is turned on"
QUESTION_ANSWER = " " * 25 + "(Yes or <ENTER>)"
PRINTING_NOTICE = " " * 22 + "Printing, wait until finished"
HELP_QUESTION = " " * 9 + " Do you wish use the entry help screens (Yes or <ENTER>)"
PAUSE = " " * 24 + "Press <ENTER> to Continue ?"
ANOTHER = " " * 12 + " Do you wish to do another calculation (Yes or <ENTER>)"
YEAR_END = " " * 19 + "Press <ENTER> to Continue, E to End"
MENU_PROMPT = " " * 25 + "Enter 1, 2, 3, 4, 5, 6 or 7"
# The menu's key that ends the program: its last entry, "7...End Program".
END_KEY = "7"


def message_rows(message, width=80):
    """A message as the screen shows it written from column 1: rows of whole words of at most 80
    columns, a word wider than a row alone cut into rows of its own."""
    rows = []
    row = ""
    for word in message.split():
        if row and len(row) + 1 + len(word) > width:
            rows.append(row)
            row = ""
        while len(word) > width:
            rows.append(word[:width])
            word = word[width:]
        row = f"{row} {word}" if row else word
    rows.append(row)
    return rows
