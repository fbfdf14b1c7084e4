"""`--format text` is text for a terminal or a pipe: LF line ends, and a row
that fills the 80 columns is followed by the next line, not by the empty
line a printer makes of it (the 80th character ends the line on paper, and
the row's own line end follows). Paper keeps its CR LF and its empty lines
(test_command_line.py compares the two line by line).
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()

COMPARISON = ["compare", "--amount", "100000", "--rate", "10", "--years", "25", "--vary", "rate", "--step", "0.5"]
SUBCOMMANDS = [
    COMPARISON,
    ["schedule", "--amount", "100000", "--rate", "10", "--years", "2"],
    ["project", "--start", "1000", "--add", "100", "--rate", "5", "--inflation", "2", "--years", "3"],
    ["growth", "--cost", "1000", "--value", "2000", "--years", "5"],
]


def text_of(words):
    result = subprocess.run([ARGUMENTS.binary, *words, "--format", "text"], capture_output=True, timeout=60)
    assert result.returncode == 0 and result.stderr == b"", f"{words}: status {result.returncode}, {result.stderr!r}"
    return result.stdout


@cases.case
def every_line_ends_with_lf_alone():
    for words in SUBCOMMANDS:
        text = text_of(words)
        assert text.endswith(b"\n") and b"\r" not in text, f"{words[0]}: {text[:200]!r}"


@cases.case
def comparison_rows_of_80_columns_follow_each_other():
    lines = text_of(COMPARISON).decode("ascii").split("\n")
    assert lines[0] == "" and lines[-1] == "", lines
    table = lines[1:-1]
    assert [line[:6] for line in table[:3]] == ["Number", "Years ", "------"], table[:3]
    rows = table[3:]
    assert len(rows) == 10 and all(len(row) == 80 for row in rows), "\n".join(table)
    assert [row.split()[1] for row in rows] == [f"{10 + 0.5 * step:.2f}%" for step in range(10)], "\n".join(rows)


cases.run()
