"""Values, messages and JSON that never mislead, on the real binary:
  - a value holding a control character is refused, naming its option, on
    the command line and in --input (the number reader alone would pass over
    a line end or a tab inside a number), while the form, typed into in tmux,
    never receives one: each is refused with the bell;
  - a message quoting what the user gave (an option, a file name, a column
    of the input) escapes C0, DEL, C1 and every byte that is no UTF-8, and
    keeps the rest of UTF-8 as it is;
  - JSON stays one whole document when a case faults, read back by Python's
    json reader: the rows before the fault and an "error" member, status 1;
    with --input, each faulting case's object carries its error;
  - an entry that refuses negative numbers refuses "-0" as it refuses "-5";
    the help and the version into a closed pipe end as quietly as a
    subcommand does.
"""

import json
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Cases, Quorvel, command_env, parse_arguments  # noqa: E402

ARGUMENTS = parse_arguments(__doc__)
cases = Cases()


def quorvel(arguments, stdin=None, stdout=subprocess.PIPE, ignore_sigpipe=False):
    """The run's status, stdout and stderr; arguments are bytes or text."""
    ignore = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore_sigpipe else None
    result = subprocess.run([os.fsencode(ARGUMENTS.binary)] + [os.fsencode(a) for a in arguments], input=stdin,
                            stdout=stdout, stderr=subprocess.PIPE, env=command_env(), timeout=60,
                            preexec_fn=ignore)
    return result.returncode, result.stdout, result.stderr


def hint(arguments, message):
    """The help a usage error names: the subcommand's, where the message is one of its."""
    subcommand = arguments[0] + b" " if message.startswith(arguments[0] + b": ") else b""
    return b"Try 'quorvel " + subcommand + b"--help'.\n"


def check_table(table, run_one):
    """Every row of the table checked, every failure reported at once."""
    failures = [failure for row in table for failure in [run_one(*row)] if failure]
    assert not failures, "\n".join(failures)


def usage_error(arguments, message):
    """A usage error: status 2, nothing written, the message, then the hint."""
    status, out, err = quorvel(arguments)
    expected = b"quorvel: " + message + b"\n" + hint(arguments, message)
    if (status, out, err) != (2, b"", expected):
        return f"{arguments!r}: status {status}, {out[:80]!r}, {err!r}, not {expected!r}"
    return None


GROWTH = [b"--value", b"2000", b"--years", b"1"]
MORTGAGE = [b"mortgage", b"--amount", b"1000", b"--rate", b"5", b"--amortization", b"25"]

# ----- control characters in values ------------------------------------------------

# (arguments, the message): each would read as 1000, 5 or a word without the check.
CONTROL_CHARACTERS = [
    ([b"growth", b"--cost", b"10\n00"] + GROWTH, b'growth: --cost: "10\\x0a00" holds a control character'),
    ([b"growth", b"--cost", b"10\r00"] + GROWTH, b'growth: --cost: "10\\x0d00" holds a control character'),
    ([b"growth", b"--cost=10\t00"] + GROWTH, b'growth: --cost: "10\\x0900" holds a control character'),
    ([b"growth", b"--cost", b"1000\x1f"] + GROWTH, b'growth: --cost: "1000\\x1f" holds a control character'),
    ([b"schedule", b"--amount", b"1000\x7f", b"--rate", b"5", b"--years", b"25"],
     b'schedule: --amount: "1000\\x7f" holds a control character'),
    ([b"schedule", b"--amount", b"1000", b"--rate", b"5\xc2\x85", b"--years", b"25"],
     b'schedule: --rate: "5\\xc2\\x85" holds a control character'),
    ([b"compare", b"--amount", b"1000", b"--rate", b"5", b"--years", b"25", b"--vary", b"rate\x9b"],
     b'compare: --vary: "rate\\x9b" holds a control character'),
    (MORTGAGE + [b"--frequency", b"weekly\n"], b'mortgage: --frequency: "weekly\\x0a" holds a control character'),
    (MORTGAGE + [b"--lump-sum", b"500@\t2"], b'mortgage: --lump-sum: "500@\\x092" holds a control character'),
]

# (the records after the header "cost,value,years", the messages, the cases written)
CONTROL_CHARACTERS_IN_INPUT = [
    (b'"1\n0",20,1\n1000,2000,5\n', [b'line 2: --cost: "1\\x0a0" holds a control character'], [b"2"]),
    (b'1000,2000,5\n1000,"2000\r",5\n1000,2000,"5\t"\n',
     [b'line 3: --value: "2000\\x0d" holds a control character',
      # A CR in a quoted field ends a line, as a bare CR does: the next record is on line 5.
      b'line 5: --years: "5\\x09" holds a control character'], [b"1"]),
]


@cases.case
def a_value_holding_a_control_character_is_refused_naming_its_option():
    check_table(CONTROL_CHARACTERS, usage_error)

    def from_input(records, messages, written):
        status, out, err = quorvel([b"growth", b"--input", b"-", b"--format", b"csv"],
                                   stdin=b"cost,value,years\n" + records)
        expected = b"".join(b"quorvel: growth: " + message + b"\n" for message in messages)
        cases_written = [line.split(b",")[0] for line in out.split(b"\r\n")[1:-1]]
        if (status, err, cases_written) != (1, expected, written):
            return f"{records!r}: status {status}, {err!r}, cases {cases_written!r}"
        return None
    check_table(CONTROL_CHARACTERS_IN_INPUT, from_input)


@cases.case
def the_form_never_receives_a_control_character():
    # C0, C1 as a character and as a lone byte: each refused with the bell.
    controls = [b"\x01", b"\x0b", b"\x1c", b"\xc2\x85", b"\xc2\x9b", b"\x9b"]
    with Quorvel(ARGUMENTS.binary) as q:
        q.start_at_menu()
        q.key("2")
        q.wait_for(lambda rows: rows[5].endswith(" ?"))
        q.type("1")
        for control in controls:
            q.send_bytes(control)
        q.type("0")
        rows = q.wait_for(lambda rows: rows[5].endswith("10"))
        assert rows[5] == "Cost of investment.................... ? 10", rows[5]
        assert q.bells() == len(controls), f"{q.bells()} bells"
        q.key("Enter")
        q.wait_for(lambda rows: rows[5] == "Cost of investment....................         $10.00")


# ----- what messages quote -------------------------------------------------------------

# (arguments, the message): what the user gave, escaped where a terminal might act on it.
QUOTED_TEXTS = [
    ([b"growth", b"--cost", b"\xc2\x9b" b"31m"] + GROWTH, b'growth: --cost: "\\xc2\\x9b31m" holds a control character'),
    ([b"growth", b"--format", b"\xc2\x9bjson"], b'growth: --format: "\\xc2\\x9bjson" is not one of text, csv, json, html'),
    ([b"growth", b"--format", b"\x9bjson"], b'growth: --format: "\\x9bjson" is not one of text, csv, json, html'),
    ([b"growth", b"--\xc2\x90x"], b"growth: unknown option '--\\xc2\\x90x'"),
    ([b"gr\xc2\x85owth"], b"unknown subcommand 'gr\\xc2\\x85owth'; did you mean 'growth'?"),
    ([b"--print-to\xc2\x9b"], b"unknown option '--print-to\\xc2\\x9b'; did you mean '--print-to'?"),
    # Bytes that are no UTF-8, in C1's range or not; the rest of UTF-8 as it is.
    ([b"growth", b"--cost", b"\xff1"] + GROWTH, b'growth: --cost: "\\xff1" is not a number'),
    ([b"growth", b"--cost", b"\xe2\x82"] + GROWTH, b'growth: --cost: "\\xe2\\x82" holds a control character'),
    ([b"growth", b"--format", "café €".encode()], 'growth: --format: "café €" is not one of text, csv, json, html'.encode()),
]


@cases.case
def a_message_escapes_c1_and_bytes_that_are_no_utf8_as_it_escapes_c0():
    check_table(QUOTED_TEXTS, usage_error)
    # The name of a file, and a column of the input's header.
    status, out, err = quorvel([b"growth", b"--input", b"/nonexistent/\xc2\x9b\x9b"])
    assert (status, err) == (1, b'quorvel: growth: --input: cannot open "/nonexistent/\\xc2\\x9b\\x9b": '
                                b"No such file or directory\n"), (status, err)
    status, out, err = quorvel([b"growth", b"--input", b"-"], stdin=b"c\xc2\x9bost,value\n1,2\n")
    assert status == 2 and err.startswith(b'quorvel: growth: --input: line 1: "c\\xc2\\x9bost" is not an entry'), err


# ----- JSON when a case faults ---------------------------------------------------------

FAULTING_GROWTH = ["growth", "--cost", "1", "--value", "2000", "--years", "1e-45", "--format", "json"]

# (arguments, the rows before the fault, the error): one case, one document.
ONE_FAULTING_CASE = [
    (FAULTING_GROWTH, 0, "Overflow"),
    (["project", "--start", "1e30", "--rate", "1e35", "--years", "9", "--format", "json"], 8, "Overflow"),
    (["growth", "--cost", "-250000", "--value", "400000", "--years", "7", "--format", "json"], 0,
     "Illegal function call"),
]

# (subcommand, the input, then each case's label and error, None for a good case)
MANY_CASES_WITH_FAULTS = [
    ("growth", "case,cost,value,years\na,1000,2000,5\nb,1,2000,1e-45\nc,x,2,3\n1,2\nd,2000,3000,4\n",
     [("a", None), ("b", "Overflow"), ("c", '--cost: "x" is not a number'),
      ("1", "has 2 fields where the header has 4"), ("d", None)]),
    ("project", "start,rate,years\n1,10,2\n1e30,1e35,9\n\"1\n0\",5,1\n",
     [(1, None), (2, "Overflow"), (3, '--start: "1\\x0a0" holds a control character')]),
    ("growth", "cost,value,years\n1,2000,1e-45\n", [(1, "Overflow")]),
]


@cases.case
def a_faulting_case_leaves_one_whole_json_document_with_its_error():
    def one_case(arguments, rows_before, error):
        status, out, err = quorvel(arguments)
        try:
            document = json.loads(out)
        except ValueError as problem:
            return f"{arguments}: {problem}: {out[-120:]!r}"
        got = (status, err.decode(), len(document.get("rows", [])), document.get("error"))
        expected = (1, f"quorvel: {arguments[0]}: {error}\n", rows_before, error)
        return None if got == expected else f"{arguments}: {got}, not {expected}"
    check_table(ONE_FAULTING_CASE, one_case)

    def many_cases(subcommand, given, outcomes):
        status, out, err = quorvel([subcommand, "--input", "-", "--format", "json"], stdin=given.encode())
        try:
            document = json.loads(out)
        except ValueError as problem:
            return f"{given!r}: {problem}: {out[-120:]!r}"
        got = [(case.get("case"), case.get("error")) for case in document]
        complaints = err.decode().count("\n")
        faults = sum(1 for _, error in outcomes if error)
        if (status, got, complaints) != (1, outcomes, faults):
            return f"{given!r}: status {status}, {got}, {err!r}"
        # A good case is whole, a faulting one ran holds its entries and the rows before.
        for case, (_, error) in zip(document, outcomes):
            if error is None and "totals" not in case:
                return f"{given!r}: case {case.get('case')} is not whole"
            if error == "Overflow" and "rows" not in case:
                return f"{given!r}: case {case.get('case')} lost its rows"
        return None
    check_table(MANY_CASES_WITH_FAULTS, many_cases)


# ----- "-0", and the help into a closed pipe ----------------------------------------

# (arguments after the mortgage's own, the message): "-0" refused as "-5" is.
NEGATIVE_ZEROS = [
    ([b"--amount", b"-0"], b'--amount: "-0" must not be negative'),
    ([b"--amount", b"-$0.00"], b'--amount: "-$0.00" must not be negative'),
    ([b"--rate", b"-0"], b'--rate: "-0" must be from 0 to 100 percent'),
    ([b"--rate", b"-0.0%"], b'--rate: "-0.0%" must be from 0 to 100 percent'),
    ([b"--amortization", b"-0"], b'--amortization: "-0" must be a whole number from 1 to 100 years'),
    ([b"--term", b"-0"], b'--term: "-0" must be a whole number from 1 to 100 years'),
    ([b"--extra", b"-0"], b'--extra: "-0" must not be negative'),
    ([b"--annual-lump-sum", b"-0"], b'--annual-lump-sum: "-0" must not be negative'),
    ([b"--lump-sum", b"-0@12"], b'--lump-sum: "-0" must not be negative'),
    ([b"--lump-sum", b"5@-0"], b'--lump-sum: "-0" must be a whole number from 1 to 99999999 after @'),
]

# Each into a pipe its reader has closed, SIGPIPE ignored as a shell script may.
INTO_A_CLOSED_PIPE = [["--help"], ["--version"], ["growth", "--help"],
                      ["schedule", "--amount", "1000", "--rate", "5", "--years", "25"]]


@cases.case
def negative_zero_is_negative_and_the_help_into_a_closed_pipe_is_quiet():
    def refused(entries, message):
        # The lender's other entries given, less the one the row gives.
        given = dict(zip(MORTGAGE[1::2], MORTGAGE[2::2]))
        given[entries[0]] = entries[1]
        arguments = [b"mortgage"] + [word for pair in given.items() for word in pair] + entries[2:]
        return usage_error(arguments, b"mortgage: " + message)
    check_table(NEGATIVE_ZEROS, refused)

    def quiet(arguments):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            status, _, err = quorvel(arguments, stdout=writer, ignore_sigpipe=True)
        finally:
            os.close(writer)
        return None if (status, err) == (1, b"") else f"{arguments}: status {status}, {err!r}"
    check_table([(arguments,) for arguments in INTO_A_CLOSED_PIPE], quiet)


cases.run()
